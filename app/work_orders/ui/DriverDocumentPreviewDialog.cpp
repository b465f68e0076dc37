/*
 * Downloads a driver's PDF, turns its pages into images on a separate thread and shows them in a
 * scrolling, zoomable dialog. Building the dialog loads nothing; load() does the download, the
 * rendering and the display, and the retry button runs it again. A shared flag tells a load that
 * is still waiting whether the dialog has been destroyed. The busy flag is separate: it is set
 * from outside and blocks closing, not loading.
 */
#include "work_orders/ui/DriverDocumentPreviewDialog.h"

#include "core/pdf/PdfPageRenderer.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/DocumentLocation.h"

#include <QEvent>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace quorvane {

namespace {

// Carries a render's outcome from the thread as plain data; an empty failure means the pages are
// valid. An exception leaving the thread's function would end the program.
struct RenderResult {
    QList<QImage> pages;
    QString failure;
};

RenderResult renderNow(const QByteArray& pdf, int dpi, int maxPages)
{
    RenderResult result;
    const PdfPageRenderer document(pdf);
    if (!document.isReady() || document.pageCount() < 1) {
        result.failure = u"The document could not be read."_qs;
        return result;
    }
    // Checked before a page is drawn, so an oversized document costs no image memory. With a limit
    // of 20, 20 pages pass and 21 are refused.
    if (document.pageCount() > maxPages) {
        result.failure = u"Too many scan pages"_qs;
        return result;
    }
    for (int page = 0; page < document.pageCount(); ++page) {
        // PDF sizes are in points, 72 to the inch. At 110 dpi a page of 595 x 842 points becomes
        // 909 x 1286 pixels.
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels = (points * dpi / 72.0).toSize();
        // Pages without a background of their own are drawn on white paper, as printed, so that
        // they stay readable on the dark theme.
        QImage paper(pixels, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, document.render(page, pixels));
        // Ended before the append, because QImage makes a deep copy while a painter is active on
        // it.
        painter.end();
        result.pages.append(paper);
    }
    return result;
}

} // namespace

QCoro::Task<QList<QImage>> renderScanPages(QByteArray pdf, int dpi, int maxPages)
{
    // The pages come back through a future rather than the thread's finished signal: a render that
    // ends before the wait begins is still seen, and the signal's private tag reaches a queued
    // receiver as a null reference.
    auto promise = std::make_shared<QPromise<RenderResult>>();
    QFuture<RenderResult> rendered = promise->future();
    promise->start();
    // The thread gets its own copies of the bytes and of the promise pointer, so it does not
    // depend on the coroutine's variables.
    std::unique_ptr<QThread> thread(QThread::create([promise, pdf, dpi, maxPages] {
        promise->addResult(renderNow(pdf, dpi, maxPages));
        promise->finish();
    }));
    thread->start();
    co_await rendered;
    // The future completes slightly before the thread's function returns, and a QThread must not
    // be destroyed while it runs, so the thread is joined here.
    thread->wait();
    RenderResult result = rendered.result();
    // The failure text becomes an exception only here, on the awaiting side, where the caller can
    // catch it.
    if (!result.failure.isEmpty())
        throw FormatError(result.failure);
    co_return result.pages;
}

DriverDocumentPreviewDialog::DriverDocumentPreviewDialog(DriverDocument document, QString companyId,
    DriverDocumentHooks hooks, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_companyId(std::move(companyId)), m_hooks(std::move(hooks))
{
    setObjectName(u"driver-document-preview"_qs);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_layout = layout;
    auto* bar = new QHBoxLayout;
    m_close = new QPushButton(u"✕"_qs, this);
    m_close->setObjectName(u"driver-document-close"_qs);
    m_close->setProperty("variant", u"text"_qs);
    m_title = plainTextLabel(m_document.displayName, this);
    m_title->setObjectName(u"driver-document-title"_qs);
    setHeadingLook(m_title);
    bar->addWidget(m_close);
    bar->addWidget(m_title, 1);
    // The first pass makes the minus button, the second the plus button. Both may step past the
    // range, since setZoom limits the value.
    for (const bool in : {false, true}) {
        auto* zoom = new QPushButton(in ? u"+"_qs : u"−"_qs, this);
        zoom->setObjectName(in ? u"driver-document-zoom-in"_qs : u"driver-document-zoom-out"_qs);
        zoom->setProperty("variant", u"text"_qs);
        connect(zoom, &QPushButton::clicked, this, [this, in] { setZoom(m_zoom + (in ? kZoomStep : -kZoomStep)); });
        bar->addWidget(zoom);
    }
    layout->addLayout(bar);
    m_status = plainTextLabel(this);
    m_status->setObjectName(u"driver-document-status"_qs);
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(u"driver-document-retry"_qs);
    m_retry->setProperty("variant", u"text"_qs);
    m_retry->hide();
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    connect(m_retry, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"driverDocumentRetry"_qs, [this] { return load(); }); });
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    auto* pages = new QWidget(m_scroll);
    m_pages = new QVBoxLayout(pages);
    m_pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pages->setSpacing(16);
    m_scroll->setWidget(pages);
    layout->addWidget(m_scroll, 1);
    // done() does not go through reject(), so the busy check is needed here as well.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            done(0);
    });
    retranslate();
}

