#pragma once

// The document scanner's screen: photos chosen or dropped become pages; each page is checked in
// its editor and confirmed; the pages become one PDF, saved to a file ("/cmr-crop") or attached
// with the other picked files to a work order ("Crop document & attach").

#include "core/shell/AttachmentChooser.h"
#include "documents/scan/ScanPages.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QBoxLayout;

namespace quorvane {

class AppRouter;
class CmrScanNotifier;
class ScanPageEditor;

// Where the PDF goes in attach mode.
struct CmrScanAttachTarget {
    // Photos imported as soon as the screen has opened.
    QStringList initialImages;
    // Picked files sent along after the PDF.
    QStringList furtherFiles;
    QString pdfName;
    // Receives the PDF's path, then the further files; answers whether they were attached.
    std::function<QCoro::Task<bool>(QStringList files)> attach;
};

struct CmrScanScreenOptions {
    std::optional<CmrScanAttachTarget> attachTarget;
    // The photo chooser: paths of the chosen photos.
    AttachmentChooser chooseImages;
    // The save dialog over the screen: (screen, title, suggested name) → the chosen path, none
    // when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* screen, QString title, QString suggestedName)> choosePdfPath;
    // The local time for the suggested PDF name.
    std::function<QDateTime()> localNow;
    // HEIC/HEIF photos to PNG (the conversion plugin's channel).
    HeicToPngConverter heicToPng;
    // The folder that holds the scans' folders (the system's temporary folder).
    QString temporaryRoot;
    // The navigation that leaves the page ("/cmr-crop"): refused while the screen may not be left.
    AppRouter* router = nullptr;
};

// Compact below 900 × 600 logical pixels.
bool isCompactScanLayout(QSize window);

class CmrScanScreen : public QWidget {
    Q_OBJECT
public:
    CmrScanScreen(CmrScanScreenOptions options, QWidget* parent);
    ~CmrScanScreen() override;

    CmrScanNotifier& notifier() const { return *m_notifier; }
    ScanPageEditor* editor() const { return m_editor; }
    bool attaching() const { return m_attaching; }
    bool dragging() const { return m_dragging; }
    // Whether the screen may be left now: not while a PDF is built or attached.
    bool canLeave() const;
    void chooseAndImport();
    void attachPdf();

Q_SIGNALS:
    // Attach mode: the screen is done, true once attached.
    void finished(bool attached);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFrame();
    QWidget* buildDropZone();
    void refresh();
    void rebuildTiles();
    QWidget* pageTile(const ScanPage& page, int position, bool compact);
    void refreshStatus();
    void saveOrAttach();
    bool acceptsDrops() const;
    void setDragging(bool dragging);

    CmrScanScreenOptions m_options;
    std::unique_ptr<CmrScanNotifier> m_notifier;
    bool m_attaching = false;
    bool m_dragging = false;
    bool m_compact = false;
    bool m_initialImported = false;

    QLabel* m_title = nullptr;
    QPushButton* m_addImages = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_errorBanner = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_dropZone = nullptr;
    QPushButton* m_chooseImages = nullptr;
    QScrollArea* m_workspaceScroll = nullptr;
    QWidget* m_workspace = nullptr;
    QBoxLayout* m_workspaceLayout = nullptr;
    QWidget* m_pagePanel = nullptr;
    QLabel* m_pagesHeading = nullptr;
    QScrollArea* m_tileScroll = nullptr;
    QWidget* m_tiles = nullptr;
    ScanPageEditor* m_editor = nullptr;
    QLabel* m_dragOverlay = nullptr;
    QLabel* m_statusMessage = nullptr;
    QPushButton* m_pdfButton = nullptr;
    QProgressBar* m_pdfBusy = nullptr;
    QProgressBar* m_chooseBusy = nullptr;
    QBoxLayout* m_statusLayout = nullptr;
    // The page whose tile was drawn selected last; a tile blends from that look to its own.
    QString m_shownSelectedId;
    // Asked by the router before the page is left; gone with the screen.
    std::shared_ptr<void> m_leaveCheck;
};

} // namespace quorvane
