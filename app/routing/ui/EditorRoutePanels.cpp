#include "routing/ui/EditorRoutePanels.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/TruckAccess.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MessageHost.h"
#include "routing/planning/RouteLegs.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace editorRoutePanelTexts {
constexpr TextPair provider{"Routing provider", "Доставчик на маршрути"};
constexpr TextPair change{"Change in company settings", "Промяна в настройките на компанията"};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair accessTitle{"Truck access details", "Подробности за достъпа на камиона"};
constexpr TextPair accessNote{"Distance, travel time and tolls cover the calculated truck route only. No drivable connection to the requested address is assumed.",
    "Разстоянието, времето и тол таксите обхващат само изчисления маршрут за камион. Не се приема, че има проходима връзка до заявения адрес."};
constexpr TextPair chooseEntrance{"Choose delivery address / truck entrance", "Изберете адрес за доставка / вход за камион"};
constexpr TextPair passThrough{"Pass through a place", "Преминаване през място"};
constexpr TextPair stopsChanged{"The stops changed. Choose the pass-through place again.",
    "Спирките са променени. Изберете мястото за преминаване отново."};
} // namespace editorRoutePanelTexts

constexpr char16_t kTruckIcon = 0xe558;

} // namespace

// --- EditorRouteWatch ---

EditorRouteWatch::EditorRouteWatch(ProviderContainer& account, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_changed(std::move(changed))
{
    // A controller made again (its provider was invalidated) is read afresh at the next change.
    m_draftHold = m_account.listen(routeDraftProvider, [this] {
        m_draft = nullptr;
        schedule();
    });
}

EditorRouteWatch::~EditorRouteWatch()
{
    ++*m_generation;
    if (m_draft)
        m_draft->removeListener(m_draftListener);
    if (m_legs)
        m_legs->removeListener(m_legsListener);
}

void EditorRouteWatch::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        if (m_changed)
            m_changed();
    });
}

RouteDraftController& EditorRouteWatch::draft()
{
    if (!m_draft) {
        m_draft = &m_account.read(routeDraftProvider);
        const int generation = ++*m_generation;
        m_draftListener = m_draft->addListener([this, current = std::weak_ptr<int>(m_generation), generation] {
            const std::shared_ptr<int> alive = current.lock();
            if (alive && *alive == generation)
                schedule();
        });
        // The legs of an older draft went with it.
        m_legs = nullptr;
    }
    return *m_draft;
}

RouteLegsController* EditorRouteWatch::legs()
{
    draft();
    if (!m_legs && m_account.exists(routeLegsProvider))
        attachLegs();
    return m_legs;
}

RouteLegsController& EditorRouteWatch::ensureLegs()
{
    draft();
    if (!m_legs)
        attachLegs();
    return *m_legs;
}

void EditorRouteWatch::attachLegs()
{
    if (!m_legsHold) {
        m_legsHold = m_account.listen(routeLegsProvider, [this] {
            m_legs = nullptr;
            schedule();
        });
    }
    m_legs = &m_account.read(routeLegsProvider);
    const std::weak_ptr<int> current = m_generation;
    const int generation = *m_generation;
    m_legsListener = m_legs->addListener([this, current, generation] {
        const std::shared_ptr<int> alive = current.lock();
        if (alive && *alive == generation)
            schedule();
    });
}

// --- EditorRouteStatusPanel ---

