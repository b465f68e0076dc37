/*
 * Shows the transport hub page in a wide or a compact form and fills its distance, revenue and
 * fuel cards from data providers. fill() builds the page with empty slots, and the redraw methods
 * put the cards into them. A period change or refresh() goes through followRevenue(), which
 * subscribes anew for the shown period and redraws. Which period that is depends on the form last
 * filled, recorded in m_compactShown. Later rebuilds wait for the next event-loop turn, because
 * they delete the page's widgets, among them the one that may have asked for the rebuild.
 */
#include "work_orders/hub/ui/TransportHubScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/TransportHubParts.h"
#include "work_orders/api/TransportReports.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/lists/DispatchWindowProviders.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"
#include "work_orders/hub/ui/FuelByTruckCard.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/dispatch/ui/DispatchBoardBody.h"
#include "work_orders/hub/ui/RevenuePerTruckCard.h"
#include "core/ui/FontSizes.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace hubTexts {
constexpr TextPair addTrip{"Add Trip", "Добави курс"};
constexpr TextPair workOrdersSubtitle{"Manage and track transport orders", "Управление и проследяване на транспортни поръчки"};
constexpr TextPair fleetSubtitle{"Manage your vehicles and equipment", "Управление на превозни средства и оборудване"};
constexpr TextPair reportsSubtitle{
    "Work orders, linked operational expenses, and Finance expenses for the truck ledger.",
    "Работни поръчки, свързани оперативни разходи и разходи от „Финанси“ за дневника на камиона."};
} // namespace hubTexts


const QColor kOrange{0xFF, 0x98, 0x00};
const QColor kBlue{0x21, 0x96, 0xF3};
const QColor kPurple{0x9C, 0x27, 0xB0};

// The plain format matters: by default a QLabel guesses, and text that looks like markup would be
// rendered as such.
QLabel* hubLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

} // namespace

// Reads the language and the theme once, from the parent when there is one. The card does not
// follow later changes itself; the hub makes new cards when either changes.
TransportSectionCard::TransportSectionCard(const TextPair& title, const TextPair& subtitle, char16_t glyph, QColor colour,
                                           bool compact, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(compact ? 60 : 92);
    setStyleSheet(u"quorvane--TransportSectionCard { border: 1px solid %1; border-radius: 8px; }"_s.arg(cssColor(theme.scheme.outline)));
    // One row: the icon on its tinted square, the title over the subtitle, a forward arrow.
    auto* row = new QHBoxLayout(this);
    const int padding = compact ? 12 : 16;
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(0);
    const int square = compact ? 40 : 48;
    auto* tile = plainTextLabel(this);
    tile->setObjectName(u"transportSectionIcon"_s);
    tile->setFixedSize(square, square);
    tile->setAlignment(Qt::AlignCenter);
    // The tile uses the icon's own colour at 12% opacity, so the icon in full colour stands out on
    // it.
    QColor tint = colour;
    tint.setAlphaF(0.12);
    tile->setStyleSheet(u"background: %1; border-radius: 8px;"_s.arg(cssColor(tint)));
    const int iconSize = compact ? 20 : 24;
    tile->setPixmap(materialIconOf(glyph, colour, iconSize).pixmap(iconSize));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* heading = hubLabel(strings(title), u"transportSectionTitle"_s, this);
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    column->addWidget(heading);
    // Four lines at most, cut with an ellipsis (the whole text in its tooltip): the card never
    // grows for a long translation.
    auto* detail = new ElidedLabel(strings(subtitle), 4, this);
    detail->setObjectName(u"transportSectionSubtitle"_s);
    detail->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(detail);
    // The text column takes the free width, between a tile of fixed size and the arrow.
    row->addLayout(column, 1);
    row->addSpacing(12);
    auto* arrow = plainTextLabel(this);
    arrow->setObjectName(u"transportSectionArrow"_s);
    arrow->setPixmap(materialIconOf(materialIcon::arrowForward, colour, 18).pixmap(18));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
}

// Counts as a click only when the left button is released inside the card, so dragging off before
// letting go cancels it. The enabled check keeps a card that was switched off, such as reports
// without a provider, from reacting.
void TransportSectionCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

