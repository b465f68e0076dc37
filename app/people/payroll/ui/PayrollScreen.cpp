/*
 * Shows the account's payslip periods as a filtered, paged list of cards under four total tiles,
 * and lets them be created, opened, approved and marked paid. The list provider reports to
 * listChanged(), which resets the paging state, while worker, member, language and palette changes
 * just ask for a build. A build replaces the whole body from the providers and the screen's
 * members, so filters, further pages, rows in progress and the scroll position are held in the
 * screen, not in its widgets. Further pages come from the coroutine readMore(), which appends
 * cards without a build. Row actions run as owned tasks, one at a time for a period, and test
 * after a wait that the screen still lives before they touch it.
 */
#include "people/payroll/ui/PayrollScreen.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/shell/AppRouter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PayrollSummaryTile.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "domain/workers/WorkerProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/payroll/PayrollProviders.h"
#include "people/payroll/PayrollRepository.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/ui/CreatePayrollPeriodDialog.h"
#include "people/payroll/ui/PayrollWidgets.h"
#include "people/payroll/ui/PayslipDialogs.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

namespace payrollScreenTexts {
// Used from a width of 600 px; a narrower screen takes the shorter shared title.
constexpr TextPair titleWide{"Payroll Reports", "Отчети за заплати"};
constexpr TextPair loadFailed{"Payslips could not be loaded. Try again.", "Фишовете не могат да се заредят. Опитай отново."};
constexpr TextPair createPayroll{"Create Payroll", "Създай заплата"};
constexpr TextPair noPeriods{"No payroll periods found", "Не са намерени периоди за заплащане"};
constexpr TextPair firstPeriod{"Create your first payroll period to get started", "Създайте първия си период за заплащане"};
constexpr TextPair updateFailed{"The payslip status could not be updated. Refresh the list and try again.",
    "Статусът на фиша не може да се промени. Обнови списъка и опитай отново."};
// Ends in a colon and a space because the opener's own message is joined on, followed by a full
// stop.
constexpr TextPair notOpened{"The payslip could not be opened: ", "Фишът не може да бъде отворен: "};
} // namespace payrollScreenTexts


