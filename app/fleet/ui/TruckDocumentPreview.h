#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace quorvane {

class PdfPageView;
class ProviderContainer;
struct TruckDocument;

// One vehicle document: title, file name, expiry and notes, and its file drawn inline when it is
// a PDF or an image of at most 64 MiB, with fit, zoom, rotate and page controls; Download and
// Open externally. The file is untrusted: a render or decode failure is a message, never fatal.
class TruckDocumentPreview : public QWidget {
    Q_OBJECT
public:
    // `openExternally` asks for the signed address of the stored file and opens it.
    TruckDocumentPreview(ProviderContainer* account, const TruckDocument& document, bool fullScreen,
        std::function<void()> openExternally, QWidget* parent = nullptr);
    ~TruckDocumentPreview() override;

    QCoro::Task<void> reload();
    QCoro::Task<void> download();
    void zoom(bool in);
    void fitPage();
    void rotate();
    void goToPage(int page);
    double imageScale() const { return m_scale; }
    int quarterTurns() const { return m_turns; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showMessage(char16_t icon, const QString& text, bool retry, bool openExternally);
    void showImage();
    void updateToolbar();

    ProviderContainer* m_account;
    std::unique_ptr<TruckDocument> m_document;
    bool m_fullScreen;
    std::function<void()> m_openExternally;
    QStackedWidget* m_content = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_external = nullptr;
    PdfPageView* m_pdfView = nullptr;
    QScrollArea* m_imageArea = nullptr;
    QLabel* m_image = nullptr;
    QWidget* m_toolbar = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QPushButton* m_fit = nullptr;
    QToolButton* m_rotate = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_pages = nullptr;
    QToolButton* m_download = nullptr;
    QByteArray m_bytes;
    QImage m_decoded;
    bool m_loaded = false;
    bool m_downloading = false;
    double m_scale = 1.0;
    int m_turns = 0;
    int m_page = 1;
    int m_pageCount = 0;
};

// Opens the document's stored file with the system's application, through a signed address that
// must be https (http only for the configured loopback backend). False when there is no file, the
// address is refused or the system cannot open it; a failure of the request is passed on. Once
// `context` is gone nothing is opened (true).
QCoro::Task<bool> openTruckDocumentFile(QPointer<QWidget> context, ProviderContainer& account, TruckDocument document);

// "The document could not be displayed. Retry or download the original." for 4 s on the error
// colour, while `view` is still shown.
void showDocumentPreviewError(QWidget* view);

// The document alone in a window-filling dialog with a close button and its title.
void openTruckDocumentPreviewDialog(QWidget* parent, ProviderContainer* account, const TruckDocument& document,
    std::function<void()> openExternally);

} // namespace quorvane