// context.account is dereferenced in the initialiser list and must not be null. The currency
// subscription has to be the first in m_subscriptions, because followRevenue() keeps exactly that
// one and drops the rest.
TransportHubScreen::TransportHubScreen(const PageContext& context, QWidget* parent, std::optional<DateTimeRange> initialRange)
    : QWidget(parent), m_context(context), m_account(*context.account)
{
    setObjectName(u"transportHubScreen"_s);
    setAutoFillBackground(true);
    DateRangeFilterState start{.initialRange = initialRange, .preset = DateRangePreset::currentMonth};
    start.applyInitialRange();
    // Uses the range that applyInitialRange() settled on, or the hub's initial range for the
    // present time when there is none.
    m_widePeriod = {start.chosenRange.value_or(initialTransportHubRange(m_account.clock().now())), start.preset};
    m_compactPeriod = m_widePeriod;
    m_subscriptions.push_back(m_account.listen(companyCurrencyProvider, [this] {
        // The redraw is put off to the next turn so that it does not run inside the provider's
        // notification. With `this` as the timer's context, nothing runs once the screen is
        // destroyed.
        QTimer::singleShot(0, this, [this] { redrawRevenue(); });
    }));
    m_account.read(companyCurrencyProvider);
    m_switcher = new CompactWideSwitcher(this, {[this] { return makeForm(false); },
                                                   [this] {
                                                       // The narrow page keeps a period of its own.
                                                       m_compactPeriod = {initialTransportHubRange(m_account.clock().now()),
                                                                          DateRangePreset::currentMonth};
                                                       // The period is reset before this call because
                                                       // fill() reads m_compactPeriod for the header's
                                                       // picker. A range chosen on the compact page
                                                       // therefore lasts until that form is made again.
                                                       return makeForm(true);
                                                   },
                                                   {}, {}, CompactWideSwitcher::WideForm::madeAnew});
    followRevenue();
}

TransportHubScreen::~TransportHubScreen() = default;

// Tells which form was filled last, not how wide the screen is now; the period and the refresh
// rules follow from it.
bool TransportHubScreen::isCompact() const { return m_compactShown; }

const TransportHubScreen::Period& TransportHubScreen::period() const { return isCompact() ? m_compactPeriod : m_widePeriod; }

TransportHubScreen::Period& TransportHubScreen::shownPeriod() { return isCompact() ? m_compactPeriod : m_widePeriod; }

// The revenue provider is keyed by this derived range, the distance and fuel providers by the
// period itself. Mixing the two up would read an entry nobody subscribed to.
DateTimeRange TransportHubScreen::revenueRange() const
{
    return transportRevenueRange(period().range, period().preset);
}

// Falls back to EUR while no currency is known and when the stored one is blank: " BGN " gives
// "BGN", and "  " gives "EUR".
QString TransportHubScreen::currency() const
{
    const AsyncValue<QString>& value = m_account.read(companyCurrencyProvider);
    return value.hasValue() && !value.value().trimmed().isEmpty() ? value.value().trimmed() : u"EUR"_s;
}

// Stores the period first, because followRevenue() reads it back. The present cards are redrawn at
// once, while the header with its picker is replaced on the next turn.
void TransportHubScreen::setPeriod(DateTimeRange range, DateRangePreset preset)
{
    shownPeriod() = {range, preset};
    scheduleRebuild();
    followRevenue();
}

// Moves the subscriptions to the shown period. Everything after the currency subscription is
// dropped, then the revenue, distance and fuel providers of the new period are listened to and
// read. The closing redraws show whatever is there already, often a loading state, and the
// listeners bring the rest.
void TransportHubScreen::followRevenue()
{
    m_subscriptions.resize(1);
    const DateTimeRange range = revenueRange();
    m_subscriptions.push_back(m_account.listen(truckRevenueForPeriodProvider(range), [this] {
        QTimer::singleShot(0, this, [this] { redrawRevenue(); });
    }));
    m_account.read(truckRevenueForPeriodProvider(range));
    // The distance figures cover the period itself, not the revenue's whole month.
    const DateTimeRange period = this->period().range;
    // The distance card is drawn from two providers, the stored snapshot and the live distances,
    // so a change in either one redraws it.
    const auto distanceChanged = [this] { QTimer::singleShot(0, this, [this] { redrawDistance(); }); };
    m_subscriptions.push_back(m_account.listen(transportDistanceSnapshotProvider(period), distanceChanged));
    m_subscriptions.push_back(m_account.listen(tripActualDistancesProvider(period), distanceChanged));
    m_subscriptions.push_back(m_account.listen(fuelExpenditureByTruckProvider(period), [this] {
        QTimer::singleShot(0, this, [this] { redrawFuel(); });
    }));
    m_account.read(fuelExpenditureByTruckProvider(period));
    m_account.read(transportDistanceSnapshotProvider(period));
    m_account.read(tripActualDistancesProvider(period));
    redrawRevenue();
    redrawDistance();
    redrawFuel();
}

