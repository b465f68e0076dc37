#pragma once
// The route options of the editor's route card, each bound to the editor's routing vehicle: the
// routing mode, the countries the route must not cross and the vehicle's restrictions (low-emission
// zone approvals, ADR tunnel code). A choice goes through the vehicle notifier, whose change the
// page already answers with a new route; a change from elsewhere (a picked truck) shows here.
#include <QWidget>

#include <memory>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class FlowLayout;

class RoutingModeSelector : public QWidget {
public:
    explicit RoutingModeSelector(ProviderContainer& account, QWidget* parent = nullptr);
    ~RoutingModeSelector() override;

private:
    void refresh();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_listen;
    QComboBox* m_modes = nullptr;
};

class CountryAvoidanceSelector : public QWidget {
public:
    explicit CountryAvoidanceSelector(ProviderContainer& account, QWidget* parent = nullptr);
    ~CountryAvoidanceSelector() override;

private:
    void refresh();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_listen;
    QWidget* m_chips = nullptr;
    FlowLayout* m_chipFlow = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_clear = nullptr;
};

class RouteRestrictionsPanel : public QWidget {
public:
    explicit RouteRestrictionsPanel(ProviderContainer& account, QWidget* parent = nullptr);
    ~RouteRestrictionsPanel() override;

private:
    void refresh();
    void storeApprovals();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_listen;
    QList<QCheckBox*> m_approvals;
    QComboBox* m_tunnel = nullptr;
};

// The routing mode on the left and the countries to avoid on the right from 700 px, one above the
// other below it.
class RouteOptionPanes : public QWidget {
public:
    explicit RouteOptionPanes(ProviderContainer& account, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_split = nullptr;
};

} // namespace quorvane