QToolButton* appBarAction(char16_t icon, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(materialIconOf(icon, themeOf(parent).scheme.onSurface, 22));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Members are initialised in the order of their declaration, so m_context must be declared before
// m_router, which is read from it because the argument has been moved from by then. listen() comes
// before build(), so the body is built on a paging state that is already set.
PayrollScreen::PayrollScreen(PageContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context)), m_router(m_context.router)
{
    setObjectName(QStringLiteral("payrollScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    listen();
    build();
}

PayrollScreen::~PayrollScreen() = default;

// May be called again: the worker and member subscriptions are made once, but the period list is
// keyed by the filter and needs a new one after each filter change. listChanged() is then called
// directly, so that the former filter's pages and cursor go at once, without waiting for the
// provider to report.
void PayrollScreen::listen()
{
    ProviderContainer& account = *m_context.account;
    const auto rebuild = [this] { scheduleBuild(); };
    if (!m_workers)
        m_workers = account.listen(workersListProvider, rebuild);
    if (!m_member)
        m_member = account.listen(currentCompanyMemberProvider, rebuild);
    m_periods = account.listen(payrollPeriodListProvider(filter()), [this] { listChanged(); });
    listChanged();
}

// The same value keys the list provider and goes with each request for a further page, so the
// pages joined in the list belong to one filter.
PayrollPeriodFilter PayrollScreen::filter() const
{
    return PayrollPeriodFilter{m_workerFilter, m_statusFilter};
}

// A new first page drops the pages read after the one before; a reload reads on to as many periods
// as the list showed.
void PayrollScreen::listChanged()
{
    // Outdates any readMore() still waiting: one that began at generation 4 finds 5 when its page
    // arrives, and leaves without adding it to the new list.
    ++m_listGeneration;
    m_further.clear();
    m_furtherCarded = 0;
    m_next.reset();
    // An outdated readMore() leaves without clearing this flag, so it is cleared here; otherwise
    // no further page could be read again.
    m_readingMore = false;
    const AsyncValue<PayrollPeriodList>& list = m_context.account->read(payrollPeriodListProvider(filter()));
    if (list.hasValue()) {
        m_next = list.value().firstPage.next;
        // With 60 periods shown before a reload and 20 on the new first page, reading goes on
        // until 60 are held or no page follows. If the first page is enough or is the last,
        // m_keepRows is cleared, because a value above 0 holds back both the scroll position and
        // reading by scroll.
        if (m_next && m_keepRows > list.value().firstPage.periods.size())
            startOwnedTask(this, QStringLiteral("payrollReadOn"), [this] { return readMore(); });
        else
            m_keepRows = 0;
    }
    scheduleBuild();
}

// Another filter means another list, so the remembered row count and offset are dropped. This must
// precede listen(), which acts on m_keepRows through listChanged().
void PayrollScreen::setWorkerFilter(std::optional<QString> workerId)
{
    m_workerFilter = std::move(workerId);
    m_keepRows = 0;
    m_keepScroll = 0;
    listen();
}

void PayrollScreen::setStatusFilter(std::optional<PayrollStatus> status)
{
    m_statusFilter = status;
    m_keepRows = 0;
    m_keepScroll = 0;
    listen();
}

void PayrollScreen::reloadPeriods()
{
    // Both values are taken before the invalidation, because listChanged() empties m_further and
    // the rebuild replaces the scroll area.
    m_keepRows = shownPeriods();
    m_keepScroll = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_context.account->invalidate(payrollPeriodListProvider(filter()));
}

// Counts the periods held, not the cards made: a first page of 20 and 40 further ones give 60. A
// first page that has no value yet counts as 0.
int PayrollScreen::shownPeriods() const
{
    const AsyncValue<PayrollPeriodList>& list = m_context.account->read(payrollPeriodListProvider(filter()));
    return int(list.hasValue() ? list.value().firstPage.periods.size() : 0) + int(m_further.size());
}

void PayrollScreen::readMoreWhenNearTheEnd()
{
    // A positive m_keepRows means that a reload is still to read on by itself, so scrolling must
    // not start a second read beside it.
    if (!m_next || m_readingMore || m_keepRows > 0 || !m_scroll || !m_cardsHost || !m_scroll->isVisible())
        return;
    // The cards' own height, not the scroll bar's range: that is known only once the list is laid out.
    const int view = m_scroll->viewport()->height();
    // With cards 2000 px high in a view of 600 px the end is 1400, and reading starts from an
    // offset of 1100, half a view earlier. Cards that fit the view give an end of 0 and the next
    // page is read at once, as such a list cannot be scrolled.
    const int end = std::max(0, m_cardsHost->sizeHint().height() - view);
    if (view <= 0 || (end > 0 && m_scroll->verticalScrollBar()->value() < end - view / 2))
        return;
    startOwnedTask(this, QStringLiteral("payrollReadMore"), [this] { return readMore(); });
}

QCoro::Task<void> PayrollScreen::readMore()
{
    if (m_readingMore || !m_next)
        co_return;
    // The pages are read through the account's repository: after each, it is read again only while
    // both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const std::uint64_t generation = m_listGeneration;
    m_readingMore = true;
    PayrollRepository& repository = m_context.account->read(payrollRepositoryProvider);
    bool failed = false;
    // A reload reads on to the periods the list showed before it; a scroll reads one page.
    do {
        try {
            auto reading = repository.loadPayrollPeriodPage(filter(), m_next);
            PayrollPeriodPage page = co_await std::move(reading);
            // Tested before the page is stored, so that an outdated page stays out of m_further.
            // The ticket comes first in the condition because m_listGeneration may be read only
            // while the screen lives.
            if (!alive || generation != m_listGeneration)
                co_return;
            m_further += page.periods;
            m_next = page.next;
        } catch (...) {
            failed = true;
        }
        // Repeats the test for a failed read, where the exception has skipped the one above and
        // the members below are about to be touched.
        if (!alive || generation != m_listGeneration)
            co_return;
    } while (!failed && m_next && shownPeriods() < m_keepRows);
    // Both are cleared before restoreScroll(), which does nothing while either is set.
    m_readingMore = false;
    m_keepRows = 0;
    if (m_cards) {
        // Adds just the periods without a card. With 20 further periods carded and a page of 20
        // read, mid(20) gives the new ones; a build that ran during the read has carded what was
        // held then and moved the count along.
        addCards(m_further.mid(m_furtherCarded));
        m_furtherCarded = m_further.size();
    }
    restoreScroll();
    // After a failure the next scroll tries again.
    if (failed)
        message(AppStrings::of(this)(payrollScreenTexts::loadFailed));
    else
        QTimer::singleShot(0, this, [this] { readMoreWhenNearTheEnd(); });
}

// Once a reload's cards are all there: the list goes back to where it was, as soon as it is laid out
// that far (at most a second later; a shorter list goes as far as it reaches).
void PayrollScreen::restoreScroll()
{
    // Called after a build and after reading on, whichever comes last: the position is kept until
    // the remembered rows are there and a scroll area exists.
    if (m_keepScroll <= 0 || m_keepRows > 0 || m_readingMore || !m_scroll)
        return;
    // Taken and zeroed in one step, so that a later build does not move the list a second time.
    const int wanted = std::exchange(m_keepScroll, 0);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    bar->setValue(std::min(wanted, bar->maximum()));
    if (bar->maximum() >= wanted)
        return;
    // The handle is shared so that the slot can end its own connection and the timer can end it
    // too. For a wanted offset of 900, a range growing to 700 moves the list to 700, and one
    // growing to 1200 moves it to 900 and disconnects. The bar is the context of both, so they end
    // with it if a build replaces the list.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(bar, &QScrollBar::rangeChanged, bar, [bar, wanted, connection](int, int maximum) {
        bar->setValue(std::min(wanted, maximum));
        if (maximum >= wanted)
            QObject::disconnect(*connection);
    });
    // Without this limit a list that stays shorter would be moved again whenever its range changed
    // later, against the user's own scrolling. Disconnecting a connection that has already ended
    // does nothing.
    QTimer::singleShot(1000, bar, [connection] { QObject::disconnect(*connection); });
}

