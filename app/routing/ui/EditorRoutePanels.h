#pragma once

// Route panels of the work-order editor that follow the account's route state by themselves: the
// status of a running calculation, alternatives load or toll update, and the routing provider the
// company routes through with the failed calculation's Retry.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/RouteDraft.h"
#endif

#include <qcoro/qcorotask.h>
#include <functional>
#include <memory>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class RouteDraftController;
class RouteLegsController;
class RouteStatusPanelView;

// Listens to the account's route draft and, once the account holds them, its leg choices; calls
// `changed` after each change (several in one turn of the event loop: once).
class EditorRouteWatch : public QObject {
public:
    EditorRouteWatch(ProviderContainer& account, std::function<void()> changed, QObject* parent);
    ~EditorRouteWatch() override;
    RouteDraftController& draft();
    // None while the account holds no leg choices.
    RouteLegsController* legs();
    // Watches the legs from now on, making them when needed.
    RouteLegsController& ensureLegs();

private:
    void schedule();
    void attachLegs();

    ProviderContainer& m_account;
    std::function<void()> m_changed;
    std::unique_ptr<ProviderSubscription> m_draftHold;
    std::unique_ptr<ProviderSubscription> m_legsHold;
    RouteDraftController* m_draft = nullptr;
    RouteLegsController* m_legs = nullptr;
    int m_draftListener = -1;
    int m_legsListener = -1;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    bool m_pending = false;
};

// The route status panel over the account's route draft; takes no space while nothing runs.
class EditorRouteStatusPanel : public QWidget {
    Q_OBJECT
public:
    EditorRouteStatusPanel(ProviderContainer& account, bool compact, QWidget* parent = nullptr);
    RouteStatusPanelView* view() const { return m_view; }

private:
    void rebuild();
    ProviderContainer& m_account;
    bool m_compact;
    EditorRouteWatch* m_watch;
    RouteStatusPanelView* m_view;
};

// "Routing provider" with the company's engine, what it does, a failed calculation's message with
// Retry, and the way to the company settings where the provider is changed.
// Calls `changed` whenever the company's routing setting arrives or changes (the setting comes
// after the editor opened), for as long as it lives.
class CompanyRoutingSettingsFollower {
public:
    CompanyRoutingSettingsFollower(QObject* owner, ProviderContainer& account, std::function<void()> changed);
    ~CompanyRoutingSettingsFollower();
    CompanyRoutingSettingsFollower(const CompanyRoutingSettingsFollower&) = delete;
    CompanyRoutingSettingsFollower& operator=(const CompanyRoutingSettingsFollower&) = delete;

private:
    void follow();
    QObject* m_owner;
    ProviderContainer& m_account;
    std::function<void()> m_changed;
    QMetaObject::Connection m_connection;
    std::unique_ptr<ProviderSubscription> m_hold;
};

} // namespace quorvane