// Does nothing until a form has made the slot, since followRevenue() may come first. The first
// call creates the card and later calls hand it new settings, so the widget itself stays in place
// between rebuilds.
void TransportHubScreen::redrawFuel()
{
    if (!m_fuelLayout)
        return;
    FuelByTruckCard::Settings settings;
    settings.fuel = m_account.read(fuelExpenditureByTruckProvider(period().range));
    settings.currency = currency();
    // Retrying refreshes the whole hub, not just the fuel figures.
    settings.onRetry = [this] { refresh(); };
    settings.onOpenFleet = [this] {
        if (m_context.navigate)
            m_context.navigate(u"/transport/fleet"_s, true);
    };
    if (!m_fuelCard) {
        m_fuelCard = new FuelByTruckCard(std::move(settings), m_fuelLayout->parentWidget());
        m_fuelLayout->addWidget(m_fuelCard);
        // A card created under a slot already on screen starts out hidden and is shown here; under
        // a slot still hidden it appears together with the slot.
        if (m_fuelLayout->parentWidget()->isVisible())
            m_fuelCard->show();
    } else {
        m_fuelCard->setSettings(std::move(settings));
    }
}

// Joins the live distances to the stored rows before grouping, just as redrawDistance() does for
// its card, so that the explorer and the card work from the same figures. Without a snapshot the
// list is empty, even when live distances have arrived.
QList<TruckDistanceVarianceSummary> TransportHubScreen::truckSummaries() const
{
    const DateTimeRange range = period().range;
    const AsyncValue<TransportDashboardSnapshot>& snapshot = m_account.read(transportDistanceSnapshotProvider(range));
    if (!snapshot.hasValue())
        return {};
    const AsyncValue<QHash<QString, TripActualDistanceResult>>& live = m_account.read(tripActualDistancesProvider(range));
    return groupDistanceVarianceByTruck(
        snapshot.value().withActualDistances(actualDistancesSoFar(live)).distanceRows);
}

void TransportHubScreen::redrawDistance()
{
    if (!m_distanceLayout)
        return;
    const DateTimeRange range = period().range;
    const AsyncValue<TransportDashboardSnapshot>& snapshot = m_account.read(transportDistanceSnapshotProvider(range));
    const AsyncValue<QHash<QString, TripActualDistanceResult>>& live = m_account.read(tripActualDistancesProvider(range));
    PlannedVsActualDistanceCard::Settings settings;
    if (snapshot.hasValue()) {
        // A failure of the live distances alone leaves the stored ones in place.
        settings.snapshot = snapshot.value().withActualDistances(
            actualDistancesSoFar(live));
    }
    // An error of the snapshot ends the loading state even while the live distances are still on
    // their way; otherwise the card would go on waiting instead of offering a retry. Without such
    // an error, either provider still loading is enough.
    settings.loading = !snapshot.hasError() && (snapshot.isLoading() || live.isLoading());
    // An error beside an older value is left out: the card then goes on showing that value.
    if (!snapshot.hasValue() && snapshot.hasError())
        settings.error = snapshot.error();
    settings.onRetry = [this] { refresh(); };
    // Passes on the key alone; the groups are computed again when the explorer opens, from the
    // data of that moment.
    settings.onOpenExplorer = [this](const TruckDistanceVarianceSummary& truck) { openDistanceExplorer(truck.key); };
    if (!m_distanceCard) {
        m_distanceCard = new PlannedVsActualDistanceCard(std::move(settings), m_distanceLayout->parentWidget());
        m_distanceCard->setObjectName(u"transportHubDistanceCard"_s);
        m_distanceLayout->addWidget(m_distanceCard);
        if (m_distanceLayout->parentWidget()->isVisible())
            m_distanceCard->show();
    } else {
        m_distanceCard->setSettings(std::move(settings));
    }
}