EditorRouteStatusPanel::EditorRouteStatusPanel(ProviderContainer& account, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_compact(compact)
{
    setObjectName(compact ? u"mobile-work-order-route-status"_s : u"work-order-route-status"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RouteStatusPanelView(account.clock(), this);
    layout->addWidget(m_view);
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    rebuild();
}

void EditorRouteStatusPanel::rebuild()
{
    const RouteLegsController* legs = m_watch->legs();
    const RouteStatusInput input = editorRouteStatusInput(m_watch->draft().state(), legs ? &legs->state() : nullptr, m_compact);
    m_view->setInput(input);
    // Nothing running takes no space.
    setVisible(input.visible());
}

// --- RoutingProviderPanel ---

CompanyRoutingSettingsFollower::CompanyRoutingSettingsFollower(QObject* owner, ProviderContainer& account, std::function<void()> changed)
    : m_owner(owner), m_account(account), m_changed(std::move(changed))
{
    m_hold = m_account.listen(companyRoutingSettingsProvider, [this] {
        QTimer::singleShot(0, m_owner, [this] {
            follow();
            m_changed();
        });
    });
    follow();
}

CompanyRoutingSettingsFollower::~CompanyRoutingSettingsFollower()
{
    QObject::disconnect(m_connection);
}

void CompanyRoutingSettingsFollower::follow()
{
    QObject::disconnect(m_connection);
    m_connection = QObject::connect(&m_account.read(companyRoutingSettingsProvider), &CompanyRoutingSettingsWatch::changed, m_owner,
        [this] { m_changed(); });
}

RoutingProviderPanel::RoutingProviderPanel(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent)
    : QFrame(parent)
    , m_account(account)
    , m_navigate(std::move(navigate))
{
    setObjectName(u"work-order-routing-provider"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    m_label = plainTextLabel(QString(), this);
    m_label->setObjectName(u"routingProviderLabel"_s);
    row->addWidget(m_label);
    m_engine = plainTextLabel(QString(), this);
    m_engine->setObjectName(u"routingProviderEngine"_s);
    QFont bold = m_engine->font();
    bold.setWeight(QFont::DemiBold);
    m_engine->setFont(bold);
    row->addWidget(m_engine, 1);
    m_change = new QPushButton(this);
    m_change->setObjectName(u"routingProviderChange"_s);
    m_change->setProperty("variant", u"text"_s);
    connect(m_change, &QPushButton::clicked, this, [this] {
        if (m_navigate)
            m_navigate(u"/settings/operations?anchor=routing"_s);
    });
    row->addWidget(m_change);
    column->addLayout(row);
    m_explanation = plainTextLabel(QString(), this);
    m_explanation->setObjectName(u"routingProviderExplanation"_s);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(u"routingProviderError"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(u"routingProviderRetry"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { m_watch->draft().restartCalculation(); });
    column->addWidget(m_retry, 0, Qt::AlignLeft);

    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    m_profileHold = m_account.listen(editorVehicleProfileProvider, [this] { rebuild(); });
    m_settings = std::make_unique<CompanyRoutingSettingsFollower>(this, m_account, [this] { rebuild(); });
    rebuild();
}

RoutingProviderPanel::~RoutingProviderPanel() = default;

void RoutingProviderPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void RoutingProviderPanel::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const CompanyRoutingSettings* settings = m_account.read(companyRoutingSettingsProvider).current();
    const WorkOrderRoutingEngine engine = workOrderRoutingEngineOf(settings ? std::optional(settings->provider) : std::nullopt);
    const bool excluded = !m_account.read(editorVehicleProfileProvider).excludeCountries.isEmpty();
    const RoutingProviderPanelTexts texts = routingProviderPanelTexts(engine, m_account.read(routingServiceSettingsProvider).tomTomConfigured(),
        excluded, m_watch->draft().state(), s);
    m_label->setText(s(editorRoutePanelTexts::provider));
    m_engine->setText(texts.engineName);
    m_change->setText(s(editorRoutePanelTexts::change));
    m_explanation->setText(texts.explanation);
    m_explanation->setVisible(!texts.explanation.isEmpty());
    m_error->setText(texts.error);
    m_error->setVisible(!texts.error.isEmpty());
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, theme.scheme.error);
    m_error->setPalette(errorPalette);
    m_retry->setText(s(editorRoutePanelTexts::retry));
    m_retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    m_retry->setVisible(texts.retry);
}

// --- TruckAccessPanel ---

TruckAccessPanel::TruckAccessPanel(ProviderContainer& account, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_actions(std::move(actions))
{
    setObjectName(u"work-order-truck-access"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    rebuild();
}

void TruckAccessPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void TruckAccessPanel::chooseEntrance(int item)
{
    const TruckAccessContent content = truckAccessContent(m_watch->draft().state().rows, AppStrings::of(this).language());
    if (item < 0 || item >= content.items.size() || !m_actions.chooseEntrance)
        return;
    // The stop as it was when the dialog opened: a row moved or readdressed meanwhile is left alone.
    const QString identity = content.items[item].identity;
    const int revision = content.items[item].addressRevision;
    startOwnedTask(this, u"chooseTruckEntrance"_s, [guard = QPointer<TruckAccessPanel>(this), identity, revision]() -> QCoro::Task<void> {
        auto choose = guard->m_actions.chooseEntrance(guard.data());
        const std::optional<AddressSelection> entrance = co_await choose;
        if (!guard || !entrance)
            co_return;
        const QList<ActivityFormRow>& rows = guard->m_watch->draft().state().rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].identity == identity && rows[i].addressRevision == revision) {
                if (guard->m_actions.entranceChosen)
                    guard->m_actions.entranceChosen(i, *entrance);
                co_return;
            }
        }
    });
}

void TruckAccessPanel::rebuild()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const TruckAccessContent content = truckAccessContent(m_watch->draft().state().rows, s.language());
    const QString frame = u"QFrame#%1 { border: 1px solid %2; border-radius: 8px; }"_s;
    for (int i = 0; i < content.notices.size(); ++i) {
        auto* box = new QFrame(this);
        box->setObjectName(u"truckAccessNotice-%1"_s.arg(i));
        box->setStyleSheet(frame.arg(box->objectName(), theme.scheme.outlineVariant.name()));
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 8, 12, 8);
        QLabel* text = plainTextLabel(content.notices[i].text, box);
        text->setObjectName(u"truckAccessNoticeText"_s);
        text->setWordWrap(true);
        lines->addWidget(text);
        if (!content.notices[i].cityLine.isEmpty()) {
            QLabel* city = plainTextLabel(content.notices[i].cityLine, box);
            city->setObjectName(u"truckAccessNoticeCity"_s);
            city->setWordWrap(true);
            lines->addWidget(city);
        }
        m_column->addWidget(box);
    }
    setVisible(!content.notices.isEmpty() || !content.items.isEmpty());
    if (content.items.isEmpty())
        return;
    auto* section = new QFrame(this);
    section->setObjectName(u"truckAccessDetails"_s);
    section->setStyleSheet(frame.arg(section->objectName(), theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(12, 8, 12, 10);
    auto* toggle = new QToolButton(section);
    toggle->setObjectName(u"truckAccessToggle"_s);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setIcon(materialIconOf(kTruckIcon, theme.scheme.primary, 20));
    toggle->setText(s(editorRoutePanelTexts::accessTitle));
    toggle->setCheckable(true);
    toggle->setChecked(m_expanded);
    toggle->setAutoRaise(true);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    auto* body = new QWidget(section);
    body->setObjectName(u"truckAccessBody"_s);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(6);
    QLabel* note = plainTextLabel(s(editorRoutePanelTexts::accessNote), body);
    note->setObjectName(u"truckAccessNote"_s);
    note->setWordWrap(true);
    bodyColumn->addWidget(note);
    for (int i = 0; i < content.items.size(); ++i) {
        auto* divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        bodyColumn->addWidget(divider);
        auto* item = new QWidget(body);
        item->setObjectName(u"truckAccessItem-%1"_s.arg(i));
        auto* lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 0, 0, 0);
        for (const QString& line : content.items[i].lines) {
            QLabel* label = plainTextLabel(line, item);
            label->setObjectName(u"truckAccessLine"_s);
            label->setWordWrap(true);
            lines->addWidget(label);
        }
        QLabel* address = plainTextLabel(content.items[i].address, item);
        address->setObjectName(u"truckAccessAddress"_s);
        address->setWordWrap(true);
        lines->addWidget(address);
        QLabel* endpoint = plainTextLabel(content.items[i].endpoint, item);
        endpoint->setObjectName(u"truckAccessEndpoint"_s);
        endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(endpoint);
        auto* button = new QPushButton(s(editorRoutePanelTexts::chooseEntrance), item);
        button->setObjectName(u"truckAccessChooseEntrance"_s);
        button->setProperty("variant", u"outlined"_s);
        connect(button, &QPushButton::clicked, this, [this, i] { chooseEntrance(i); });
        lines->addWidget(button, 0, Qt::AlignLeft);
        bodyColumn->addWidget(item);
    }
    body->setVisible(m_expanded);
    connect(toggle, &QToolButton::toggled, this, [this, body](bool on) {
        m_expanded = on;
        body->setVisible(on);
    });
    column->addWidget(body);
    m_column->addWidget(section);
}

