/*
 * Draws the invoicing screen in a wide or a compact form, which a switcher makes through the
 * callbacks it is given. A change of the model, the selection, the view mode, the stored table
 * settings or the conversions leads to refresh(), which reads the rows and redraws. Fixed texts
 * and colours take another path: word() and tint() keep setters that reword() and retint() run
 * again when the language or the palette changes. After a redraw the model gets its follow-up
 * call, and a deferred check may ask the page for more rows.
 */
#include "finance/ui/InvoicingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TableZoom.h"
#include "core/ui/ThemeAccess.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceCardGrid.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceTableSettings.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

InvoicingScreen::InvoicingScreen(Dependencies dependencies, QWidget* parent) : QWidget(parent), m_deps(std::move(dependencies))
{
    setObjectName(u"invoicingScreen"_s);
    // m_deps.model is a plain pointer; this guarded copy turns null when the model is destroyed,
    // and askMoreRowsWhileUnscrollable() tests it before touching the model.
    m_modelAlive = m_deps.model;
    m_rowActions = m_deps.offers.rowActions;
    // Opening and deleting join the set even when the page did not list them, because the screen
    // has its own dialogs for them: page actions {markPaid} with confirmed deletion become
    // {markPaid, remove}.
    if (m_deps.offers.invoiceActionDialog || m_deps.noteLookup)
        m_rowActions.insert(FinanceRowAction::open);
    if (m_deps.offers.confirmedInvoiceDeletion)
        m_rowActions.insert(FinanceRowAction::remove);
    m_switcher = new CompactWideSwitcher(this, {[this] { return makeWide(); }, [this] { return makeCompact(); },
                                                   [this] { refresh(); }, [this](QWidget*) { refresh(); },
                                                   CompactWideSwitcher::WideForm::madeAnew});
    connect(m_deps.model, &InvoicingScreenModel::changed, this, &InvoicingScreen::refresh);
    // What the state could not read (a page of select-all, the search's next page) is told here.
    connect(m_deps.model, &InvoicingScreenModel::message, this, [this](const QString& text) { showSnackMessage(this, text); });
    connect(m_deps.selection, &FinanceDocumentSelection::changed, this, &InvoicingScreen::refresh);
    connect(m_deps.viewMode, &InvoiceViewModeController::changed, this, &InvoicingScreen::refresh);
    TableSettingHolder* holders[] = {&m_deps.settings->sort(), &m_deps.settings->filters(), &m_deps.settings->hiddenColumns(),
        &m_deps.settings->widths()};
    for (TableSettingHolder* holder : holders)
        connect(holder, &TableSettingHolder::changed, this, &InvoicingScreen::refresh);
    connect(&m_deps.settings->zoom(), &TableZoomController::changed, this, &InvoicingScreen::refresh);
    // Conversions finish one by one: the rows show them a turn later, together.
    if (m_deps.conversions)
        connect(m_deps.conversions, &InvoiceAmountConversionCache::changed, this,
            [this] { runOnceNextTurn(this, m_conversionRefreshQueued, [this] { refresh(); }); });
    refresh();
}

InvoicingScreen::~InvoicingScreen() = default;

bool InvoicingScreen::isCompact() const { return m_switcher->layout() == PageLayout::compact; }

void InvoicingScreen::word(QObject* target, std::function<void(const AppStrings&)> set)
{
    set(AppStrings::of(this));
    m_wordings.push_back({QPointer<QObject>(target), std::move(set)});
}

void InvoicingScreen::reword()
{
    // Must come before the loop: setters such as those in makeCompact() hold plain pointers to
    // their widgets, and calling one after its widget is gone would touch freed memory.
    std::erase_if(m_wordings, [](const Wording& wording) { return wording.target.isNull(); });
    const AppStrings& strings = AppStrings::of(this);
    for (const Wording& wording : m_wordings)
        wording.set(strings);
}

void InvoicingScreen::tint(QObject* target, std::function<void(const AppTheme&)> set)
{
    set(themeOf(this));
    m_tints.push_back({QPointer<QObject>(target), std::move(set)});
}

void InvoicingScreen::retint()
{
    std::erase_if(m_tints, [](const Tint& tint) { return tint.target.isNull(); });
    const AppTheme& theme = themeOf(this);
    for (const Tint& tint : m_tints)
        tint.set(theme);
}

void InvoicingScreen::setDisplayCurrency(const QString& currency)
{
    // An empty currency keeps the one in use, and an unchanged one costs no redraw.
    if (currency.isEmpty() || currency == m_deps.displayCurrency)
        return;
    m_deps.displayCurrency = currency;
    refresh();
}

void InvoicingScreen::setConverter(DisplayCurrencyConverter converter)
{
    m_deps.converter = std::move(converter);
    refresh();
}

