#pragma once

// The selected page of a scan: its cropped preview, or the corner editor with the turns, a new
// detection and the whole image, and below either the page's confirmation. A page that could not
// be imported shows only its error.

#include "documents/scan/ScanPages.h"
#include "documents/ui/PointerDrag.h"

#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvane {

class CmrScanNotifier;
class ScanCornerCanvas;

// The cropped page fitted on white, zoomed 1 to 4 times with the wheel about the pointer and
// panned by dragging while zoomed; or a message in its place.
class ScanCropPreview : public QLabel {
    Q_OBJECT
public:
    explicit ScanCropPreview(QWidget* parent);

    void showImage(const QImage& image);
    void showMessage(const QString& message);
    double scale() const { return m_scale; }
    // The zoomed page's offset from the view's top-left, at most 0 each way.
    QPointF offset() const { return m_offset; }
    void zoomBy(double factor, QPointF about);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepInView();

    QImage m_image;
    double m_scale = 1;
    QPointF m_offset;
    PointerDrag m_drag;
};

class ScanPageEditor : public QWidget {
    Q_OBJECT
public:
    ScanPageEditor(CmrScanNotifier& notifier, bool attachMode, QWidget* parent);

    // Shows `page`; another page than before starts in the preview.
    void setPage(const ScanPage& page);
    ScanCornerCanvas* canvas() const { return m_canvas; }
    // The compact layout: the badge under the titles and the content max(320, half the window's
    // height) high; the wide one: the badge beside them and the content taking what is left.
    void setCompact(bool compact, int windowHeight);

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
    QBoxLayout* m_header = nullptr;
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
    ScanCropPreview* m_preview = nullptr;
    QWidget* m_canvasHolder = nullptr;
    ScanCornerCanvas* m_canvas = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace quorvane
