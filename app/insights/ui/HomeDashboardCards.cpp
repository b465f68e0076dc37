/*
 * Builds the home dashboard's card of quick actions with their totals, and the card that previews
 * one queue of records. Both read their figures from the account's providers under a scope of
 * company and user, and redraw when a provider they listen to reports a change. Opening an action
 * or a full queue goes through a HomeBusyController, with a callable that invalidates the provider
 * family so that the figures are read again. Without a scope or an account the cards still appear:
 * the totals show a dash and the queue shows its loading state.
 */
#include "insights/ui/HomeDashboardCards.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "insights/ui/HomeDashboardCardsParts.h"
#include "insights/ui/HomeRecordTile.h"
#include "insights/ui/HomeSectionWidgets.h"
#include "insights/ui/finance/EqualColumnsLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using homeDashboardCardsParts::cardTitle;
using homeDashboardCardsParts::postLater;

// The fixed data of one button. `total` and `totalLabel` belong together: an entry without a total
// leaves the label empty and gets no second line.
struct QuickActionEntry {
    HomeAction action;
    const char* objectName;
    TextPair label;
    char16_t icon;
    bool primary;
    std::optional<HomeTotal> total;
    TextPair totalLabel;
};

// The order here is the order of the buttons in the grid, and an entry's position is also its
// index in m_buttons. The totals go by the HomeTotal value instead, so entries can be reordered
// freely, but a new one needs a slot in m_buttons.
const std::array<QuickActionEntry, 6>& quickActionEntries()
{
    using namespace materialIcon;
    static const std::array<QuickActionEntry, 6> entries{{
        {HomeAction::invoicing, "homeActionInvoicing", {"Invoicing", "Фактуриране"}, receiptLong, true,
            HomeTotal::invoices, {"Total Invoices", "Общо фактури"}},
        {HomeAction::workOrder, "homeActionWorkOrder", {"Work Order", "Заявка"}, localShipping, true,
            HomeTotal::workOrders, {"Total work orders", "Общо заявки"}},
        {HomeAction::notes, "homeActionNotes", {"Credit / Debit Note", "Кредитно / дебитно известие"}, description,
            false, std::nullopt, {}},
        {HomeAction::bulkInvoices, "homeActionBulkInvoices", {"Bulk Import Invoices", "Групов импорт на фактури"},
            moveToInbox, false, std::nullopt, {}},
        {HomeAction::customer, "homeActionCustomer", {"Add Customer", "Добави клиент"}, personAdd, false,
            HomeTotal::customers, {"Total customers", "Общо клиенти"}},
        {HomeAction::worker, "homeActionWorker", {"Add Worker", "Добави служител"}, personAdd, false,
            HomeTotal::workers, {"Total workers", "Общо служители"}},
    }};
    return entries;
}

// The returned function holds the bare navigation pointer, so it must not outlive the navigation
// state. With no navigation state every location counts as available.
HomeActionRunner::Availability availabilityOf(const PageContext& context)
{
    NavigationState* navigation = context.navigation;
    return [navigation](const QString& location) { return !navigation || navigation->isAvailable(location); };
}

} // namespace

// None while there is no profile or the profile has no company. The result is a plain copy of the
// two ids, so it does not follow a later change of profile; a card keeps the scope it was built
// with.
std::optional<HomeScope> homeScopeOf(ProviderContainer& account)
{
    const std::optional<UserProfile>& profile = account.read(currentProfileProvider);
    if (!profile || !profile->companyId)
        return std::nullopt;
    return HomeScope{.companyId = *profile->companyId, .userId = profile->id};
}