// Requests made before the pending build has run are joined through m_buildPending, so a filter
// change or several provider reports need not rebuild the body several times.
void PayrollScreen::scheduleBuild()
{
    runOnceNextTurn(this, m_buildPending, [this] { build(); });
}

void PayrollScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

void PayrollScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts, fonts and icon colours are fixed when the widgets are made, so either change needs a
    // new body.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleBuild();
}

void PayrollScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= 600;
    // Crossing 600 px changes the title and needs a build; any other change of width just resizes
    // the tiles in place.
    if (wide != m_wide) {
        m_wide = wide;
        scheduleBuild();
    }
    layoutTiles();
}

// The list's scroll bar comes and goes with its length, and narrows the viewport when it comes.
bool PayrollScreen::eventFilter(QObject* watched, QEvent* event)
{
    // An earlier body's viewport may still send events until it is deleted, so the sender is
    // compared with the current one. The event is passed on, as the viewport has to handle its own
    // resize.
    if (event->type() == QEvent::Resize && m_scroll && watched == m_scroll->viewport())
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

// Gives the tiles one common width. Without a list on display there are no tiles and nothing to
// do.
void PayrollScreen::layoutTiles()
{
    if (!m_tiles)
        return;
    // Measured on the list's viewport, not on the tiles' own row: the row is at least as wide as
    // the tiles already fixed, so it would keep a width the viewport has lost to its scroll bar.
    int available = m_tiles->width();
    if (m_scroll && m_tiles->parentWidget() && m_tiles->parentWidget()->layout()) {
        // The tiles stand inside the content's margins: a viewport of 800 px with 16 on both sides
        // leaves 768.
        const QMargins margins = m_tiles->parentWidget()->layout()->contentsMargins();
        available = m_scroll->viewport()->width() - margins.left() - margins.right();
    }
    if (available <= 0)
        return;
    const int tile = payrollTileWidth(available);
    for (PayrollSummaryTile* each : m_tiles->findChildren<PayrollSummaryTile*>())
        each->setFixedWidth(tile);
}

void PayrollScreen::build()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    // The old body is hidden at once because deleteLater() leaves it in the layout until the event
    // loop runs, and a hidden widget takes no room beside the new one. Deleting it directly could
    // destroy a widget that is still handling an event.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Cleared with the body it belonged to, and set again by buildList() alone, so layoutTiles()
    // does nothing while the list is loading or has failed.
    m_tiles = nullptr;
    m_wide = width() >= 600;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    if (QToolButton* back = leadingBackButton(m_router, m_body))
        bar->addWidget(back);
    QLabel* title = plainTextLabel(s(m_wide ? payrollScreenTexts::titleWide : peopleSharedTexts::payroll),
        QStringLiteral("payrollTitle"), m_body);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    // The title gives way to the window's width: a page is first laid out beside the wide side
    // navigation, and a title that held its full width there would widen a compact window.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title, 1);
    QToolButton* refresh = appBarAction(materialIcon::refresh, s(commonTexts::refresh), "payrollRefresh", m_body);
    connect(refresh, &QToolButton::clicked, this, [this] {
        // The workers are read again too, since the filter's choices and the names on the cards
        // come from them.
        m_context.account->invalidate(workersListProvider);
        reloadPeriods();
    });
    bar->addWidget(refresh);
    QToolButton* add = appBarAction(materialIcon::add, s(peopleSharedTexts::createPayrollPeriod), "payrollCreate", m_body);
    connect(add, &QToolButton::clicked, this, [this] { openCreateDialog(); });
    bar->addWidget(add);
    column->addLayout(bar);

    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    column->addWidget(new PayrollFilterBar(workers, m_workerFilter, m_statusFilter,
        [this](std::optional<QString> id) { setWorkerFilter(std::move(id)); },
        [this](std::optional<PayrollStatus> status) { setStatusFilter(status); },
        [this] {
            // The status is reset directly and the worker through its setter, so one listen() sees
            // both filters cleared. Calling both setters would first subscribe to a list with one
            // filter still set.
            m_statusFilter.reset();
            setWorkerFilter(std::nullopt);
        },
        m_body));
    column->addWidget(horizontalRule(m_body));

    const AsyncValue<PayrollPeriodList>& periods = account.read(payrollPeriodListProvider(filter()));
    // Null without a list, which makes scrolling, reading by scroll and addCards() do nothing.
    // m_cardsHost may keep its old value, because its users test one of these two first.
    m_scroll = nullptr;
    m_cards = nullptr;
    // The value is asked for first, so a state that holds both a value and an error shows the list
    // and not the error page.
    if (periods.hasValue()) {
        column->addWidget(buildList(periods.value(), m_body), 1);
    } else if (periods.hasError()) {
        auto* error = new QWidget(m_body);
        error->setObjectName(QStringLiteral("payrollLoadError"));
        auto* e = new QVBoxLayout(error);
        e->addStretch(1);
        QLabel* text = plainTextLabel(s(payrollScreenTexts::loadFailed), QStringLiteral("payrollLoadErrorText"), error);
        text->setAlignment(Qt::AlignCenter);
        e->addWidget(text);
        auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18), s(commonTexts::retry), error);
        retry->setObjectName(QStringLiteral("payrollRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { reloadPeriods(); });
        e->addWidget(retry, 0, Qt::AlignHCenter);
        e->addStretch(1);
        column->addWidget(error, 1);
    } else {
        auto* loading = new QWidget(m_body);
        loading->setObjectName(QStringLiteral("payrollLoading"));
        auto* l = new QVBoxLayout(loading);
        auto* progress = new QProgressBar(loading);
        // An equal minimum and maximum make Qt show a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(160);
        l->addStretch(1);
        l->addWidget(progress, 0, Qt::AlignHCenter);
        l->addStretch(1);
        column->addWidget(loading, 1);
    }
    m_layout->addWidget(m_body);
    layoutTiles();
    // The first call works with the sizes known so far; this one runs after the new body could be
    // laid out and its viewport has its width.
    QTimer::singleShot(0, this, [this] { layoutTiles(); });
    restoreScroll();
}

