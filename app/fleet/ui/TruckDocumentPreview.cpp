/*
 * Shows one vehicle document: a header, a toolbar, a stack that holds a message, a PDF or an
 * image, and a footer with the expiry date and notes. The constructor builds the widgets, then
 * either explains why nothing can be shown or starts reload(), which reads the bytes through the
 * account's provider and picks the page of the stack. Zooming, turning and paging work on the
 * state reload() leaves, and updateToolbar() brings the buttons in line with it. The widget or the
 * account may end during a co_await, so the coroutines check a QPointer or a lifetime ticket
 * before they go on.
 */
#include "fleet/ui/TruckDocumentPreview.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PrivateFiles.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/logic/TruckDocumentsPanelView.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/FleetTexts.h"

#include <typeinfo>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr TextPair kTooLarge{"This file is too large for an inline preview. Open or download the original.",
    "Файлът е твърде голям за вграден преглед. Отворете или изтеглете оригинала."};
constexpr TextPair kUnsupported{"Preview is not available for this file type. Download the original or open it in another application.",
    "Няма преглед за този тип файл. Изтеглете оригинала или го отворете в друго приложение."};
constexpr TextPair kNoFile{"No file attached", "Няма прикачен файл"};

// The chosen file could not be written (its old content stays).
class FileNotSavedError : public StateError {
public:
    using StateError::StateError;
};
constexpr TextPair kOpenExternally{"Open externally", "Външно приложение"};
// 64 MiB, or 67,108,864 bytes. The check in reload() uses a strict comparison, so a file of
// exactly this size is still shown.
constexpr qint64 kMaxPreviewBytes = 64LL * 1024 * 1024;
// Scales are relative to the fitted image, so 1.0 is the whole image in view and zooming out stops
// there. The limits apply to images only; zoom() sets a PDF's factor without them.
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 8.0;

// The glyph is kept as a property on the button because a QIcon can't be recoloured later:
// recolorIcons() reads it back and draws the icon again. A button made without this function keeps
// its icon when the theme changes.
QToolButton* toolButton(QWidget* parent, char16_t glyph, const QString& name, const QString& tooltip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setProperty("materialGlyph", int(glyph));
    button->setIcon(materialIconOf(glyph, themeOf(parent).scheme.onSurface, 20));
    return button;
}

// The icons follow the theme of wherever the preview ends up.
void recolorIcons(QWidget* root)
{
    const QColor color = themeOf(root).scheme.onSurface;
    for (QToolButton* button : root->findChildren<QToolButton*>()) {
        const QVariant glyph = button->property("materialGlyph");
        // findChildren() searches the whole tree, so it can also meet tool buttons that carry no
        // glyph; their icons are left alone.
        if (glyph.isValid())
            button->setIcon(materialIconOf(char16_t(glyph.toInt()), color, 20));
    }
}

} // namespace