// --- PassThroughPlacesSection ---

namespace {

constexpr char16_t kAltRouteIcon = 0xf184;

// The rows' stop ids and, at the leg's two ends, their positions: what must not have changed for
// a pass-through place picked on them.
bool sameLegStops(const QList<ActivityFormRow>& before, const QList<ActivityFormRow>& now, int leg, bool positions)
{
    if (before.size() != now.size() || leg < 0 || leg + 1 >= now.size())
        return false;
    for (int i : {leg, leg + 1}) {
        if (before[i].stopId != now[i].stopId)
            return false;
        if (positions && before[i].location != now[i].location)
            return false;
    }
    return true;
}

QString pointLabel(const RouteManipulationPoint& point)
{
    if (point.label && !point.label->trimmed().isEmpty())
        return *point.label;
    return QString::number(point.lat, 'f', 4) + u", "_s + QString::number(point.lng, 'f', 4);
}

} // namespace

PassThroughPlacesSection::PassThroughPlacesSection(ProviderContainer& account, ChoosePlace choosePlace, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_choosePlace(std::move(choosePlace))
{
    setObjectName(u"route-pass-through-places"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 8);
    m_column->setSpacing(6);
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    rebuild();
}

void PassThroughPlacesSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void PassThroughPlacesSection::rebuild()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const RouteDraftState& draft = m_watch->draft().state();
    const RouteLegsController* legs = m_watch->legs();
    if (draft.rows.size() < 2) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool locked = draft.isCalculating || (legs && legs->state().loading);
    const bool placed = std::all_of(draft.rows.cbegin(), draft.rows.cend(), [](const ActivityFormRow& row) {
        return row.location && row.location->isValid() && !activityNeedsAddressResolution(row);
    });
    auto* add = new QPushButton(materialIconOf(kAltRouteIcon, theme.scheme.primary, 18), s(editorRoutePanelTexts::passThrough), this);
    add->setObjectName(u"routePassThroughAdd"_s);
    add->setProperty("variant", u"outlined"_s);
    add->setEnabled(!locked && placed);
    connect(add, &QPushButton::clicked, this, &PassThroughPlacesSection::addPlace);
    m_column->addWidget(add, 0, Qt::AlignLeft);

    auto* chips = new QWidget(this);
    chips->setObjectName(u"routePassThroughChips"_s);
    auto* flow = new FlowLayout(chips, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int leg = 0; leg + 1 < draft.rows.size(); ++leg) {
        const QList<RouteManipulationPoint> points = legs && leg < legs->state().legs.size()
            ? legs->state().legs[leg].shapePoints
            : draft.rows[leg].routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{});
        for (const RouteManipulationPoint& point : points) {
            if (point.sectionId)
                continue;
            auto* chip = new QFrame(chips);
            chip->setObjectName(u"routePassThroughChip"_s);
            chip->setToolTip(plainToolTip(draft.rows[leg].address + u" → "_s + draft.rows[leg + 1].address));
            chip->setStyleSheet(u"QFrame#routePassThroughChip { border: 1px solid %1; border-radius: 8px; }"_s.arg(theme.scheme.outlineVariant.name()));
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(8, 2, 2, 2);
            row->setSpacing(4);
            auto* icon = plainTextLabel(chip);
            icon->setPixmap(materialIconOf(materialIcon::place, theme.scheme.primary, 16).pixmap(16, 16));
            row->addWidget(icon);
            QLabel* label = plainTextLabel(pointLabel(point), chip);
            label->setObjectName(u"routePassThroughLabel"_s);
            row->addWidget(label);
            if (!locked) {
                auto* remove = new QToolButton(chip);
                remove->setObjectName(u"routePassThroughRemove"_s);
                remove->setAutoRaise(true);
                remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 14));
                connect(remove, &QToolButton::clicked, this, [this, leg, point] { removePlace(leg, point); });
                row->addWidget(remove);
            }
            flow->addWidget(chip);
        }
    }
    m_column->addWidget(chips);
}

