#pragma once

// The route editor's provider panel and the truck's access restrictions.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/RouteDraft.h"
#endif

#include "routing/ui/EditorRoutePanels.h"

#include <QFrame>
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

} // namespace quorvane