// --- quick actions -------------------------------------------------------------------------------
HomeQuickActionsCard::HomeQuickActionsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("homeQuickActionsCard"));
    styleHomeCard(this);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // Has to exist before updateEnabled() runs at the end of the constructor, which asks it
    // whether an action is under way.
    m_busy = new HomeBusyController(u"Home action failed: "_qs, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(cardTitle(strings(homeCardTexts::quickActions), this, u"homeQuickActionsTitle"_qs));
    // The buttons' width decides their columns in the pass that places them: a card shown for the
    // first time is drawn with its own width's rows, not with one button a row until a resize.
    m_grid = new EqualColumnsLayout([](int width) { return width >= 900 ? 3 : width >= 460 ? 2 : 1; }, 12);
    m_grid->setRowSpacing(8);
    column->addLayout(m_grid);
    const auto& entries = quickActionEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QuickActionEntry& entry = entries[i];
        // The button gets no text of its own: the icon and labels laid out inside it draw the
        // content, which allows a wrapped label and a second line for the total.
        auto* button = variantButton(QString::fromLatin1(entry.objectName), QString(), entry.primary ? "filled" : "outlined", this);
        button->setMinimumHeight(52);
        // Ignored tells the layout to disregard the button's width hint, so the columns set the
        // width and not the content.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        const QColor textColour = entry.primary ? theme.scheme.onPrimary : theme.scheme.primary;
        auto* glyph = new MaterialIconLabel(entry.icon, 20, button);
        glyph->setColor(textColour);
        // Presses and hovering over the icon go to the button beneath; the labels below are set
        // the same way.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* label = plainTextLabel(strings(entry.label), button);
        label->setObjectName(QStringLiteral("homeActionLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Two buttons a row leave a long label a second line rather than cut it mid-word.
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(textColour)));
        texts->addWidget(label);
        if (entry.total) {
            auto* total = plainTextLabel(QString(), button);
            total->setObjectName(QStringLiteral("homeActionTotal"));
            total->setAttribute(Qt::WA_TransparentForMouseEvents);
            QFont font = total->font();
            font.setPixelSize(12);
            if (theme.brightness == ThemeBrightness::dark)
                font.setWeight(QFont::Medium);
            total->setFont(font);
            total->setStyleSheet(label->styleSheet());
            texts->addWidget(total);
            // Filed under the HomeTotal value, where updateTotals() looks it up. Each total may
            // therefore appear on one button only: a second button with the same total would
            // replace the first one's label here, and the first would stay blank.
            m_totalLabels[static_cast<std::size_t>(*entry.total)] = total;
        }
        row->addLayout(texts, 1);
        m_grid->addWidget(button);
        m_buttons[i] = button;
        const HomeAction action = entry.action;
        connect(button, &QPushButton::clicked, this, [this, action] { runAction(action); });
    }
    if (m_scope && m_context.account) {
        // These must cover the totals used in quickActionEntries(). One missing here would still
        // be read by updateTotals(), but its own change would not trigger a refresh.
        for (HomeTotal total : {HomeTotal::invoices, HomeTotal::workOrders, HomeTotal::customers, HomeTotal::workers}) {
            m_subscriptions.push_back(m_context.account->listen(
                homeTotalCountProvider(HomeTotalKey{.scope = *m_scope, .total = total}),
                [this] { postLater(this, [this] { updateTotals(); }); }));
        }
    }
    connect(m_busy, &HomeBusyController::busyChanged, this, [this] { updateEnabled(); });
    // The total labels were created blank and the buttons enabled, so both passes run once now
    // that all of them exist.
    updateTotals();
    updateEnabled();
}

HomeQuickActionsCard::~HomeQuickActionsCard() = default;

// Writes each total's line from the newest count known. A provider that has no value at the
// moment, for instance while it loads, leaves the previous count standing, so a shown 12 does not
// flicker to a dash during a reload.
void HomeQuickActionsCard::updateTotals()
{
    const AppStrings& strings = AppStrings::of(this);
    // Decides the digit grouping: in English a count of 1234 reads "Total Invoices: 1,234". Any
    // other language takes the Bulgarian format.
    const QLocale locale = strings.language() == Language::english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                  : QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
    for (const QuickActionEntry& entry : quickActionEntries()) {
        if (!entry.total)
            continue;
        const auto index = static_cast<std::size_t>(*entry.total);
        if (m_scope && m_context.account) {
            const AsyncValue<qint64>& state =
                m_context.account->read(homeTotalCountProvider(HomeTotalKey{.scope = *m_scope, .total = *entry.total}));
            if (const qint64* count = state.valueOrNull())
                m_lastTotals[index] = *count;
        }
        // Tests whether a count was ever received, not its size: a real zero is shown as 0, and
        // the dash means that none has arrived yet.
        const QString count = m_lastTotals[index] ? locale.toString(*m_lastTotals[index]) : u"—"_qs;
        m_totalLabels[index]->setText(strings(entry.totalLabel) + u": "_qs + count);
    }
}