QCoro::Task<void> PassThroughPlacesSection::readyLegs()
{
    // Loaded, and loaded again when they are missing: the leg options must exist before a point
    // can join one.
    RouteLegsController& legs = m_watch->ensureLegs();
    const int expected = std::max(0, int(m_watch->draft().state().rows.size()) - 1);
    if (!legs.state().loading && legs.state().legs.size() >= expected)
        co_return;
    legs.enableAlternatives();
    auto load = legs.loadPtvAlternatives(std::nullopt, false);
    co_await load;
}

void PassThroughPlacesSection::removePlace(int leg, const RouteManipulationPoint& point)
{
    startOwnedTask(this, u"removePassThroughPlace"_s, [guard = QPointer<PassThroughPlacesSection>(this), leg, point]() -> QCoro::Task<void> {
        auto ready = guard->readyLegs();
        co_await ready;
        if (!guard || !guard->isVisible())
            co_return;
        RouteLegsController& legs = guard->m_watch->ensureLegs();
        if (leg >= legs.state().legs.size())
            co_return;
        const qsizetype at = legs.state().legs[leg].shapePoints.indexOf(point);
        if (at < 0)
            co_return;
        auto removing = legs.removeShapingPoint(leg, int(at));
        co_await removing;
    });
}

void PassThroughPlacesSection::addPlace()
{
    if (!m_choosePlace)
        return;
    const QList<ActivityFormRow> snapshot = m_watch->draft().state().rows;
    startOwnedTask(this, u"addPassThroughPlace"_s, [guard = QPointer<PassThroughPlacesSection>(this), snapshot]() -> QCoro::Task<void> {
        auto choose = guard->m_choosePlace(guard.data(), snapshot);
        const std::optional<std::pair<int, AddressSelection>> picked = co_await choose;
        if (!guard || !guard->isVisible() || !picked)
            co_return;
        const int leg = picked->first;
        const auto stale = [&guard] {
            showErrorSnackMessage(guard.data(), AppStrings::of(guard.data())(editorRoutePanelTexts::stopsChanged));
        };
        if (!sameLegStops(snapshot, guard->m_watch->draft().state().rows, leg, false)) {
            stale();
            co_return;
        }
        auto ready = guard->readyLegs();
        co_await ready;
        if (!guard || !guard->isVisible())
            co_return;
        if (!sameLegStops(snapshot, guard->m_watch->draft().state().rows, leg, true)) {
            stale();
            co_return;
        }
        const AddressSelection& place = picked->second;
        if (!place.lat || !place.lng)
            co_return;
        auto adding = guard->m_watch->ensureLegs().addShapingPoint(leg, LatLng{*place.lat, *place.lng}, place.isCityLevelOnly ? 5000.0 : 50.0,
            std::nullopt, place.description);
        co_await adding;
    });
}

} // namespace quorvane