// Returns null on the compact page when there is nothing to show, so callers must check the
// result. The wide page opens the explorer even with an empty list.
QDialog* TransportHubScreen::openDistanceExplorer(const QString& truckKey)
{
    const QList<TruckDistanceVarianceSummary> groups = truckSummaries();
    if (isCompact() && groups.isEmpty())
        return nullptr;
    // The callback may run after the screen is gone, so it holds a guarded pointer and checks it
    // before navigating.
    QPointer<TransportHubScreen> self(this);
    return openDistanceVarianceExplorer(m_account, this, groups, truckKey, period().range,
        [self](const TripDistanceVariance& row) {
            if (self && self->m_context.navigate)
                self->m_context.navigate(u"/transport/work-orders/edit-trip/"_s + row.trip.id, false);
        },
        isCompact());
}

// Puts either the revenue card or the error card into the slot, not both. A failure without an
// earlier value counts as an empty list on the wide page, and also on the compact one when no
// error card is provided.
void TransportHubScreen::redrawRevenue()
{
    if (!m_revenueLayout)
        return;
    const AsyncValue<QList<TruckPeriodRevenue>>& value = m_account.read(truckRevenueForPeriodProvider(revenueRange()));
    const QList<TruckPeriodRevenue> rows = value.hasValue() ? value.value() : QList<TruckPeriodRevenue>{};
    const bool compact = isCompact();
    const std::shared_ptr<TransportHubLoadErrorCard> errorCard = m_account.read(transportHubLoadErrorCardPoint);
    // The compact page replaces the card by the error card; the wide one shows an empty list.
    const bool showError = compact && value.hasError() && errorCard;
    // Runs on the change to the error state only; a repeated failure keeps the error card already
    // there. The revenue card pointer is cleared so that a later success creates a new card.
    if (showError && !m_revenueError) {
        delete m_revenueCard;
        m_revenueCard = nullptr;
        m_revenueError = errorCard->make([this] { refresh(); }, m_revenueSlot);
        m_revenueError->setObjectName(u"transportHubRevenueError"_s);
        m_revenueLayout->addWidget(m_revenueError);
        m_revenueError->show();
    }
    if (showError)
        return;
    delete m_revenueError;
    m_revenueError = nullptr;
    RevenuePerTruckCard::Settings settings;
    settings.rows = rows;
    settings.refreshing = value.isLoading();
    // The card's short look, used on the wide page as well; it is not the form of the page. The
    // full look belongs to the dialog.
    settings.compact = true;
    settings.limit = revenueRowsShown;
    settings.currency = currency();
    if (!compact || !rows.isEmpty())
        settings.onViewAll = [this] { openAllTrucks(); };
    if (!m_revenueCard) {
        m_revenueCard = new RevenuePerTruckCard(std::move(settings), m_revenueSlot);
        m_revenueLayout->addWidget(m_revenueCard);
    } else {
        m_revenueCard->setSettings(std::move(settings));
    }
}