// Fills m_names and m_manager before any card is made, as addCards() reads them here and again for
// pages that arrive later without a build. Until the workers are loaded the cards carry no name;
// their arrival brings another build.
QWidget* PayrollScreen::buildList(const PayrollPeriodList& list, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    ProviderContainer& account = *m_context.account;
    m_names.clear();
    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    if (workers.hasValue())
        for (const Worker& worker : workers.value())
            m_names.insert(worker.id, worker.name);
    const AsyncValue<std::optional<CompanyMember>>& member = account.read(currentCompanyMemberProvider);
    // While the member is loading or failed to load this is false, so the approve and pay buttons
    // are not offered.
    m_manager = member.hasValue() && mayApproveOrPayPayroll(member.value());
    // The tiles show the totals delivered with the list, not sums over the cards, so they do not
    // change as further pages are read.
    const PayrollPeriodTotals& totals = list.totals;

    auto* scroll = new QScrollArea(parent);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("payrollList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_tiles = new QWidget(content);
    m_tiles->setObjectName(QStringLiteral("payrollTiles"));
    auto* flow = new FlowLayout(m_tiles, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // A first estimate from the screen's width less the two margins of 16, as the new viewport has
    // not been laid out: 600 gives 568. layoutTiles() corrects it.
    const int width = payrollTileWidth(std::max(1, this->width() - 32));
    const auto tile = [&](char16_t icon, const TextPair& label, const QString& value, const QString& subtitle, const char* name) {
        auto* t = new PayrollSummaryTile(width, icon, s(label), value, subtitle, m_tiles);
        t->setObjectName(QString::fromLatin1(name));
        flow->addWidget(t);
    };
    tile(materialIcon::payments, commonTexts::total, payrollTotalsText(totals.netByCurrency),
        QString::number(totals.shown) + u' ' + s(peopleSharedTexts::payroll).toLower(), "payrollTileTotal");
    tile(materialIcon::editNote, peopleSharedTexts::draft, QString::number(totals.drafts),
        s(payrollScreenTexts::createPayroll), "payrollTileDraft");
    tile(materialIcon::verified, peopleSharedTexts::approved, QString::number(totals.approved),
        s(payrollTexts::markPaid), "payrollTileApproved");
    tile(materialIcon::doneAll, peopleSharedTexts::paid, QString::number(totals.paid),
        s(commonTexts::status), "payrollTilePaid");
    column->addWidget(m_tiles);

    if (list.firstPage.periods.isEmpty()) {
        auto* empty = new QWidget(content);
        empty->setObjectName(QStringLiteral("payrollEmpty"));
        auto* e = new QVBoxLayout(empty);
        // Tells two empty lists apart: one that the filters leave empty offers to clear them, one
        // without periods offers to create the first. The optionals are tested for being set, so
        // any chosen status counts as a filter.
        const bool filtered = m_workerFilter || m_statusFilter;
        auto* mark = new MaterialIconLabel(filtered ? materialIcon::filterAltOff : materialIcon::receipt, 56, empty);
        mark->setColor(theme.scheme.onSurfaceVariant);
        e->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel* heading = plainTextLabel(s(filtered ? commonTexts::noResultsFound : payrollScreenTexts::noPeriods),
            QStringLiteral("payrollEmptyTitle"), empty);
        heading->setFont(theme.font(TextStyleRole::titleMedium));
        heading->setAlignment(Qt::AlignCenter);
        e->addWidget(heading);
        QLabel* hint = plainTextLabel(s(filtered ? commonTexts::clearFilters : payrollScreenTexts::firstPeriod),
            QStringLiteral("payrollEmptyHint"), empty);
        hint->setAlignment(Qt::AlignCenter);
        e->addWidget(hint);
        QPushButton* action = nullptr;
        if (filtered) {
            action = new QPushButton(materialIconOf(materialIcon::clear, theme.scheme.primary, 18), s(commonTexts::clearFilters), empty);
            action->setObjectName(QStringLiteral("payrollEmptyClear"));
            action->setProperty("variant", "outlined");
            connect(action, &QPushButton::clicked, this, [this] {
                m_statusFilter.reset();
                setWorkerFilter(std::nullopt);
            });
        } else {
            action = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), s(payrollScreenTexts::createPayroll), empty);
            action->setObjectName(QStringLiteral("payrollEmptyCreate"));
            action->setProperty("variant", "filled");
            connect(action, &QPushButton::clicked, this, [this] { openCreateDialog(); });
        }
        e->addWidget(action, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    }
    m_cardsHost = content;
    m_cards = column;
    // The stretch must be there before the first addCards(), which inserts at count() - 1. With
    // the tiles and the stretch the count is 2, so the first card goes to index 1, between them.
    column->addStretch(1);
    addCards(list.firstPage.periods);
    // Pages already read get their cards from memory, so a build loses no rows and asks for
    // nothing again.
    addCards(m_further);
    m_furtherCarded = m_further.size();
    scroll->setWidget(content);
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { readMoreWhenNearTheEnd(); });
    // A list that does not fill the view never scrolls and so sends no signal; this check lets it
    // read on by itself.
    QTimer::singleShot(0, this, [this] { readMoreWhenNearTheEnd(); });
    return scroll;
}