void InvoicingScreen::refresh()
{
    // The signals connected in the constructor lead back here, so one sent during the drawing
    // would start a nested redraw; the flag drops that call.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const Instant now = m_deps.clock->now();
    // The filters go in before the rows are read, so the rows are asked for under the current
    // settings.
    m_deps.model->setFilters(m_deps.settings->filters().value());
    const FinanceRows rows = m_deps.model->rows();
    refreshTable(rows, now);
    if (m_cards)
        refreshCards(now);
    // Cleared before afterBuild(), so a change the model signals from there gets a redraw of its
    // own instead of being dropped.
    m_refreshing = false;
    if (m_progressCard)
        m_progressCard->raise();
    // After drawing: the full set for the filters and the paging while searching or filtering.
    m_deps.model->afterBuild();
    // Once laid out: the views' scroll ranges follow the new rows.
    QTimer::singleShot(0, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
}

namespace {

// The height a scroll area's content takes once its layout has shown the widgets just added to it
// (a layout shows them a moment later, and leaves them out of its size until then).
int laidOutHeight(const QWidget& content)
{
    const QLayout* layout = content.layout();
    if (!layout)
        return content.sizeHint().height();
    // Margins of 9 above and below, a spacing of 6 and three cards of 80 give 18 + 3 * 86 = 276;
    // the spacing is counted once per widget.
    const QMargins margins = layout->contentsMargins();
    int height = margins.top() + margins.bottom();
    for (int i = 0; i < layout->count(); ++i) {
        // Stretches and nested layouts have no widget and add nothing. A widget just added also
        // reports itself hidden, but without the explicit flag, so it is counted; one hidden by a
        // call is not.
        const QWidget* widget = layout->itemAt(i)->widget();
        if (!widget || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        height += widget->sizeHint().height() + std::max(0, layout->spacing());
    }
    return height;
}

} // namespace

// Runs from zero timers and scroll range changes, so it checks everything anew. Only a server
// search or filter without a drill-down asks from here, and not while a page is loading.
void InvoicingScreen::askMoreRowsWhileUnscrollable()
{
    if (!m_modelAlive)
        return;
    InvoicingScreenModel& model = *m_deps.model;
    if (!m_deps.offers.paging || model.hasDrilldown() || !(model.showsServerSearch() || model.showsServerFilter())
        || !model.hasMoreRows() || model.loadingMoreRows())
        return;
    // A form that is not shown leaves its pointers null or its views invisible, so the loop ends
    // with the view the user sees, or with none.
    QAbstractScrollArea* view = nullptr;
    for (QAbstractScrollArea* shown : {static_cast<QAbstractScrollArea*>(m_table), static_cast<QAbstractScrollArea*>(m_grid),
             static_cast<QAbstractScrollArea*>(m_cardScroll)})
        if (shown && shown->isVisible())
            view = shown;
    if (!view || view->verticalScrollBar()->maximum() > 0)
        return;
    // The rows' own extent, which is known before the scroll range follows it.
    int content = 0;
    // Five rows of 40 make 200 and fit a viewport of 600, so more are asked for; twenty make 800
    // and do not, even while the scroll range still reads 0.
    if (auto* table = qobject_cast<QTableView*>(view))
        content = table->verticalHeader()->length();
    else if (auto* area = qobject_cast<QScrollArea*>(view); area && area->widget())
        content = laidOutHeight(*area->widget());
    if (content <= view->viewport()->height())
        emit moreRowsWanted();
}

void InvoicingScreen::setNoteListFailures(bool debitNotesFailed, bool creditNotesFailed)
{
    // Callers may repeat the same state; only a real change redraws.
    if (m_debitNotesFailed == debitNotesFailed && m_creditNotesFailed == creditNotesFailed)
        return;
    m_debitNotesFailed = debitNotesFailed;
    m_creditNotesFailed = creditNotesFailed;
    refresh();
}

void InvoicingScreen::refreshScreen()
{
    startOwnedTask(this, u"invoicingRefresh"_s, [model = m_deps.model] { return model->refresh(); });
}

void InvoicingScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours need only their setters run again, without a redraw. A language change also needs
    // refresh() further down, for the texts that are built together with the rows.
    if (event->type() == QEvent::PaletteChange)
        retint();
    if (event->type() != QEvent::LanguageChange)
        return;
    // Later switches reword the form shown.
    reword();
    refresh();
}

void InvoicingScreen::setProgressCard(const std::optional<InvoiceProgressOverlay>& card)
{
    // resizeEvent() passes m_progress itself, so `card` may refer to this member; clearing
    // m_progress before `card` has been read would lose the texts.
    m_progress = card;
    delete m_progressCard;
    // Nulled before the early return, because refresh() and resizeEvent() test this pointer before
    // using the card.
    m_progressCard = nullptr;
    if (!card)
        return;
    const AppTheme& theme = themeOf(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(u"invoiceProgressCard"_s);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, theme.scheme.surfaceVariant);
    frame->setPalette(palette);
    frame->setMaximumWidth(360);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    auto* spinner = new QProgressBar(frame);
    // An equal minimum and maximum of 0 makes the bar show a busy indicator instead of a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(28, 6);
    row->addWidget(spinner, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(card->title, frame);
    title->setObjectName(u"invoiceProgressTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    texts->addWidget(title);
    auto* message = new QLabel(card->message, frame);
    message->setObjectName(u"invoiceProgressMessage"_s);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    m_progressCard = frame;
    // Leaves 16 on each side, within 200 to 360: a screen 1000 wide gives 360, one of 320 gives
    // 288, and one of 180 gives 200.
    const int width = std::min(360, std::max(200, this->width() - 32));
    // The width is fixed before adjustSize(), so the height is worked out for texts wrapped at
    // that width.
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->move(16, 16);
    frame->raise();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    frame->show();
}

void InvoicingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_progressCard)
        setProgressCard(m_progress); // sized to the new width, and kept over a form made anew
    // A taller view may hold the whole search answer.
    QTimer::singleShot(0, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
}

} // namespace quorvane
