#pragma once

// Route panels of the work-order editor that follow the account's route state by themselves: the
// status of a running calculation, alternatives load or toll update, and the routing provider the
// company routes through with the failed calculation's Retry.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/RouteDraft.h"
#endif

#include <QFrame>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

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

class RoutingProviderPanel : public QFrame {
    Q_OBJECT
public:
    RoutingProviderPanel(ProviderContainer& account, std::function<void(const QString& location)> navigate, QWidget* parent = nullptr);
    ~RoutingProviderPanel() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::function<void(const QString&)> m_navigate;
    EditorRouteWatch* m_watch;
    std::unique_ptr<ProviderSubscription> m_profileHold;
    std::unique_ptr<CompanyRoutingSettingsFollower> m_settings;
    QLabel* m_label;
    QLabel* m_engine;
    QPushButton* m_change;
    QLabel* m_explanation;
    QLabel* m_error;
    QPushButton* m_retry;
};

// Where the truck route does not reach a stop itself: same-place notices, then a collapsible list
// of the approach points with their distance and the way to pick the real delivery entrance.
class TruckAccessPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Opens the delivery entrance dialog over `context`; none when it was dismissed.
        std::function<QCoro::Task<std::optional<AddressSelection>>(QWidget* context)> chooseEntrance;
        // The entrance chosen for the row now at `rowIndex`.
        std::function<void(int rowIndex, const AddressSelection& entrance)> entranceChosen;
    };
    TruckAccessPanel(ProviderContainer& account, Actions actions, QWidget* parent = nullptr);
    // Runs the entrance action for the stop of item `item` (as its button does).
    void chooseEntrance(int item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    ProviderContainer& m_account;
    Actions m_actions;
    EditorRouteWatch* m_watch;
    QVBoxLayout* m_column;
    bool m_expanded = false;
};

// The places the legs are steered through (the shaping points without a section), with "Pass
// through a place" to add one through the picker and a delete action on each.
class PassThroughPlacesSection : public QWidget {
    Q_OBJECT
public:
    // The picker over `context`, given the rows as they are when it opens: (leg, place), or none.
    using ChoosePlace = std::function<QCoro::Task<std::optional<std::pair<int, AddressSelection>>>(
        QWidget* context, QList<ActivityFormRow> rows)>;
    PassThroughPlacesSection(ProviderContainer& account, ChoosePlace choosePlace, QWidget* parent = nullptr);

    void addPlace();
    void removePlace(int leg, const RouteManipulationPoint& point);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QCoro::Task<void> readyLegs();
    ProviderContainer& m_account;
    ChoosePlace m_choosePlace;
    EditorRouteWatch* m_watch;
    QVBoxLayout* m_column;
};

} // namespace quorvane