// A waiting load() holds its own reference to the flag, so it can read it after the members are
// gone.
DriverDocumentPreviewDialog::~DriverDocumentPreviewDialog()
{
    *m_alive = false;
}

void DriverDocumentPreviewDialog::showMessage(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

QCoro::Task<void> DriverDocumentPreviewDialog::load()
{
    // A local copy of the pointer, because m_alive itself cannot be read once the dialog is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    const AppStrings& strings = AppStrings::of(this);
    m_retry->hide();
    showMessage(strings(TextPair{"Loading document...", "Зареждане на документа..."}));
    QList<QImage> images;
    QString failure;
    try {
        const DocumentLocation location = driverDocumentLocation(m_document, m_companyId);
        const QByteArray bytes = co_await m_hooks.download(location.toReference());
        if (!*alive)
            co_return;
        images = co_await renderScanPages(bytes);
    } catch (const AppError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        // Storage and transport failures are shown like the others, never thrown past the dialog.
        failure = QString::fromUtf8(error.what());
        // An empty text would count as success below, so an exception without a message gets one.
        if (failure.isEmpty())
            failure = u"The document could not be read."_qs;
    }
    // Covers the wait for rendering and any failure; the catch blocks above touch only local
    // variables, so they are fine without this check.
    if (!*alive)
        co_return;
    if (!failure.isEmpty()) {
        // With a text supplied by the hooks, the user sees that text and a retry button. Without
        // one, the message includes the failure's detail and retry stays hidden.
        if (m_hooks.failureText) {
            showMessage(AppStrings::of(this)(*m_hooks.failureText));
            m_retry->show();
        } else {
            showMessage(AppStrings::of(this)(TextPair{"The document could not be shown: ", "Документът не може да бъде показан: "})
                + failure);
        }
        if (m_loadFinished)
            m_loadFinished(0);
        co_return;
    }
    showMessage(QString());
    m_pageCount = int(images.size());
    for (int i = 0; i < images.size(); ++i) {
        auto* page = plainTextLabel(m_scroll->widget());
        page->setObjectName(u"driver-document-page-"_qs + QString::number(i));
        page->setPixmap(QPixmap::fromImage(images[i]));
        // The label stretches its full-resolution pixmap to whatever fixed size setZoom gives it.
        page->setScaledContents(true);
        m_pages->addWidget(page);
    }
    // New labels have no fixed size yet; this applies the current zoom to them.
    setZoom(m_zoom);
    if (m_loadFinished)
        m_loadFinished(m_pageCount);
}

void DriverDocumentPreviewDialog::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 1.0, kMaxZoom);
    // Pages are shown at most 720 px wide at zoom 1, keeping their proportions.
    for (QLabel* page : m_scroll->widget()->findChildren<QLabel*>()) {
        // Sizes are always worked out from the pixmap, not from the label's present size, so
        // repeated zooming adds up no rounding errors.
        const QSize full = page->pixmap().size();
        if (full.isEmpty())
            continue;
        // A page of 909 x 1286 at zoom 1.5 is capped to 720, then shown 1080 wide and 1527 high. A
        // page 500 wide stays at 500 for zoom 1.
        const double width = std::min(double(kMaxPageWidth), double(full.width())) * m_zoom;
        page->setFixedSize(int(width), int(width * full.height() / full.width()));
    }
}

void DriverDocumentPreviewDialog::addAbovePages(QWidget* widget)
{
    // Inserting at the status label's place pushes that label down, so several widgets appear in
    // the order they were added.
    m_layout->insertWidget(m_layout->indexOf(m_status), widget);
}

void DriverDocumentPreviewDialog::addFooter(QWidget* widget)
{
    m_layout->addWidget(horizontalRule(this));
    m_layout->addWidget(widget);
}

void DriverDocumentPreviewDialog::setBusy(bool busy)
{
    // The flag guards the close button's handler and reject(); disabling the button only makes
    // that visible.
    m_busy = busy;
    m_close->setEnabled(!busy);
}

void DriverDocumentPreviewDialog::fitTo(const QSize& window)
{
    bool full = false;
    // The size function also reports through `full` whether the dialog should fill the screen, so
    // it must run before the state is set.
    resize(driverDocumentPreviewSize(window, &full));
    setWindowState(full ? Qt::WindowFullScreen : Qt::WindowNoState);
}

void DriverDocumentPreviewDialog::reject()
{
    // Escape and the window's close follow the same guard as the close button.
    if (!m_busy)
        QDialog::reject();
}

void DriverDocumentPreviewDialog::retranslate()
{
    m_close->setToolTip(AppStrings::of(this)(TextPair{"Cancel", "Отказ"}));
    m_retry->setText(AppStrings::of(this)(TextPair{"Retry", "Опитай отново"}));
    // The icon is a coloured image, so it is drawn again here with the theme's current primary
    // colour.
    m_retry->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
}

void DriverDocumentPreviewDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace quorvane
