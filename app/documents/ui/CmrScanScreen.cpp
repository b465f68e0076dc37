/*
 * Collects photographed pages, has them confirmed and turns them into one PDF, which is attached
 * to a work order when the options carry an attach target and saved to a chosen path otherwise.
 * The notifier holds the pages and their state. Buttons, drops and tiles call it, and its
 * stateChanged signal leads to refresh(), which sets the widgets from that state. The screen adds
 * a few flags of its own, such as m_attaching, m_dragging and m_compact, which reach the widgets
 * through refresh() as well. Choosing, importing, saving and attaching run as tasks started with
 * the screen as their owner.
 */
#include "documents/ui/CmrScanScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/scan/CmrScanSession.h"
#include "documents/ui/ScanPageEditor.h"
#include "documents/ui/ScanTexts.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(cmrScanLog, "quorvane.documents.scan")

namespace {
constexpr TextPair kScreenStandaloneTitle{"CMR Crop & PDF", "Изрязване на CMR и PDF"};
constexpr TextPair kScreenAttachTitle{"Crop document & attach", "Изрязване и прикачване на документ"};
constexpr TextPair kScreenAddImages{"Add images", "Добавяне на изображения"};
constexpr TextPair kScreenClearAll{"Clear all", "Изчистване на всички"};
constexpr TextPair kScreenDropOverlay{"Drop images to add them", "Пуснете изображения, за да ги добавите"};
constexpr TextPair kScreenDropCmr{"Drop CMR images here", "Пуснете CMR изображения тук"};
constexpr TextPair kScreenDropDocuments{"Drop document images here", "Пуснете изображения на документи тук"};
constexpr TextPair kScreenExplainStandalone{"Add photographed pages, check the crop and save one PDF.",
    "Добавете снимки на страниците, проверете изрязването и запазете един PDF документ."};
constexpr TextPair kScreenExplainAttach{"Add photos, review the cropped pages, then attach one PDF to this work order.",
    "Добавете снимки, прегледайте изрязаните страници и прикачете един PDF документ към тази заявка."};
constexpr TextPair kScreenChooseImages{"Choose images", "Избор на изображения"};
constexpr TextPair kScreenFormats{"JPEG, PNG, WebP, BMP, TIFF, HEIC and HEIF", "JPEG, PNG, WebP, BMP, TIFF, HEIC и HEIF"};
constexpr TextPair kScreenPages{"Pages", "Страници"};
constexpr TextPair kScreenDragToReorder{"Drag to reorder pages", "Плъзнете за пренареждане на страниците"};
constexpr TextPair kScreenPage{"Page ", "Страница "};
constexpr TextPair kScreenRemovePage{"Remove page", "Премахване на страницата"};
constexpr TextPair kScreenSavedTo{"PDF saved to ", "PDF файлът е записан в "};
constexpr TextPair kScreenRemoveErrors{"Remove the pages with errors before creating the PDF. Files with errors: ",
    "Премахнете страниците с грешки преди създаване на PDF файла. Файлове с грешки: "};
constexpr TextPair kScreenAllConfirmed{"All pages are confirmed. The PDF is ready.", "Всички страници са потвърдени. PDF файлът е готов."};
// The %1 is replaced by the number of open pages in refreshStatus(), so both languages have to
// keep it.
constexpr TextPair kScreenStillToConfirm{"Pages still to confirm: %1. Select each page and click Confirm this page.",
    "Оставащи страници за потвърждаване: %1. Изберете всяка страница и натиснете „Потвърждаване на страницата“."};
constexpr TextPair kScreenSavePdf{"Save PDF", "Запис на PDF"};
constexpr TextPair kScreenAttachPdf{"Attach PDF", "Прикачи PDF"};
constexpr TextPair kScreenCreatingPdf{"Creating PDF...", "Създаване на PDF..."};
constexpr TextPair kScreenAttachingDocument{"Attaching document...", "Прикачване на документа..."};
constexpr TextPair kScreenSaveDialogTitle{"Save cropped CMR PDF", "Запис на изрязания CMR PDF"};
// Width of the page list in the wide layout, in pixels. A tile there is 6 pixels narrower, so 204.
constexpr int kScreenPagePanelWidth = 210;

// Passed to the image chooser, in lower case and without dots. Dropped files are not compared with
// this list here: they go to the import whatever their extension is.
const QStringList& photoExtensions()
{
    static const QStringList extensions{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"bmp"_s, u"tif"_s, u"tiff"_s, u"heic"_s, u"heif"_s};
    return extensions;
}

// One page of the lists: a tap selects it; its handle drags it to another place.
// A tile draws its own frame: the selected one has the accent border and a tinted background,
// and a change of selection blends between the two looks over 200 ms.
class ScanPageTile : public QFrame {
public:
    // The animation moves m_selection between 0 and 1, and each step asks for a repaint. The value
    // is also kept as the dynamic property "selection", where it can be read from outside the
    // class.
    ScanPageTile(QColor plainBorder, QColor accent, QWidget* parent = nullptr)
        : QFrame(parent), m_plainBorder(plainBorder), m_accent(accent)
    {
        m_blend = new QVariantAnimation(this);
        m_blend->setObjectName(u"cmrScanTileSelection"_s);
        m_blend->setDuration(200);
        connect(m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_selection = value.toDouble();
            setProperty("selection", m_selection);
            update();
        });
    }
    std::function<void()> tapped;

