/*
 * Keeps the route panels in step with controllers that the account can replace at any time.
 * EditorRouteWatch subscribes to the draft and leg providers, attaches listeners to the
 * controllers they currently give, and passes changes on through one deferred callback.
 * EditorRouteStatusPanel rebuilds its view from that callback, pulling the state through the watch
 * again on each run. CompanyRoutingSettingsFollower does the same job for the company setting,
 * with a Qt signal connection in place of listener numbers.
 */
#include "routing/ui/EditorRoutePanels.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/TruckAccess.h"
#include "routing/ui/PassThroughPlacesSection.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "routing/ui/RoutingProviderPanel.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// --- EditorRouteWatch ---

EditorRouteWatch::EditorRouteWatch(ProviderContainer& account, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_changed(std::move(changed))
{
    // A controller made again (its provider was invalidated) is read afresh at the next change.
    m_draftHold = m_account.listen(routeDraftProvider, [this] {
        // Only the pointer is dropped here; the following draft() call reads the new controller
        // and attaches a listener to it.
        m_draft = nullptr;
        schedule();
    });
}

EditorRouteWatch::~EditorRouteWatch()
{
    // Raised before the listeners are removed, so one that still fires finds a different number
    // and schedules nothing.
    ++*m_generation;
    if (m_draft)
        m_draft->removeListener(m_draftListener);
    if (m_legs)
        m_legs->removeListener(m_legsListener);
}

void EditorRouteWatch::schedule()
{
    runOnceNextTurn(this, m_pending, [this] {
        if (m_changed)
            m_changed();
    });
}

RouteDraftController& EditorRouteWatch::draft()
{
    if (!m_draft) {
        m_draft = &m_account.read(routeDraftProvider);
        // Each attached draft gets its own number, which its listeners compare before they
        // schedule. The first draft gets 1 and its replacement 2, so a listener left from the
        // first sees 1 against 2 and stays silent.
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
    // Must come first: attaching a new draft resets m_legs, so a pointer tested earlier could
    // belong to the old one. The exists() check keeps a mere look from creating the legs.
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
    // The provider subscription is made once and outlives the single controllers; later calls only
    // attach to the current one.
    if (!m_legsHold) {
        m_legsHold = m_account.listen(routeLegsProvider, [this] {
            m_legs = nullptr;
            schedule();
        });
    }
    m_legs = &m_account.read(routeLegsProvider);
    const std::weak_ptr<int> current = m_generation;
    // Taken without raising it, so the legs listener expires together with the draft it was
    // attached under.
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
    // This first run also attaches the draft listener, since the watch's constructor subscribes to
    // the provider only.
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
        // Reading waits for the next turn of the event loop, after the provider's notification has
        // returned. With m_owner as context, the call is dropped if the owner is gone by then.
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
    // Moves the connection to the object the provider gives now, so a change is not reported
    // twice. On the first call the connection is still empty and disconnecting does nothing.
    QObject::disconnect(m_connection);
    m_connection = QObject::connect(&m_account.read(companyRoutingSettingsProvider), &CompanyRoutingSettingsWatch::changed, m_owner,
        [this] { m_changed(); });
}

// --- TruckAccessPanel ---

// --- PassThroughPlacesSection ---

} // namespace quorvane