// Reads the rows afresh and passes them without the card's limit. While no value has arrived the
// dialog opens with an empty list, and it does not follow later updates.
QDialog* TransportHubScreen::openAllTrucks()
{
    const AsyncValue<QList<TruckPeriodRevenue>>& value = m_account.read(truckRevenueForPeriodProvider(revenueRange()));
    auto* dialog = new RevenuePerTruckDialog(value.hasValue() ? value.value() : QList<TruckPeriodRevenue>{}, currency(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (isCompact()) {
        dialog->setWindowState(Qt::WindowFullScreen);
    } else {
        const QSize area = window()->size();
        // The wide page gives the dialog 82% of the window, cut to whole pixels: 1280 by 720
        // becomes 1049 by 590.
        dialog->resize(int(area.width() * 0.82), int(area.height() * 0.82));
    }
    // open() returns at once, unlike exec(), so the caller gets the dialog while it is showing. It
    // deletes itself on closing, so the pointer must not be kept beyond that.
    dialog->open();
    return dialog;
}

// Invalidates first and reads last: followRevenue() at the end subscribes and reads again, and
// would pick up the old values if it came earlier. The finance and routing parts are optional and
// are skipped when absent.
void TransportHubScreen::refresh()
{
    refreshWorkOrderViews(m_account);
    invalidateWorkOrderDashboardProviders(m_account);
    m_account.invalidate(fuelExpenditureByTruckProvider(period().range));
    if (const std::shared_ptr<TransportHubFinance> finance = m_account.read(transportHubFinancePoint))
        finance->invalidateFinanceViews(m_account);
    if (const std::shared_ptr<TransportHubRouteViews> routing = m_account.read(transportHubRouteViewsPoint))
        routing->invalidateTrafficBans(m_account);
    // The compact page leaves the embedded board to its own refresh.
    if (!isCompact())
        refreshDispatchWindow(m_account);
    followRevenue();
}

// Waiting for the next turn is necessary, not just thrifty: fill() deletes the header, and the
// picker in that header may be the very widget whose signal led here. The form is looked up when
// the rebuild runs, so a switch in between is respected.
void TransportHubScreen::scheduleRebuild()
{
    runOnceNextTurn(this, m_rebuildQueued, [this] {
        if (QWidget* page = m_switcher->shownPage())
            fill(page, isCompact());
    });
}

void TransportHubScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts, icons and style sheet colours are fixed when the widgets are built, so a new language
    // or palette needs the page built again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

// Compares the width with what the last fill recorded and rebuilds only when an arrangement would
// change, so dragging the window edge does not rebuild the page at every step. The tests must stay
// the same as those in fill(), addSectionCards() and addFigureSlots().
void TransportHubScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isCompact() && (width() < compactActionsFrom) != m_compactNarrow)
        scheduleRebuild();
    if (!isCompact() && ((width() >= cardsSideBySideFrom) != m_cardsSideBySide
                            || (width() >= sectionCardsInOneRowFrom) != m_sectionCardsInOneRow))
        scheduleRebuild();
}

// The layout has to be installed before fill(), which casts page->layout() and uses it unchecked.
// The page has no parent yet; whoever asked for the form places it.
QWidget* TransportHubScreen::makeForm(bool compact)
{
    auto* page = new QWidget;
    page->setObjectName(compact ? u"transportHubCompact"_s : u"transportHubWide"_s);
    // The page's own width hint is ignored, so wide content cannot dictate the width of the
    // screen.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    new QVBoxLayout(page);
    fill(page, compact);
    // The form is placed after it is made: the revenue card follows once the slot is on the page.
    QTimer::singleShot(0, this, [this] {
        // fill() has already drawn these once; this second pass updates the same cards through
        // setSettings() after the page has its place.
        redrawRevenue();
        redrawDistance();
        redrawFuel();
    });
    return page;
}