    // Shown as `was` first, then blended to `now`.
    void setSelected(bool was, bool now)
    {
        // Tiles are built anew on each refresh, so a new tile must be told which look the page had
        // before. With was false and now true it starts at 0.0 and runs to 1.0; with both equal it
        // stays in that look and no animation starts.
        m_selection = was ? 1.0 : 0.0;
        setProperty("selection", m_selection);
        if (was != now) {
            m_blend->setStartValue(m_selection);
            m_blend->setEndValue(now ? 1.0 : 0.0);
            m_blend->start();
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the tile is no tap. The callback may cause this very tile to be
        // replaced; the base call after it still works because rebuildTiles() deletes the old
        // tiles later, not at once.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped)
            tapped();
        QFrame::mouseReleaseEvent(event);
    }

    // Everything is derived from one number, 0 for the plain look and 1 for the selected one. At
    // 0.5 the border is 1.5 pixels wide with a colour halfway between the two, and the fill is the
    // accent at 4 percent opacity.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = m_selection;
        const auto mix = [t](const QColor& a, const QColor& b) {
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
        };
        const double width = 1.0 + t;
        QColor fill = m_accent;
        fill.setAlphaF(float(0.08 * t));
        painter.setPen(QPen(mix(m_plainBorder, m_accent), width));
        painter.setBrush(fill);
        // A pen is centred on its outline, so the rectangle is drawn in by half the pen width on
        // each side. Otherwise the outer half of the border would be cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
        QFrame::paintEvent(event);
    }

private:
    QColor m_plainBorder;
    QColor m_accent;
    double m_selection = 0.0;
    QVariantAnimation* m_blend = nullptr;
};

// Reports where a drag ended and moves nothing itself; the callback set in pageTile() decides what
// the drop means. The index is the page's place at the time the tile was built, so it holds only
// until the pages are reordered or removed and the tiles are rebuilt.
class ScanTileHandle : public QLabel {
public:
    ScanTileHandle(int index, QWidget* parent) : QLabel(parent), m_index(index) { setTextFormat(Qt::PlainText); }
    // (from index, the global point where the drag ended)
    std::function<void(int, QPoint)> dropped;

protected:
    // Accepting the press keeps it from passing on to the tile. The handle then also receives the
    // release when the pointer is far outside it, which is how the end of a drag is found.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (dropped)
            dropped(m_index, event->globalPosition().toPoint());
        // Accepted as well, so that the end of a drag does not reach the tile and count as a tap.
        event->accept();
    }

private:
    int m_index;
};

} // namespace

// One short side is enough: 1200 by 599 and 899 by 1000 are compact, while 900 by 600 is wide.
bool isCompactScanLayout(QSize window)
{
    return window.width() < 900 || window.height() < 600;
}

// The order of the steps matters. The notifier must exist before buildFrame(), which hands it to
// the page editor, and the widgets must exist before the first refresh(), which writes to them.
CmrScanScreen::CmrScanScreen(CmrScanScreenOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(u"cmrScanScreen"_s);
    setAcceptDrops(true);
    // An empty root in the options means the system's folder for temporary files.
    const QString root = m_options.temporaryRoot.isEmpty() ? QDir::tempPath() : m_options.temporaryRoot;
    m_notifier = std::make_unique<CmrScanNotifier>(std::make_shared<ScanImageStore>(root, m_options.heicToPng));
    buildFrame();
    connect(m_notifier.get(), &CmrScanNotifier::stateChanged, this, [this] { refresh(); });
    refresh();
    // The answer does not depend on where the user wants to go, so the check ignores its argument.
    // Without a router no check is added, and the Cancel button still asks canLeave() itself.
    if (m_options.router)
        m_leaveCheck = m_options.router->addLeaveCheck([this](const QString&) { return canLeave(); });
}

CmrScanScreen::~CmrScanScreen() = default;

