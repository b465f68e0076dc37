#pragma once

// The selected page of a scan: its cropped preview, or the corner editor with the turns, a new
// detection and the whole image, and below either the page's confirmation. A page that could not
// be imported shows only its error.

#include "documents/scan/ScanPages.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvane {

class CmrScanNotifier;
class ScanCornerCanvas;

class ScanPageEditor : public QWidget {
    Q_OBJECT
public:
    ScanPageEditor(CmrScanNotifier& notifier, bool attachMode, QWidget* parent);

    // Shows `page`; another page than before starts in the preview.
    void setPage(const ScanPage& page);
    ScanCornerCanvas* canvas() const { return m_canvas; }

private:
    void setPreviewMode(bool preview);
    void refresh();
    void refreshPreview();

    CmrScanNotifier& m_notifier;
    bool m_attachMode;
    bool m_previewMode = true;
    std::optional<ScanPage> m_page;
    // What the preview was last made of.
    std::optional<ScanPage> m_previewOf;

    QStackedWidget* m_modes = nullptr;
    QWidget* m_failedView = nullptr;
    QLabel* m_failedName = nullptr;
    QLabel* m_failedText = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_guidance = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_modeSwitch = nullptr;
    QToolButton* m_rotateLeft = nullptr;
    QToolButton* m_rotateRight = nullptr;
    QToolButton* m_detectAgain = nullptr;
    QToolButton* m_wholeImage = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_preview = nullptr;
    QWidget* m_canvasHolder = nullptr;
    ScanCornerCanvas* m_canvas = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace quorvane