// The cards go before the list's closing stretch.
void PayrollScreen::addCards(const QList<PayrollPeriod>& periods)
{
    // Nothing is lost without a list: the periods stay in m_further, and the next build makes
    // their cards.
    if (!m_cards || !m_cardsHost)
        return;
    for (const PayrollPeriod& period : periods) {
        PayslipCard::Buttons buttons;
        // A manager gets one step at a time: approve on a draft, mark paid on an approved period,
        // neither on a paid one.
        buttons.approve = m_manager && period.status == PayrollStatus::draft;
        buttons.markPaid = m_manager && period.status == PayrollStatus::approved;
        buttons.openPdf = hasSavedPayslipPdf(period);
        std::optional<QString> name;
        // Under a worker filter the rows all belong to that worker, so the name is left out; an id
        // missing from m_names gives no name either.
        if (!m_workerFilter && m_names.contains(period.workerId))
            name = m_names.value(period.workerId);
        // The progress mark is fixed when the card is made, which is why changes of m_inProgress
        // are followed by scheduleBuild().
        auto* card = new PayslipCard(period, name, m_inProgress.contains(period.id), buttons, m_cardsHost);
        // The handlers hold their own copy of the period, because the list it came from may be
        // replaced while the card is still there.
        connect(card, &PayslipCard::tapped, this, [this, period] { openDetail(period); });
        connect(card, &PayslipCard::approveClicked, this, [this, period] { changeStatus(period, PayrollStatus::approved); });
        connect(card, &PayslipCard::markPaidClicked, this, [this, period] { changeStatus(period, PayrollStatus::paid); });
        connect(card, &PayslipCard::openPdfClicked, this, [this, period] { openSavedPayslip(period); });
        m_cards->insertWidget(m_cards->count() - 1, card);
    }
}