// Creates the widgets once and gives them the texts that do not change. What depends on the pages,
// the layout or running work is left to refresh(). The workspace and the status row use plain box
// layouts kept as members, because their direction is switched between compact and wide.
void CmrScanScreen::buildFrame()
{
    const AppStrings& strings = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    const bool attach = m_options.attachTarget.has_value();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);

    auto* titleBar = new QHBoxLayout;
    m_title = plainTextLabel(strings(attach ? kScreenAttachTitle : kScreenStandaloneTitle), u"cmrScanTitle"_s, this);
    m_title->setFont(theme.font(TextStyleRole::titleLarge));
    titleBar->addWidget(m_title, 1);
    m_addImages = variantButton(u"cmrScanAddImages"_s, strings(kScreenAddImages), "text", this);
    m_addImages->setIcon(materialIconOf(materialIcon::addAPhoto, theme.scheme.primary, 18));
    m_addImages->setToolTip(strings(kScreenAddImages));
    m_clearAll = variantButton(u"cmrScanClearAll"_s, strings(kScreenClearAll), "text", this);
    m_clearAll->setIcon(materialIconOf(materialIcon::clearAll, theme.scheme.primary, 18));
    titleBar->addWidget(m_addImages);
    titleBar->addWidget(m_clearAll);
    // Without an attach target there is no Cancel button, which is why refresh() tests m_cancel
    // before using it.
    if (attach) {
        m_cancel = variantButton(u"cmrScanCancel"_s, strings(commonTexts::cancel), "text", this);
        titleBar->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            // The false tells the listener that nothing was attached. While a PDF is being made or
            // attached the click has no effect.
            if (canLeave())
                Q_EMIT finished(false);
        });
    }
    column->addLayout(titleBar);
    connect(m_addImages, &QPushButton::clicked, this, [this] { chooseAndImport(); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { m_notifier->reset(); });

    m_errorBanner = plainTextLabel(QString(), u"cmrScanErrorBanner"_s, this);
    m_errorBanner->setWordWrap(true);
    column->addWidget(m_errorBanner);

    m_stack = new QStackedWidget(this);
    // Built after the stack, because buildDropZone() makes its scroll area a child of it.
    m_dropZone = buildDropZone();
    m_stack->addWidget(m_dropZone);

    // Compact: pages, editor and status scroll as one column; wide: the workspace fits the screen.
    m_workspaceScroll = new QScrollArea(m_stack);
    m_workspaceScroll->setObjectName(u"cmrScanWorkspaceScroll"_s);
    m_workspaceScroll->setWidgetResizable(true);
    m_workspaceScroll->setFrameShape(QFrame::NoFrame);
    m_workspaceScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_workspace = new QWidget(m_workspaceScroll);
    m_workspace->setObjectName(u"cmrScanWorkspace"_s);
    m_workspaceLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_workspace);
    m_workspaceLayout->setContentsMargins(0, 0, 0, 0);
    m_pagePanel = new QWidget(m_workspace);
    m_pagePanel->setObjectName(u"cmrScanPagePanel"_s);
    auto* panel = new QVBoxLayout(m_pagePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    m_pagesHeading = plainTextLabel(QString(), u"cmrScanPagesHeading"_s, m_pagePanel);
    m_pagesHeading->setFont(theme.font(TextStyleRole::titleSmall));
    panel->addWidget(m_pagesHeading);
    m_tileScroll = new QScrollArea(m_pagePanel);
    m_tileScroll->setObjectName(u"cmrScanTileScroll"_s);
    m_tileScroll->setWidgetResizable(true);
    m_tileScroll->setFrameShape(QFrame::NoFrame);
    panel->addWidget(m_tileScroll, 1);
    m_workspaceLayout->addWidget(m_pagePanel);
    m_editor = new ScanPageEditor(*m_notifier, attach, m_workspace);
    m_workspaceLayout->addWidget(m_editor, 1);
    m_workspaceScroll->setWidget(m_workspace);
    m_stack->addWidget(m_workspaceScroll);
    column->addWidget(m_stack, 1);

    // The overlay belongs to no layout, since it has to lie over the workspace. Its size is
    // therefore set by hand in refresh() and resizeEvent(). It lets mouse events through to the
    // widgets below it.
    m_dragOverlay = plainTextLabel(strings(kScreenDropOverlay), u"cmrScanDragOverlay"_s, m_workspace);
    m_dragOverlay->setAlignment(Qt::AlignCenter);
    m_dragOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragOverlay->hide();

    m_statusLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout* status = m_statusLayout;
    m_statusMessage = plainTextLabel(QString(), u"cmrScanStatus"_s, this);
    m_statusMessage->setWordWrap(false);
    m_statusMessage->setMinimumWidth(10);
    // The text may hold a long path. With an ignored width hint and a minimum of 10 pixels it
    // cannot push the window wider; refreshStatus() shortens it to the width the label gets.
    m_statusMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status->addWidget(m_statusMessage, 1);
    m_pdfBusy = busyBar(u"cmrScanPdfBusy"_s, this);
    m_pdfBusy->hide();
    status->addWidget(m_pdfBusy, 0, Qt::AlignCenter);
    m_pdfButton = variantButton(u"cmrScanPdfButton"_s, QString(), "filled", this);
    status->addWidget(m_pdfButton);
    column->addLayout(status);
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { saveOrAttach(); });
}