// The document is copied, so the caller's may go once the constructor returns. The account may be
// null: the texts still appear, but reload() and download() then return at once.
TruckDocumentPreview::TruckDocumentPreview(ProviderContainer* account, const TruckDocument& document, bool fullScreen,
    std::function<void()> openExternally, QWidget* parent)
    : QWidget(parent), m_account(account), m_document(std::make_unique<TruckDocument>(document)), m_fullScreen(fullScreen),
      m_openExternally(std::move(openExternally))
{
    setObjectName(QStringLiteral("truckDocumentPreview"));
    const AppStrings& strings = AppStrings::of(this);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = plainTextLabel(document.title, this);
    title->setObjectName(QStringLiteral("truckDocumentPreviewTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    titles->addWidget(title);
    if (document.fileName) {
        auto* name = plainTextLabel(*document.fileName, this);
        // Disabled only to draw the file name in the muted colour; a label has no action to switch
        // off.
        name->setEnabled(false);
        titles->addWidget(name);
    }
    header->addLayout(titles, 1);
    // The dialog that this button opens builds its preview with fullScreen set, so the button is
    // missing there and dialogs can't be stacked from within one another.
    if (!fullScreen) {
        QToolButton* full = toolButton(this, materialIcon::fullscreen, QStringLiteral("truckDocumentFullscreen"),
            strings(TextPair{"Fullscreen", "Цял екран"}));
        connect(full, &QToolButton::clicked, this,
            [this] { openTruckDocumentPreviewDialog(this, m_account, *m_document, m_openExternally); });
        header->addWidget(full);
    }
    // Without a file m_download isn't created here, which is why updateToolbar() tests the pointer
    // before using it.
    if (hasFile(document)) {
        m_download = toolButton(this, materialIcon::download, QStringLiteral("truckDocumentDownload"), strings(commonTexts::download));
        connect(m_download, &QToolButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("truckDocumentDownload"), [this] { return download(); }); });
        header->addWidget(m_download);
    }
    layout->addLayout(header);

    m_toolbar = new QWidget(this);
    auto* tools = new QHBoxLayout(m_toolbar);
    tools->addStretch(1);
    m_fit = variantButton(QStringLiteral("truckDocumentFit"), strings(TextPair{"Fit page", "Цяла страница"}), "text", m_toolbar);
    m_zoomOut = toolButton(m_toolbar, materialIcon::zoomOut, QStringLiteral("truckDocumentZoomOut"), strings(TextPair{"Zoom out", "Отдалечаване"}));
    m_zoomIn = toolButton(m_toolbar, materialIcon::zoomIn, QStringLiteral("truckDocumentZoomIn"), strings(TextPair{"Zoom in", "Приближаване"}));
    m_rotate = toolButton(m_toolbar, materialIcon::rotateRight, QStringLiteral("truckDocumentRotate"), strings(TextPair{"Rotate view", "Завъртане на изгледа"}));
    m_previous = toolButton(m_toolbar, materialIcon::chevronLeft, QStringLiteral("truckDocumentPrevious"), strings(TextPair{"Previous", "Предишен"}));
    m_pages = plainTextLabel(m_toolbar);
    m_pages->setObjectName(QStringLiteral("truckDocumentPages"));
    m_next = toolButton(m_toolbar, materialIcon::chevronRight, QStringLiteral("truckDocumentNext"), strings(TextPair{"Next", "Напред"}));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_fit, m_zoomOut, m_zoomIn, m_rotate, m_previous, m_pages, m_next})
        tools->addWidget(widget);
    tools->addStretch(1);
    connect(m_fit, &QPushButton::clicked, this, &TruckDocumentPreview::fitPage);
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoom(true); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoom(false); });
    connect(m_rotate, &QToolButton::clicked, this, &TruckDocumentPreview::rotate);
    // m_page counts from 1, and goToPage() ignores numbers outside the document, so neither button
    // needs a range check of its own.
    connect(m_previous, &QToolButton::clicked, this, [this] { goToPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goToPage(m_page + 1); });
    layout->addWidget(m_toolbar);

    // The order of the addWidget() calls below fixes the page numbers used elsewhere: 0 is the
    // message, 1 the PDF and 2 the image. zoom() and fitPage() also tell a PDF from an image by
    // this index, so a page inserted in between would break them.
    m_content = new QStackedWidget(this);
    auto* messagePage = new QWidget;
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->addStretch(1);
    m_messageIcon = plainTextLabel();
    m_messageIcon->setAlignment(Qt::AlignCenter);
    m_message = plainTextLabel();
    m_message->setObjectName(QStringLiteral("truckDocumentPreviewMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_retry = variantButton(QStringLiteral("truckDocumentRetry"), strings(commonTexts::retry), "outlined", messagePage);
    m_external = variantButton(QStringLiteral("truckDocumentOpenExternally"), strings(kOpenExternally), "outlined", messagePage);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_external);
    buttons->addStretch(1);
    messageLayout->addWidget(m_messageIcon);
    messageLayout->addWidget(m_message);
    messageLayout->addLayout(buttons);
    messageLayout->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("truckDocumentPreviewLoad"), [this] { return reload(); }); });
    connect(m_external, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the click does nothing.
        if (m_openExternally)
            m_openExternally();
    });
    m_content->addWidget(messagePage);

    // Created without a parent, since addWidget() makes the stack its owner; the same holds for
    // the image area, and setWidget() does it for the label inside.
    m_pdfView = new PdfPageView(nullptr, PdfViewBackdrop::theme);
    m_pdfView->setObjectName(QStringLiteral("truckDocumentPdf"));
    m_content->addWidget(m_pdfView);
    // Keeps the page label right when the user scrolls rather than pressing the buttons. The view
    // counts pages from 0 and m_page from 1, so the view's page 2 is shown as 3.
    connect(m_pdfView, &PdfPageView::currentPageChanged, this, [this](int page) {
        m_page = page + 1;
        updateToolbar();
    });

    m_imageArea = new QScrollArea;
    m_imageArea->setObjectName(QStringLiteral("truckDocumentImageArea"));
    m_imageArea->setAlignment(Qt::AlignCenter);
    m_image = plainTextLabel();
    m_image->setObjectName(QStringLiteral("truckDocumentImage"));
    // The scroll area isn't set to resize its widget, so the label keeps the size showImage()
    // gives it, and scroll bars appear once that exceeds the viewport.
    m_imageArea->setWidget(m_image);
    m_content->addWidget(m_imageArea);
    layout->addWidget(m_content, 1);

    QString expiry = strings(commonTexts::expirationDate) + QStringLiteral(": ");
    expiry += document.expirationDate
        ? truckDocumentExpiryText(*document.expirationDate, strings.language())
        : strings(commonTexts::noExpiryDateSet);
    auto* footer = plainTextLabel(expiry, this);
    footer->setObjectName(QStringLiteral("truckDocumentExpiry"));
    layout->addWidget(footer);
    if (document.notes && !document.notes->isEmpty()) {
        auto* notes = plainTextLabel(*document.notes, this);
        notes->setWordWrap(true);
        layout->addWidget(notes);
    }

    // The order of the tests decides the text. A missing file is named first, then an unsupported
    // type, and whatever else isPreviewable() refuses is reported as too large; a new reason for
    // refusal there needs its own branch here.
    if (!hasFile(document)) {
        showMessage(materialIcon::attachFile, strings(kNoFile), false, false);
    } else if (truckDocumentPreviewKind(document) == TruckDocumentPreviewKind::unsupported) {
        showMessage(materialIcon::insertDriveFile, strings(kUnsupported), false, true);
    } else if (!isPreviewable(document)) {
        showMessage(materialIcon::insertDriveFile, strings(kTooLarge), false, true);
    } else {
        // Loading starts only now because reload() uses the message page, the stack and the
        // toolbar, which must all exist by then.
        startOwnedTask(this, QStringLiteral("truckDocumentPreviewLoad"), [this] { return reload(); });
    }
    updateToolbar();
}