void PayrollScreen::openCreateDialog()
{
    // The dialog's callback may come after the screen is gone, so it goes through a guarded
    // pointer.
    QPointer<PayrollScreen> self(this);
    openCreatePayrollPeriodDialog(this, *m_context.account, m_context.opener, m_context.account->clock(), [self] {
        if (self)
            self->reloadPeriods();
    });
}

void PayrollScreen::openDetail(const PayrollPeriod& period)
{
    ProviderContainer& account = *m_context.account;
    std::optional<QString> name;
    const AsyncValue<QList<Worker>>& workers = account.read(workersListProvider);
    // Looked up in the provider and not in the card's data, so the dialog gets the name even under
    // a worker filter, where the cards omit it.
    if (workers.hasValue())
        for (const Worker& worker : workers.value())
            if (worker.id == period.workerId)
                name = worker.name;
    const AsyncValue<std::optional<CompanyMember>>& member = account.read(currentCompanyMemberProvider);
    const bool manager = member.hasValue() && mayApproveOrPayPayroll(member.value());
    PayrollPeriodDetailDialog::Services services;
    services.storage = &account.read(companyDocumentStorageProvider);
    services.files = &account.read(documentFileSourceProvider);
    services.opener = m_context.opener;
    QPointer<PayrollScreen> self(this);
    // Both stay empty for a member who may not approve or pay; otherwise they lead to
    // changeStatus(), the same way as the card's buttons.
    std::function<void()> approve;
    std::function<void()> markPaid;
    if (manager) {
        approve = [self, period] {
            if (self)
                self->changeStatus(period, PayrollStatus::approved);
        };
        markPaid = [self, period] {
            if (self)
                self->changeStatus(period, PayrollStatus::paid);
        };
    }
    // Passes m_pending and not m_inProgress, so an action that still waits for an answer counts
    // too. It is the state at opening and does not follow later changes.
    auto* dialog = new PayrollPeriodDetailDialog(period, name, m_pending.contains(period.id), services, std::move(approve),
        std::move(markPaid), this);
    // open() returns at once, so the dialog outlives this method and deletes itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PayrollScreen::changeStatus(const PayrollPeriod& period, PayrollStatus target)
{
    // No progress at first, because the action begins with a question; changeStatusNow() marks the
    // row once it is answered. Opening a PDF asks nothing and shows progress from the start.
    runRowAction(period.id, false, "payslipStatus", [this, period, target] { return changeStatusNow(period, target); });
}

void PayrollScreen::openSavedPayslip(const PayrollPeriod& period)
{
    runRowAction(period.id, true, "payslipOpen", [this, period] { return openSavedPayslipNow(period); });
}

void PayrollScreen::runRowAction(const QString& periodId, bool showProgress, const char* name,
    std::function<QCoro::Task<void>()> action)
{
    // A second action on a period that is still busy is dropped, not queued; other periods are not
    // held up.
    if (m_pending.contains(periodId))
        return;
    startOwnedTask(this, QString::fromLatin1(name),
        [this, periodId, showProgress, action = std::move(action)] { return guarded(periodId, showProgress, action); });
}

// The arguments are taken by value, so that the coroutine keeps its own copies across the wait.
// m_pending blocks a second action on the row, while m_inProgress is what its card shows.
QCoro::Task<void> PayrollScreen::guarded(QString periodId, bool showProgress, std::function<QCoro::Task<void>()> action)
{
    // A build reads the account: none is asked for once the account ended during the action.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    m_pending.insert(periodId);
    if (showProgress) {
        m_inProgress.insert(periodId);
        scheduleBuild();
    }
    try {
        QCoro::Task<void> running = action();
        co_await std::move(running);
    } catch (...) {
        // The actions report their own failures.
    }
    if (!alive)
        co_return;
    // Reached after a failure and after a dismissed question as well, or the row would stay
    // blocked. The second removal also covers an id that changeStatusNow() put in.
    m_pending.remove(periodId);
    m_inProgress.remove(periodId);
    scheduleBuild();
}

QCoro::Task<void> PayrollScreen::changeStatusNow(PayrollPeriod period, PayrollStatus target)
{
    // The account may end while the question is open or a step waits: after a wait, it and its
    // repository are touched only while both the screen and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const TextPair label = target == PayrollStatus::paid ? payrollTexts::markPaid : commonTexts::approve;
    // Decided once and used twice, so that the dialog's question and the steps sent afterwards
    // agree.
    const bool review = payslipReviewRequired(period, target);
    QCoro::Task<std::optional<QString>> asking = showPayslipStatusDialog(this, period, label, review);
    const std::optional<QString> reason = co_await std::move(asking);
    // No value means that the question was dismissed: nothing is sent and no message is shown.
    if (!alive || !reason)
        co_return;
    m_inProgress.insert(period.id);
    scheduleBuild();
    PayrollRepository& repository = m_context.account->read(payrollRepositoryProvider);
    // The review (when asked) and then the step; the list reloads after each one that succeeded.
    std::vector<std::function<QCoro::Task<PayrollPeriod>()>> steps;
    // The review goes first, and if it fails the status step is not sent. If just the status step
    // fails, the list has already been reloaded with the review. The steps stay in the coroutine's
    // frame, so their copies of the id and text last through the waits.
    if (review)
        steps.push_back([&repository, id = period.id, text = *reason] { return repository.reviewPayrollCalculation(id, text); });
    steps.push_back([&repository, id = period.id, target] { return repository.transitionPayrollStatus(id, target); });
    for (const auto& step : steps) {
        bool done = true;
        try {
            QCoro::Task<PayrollPeriod> running = step();
            co_await std::move(running);
        } catch (...) {
            // The failure is just noted here, because the message needs a living screen and that
            // is tested next.
            done = false;
        }
        if (!alive)
            co_return;
        if (!done) {
            message(AppStrings::of(this)(payrollScreenTexts::updateFailed));
            co_return;
        }
        reloadPeriods();
    }
    message(AppStrings::of(this)(commonTexts::updatedSuccessfully));
}

QCoro::Task<void> PayrollScreen::openSavedPayslipNow(PayrollPeriod period)
{
    // After the wait this action uses the screen and not the account, so a guard on the screen is
    // enough.
    QPointer<PayrollScreen> self(this);
    CompanyDocumentStorage& storage = m_context.account->read(companyDocumentStorageProvider);
    SystemOpener* opener = m_context.opener;
    bool opened = true;
    // The file came but the system did not open it: what the opener said, not the stored file's fault.
    auto refusal = std::make_shared<std::optional<QString>>();
    const Language language = AppStrings::of(this).language();
    try {
        QCoro::Task<void> opening = quorvane::openSavedPayslip(storage, period,
            [self, opener, refusal, language](const QString& path) {
                // If the screen was left while the file was on its way, the file is not opened.
                if (!self || !opener)
                    return false;
                const SystemOpener::Result result = opener->openFile(path);
                // An empty message is not kept, so the general text is shown in its place.
                if (!result.success && !result.messageIn(language).isEmpty())
                    *refusal = result.messageIn(language);
                return result.success;
            });
        co_await std::move(opening);
    } catch (const std::exception& error) {
        // The exception's text goes to the debug log; the user sees the opener's words or the
        // general message.
        qDebug().noquote() << "Payslip not opened:" << error.what();
        opened = false;
    } catch (...) {
        opened = false;
    }
    // An opener's message of "No application found" gives "The payslip could not be opened: No
    // application found." Any other failure gives the general text.
    if (self && !opened)
        message(*refusal ? AppStrings::of(this)(payrollScreenTexts::notOpened) + **refusal + u'.'
                         : AppStrings::of(this)(payrollTexts::payslipOpenFailed));
}

// The host found from this screen comes before the context's callback; with neither, the text is
// dropped.
void PayrollScreen::message(const QString& text)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text);
    else if (m_context.showMessage)
        m_context.showMessage(text);
}

} // namespace quorvane