// A button is enabled when the runner can run its action and no action of this card is under way.
// Without an account there is no runner, and all buttons stay disabled.
void HomeQuickActionsCard::updateEnabled()
{
    const AppStrings& strings = AppStrings::of(this);
    const HomeActionRunner* runner = m_context.account ? &m_context.account->read(homeActionRunnerProvider) : nullptr;
    const auto available = availabilityOf(m_context);
    const auto& entries = quickActionEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool can = runner && runner->canRun(entries[i].action, available);
        const bool enabled = can && !m_busy->isBusy();
        m_buttons[i]->setEnabled(enabled);
        // The button's own text is drawn by child labels, which dim with it.
        const AppTheme& theme = themeOf(this);
        QColor colour = entries[i].primary ? theme.scheme.onPrimary : theme.scheme.primary;
        // Filled and outlined buttons share one faded colour while disabled, in place of their two
        // different text colours.
        if (!enabled) {
            colour = theme.scheme.onSurface;
            colour.setAlphaF(0.38);
        }
        // Setting a style sheet replaces the old one entirely, so the transparent background and
        // missing border are written again along with the colour.
        for (QLabel* label : m_buttons[i]->findChildren<QLabel*>())
            label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(colour)));
        for (MaterialIconLabel* glyph : m_buttons[i]->findChildren<MaterialIconLabel*>())
            glyph->setColor(colour);
        // The hint explains an action that cannot run. A button that is disabled just because
        // another action is running gets no hint.
        m_buttons[i]->setToolTip(can ? QString() : strings(navigationTexts::notAvailable));
    }
}

// Repeats the checks behind the enabled state, because availability may have changed since
// updateEnabled() last ran.
void HomeQuickActionsCard::runAction(HomeAction action)
{
    if (m_busy->isBusy() || !m_context.account)
        return;
    // A copy, unlike the pointer in updateEnabled(): the action goes on after this method returns
    // and must not depend on a reference into the container.
    const HomeActionRunner runner = m_context.account->read(homeActionRunnerProvider);
    if (!runner.canRun(action, availabilityOf(m_context)))
        return;
    QPointer<HomeQuickActionsCard> self(this);
    ProviderContainer* account = m_context.account;
    // The callables are the work, the message for a failure and the refresh afterwards. They hold
    // copies and a guarded pointer instead of `this`, since the card may be gone before the action
    // ends. A lambda coroutine's captures live in the lambda object, so the first callable has to
    // stay alive until its task is done.
    m_busy->start(
        [runner, action, context = m_context, self]() -> QCoro::Task<void> {
            co_await runner.runHomeAction(action, context, self.data());
        },
        [self] {
            if (self)
                showAppSnackBar(AppStrings::of(self.data())(homeCardTexts::openFailed));
        },
        [self, account] {
            // The account is a bare pointer and is touched only while the card still exists. The
            // whole family is invalidated rather than one total, so nothing here needs to know
            // which counts an action changes.
            if (self)
                detail::invalidateFutureFamily(*account, homeTotalCountProvider);
        });
}

int HomeQuickActionsCard::columns() const
{
    return m_grid->columns();
}