// The title with the period, Add and Refresh beside it; on a narrow compact page one "More" menu
// holds the period and Refresh.
QWidget* TransportHubScreen::buildHeader(QWidget* page, bool compact, bool narrow, const Period& current)
{
    // Gives one of three headers. The wide one has the picker, Add and Refresh; the compact one
    // leaves Add to the floating button; the narrow one folds the rest into a menu. `narrow` is
    // true only together with `compact`.
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* header = new QWidget(page);
    header->setObjectName(u"transportHubHeader"_s);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(16, 12, 16, 8);
    QLabel* title = hubLabel(strings(commonTexts::transport), u"transportHubTitle"_s, header);
    QFont titleFont = title->font();
    titleFont = scaledBy(titleFont, 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    // The two helpers capture by reference and are used only before this method returns. The
    // signal handlers connected inside them outlive it and capture just `this`.
    const auto addPicker = [&] {
        auto* picker = new DateRangePresetChip(current.range, current.preset, m_account.clock(), header);
        picker->setObjectName(u"transportHubPeriod"_s);
        connect(picker, &DateRangePresetChip::changed, this,
                [this](DateTimeRange range, DateRangePreset preset) { setPeriod(range, preset); });
        bar->addWidget(picker);
    };
    const auto addRefresh = [&](bool tooltip) {
        auto* button = new QToolButton(header);
        button->setObjectName(u"transportHubRefresh"_s);
        button->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 20));
        if (tooltip)
            button->setToolTip(strings(commonTexts::refresh));
        connect(button, &QToolButton::clicked, this, &TransportHubScreen::refresh);
        bar->addWidget(button);
    };
    if (!compact) {
        addPicker();
        auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18), strings(hubTexts::addTrip), header);
        add->setObjectName(u"transportHubAddTrip"_s);
        add->setProperty("variant", u"filled"_s);
        connect(add, &QPushButton::clicked, this, [this] {
            if (m_context.navigate)
                m_context.navigate(u"/transport/work-orders/add-trip"_s, false);
        });
        bar->addWidget(add);
        addRefresh(false);
    } else if (!narrow) {
        addPicker();
        addRefresh(true);
    } else {
        auto* more = new QToolButton(header);
        more->setObjectName(u"transportHubMore"_s);
        more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 20));
        more->setToolTip(strings(commonTexts::more));
        more->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership, so the menu is made a child of the button and goes
        // away with it at the next fill.
        auto* menu = new QMenu(more);
        menu->setObjectName(u"transportHubMoreMenu"_s);
        QAction* dates = menu->addAction(materialIconOf(materialIcon::dateRange, theme.scheme.onSurface, 18), strings(commonTexts::selectDateRange));
        // The handler below tells the entries apart by this data, since their text changes with
        // the language.
        dates->setData(u"date_range"_s);
        QAction* again = menu->addAction(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 18), strings(commonTexts::refresh));
        again->setData(u"refresh"_s);
        connect(menu, &QMenu::triggered, this, [this](QAction* action) {
            // Every entry other than "refresh" opens the period sheet, so a new entry needs a
            // branch of its own here.
            if (action->data().toString() == u"refresh"_s)
                refresh();
            else
                startOwnedTask(this, u"transportHubPeriod"_s, [this] { return chooseFromMenu(); });
        });
        more->setMenu(menu);
        bar->addWidget(more);
    }
    return header;
}

// The cards of the work orders, the fleet and the reports: in a row, two over one, or stacked.
void TransportHubScreen::addSectionCards(QWidget* body, QVBoxLayout* column, bool compact, bool narrow)
{
    // The three cards are made first and connected, then arranged according to the width. On a
    // narrow page they also take their small size.
    const AppStrings& strings = AppStrings::of(this);
    const auto section = [&](const TextPair& heading, const TextPair& subtitle, char16_t glyph, QColor colour,
                             const QString& name, bool small) {
        auto* card = new TransportSectionCard(heading, subtitle, glyph, colour, small, body);
        card->setObjectName(name);
        return card;
    };
    TransportSectionCard* orders = section(commonTexts::workOrders, hubTexts::workOrdersSubtitle, materialIcon::assignment,
                                           kOrange, u"transportHubWorkOrders"_s, narrow);
    TransportSectionCard* fleetCard = section(commonTexts::fleet, hubTexts::fleetSubtitle, materialIcon::localShipping, kBlue,
                                              u"transportHubFleet"_s, narrow);
    TransportSectionCard* reportsCard = section(commonTexts::reports, hubTexts::reportsSubtitle, materialIcon::queryStats, kPurple,
                                                u"transportHubReports"_s, narrow);
    // The section pages are pushed over the hub, so that Back returns to it.
    connect(orders, &TransportSectionCard::activated, this, [this] {
        if (m_context.navigate)
            m_context.navigate(u"/transport/work-orders"_s, true);
    });
    connect(fleetCard, &TransportSectionCard::activated, this, [this] {
        if (m_context.navigate)
            m_context.navigate(u"/transport/fleet"_s, true);
    });
    // The reports of the shown period, where the insights area offers them.
    if (const std::shared_ptr<TransportReports> reports = m_context.app ? m_context.app->read(transportReportsPoint) : nullptr) {
        // The handler keeps its own shared reference, so the reports object lives as long as the
        // connection. The range is read at the click, and both ends are turned into Sofia calendar
        // days.
        connect(reportsCard, &TransportSectionCard::activated, this, [this, reports] {
            const DateTimeRange range = period().range;
            reports->open(this, m_context, sofiaCalendarDay(range.start), sofiaCalendarDay(range.end));
        });
    } else {
        // Without reports the card stays in its place, greyed and explained by the tooltip, so the
        // arrangement below is the same in both cases.
        reportsCard->setEnabled(false);
        reportsCard->setToolTip(strings(navigationTexts::notAvailable));
    }
    // Kept for resizeEvent(). A wide page from sectionCardsInOneRowFrom up gets one row; a
    // narrower wide page, or a compact page that is not narrow, gets two cards over one; a narrow
    // page stacks all three.
    m_sectionCardsInOneRow = !compact && width() >= sectionCardsInOneRowFrom;
    if (m_sectionCardsInOneRow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(orders, 1);
        row->addWidget(fleetCard, 1);
        row->addWidget(reportsCard, 1);
        column->addLayout(row);
    } else if (!compact || !narrow) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(orders, 1);
        row->addWidget(fleetCard, 1);
        column->addLayout(row);
        column->addWidget(reportsCard);
    } else {
        column->addWidget(orders);
        column->addWidget(fleetCard);
        column->addWidget(reportsCard);
    }
}