TruckDocumentPreview::~TruckDocumentPreview() = default;

void TruckDocumentPreview::changeEvent(QEvent* event)
{
    // A palette change covers a switch of theme, and a parent change covers the move into a window
    // whose theme differs from the one the icons were first drawn with.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        recolorIcons(this);
    QWidget::changeEvent(event);
}

// Switches to the message page but leaves m_loaded and the toolbar as they are. reload() has
// already cleared m_loaded and updated the toolbar before it calls this, so the zoom buttons stay
// disabled behind a message.
void TruckDocumentPreview::showMessage(char16_t icon, const QString& text, bool retry, bool openExternally)
{
    m_messageIcon->setPixmap(materialIconOf(icon, themeOf(this).scheme.onSurfaceVariant, 36).pixmap(36, 36));
    m_message->setText(text);
    m_retry->setVisible(retry);
    m_external->setVisible(openExternally);
    m_content->setCurrentIndex(0);
}

// Used for the first load and for each retry. It returns with no message when there is no account
// or the document can't be previewed, so the constructor must have set the text for the latter
// case.
QCoro::Task<void> TruckDocumentPreview::reload()
{
    if (!m_account || !isPreviewable(*m_document))
        co_return;
    QPointer<TruckDocumentPreview> self(this);
    const AppStrings& strings = AppStrings::of(this);
    // The state is reset before the read starts, so that while the bytes are on their way the
    // toolbar offers no zoom or page change for content that isn't there.
    m_loaded = false;
    m_page = 1;
    m_pageCount = 0;
    m_messageIcon->clear();
    m_message->setText(QStringLiteral("…"));
    m_retry->hide();
    m_external->hide();
    m_content->setCurrentIndex(0);
    updateToolbar();
    QByteArray bytes;
    try {
        // A retry reads the file again rather than the failure kept for the document.
        if (m_account->read(truckDocumentBytesProvider(*m_document)).hasError())
            m_account->invalidate(truckDocumentBytesProvider(*m_document));
        auto task = readFuture(*m_account, truckDocumentBytesProvider(*m_document));
        bytes = co_await std::move(task);
    } catch (const std::exception& error) {
        // The read may fail after the preview was closed; the message is then dropped, as there is
        // no widget left to show it.
        if (self) {
            qDebug().noquote() << "Fleet document preview failed: " + QString::fromUtf8(typeid(error).name());
            showMessage(materialIcon::errorOutline, strings(fleetSharedTexts::cannotDisplay), true, false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // The stored size is only what the row claims: the content itself is held to the same cap.
    if (bytes.size() > kMaxPreviewBytes) {
        // No retry is offered, only the external application, because the content was read
        // successfully and is simply over the limit.
        showMessage(materialIcon::insertDriveFile, strings(kTooLarge), false, true);
        co_return;
    }
    m_bytes = bytes;
    if (truckDocumentPreviewKind(*m_document) == TruckDocumentPreviewKind::pdf) {
        if (!m_pdfView->showPdf(m_bytes)) {
            showMessage(materialIcon::errorOutline, strings(fleetSharedTexts::cannotDisplay), true, true);
            co_return;
        }
        // The page count is only known once the view has accepted the PDF. The page buttons stay
        // hidden until updateToolbar() runs at the end with a count above 0.
        m_pageCount = m_pdfView->pageCount();
        m_loaded = true;
        m_pdfView->setZoom(PdfViewZoom::fitInView);
        m_content->setCurrentIndex(1);
    } else {
        m_decoded = QImage::fromData(m_bytes);
        // QImage::fromData() gives a null image for content it can't decode, whatever type the
        // document was listed as.
        if (m_decoded.isNull()) {
            showMessage(materialIcon::brokenImage, strings(fleetSharedTexts::cannotDisplay), false, true);
            co_return;
        }
        m_loaded = true;
        // Each newly loaded image starts upright and fitted; these must be set before showImage(),
        // which reads both.
        m_scale = 1.0;
        m_turns = 0;
        showImage();
        m_content->setCurrentIndex(2);
    }
    updateToolbar();
}

// Draws the image from m_decoded each time, never from the pixmap on screen, so repeated zooming
// and turning doesn't add up to a loss of quality. Does nothing until an image has been decoded,
// which lets fitPage() call it for a PDF too.
void TruckDocumentPreview::showImage()
{
    if (m_decoded.isNull())
        return;
    // Turned before it is fitted, because a quarter turn swaps the sides. With an area of 800 x
    // 600, a 2000 x 1000 image fits as 800 x 400, but after one turn it is 1000 x 2000 and fits as
    // 300 x 600.
    const QImage turned = m_decoded.transformed(QTransform().rotate(90.0 * m_turns));
    // Fitted inside the area with 24 px around it, then scaled.
    const QSize area = m_imageArea->viewport()->size() - QSize(48, 48);
    // A viewport under 48 px would make the area negative, so each side is raised to at least 1.
    // Small images are enlarged to fill the area as well; the scale then multiplies the result, so
    // 800 x 400 at 1.25 becomes 1000 x 500.
    QSize fitted = turned.size().scaled(area.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    fitted = (QSizeF(fitted) * m_scale).toSize();
    m_image->setPixmap(QPixmap::fromImage(turned.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_image->resize(m_image->pixmap().size());
}

void TruckDocumentPreview::zoom(bool in)
{
    if (!m_loaded)
        return;
    if (m_content->currentIndex() == 1) {
        m_pdfView->setZoom(PdfViewZoom::custom);
        // The factors 1.25 and 0.8 are inverses, so one step in and one step out return to the
        // same size. Custom mode is set first, as the fitted mode would otherwise determine the
        // factor.
        m_pdfView->setZoomFactor(m_pdfView->zoomFactor() * (in ? 1.25 : 0.8));
        return;
    }
    // From 1.0, nine steps in reach about 7.45 and the tenth would give 9.31, so it stops at 8.0.
    // One step out from there gives 6.4, not 7.45, because the clamped value is what is kept.
    m_scale = std::clamp(m_scale * (in ? 1.25 : 0.8), kMinScale, kMaxScale);
    showImage();
}

void TruckDocumentPreview::fitPage()
{
    if (m_loaded && m_content->currentIndex() == 1)
        m_pdfView->setZoom(PdfViewZoom::fitInView);
    // Also puts a turned image upright. For a PDF these two values have no effect, since the view
    // keeps its own zoom.
    m_scale = 1.0;
    m_turns = 0;
    showImage();
}

void TruckDocumentPreview::rotate()
{
    // Counts quarter turns clockwise and wraps from 3 to 0, so the fourth press shows the image
    // upright again. The zoom scale is kept.
    m_turns = (m_turns + 1) % 4;
    showImage();
}

void TruckDocumentPreview::goToPage(int page)
{
    // Takes a page number from 1 to m_pageCount. An image leaves m_pageCount at 0, so every number
    // is refused for it.
    if (!m_loaded || page < 1 || page > m_pageCount)
        return;
    m_pdfView->jumpToPage(page - 1);
    m_page = page;
    updateToolbar();
}

// Derives the whole toolbar from the current state, so it can be called at any time and must be
// called after m_loaded, m_page, m_pageCount or m_downloading changes.
void TruckDocumentPreview::updateToolbar()
{
    const TruckDocumentPreviewKind kind = truckDocumentPreviewKind(*m_document);
    m_toolbar->setVisible(isPreviewable(*m_document));
    m_fit->setEnabled(m_loaded);
    m_zoomIn->setEnabled(m_loaded);
    m_zoomOut->setEnabled(m_loaded);
    m_rotate->setVisible(kind == TruckDocumentPreviewKind::image);
    // The page controls appear for a PDF with a known page count, even if it has one page; both
    // arrows are then disabled and the label reads "1 / 1".
    const bool pages = kind == TruckDocumentPreviewKind::pdf && m_pageCount > 0;
    m_previous->setVisible(pages);
    m_next->setVisible(pages);
    m_pages->setVisible(pages);
    m_pages->setText(QStringLiteral("%1 / %2").arg(m_page).arg(m_pageCount));
    m_previous->setEnabled(m_loaded && m_page > 1);
    m_next->setEnabled(m_loaded && m_page < m_pageCount);
    if (m_download)
        m_download->setEnabled(!m_downloading);
}

QCoro::Task<void> TruckDocumentPreview::download()
{
    // m_downloading also stops a second call while the first still reads or waits for the user to
    // choose a place.
    if (!m_account || !hasFile(*m_document) || m_downloading)
        co_return;
    QPointer<TruckDocumentPreview> self(this);
    // The account may end (a sign-out) while the file is read: it is touched afterwards only while
    // both the preview and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    m_downloading = true;
    updateToolbar();
    try {
        auto task = readFuture(*m_account, truckDocumentBytesProvider(*m_document));
        const QByteArray bytes = co_await std::move(task);
        if (!alive)
            co_return;
        // An empty file counts as a failure: the throw goes to the handler below, which shows the
        // error before the user is asked for a place to save.
        if (bytes.isEmpty())
            throw StateError(QStringLiteral("Empty attachment"));
        // Only the last segment of the stored name: a name never chooses the folder.
        QString name = m_document->fileName.value_or(m_document->id + QStringLiteral(".bin"));
        // Both separators are looked for, as the name may come from another system: "a/b\scan.pdf"
        // becomes "scan.pdf". With no separator both searches give -1, so the cut starts at 0 and
        // keeps the whole name; "docs/" leaves nothing and falls back to the document's id.
        name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
        if (name.isEmpty() || name == u"." || name == u"..")
            name = m_document->id + QStringLiteral(".bin");
        // Straight to the place the user chose, through a file beside it: no copy of the
        // decrypted document is left anywhere else, and a failed write keeps what was there.
        auto choosing = m_account->read(fleetSystemOpenerProvider)
                            .chooseSavePath(this, AppStrings::of(this)(commonTexts::download), name);
        const std::optional<QString> path = co_await std::move(choosing);
        // No chosen path means nothing is written and no error appears. The ticket is tested again
        // because the account may have ended while the choice was open, and the file is written
        // only if it hasn't.
        if (path && alive && replaceFileContents(*path, bytes) != FileWriteFailure::none)
            throw FileNotSavedError(QStringLiteral("The file could not be written"));
    } catch (const std::exception& error) {
        qDebug().noquote() << "Fleet attachment save failed: " + QString::fromUtf8(typeid(error).name());
        showDocumentPreviewError(self.data());
    }
    if (self) {
        m_downloading = false;
        updateToolbar();
    }
}

// The context and document are taken by value because the coroutine goes on after the caller's own
// objects may have gone. The account is only a reference, so the ticket must be taken before the
// first co_await. A failed request for the link isn't caught here and reaches whoever awaits the
// task.
QCoro::Task<bool> openTruckDocumentFile(QPointer<QWidget> context, ProviderContainer& account, TruckDocument document)
{
    if (!hasFile(document))
        co_return false;
    // The storage checks its session after the request: nothing opens after a sign-out or a
    // company switch. The account is read afterwards only while it lives.
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    auto task = account.read(truckDocumentStorageProvider).createSignedUrl(*document.fileUrl);
    const QUrl url = co_await std::move(task);
    // Nothing is opened in this case, yet the result is true, so a caller that reports false as a
    // failure stays silent when the view or the account has gone.
    if (!context || !accountAlive)
        co_return true;
    const QUrl backend = account.read(backendClientProvider).endpoint("/");
    // The address goes to the system only if it passes the check against the backend's own
    // endpoint; false means that either the check or the opening failed.
    co_return isOpenableSignedUrl(url, backend) && account.read(fleetSystemOpenerProvider).openUrl(url);
}

// Accepts null, so a coroutine can pass its QPointer's data() without checking whether the view
// still exists.
void showDocumentPreviewError(QWidget* view)
{
    if (view)
        showErrorSnackMessage(view, AppStrings::of(view)(fleetSharedTexts::cannotDisplay));
}

void openTruckDocumentPreviewDialog(QWidget* parent, ProviderContainer* account, const TruckDocument& document,
    std::function<void()> openExternally)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("truckDocumentPreviewDialog"));
    // open() returns at once and nobody keeps the pointer, so the dialog deletes itself when
    // closed. As a child of the parent it also goes when the parent does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    QToolButton* close = toolButton(dialog, materialIcon::close, QStringLiteral("truckDocumentPreviewClose"), QString());
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    bar->addWidget(close);
    bar->addWidget(plainTextLabel(document.title, dialog), 1);
    layout->addLayout(bar);
    // A second, independent preview with its own page, zoom and load; nothing done in it changes
    // the one it was opened from.
    layout->addWidget(new TruckDocumentPreview(account, document, true, std::move(openExternally), dialog), 1);
    if (parent)
        dialog->resize(parent->window()->size());
    dialog->open();
}

} // namespace quorvane