// --- queues --------------------------------------------------------------------------------------
HomeQueueCard::HomeQueueCard(PageContext context, std::optional<HomeScope> scope, HomeQueueCategory category,
    QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope)), m_category(category)
{
    const bool drafts = category == HomeQueueCategory::drafts;
    setObjectName(drafts ? u"homeQueueDrafts"_qs : u"homeQueueMissingPaperwork"_qs);
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The full queue's page belongs to the invoicing screens: without it the button stays, disabled.
    auto* viewAll = variantButton(objectName() + u"ViewAll"_qs, strings(commonTexts::viewAll), "text", this);
    const QString location = homeQueueLocation(category);
    // Needs both a router to push the page and an available location. It is worked out once, when
    // the card is built, and update() does not revisit it.
    const bool available = static_cast<bool>(m_context.router) && availabilityOf(m_context)(location);
    viewAll->setEnabled(available);
    if (!available)
        viewAll->setToolTip(strings(navigationTexts::notAvailable));
    m_viewing = new HomeBusyController(u"Home queue could not open: "_qs, this);
    connect(viewAll, &QPushButton::clicked, this, [this, location] { viewAllRecords(location); });
    m_card = new HomeSectionCard(objectName() + u"Card"_qs, viewAll, this);
    column->addWidget(m_card);
    ProviderContainer* account = m_context.account;
    // The callback invalidates the whole queue family, so the pages of other categories are read
    // again too, not just this card's.
    m_body = new AsyncSectionBody([account] {
        if (account)
            detail::invalidateFutureFamily(*account, homeQueuePageProvider);
    }, m_card);
    m_card->bodyLayout()->addWidget(m_body);
    if (m_scope && account) {
        // The key must match the one update() reads, with the same category, limit, offset and
        // scope. If the two differed, the card would listen to one page and draw another, and miss
        // its changes.
        m_subscription = account->listen(
            homeQueuePageProvider(HomeQueueKey{.request = {.category = m_category, .limit = 5, .offset = 0}, .scope = *m_scope}),
            [this] { postLater(this, [this] { update(); }); });
    }
    update();
}

HomeQueueCard::~HomeQueueCard() = default;

void HomeQueueCard::viewAllRecords(const QString& location)
{
    if (!m_context.router || !m_context.account)
        return;
    // The router is guarded as well, because the work below is a coroutine that may outlast this
    // call. If the router is gone when the work begins, nothing is opened.
    QPointer<AppRouter> router(m_context.router);
    QPointer<HomeQueueCard> self(this);
    ProviderContainer* account = m_context.account;
    // The full list pushes over the dashboard; records finished there leave the card once it closes.
    m_viewing->start(
        [router, location]() -> QCoro::Task<void> {
            // The task lasts as long as the pushed page stays open, which also keeps the
            // controller's work unfinished until then.
            if (router)
                co_await pushAndWaitUntilClosed(*router, location);
        },
        [self] {
            if (self)
                showAppSnackBar(AppStrings::of(self.data())(homeCardTexts::openFailed));
        },
        [self, account] {
            if (self)
                detail::invalidateFutureFamily(*account, homeQueuePageProvider);
        });
}

// Hides QWidget::update(): a plain update() inside this class reads the queue and rebuilds the
// content, it does not just ask for a repaint.
void HomeQueueCard::update()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool drafts = m_category == HomeQueueCategory::drafts;
    const QString title = strings(homeQueueCategoryTitle(m_category));
    const QString description = strings(drafts ? homeCardTexts::draftsDescription : homeCardTexts::paperworkDescription);
    // Without a scope nothing is known about the queue, so the card shows loading and no count.
    // The text for an empty queue would claim that there are no records.
    if (!m_scope || !m_context.account) {
        m_card->setTexts(title, std::nullopt, description);
        m_body->show(true, false, nullptr);
        return;
    }
    const AsyncValue<HomeQueuePage>& state = m_context.account->read(
        homeQueuePageProvider(HomeQueueKey{.request = {.category = m_category, .limit = 5, .offset = 0}, .scope = *m_scope}));
    const HomeQueuePage* page = state.valueOrNull();
    // The count is that of the whole queue while the page holds at most five records: with 12
    // drafts the heading gets 12 and the list five rows. It is left out until a page has arrived,
    // which differs from a count of 0.
    m_card->setTexts(title, page ? std::optional<qint64>(page->totalCount) : std::nullopt, description);
    // A new list is built on each update with m_body as its parent. Without a page there is no
    // content, and the loading and error flags alone tell the body what to show.
    QWidget* content = page ? homeRecordList(page->items,
                                  strings(drafts ? homeCardTexts::draftsEmpty : homeCardTexts::paperworkEmpty), true,
                                  m_context, m_body)
                            : nullptr;
    m_body->show(state.isLoading(), state.hasError(), content);
}

} // namespace quorvane