// The slots the distance, revenue and fuel cards are drawn into as their figures arrive.
void TransportHubScreen::addFigureSlots(QWidget* body, QVBoxLayout* column, bool compact)
{
    // Makes empty slots and points the layout members at them. The redraw methods create their
    // cards under these layouts, so in fill() they come after this call.
    auto* distanceSlot = new QWidget(body);
    distanceSlot->setObjectName(u"transportHubDistance"_s);
    m_distanceLayout = new QVBoxLayout(distanceSlot);
    m_distanceLayout->setContentsMargins(0, 0, 0, 0);
    m_revenueSlot = new QWidget(body);
    m_revenueSlot->setObjectName(u"transportHubRevenue"_s);
    m_revenueLayout = new QVBoxLayout(m_revenueSlot);
    m_revenueLayout->setContentsMargins(0, 0, 0, 0);
    auto* fuelSlot = new QWidget(body);
    fuelSlot->setObjectName(u"transportHubFuel"_s);
    m_fuelLayout = new QVBoxLayout(fuelSlot);
    m_fuelLayout->setContentsMargins(0, 0, 0, 0);
    // The figures' cards share a row on a wide page, else they are stacked.
    m_cardsSideBySide = !compact && width() >= cardsSideBySideFrom;
    if (m_cardsSideBySide) {
        auto* cards = new QHBoxLayout;
        cards->setSpacing(16);
        // Top alignment lets each card keep its own height instead of being stretched to the
        // tallest of the row.
        cards->addWidget(distanceSlot, 1, Qt::AlignTop);
        cards->addWidget(m_revenueSlot, 1, Qt::AlignTop);
        cards->addWidget(fuelSlot, 1, Qt::AlignTop);
        column->addLayout(cards);
    } else {
        column->addWidget(distanceSlot);
        column->addWidget(m_revenueSlot);
        column->addWidget(fuelSlot);
    }
}

// The compact page's floating Add trip button: a round icon on a narrow page, else labelled.
void TransportHubScreen::addFloatingAdd(QWidget* page, bool narrow)
{
    // The button gets a row of the page's own layout, below the scroll area, so it stays in place
    // while the body scrolls. It shares its object name with the wide header's button; a page
    // holds one or the other.
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* outer = static_cast<QVBoxLayout*>(page->layout());
    auto* fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(16, 0, 16, 16);
    fabRow->addStretch(1);
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 20), QString(), page);
    add->setObjectName(u"transportHubAddTrip"_s);
    add->setProperty("variant", u"filled"_s);
    if (narrow) {
        // The round button carries no text, so the tooltip names it.
        add->setToolTip(strings(hubTexts::addTrip));
        add->setFixedSize(56, 56);
    } else {
        add->setText(strings(hubTexts::addTrip));
    }
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_context.navigate)
            m_context.navigate(u"/transport/work-orders/add-trip"_s, false);
    });
    fabRow->addWidget(add);
    outer->addLayout(fabRow);
}

