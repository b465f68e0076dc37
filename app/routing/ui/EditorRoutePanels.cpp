#include "routing/ui/EditorRoutePanels.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace editorRoutePanelTexts {
constexpr TextPair provider{"Routing provider", "Доставчик на маршрути"};
constexpr TextPair change{"Change in company settings", "Промяна в настройките на компанията"};
constexpr TextPair retry{"Retry", "Опитай отново"};
} // namespace editorRoutePanelTexts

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
    // The company's provider arrives (and changes) after the editor opened.
    const auto followSettings = [this] {
        QObject::disconnect(m_settingsChanged);
        m_settingsChanged = connect(&m_account.read(companyRoutingSettingsProvider), &CompanyRoutingSettingsWatch::changed, this,
            &RoutingProviderPanel::rebuild);
    };
    m_settingsHold = m_account.listen(companyRoutingSettingsProvider, [this, followSettings] {
        QTimer::singleShot(0, this, [this, followSettings] {
            followSettings();
            rebuild();
        });
    });
    followSettings();
    rebuild();
}

RoutingProviderPanel::~RoutingProviderPanel()
{
    QObject::disconnect(m_settingsChanged);
}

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

} // namespace quorvane