// Returns the scroll area around the card, because that is what the stack switches to. The card is
// found again in refresh() by its object name, which is also the selector of its style, so the
// name must stay the same in all these places.
QWidget* CmrScanScreen::buildDropZone()
{
    const AppStrings& strings = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    const bool attach = m_options.attachTarget.has_value();
    auto* scroll = new QScrollArea(m_stack);
    scroll->setObjectName(u"cmrScanEmpty"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget(scroll);
    auto* centre = new QVBoxLayout(outer);
    centre->setAlignment(Qt::AlignCenter);
    auto* card = new QFrame(outer);
    card->setObjectName(u"cmrScanDropZone"_s);
    // On a wide screen the card stops at 620 pixels and sits in the centre; in a small window the
    // scroll area makes all of it reachable.
    card->setMaximumWidth(620);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    auto* icon = plainTextLabel(QString(), u"cmrScanDropIcon"_s, card);
    icon->setPixmap(materialIconOf(materialIcon::contentPaste, theme.scheme.primary, 40).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = plainTextLabel(strings(attach ? kScreenDropDocuments : kScreenDropCmr), u"cmrScanDropTitle"_s, card);
    heading->setFont(theme.font(TextStyleRole::titleMedium));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* explain = plainTextLabel(strings(attach ? kScreenExplainAttach : kScreenExplainStandalone), u"cmrScanDropExplanation"_s, card);
    explain->setAlignment(Qt::AlignCenter);
    explain->setWordWrap(true);
    column->addWidget(explain);
    m_chooseImages = variantButton(u"cmrScanChooseImages"_s, strings(kScreenChooseImages), "filled", card);
    m_chooseImages->setIcon(materialIconOf(materialIcon::addAPhoto, theme.scheme.onPrimary, 18));
    column->addWidget(m_chooseImages, 0, Qt::AlignHCenter);
    m_chooseBusy = busyBar(u"cmrScanChooseBusy"_s, card);
    m_chooseBusy->hide();
    column->addWidget(m_chooseBusy, 0, Qt::AlignHCenter);
    auto* formats = plainTextLabel(strings(kScreenFormats), u"cmrScanFormats"_s, card);
    formats->setAlignment(Qt::AlignCenter);
    column->addWidget(formats);
    centre->addWidget(card);
    scroll->setWidget(outer);
    connect(m_chooseImages, &QPushButton::clicked, this, [this] { chooseAndImport(); });
    return scroll;
}

// False while a PDF is being built or attached; a running import does not hold the user back. The
// router's check, the Cancel button, the stack and the image chooser all rely on this answer.
bool CmrScanScreen::canLeave() const
{
    return !m_attaching && !m_notifier->state().buildingPdf;
}

// Stricter than canLeave(): a running import also refuses drops, so a drop cannot start a second
// import on top of the first.
bool CmrScanScreen::acceptsDrops() const
{
    const CmrScanState& state = m_notifier->state();
    return !state.importing && !state.buildingPdf && !m_attaching;
}

// Returns silently when the options bring no image chooser or an import is already running.
void CmrScanScreen::chooseAndImport()
{
    // Not while the screen may not be left: a PDF is being made or attached.
    if (!canLeave() || m_notifier->state().importing || !m_options.chooseImages)
        return;
    startOwnedTask(this, u"cmrScanChooseImages"_s, [this, alive = QPointer<CmrScanScreen>(this)]() -> QCoro::Task<void> {
        QCoro::Task<QStringList> choosing = m_options.chooseImages(photoExtensions(), true);
        const QStringList paths = co_await choosing;
        // The screen may have been closed while the chooser was open, so alive is tested before
        // the notifier is touched. An empty list ends the task without an import.
        if (!alive || paths.isEmpty())
            co_return;
        QCoro::Task<void> importing = m_notifier->importFiles(paths);
        co_await importing;
    });
}

// The single button at the bottom serves both uses: with an attach target it attaches, otherwise
// it saves. Without a path chooser in the options, saving does nothing.
void CmrScanScreen::saveOrAttach()
{
    if (m_options.attachTarget) {
        attachPdf();
        return;
    }
    if (!m_options.choosePdfPath)
        return;
    const QString title = AppStrings::of(this)(kScreenSaveDialogTitle);
    // If the options supply no clock, the name is built from an invalid QDateTime rather than from
    // the system time.
    const QString suggested = cmrPdfFileName(m_options.localNow ? m_options.localNow() : QDateTime());
    auto choose = m_options.choosePdfPath;
    startOwnedTask(this, u"cmrScanSavePdf"_s, [this, choose, title, suggested] {
        // The notifier receives a callback instead of a finished path, so the save dialog opens
        // when the notifier asks for the path and not before the task starts.
        return m_notifier->saveScanPdf([this, choose, title, suggested] { return choose(this, title, suggested); });
    });
}

// Builds the PDF, writes it to disk and gives its path to the target's callback. On success the
// pages are cleared and finished(true) is sent. An exception is logged and shown as a message. If
// no PDF came out or the callback answers false, the screen becomes usable again without a message
// from here. In the last two cases this method leaves the pages in place.
void CmrScanScreen::attachPdf()
{
    if (!m_options.attachTarget || m_attaching)
        return;
    // Set before refresh(), so the buttons and the stack are locked before the work begins. A
    // second call meanwhile returns at the test above.
    m_attaching = true;
    refresh();
    startOwnedTask(this, u"cmrScanAttachPdf"_s, [this, alive = QPointer<CmrScanScreen>(this)]() -> QCoro::Task<void> {
        // A copy in the coroutine: the callback and the file names stay valid during the wait even
        // if the screen is destroyed.
        const CmrScanAttachTarget target = *m_options.attachTarget;
        std::exception_ptr failure;
        bool attached = false;
        try {
            const std::optional<PickedAttachmentFile> pdf = m_notifier->buildPdf(target.pdfName);
            if (pdf) {
                // The PDF goes into the scan's own folder, under the name the work order gives it.
                const QString folder = QDir(m_notifier->store()->scanFolder()).filePath(u"pdf"_s);
                QDir().mkpath(folder);
                // fileName() drops a folder part of the name: "orders/cmr.pdf" becomes "cmr.pdf",
                // and the file lands directly in the folder made above.
                const QString path = QDir(folder).filePath(QFileInfo(target.pdfName).fileName());
                QSaveFile file(path);
                // QSaveFile writes to a temporary file and puts it in place on commit(), so a
                // short or failed write leaves no partial PDF under the final name. Failures of
                // opening, writing and committing all end in the same exception.
                if (!file.open(QIODevice::WriteOnly) || file.write(pdf->content) != pdf->content.size() || !file.commit())
                    throw std::runtime_error("the PDF could not be written");
                // The PDF is first in the list and the target's further files follow in their own
                // order.
                QCoro::Task<bool> attaching = target.attach(QStringList{path} + target.furtherFiles);
                attached = co_await attaching;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Everything below uses members, so the task must stop here if the screen went away during
        // the upload.
        if (!alive)
            co_return;
        if (failure) {
            qCWarning(cmrScanLog).noquote() << u"Document attachment upload failed: "_s + failureText(failure);
            showFloatingSnackMessage(this, AppStrings::of(this)(cmrCropErrorText(CmrCropErrorCode::saveFailed)));
        }
        // Cleared before the signal, so that this flag no longer makes canLeave() false when a
        // listener reacts to finished(true) by leaving the screen.
        m_attaching = false;
        if (attached) {
            m_notifier->reset();
            Q_EMIT finished(true);
            // The listener may have closed the screen by now, so the task ends without touching it
            // again.
            co_return;
        }
        refresh();
    });
}

void CmrScanScreen::setDragging(bool dragging)
{
    m_dragging = dragging;
    refresh();
}

void CmrScanScreen::dragEnterEvent(QDragEnterEvent* event)
{
    // Ignoring the event turns the whole drag away, so no drop follows from it. This covers drags
    // without addresses, such as plain text, and drags that arrive while the screen is busy.
    if (!acceptsDrops() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
}

void CmrScanScreen::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDragging(false);
}

void CmrScanScreen::dropEvent(QDropEvent* event)
{
    // The highlight goes first, so it also disappears when the drop is refused. The state is asked
    // again below because an import or a PDF may have been started after the drag entered.
    setDragging(false);
    if (!acceptsDrops())
        return;
    QStringList paths;
    // Folders and addresses that are no local file are skipped; the files keep the drop's order.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    if (paths.isEmpty())
        return;
    startOwnedTask(this, u"cmrScanDrop"_s, [notifier = m_notifier.get(), paths] { return notifier->importFiles(paths); });
}

void CmrScanScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a switch between the two layouts needs a full refresh, which rebuilds the tiles. With
    // enough height, going from 950 to 880 pixels wide does so, while going from 950 to 1000 only
    // resizes the overlay.
    const bool compact = isCompactScanLayout(window()->size());
    if (compact != m_compact)
        refresh();
    m_dragOverlay->setGeometry(m_workspace->rect());
}

void CmrScanScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours from the theme are written into style sheets and icons, which do not follow a
    // palette change by themselves, so they have to be set again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void CmrScanScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The images that came with the target are imported at the first showing. A widget can be
    // hidden and shown again, and the flag, set before the import starts, keeps the same pictures
    // from being added twice.
    if (m_initialImported || !m_options.attachTarget || m_options.attachTarget->initialImages.isEmpty())
        return;
    m_initialImported = true;
    const QStringList images = m_options.attachTarget->initialImages;
    startOwnedTask(this, u"cmrScanInitialImages"_s, [notifier = m_notifier.get(), images] { return notifier->importFiles(images); });
}

// Sets the widgets from the notifier's state, the screen's flags and the window size. It compares
// nothing with the previous state, so it can be called after any change. m_compact is determined
// near the top because the lines below, rebuildTiles() and refreshStatus() read it.
void CmrScanScreen::refresh()
{
    const CmrScanState& state = m_notifier->state();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_compact = isCompactScanLayout(window()->size());
    const bool hasPages = !state.pages.isEmpty();

    // Compact: one icon button; wide: both text buttons while there are pages.
    m_addImages->setVisible(m_compact || hasPages);
    // In the compact layout the icon stands alone; the tooltip from buildFrame() still names the
    // action.
    m_addImages->setText(m_compact ? QString() : strings(kScreenAddImages));
    m_addImages->setEnabled(!state.importing && (!m_compact || !state.buildingPdf));
    m_clearAll->setVisible(!m_compact && hasPages);
    m_clearAll->setEnabled(!state.buildingPdf);
    if (m_cancel)
        m_cancel->setEnabled(canLeave());
    // Disabling the stack locks the drop zone, the tiles and the editor in one step while a PDF is
    // being made or attached.
    m_stack->setEnabled(canLeave());

    m_errorBanner->setVisible(state.error.has_value());
    if (state.error) {
        m_errorBanner->setText(strings(cmrCropErrorText(*state.error)));
        m_errorBanner->setStyleSheet(u"background: %1; color: %2; padding: 8px; border-radius: 8px;"_s
                                         .arg(cssColor(theme.scheme.errorContainer), cssColor(theme.scheme.onErrorContainer)));
    }

    m_chooseImages->setEnabled(!state.importing);
    // While importing, a small progress circle in place of the icon.
    m_chooseImages->setIcon(state.importing ? QIcon() : materialIconOf(materialIcon::addAPhoto, theme.scheme.onPrimary, 18));
    m_chooseBusy->setVisible(state.importing);
    // The selector with the object name limits the border to the card; a bare rule would also
    // reach the labels and the button inside it. The border grows from 1 to 2 pixels during a
    // drag.
    m_dropZone->findChild<QFrame*>(u"cmrScanDropZone"_s)
        ->setStyleSheet(u"#cmrScanDropZone { border: %1px solid %2; border-radius: 16px; }"_s
                            .arg(m_dragging ? 2 : 1)
                            .arg(cssColor(m_dragging ? theme.scheme.primary : theme.scheme.outlineVariant)));
    // This switch has to come before the overlay is handled: isVisible() below is true only if the
    // workspace, the overlay's parent, is itself showing.
    m_stack->setCurrentWidget(hasPages ? static_cast<QWidget*>(m_workspaceScroll) : m_dropZone);
    m_workspaceScroll->setVerticalScrollBarPolicy(m_compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_dragOverlay->setVisible(m_dragging && hasPages);
    if (m_dragOverlay->isVisible()) {
        m_dragOverlay->setGeometry(m_workspace->rect());
        m_dragOverlay->setStyleSheet(u"background: %1; color: %2;"_s.arg(cssColor(withAlpha(theme.scheme.surface, 0.9)), cssColor(theme.scheme.primary)));
        m_dragOverlay->raise();
    }

    m_workspaceLayout->setDirection(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (m_compact) {
        // Removes the fixed width left by the wide layout. setFixedWidth() raises the minimum
        // together with the maximum, so the next line has to bring the minimum back to 0.
        m_pagePanel->setFixedWidth(QWIDGETSIZE_MAX);
        m_pagePanel->setMinimumWidth(0);
        // The strip of tiles grows with the user's text size; the heading sits above it.
        const double textScale = std::max(1.0, QFontInfo(font()).pixelSize() / 14.0);
        // A 14 pixel font gives a scale of 1 and a strip of 112 pixels, a 21 pixel font gives 1.5
        // and 168. Smaller fonts stay at 112. The heading's height and 12 pixels are added to
        // that.
        m_pagePanel->setFixedHeight(int(std::lround(112 * textScale)) + m_pagesHeading->sizeHint().height() + 12);
    } else {
        // The way back from the compact layout: the fixed height is lifted before the width is
        // fixed.
        m_pagePanel->setMinimumHeight(0);
        m_pagePanel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_pagePanel->setFixedWidth(kScreenPagePanelWidth);
    }
    m_pagesHeading->setText(strings(kScreenPages) + u" ("_s + QString::number(state.pages.size()) + u')');
    rebuildTiles();

    const std::optional<ScanPage> selected = m_notifier->selectedPage();
    m_editor->setVisible(selected.has_value());
    m_editor->setCompact(m_compact, window()->height());
    // With no page selected the editor is hidden and receives no new page.
    if (selected)
        m_editor->setPage(*selected);
    refreshStatus();
}

// Replaces the whole list instead of updating single tiles. The new holder is filled completely
// before it takes the place of the old one, and a busy bar follows the last page while an import
// runs.
void CmrScanScreen::rebuildTiles()
{
    const CmrScanState& state = m_notifier->state();
    auto* holder = new QWidget;
    auto* list = new QBoxLayout(m_compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    for (int i = 0; i < state.pages.size(); ++i)
        list->addWidget(pageTile(state.pages.at(i), i, m_compact));
    if (state.importing)
        list->addWidget(busyBar(u"cmrScanImporting"_s, holder));
    list->addStretch(1);
    m_tileScroll->setHorizontalScrollBarPolicy(m_compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Both scroll positions are read before the old list is taken out and restored at the end;
    // otherwise each refresh would throw the user back to the start of the list.
    const int x = m_tileScroll->horizontalScrollBar() ? m_tileScroll->horizontalScrollBar()->value() : 0;
    const int y = m_tileScroll->verticalScrollBar() ? m_tileScroll->verticalScrollBar()->value() : 0;
    // Later: the tile whose tap or remove button changed the pages is still in its event.
    if (QWidget* old = m_tileScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_tileScroll->setWidget(holder);
    // The drop callback of the handles searches m_tiles, so it must point to the list now shown.
    m_tiles = holder;
    const std::optional<ScanPage> selected = m_notifier->selectedPage();
    // Stored after the tiles were made, because pageTile() compares with the previous value. If A
    // was shown as selected and B is selected now, A fades from 1 to 0 and B from 0 to 1. The next
    // rebuild finds B on both sides and shows it without a blend.
    m_shownSelectedId = selected ? selected->id : QString();
    m_tileScroll->horizontalScrollBar()->setValue(x);
    m_tileScroll->verticalScrollBar()->setValue(y);
}

// Builds one tile with no parent; adding it to the list's layout gives it one. The selected look
// depends on the id and not on the position, so it follows a page that was moved.
QWidget* CmrScanScreen::pageTile(const ScanPage& page, int position, bool compact)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool selected = m_notifier->selectedPage() && m_notifier->selectedPage()->id == page.id;
    auto* tile = new ScanPageTile(theme.scheme.outlineVariant, theme.scheme.primary);
    // The name carries the position counted from 1. The drop code below reads it back, so both
    // must use the same form.
    tile->setObjectName(u"cmrScanTile%1"_s.arg(position + 1));
    tile->setProperty("pageId", page.id);
    tile->setSelected(page.id == m_shownSelectedId, selected);
    // The compact width follows the visible strip, less 16 pixels, within 120 to 280: a strip of
    // 200 gives 184, one of 100 gives 120 and one of 400 gives 280.
    if (compact)
        tile->setFixedWidth(std::min(280, std::max(120, m_tileScroll->viewport()->width() - 16)));
    else
        tile->setFixedWidth(kScreenPagePanelWidth - 6);
    // The handle, the thumbnail and the close button on top; the texts below them, across the
    // whole tile: beside the thumbnail, a Bulgarian word of the status would be cut.
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(2, 4, 2, 4);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);
    auto* handle = new ScanTileHandle(position, tile);
    handle->setObjectName(u"cmrScanTileHandle"_s);
    handle->setFixedSize(44, 44);
    handle->setAlignment(Qt::AlignCenter);
    handle->setPixmap(materialIconOf(materialIcon::dragIndicator, theme.scheme.onSurfaceVariant, 22).pixmap(22, 22));
    handle->setToolTip(strings(kScreenDragToReorder));
    handle->setCursor(Qt::OpenHandCursor);
    handle->dropped = [this](int from, QPoint global) {
        // The tile under the point where the drag ended takes the page's place.
        const QList<QFrame*> tiles = m_tiles->findChildren<QFrame*>(QRegularExpression(u"^cmrScanTile\\d+$"_s), Qt::FindDirectChildrenOnly);
        // A point in the gap between two tiles or outside the list matches none of them, and the
        // order stays as it was.
        for (QFrame* other : tiles) {
            if (other->rect().contains(other->mapFromGlobal(global))) {
                // "cmrScanTile3" leaves "3" after the prefix, which is index 2. Dropping a page on
                // its own tile changes nothing.
                const int to = other->objectName().mid(QStringLiteral("cmrScanTile").size()).toInt() - 1;
                if (to != from)
                    m_notifier->reorderPages(from, to);
                // Leaves the loop at once: the reorder can replace the tiles, and the rest of this
                // list would then belong to the old ones.
                return;
            }
        }
    };
    row->addWidget(handle);
    auto* thumb = plainTextLabel(QString(), u"cmrScanTileThumbnail"_s, tile);
    thumb->setFixedSize(48, 64);
    thumb->setAlignment(Qt::AlignCenter);
    const QImage image = QImage::fromData(page.previewPng);
    // Bytes that cannot be read as an image, or no bytes at all, give a null image; the tile then
    // shows a broken-image icon instead of the preview.
    if (image.isNull()) {
        thumb->setPixmap(materialIconOf(materialIcon::brokenImage, theme.scheme.error, 28).pixmap(28, 28));
    } else {
        // The preview fills the whole thumbnail and is cut evenly at the sides that stick out. A
        // square picture is scaled to 64 by 64, and the copy starts at x = 8 and y = 0 to take the
        // middle 48 by 64.
        const QImage filled = image.scaled(QSize(48, 64), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        thumb->setPixmap(QPixmap::fromImage(filled.copy((filled.width() - 48) / 2, (filled.height() - 64) / 2, 48, 64)));
    }
    row->addWidget(thumb);
    row->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(6, 0, 6, 0);
    texts->setSpacing(2);
    auto* number = plainTextLabel(strings(kScreenPage) + QString::number(position + 1), u"cmrScanTilePage"_s, tile);
    number->setFont(theme.font(TextStyleRole::labelLarge));
    texts->addWidget(number);
    auto* name = plainTextLabel(page.name, u"cmrScanTileName"_s, tile);
    name->setWordWrap(true);
    // Long names wrap up to two lines in the compact layout and four in the wide one; what goes
    // beyond that is cut off.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * (compact ? 2 : 4));
    texts->addWidget(name);
    QString statusText;
    QColor statusColour;
    // An error comes before the review state, so a page that has one shows it even if it is marked
    // as reviewed.
    if (page.error) {
        statusText = strings(cmrCropErrorText(*page.error));
        statusColour = theme.scheme.error;
    } else if (!page.reviewed) {
        statusText = strings(scanTexts::confirmPage);
        statusColour = theme.palette.warning;
    } else {
        statusText = strings(scanTexts::pageReviewed);
        statusColour = theme.scheme.primary;
    }
    auto* status = plainTextLabel(statusText, u"cmrScanTileStatus"_s, tile);
    status->setWordWrap(true);
    status->setStyleSheet(u"color: %1;"_s.arg(cssColor(statusColour)));
    texts->addWidget(status);
    // The texts wrap into whatever width the tile leaves them.
    for (QLabel* label : {name, status})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addLayout(texts);
    auto* remove = iconToolButton(u"cmrScanTileRemove"_s, materialIcon::close, theme.scheme.onSurfaceVariant, strings(kScreenRemovePage), tile);
    // A small close button: the list is narrow.
    remove->setStyleSheet(u"QToolButton { min-width: 24px; min-height: 24px; padding: 0px; }"_s);
    row->addWidget(remove, 0, Qt::AlignTop);
    // Copied because page refers to an entry of the notifier's list, which may have changed by the
    // time of a click. The id also stays right after a reorder, which the position would not.
    const QString id = page.id;
    connect(remove, &QToolButton::clicked, this, [this, id] { m_notifier->removePage(id); });
    tile->tapped = [this, id] { m_notifier->selectPage(id); };
    return tile;
}

// The order of the tests decides which message wins: a saved path, then pages with errors, then
// the question whether pages are still to be confirmed. A page with an error therefore hides the
// count of open pages.
void CmrScanScreen::refreshStatus()
{
    const CmrScanState& state = m_notifier->state();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QString text;
    QColor colour = theme.scheme.onSurface;
    if (state.savedPdfPath) {
        text = strings(kScreenSavedTo) + *state.savedPdfPath;
    } else if (state.errorPageCount() > 0) {
        text = strings(kScreenRemoveErrors) + QString::number(state.errorPageCount()) + u'.';
        colour = theme.scheme.error;
    } else if (state.pagesToReviewCount() == 0) {
        text = strings(kScreenAllConfirmed);
        // If canBuildPdf() still says no although nothing is left to confirm, the text keeps its
        // wording but takes the warning colour, and the button below stays disabled.
        colour = state.canBuildPdf() ? theme.scheme.primary : theme.palette.warning;
    } else {
        text = strings(kScreenStillToConfirm).arg(state.pagesToReviewCount());
        colour = theme.palette.warning;
    }
    // Shortened to the label's present width, but never for less than 40 pixels, which covers a
    // label that has no real width yet. The full text stays available in the tooltip and in the
    // property "fullText".
    m_statusMessage->setText(m_statusMessage->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, m_statusMessage->width())));
    m_statusMessage->setToolTip(text);
    m_statusMessage->setProperty("fullText", text);
    m_statusMessage->setStyleSheet(u"color: %1;"_s.arg(cssColor(colour)));
    const bool attach = m_options.attachTarget.has_value();
    const bool working = state.buildingPdf || m_attaching;
    // m_attaching is asked first because the PDF is built inside the attach task; the button thus
    // shows one text for the whole of that task.
    if (working)
        m_pdfButton->setText(strings(m_attaching ? kScreenAttachingDocument : kScreenCreatingPdf));
    else
        m_pdfButton->setText(strings(attach ? kScreenAttachPdf : kScreenSavePdf));
    m_pdfButton->setIcon(working ? QIcon() : filledButtonIconOf(materialIcon::pictureAsPdf, theme.scheme, 18));
    m_pdfBusy->setVisible(working);
    // Compact: the message above a button as wide as the screen; wide: one row.
    m_statusLayout->setDirection(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_pdfButton->setSizePolicy(m_compact ? QSizePolicy::Expanding : QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Disabled during an attachment even if the state would allow a PDF, so the same pages are not
    // sent twice by a second click.
    m_pdfButton->setEnabled(state.canBuildPdf() && !m_attaching);
    const bool hasPages = !state.pages.isEmpty();
    m_statusMessage->setVisible(hasPages);
    m_pdfButton->setVisible(hasPages);
    // Without pages the whole row is hidden, the busy bar included, even while work is running.
    m_pdfBusy->setVisible(working && hasPages);
}

} // namespace quorvane