// Empties the page and builds it again in the given form; it serves both a new page and a rebuild.
// The screen's width decides the arrangement, since a new page has not been laid out yet.
void TransportHubScreen::fill(QWidget* page, bool compact)
{
    auto* outer = static_cast<QVBoxLayout*>(page->layout());
    // Deleting the items frees the layout's entries and nested rows but not the widgets, which are
    // deleted on the next line.
    while (QLayoutItem* item = outer->takeAt(0))
        delete item;
    // Direct children only: each one deletes its own descendants, and a recursive list would still
    // hold those and delete them twice.
    qDeleteAll(page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // These cards were deleted with the old page. Without the reset the redraws below would call
    // setSettings() on a deleted widget instead of creating a new one.
    m_revenueCard = nullptr;
    m_revenueError = nullptr;
    m_distanceCard = nullptr;
    m_fuelCard = nullptr;
    // Set before the cards are built and drawn, because isCompact(), and with it the period they
    // read, depends on it.
    m_compactShown = compact;
    outer->setContentsMargins(0, 0, 0, 0);
    const bool narrow = compact && width() < compactActionsFrom;
    m_compactNarrow = narrow;
    const Period current = compact ? m_compactPeriod : m_widePeriod;

    outer->addWidget(buildHeader(page, compact, narrow, current));

    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"transportHubBody"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the body is fitted to the page width, so its cards must wrap or
    // cut their texts.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(16);
    if (compact)
        column->setContentsMargins(16, 8, 16, 100);
    else
        column->setContentsMargins(16, 8, 16, 16);

    addSectionCards(body, column, compact, narrow);

    // Both the routing part and the widget it returns may be absent; the column then closes up
    // without a gap.
    if (const std::shared_ptr<TransportHubRouteViews> routing = m_account.read(transportHubRouteViewsPoint)) {
        if (QWidget* outlook = routing->trafficBans(m_context, body)) {
            outlook->setObjectName(u"transportHubTrafficBans"_s);
            column->addWidget(outlook);
        }
    }

    addFigureSlots(body, column, compact);

    auto* board = new DispatchBoardBody(m_context, false, body);
    board->setObjectName(u"transportHubDispatchBoard"_s);
    // The board scrolls inside itself: it gets room for its header and a few rows.
    board->setMinimumHeight(compact ? 820 : 560);
    column->addWidget(board);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    if (compact)
        addFloatingAdd(page, narrow);
    // True on a rebuild, where new children of a visible page start out hidden. A page fresh from
    // makeForm() is not visible yet and shows its children along with itself.
    if (page->isVisible())
        showBuiltChildren(page);
    // Last, because the redraws need the slots, the cleared card pointers and the recorded form.
    redrawRevenue();
    redrawDistance();
    redrawFuel();
}

// Lets the user pick a period in a bottom sheet, for the narrow page whose header has no room for
// the picker. The coroutine suspends while the sheet is open, and the screen may be destroyed in
// that time.
QCoro::Task<> TransportHubScreen::chooseFromMenu()
{
    QPointer<TransportHubScreen> self(this);
    // The menu exists on the compact page alone, so the picker starts from that page's period.
    const Period current = m_compactPeriod;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* picker = new DateRangePresetChip(current.range, current.preset, m_account.clock(), content);
    picker->setObjectName(u"transportHubSheetPeriod"_s);
    layout->addWidget(picker);
    connect(picker, &DateRangePresetChip::changed, content, [content](DateTimeRange range, DateRangePreset preset) {
        // A choice closes the sheet and travels out as its result, a range and preset packed in a
        // QVariant; the types must match those unpacked below.
        finishEnclosingSheet(content, QVariant::fromValue(std::pair{range, preset}));
    });
    QCoro::Task<std::optional<QVariant>> sheet =
        showAppBottomSheet(this, content, {AppStrings::of(this)(commonTexts::selectDateRange)});
    const std::optional<QVariant> chosen = co_await std::move(sheet);
    // The guard is checked before any member is touched. A sheet closed without a choice, or with
    // a result of another type, leaves the period as it was.
    if (!self || !chosen || !chosen->canConvert<std::pair<DateTimeRange, DateRangePreset>>())
        co_return;
    const auto [range, preset] = chosen->value<std::pair<DateTimeRange, DateRangePreset>>();
    // Goes through the same path as the header's picker, so the page is rebuilt and the providers
    // are followed for the new period.
    self->setPeriod(range, preset);
}

} // namespace quorvane
