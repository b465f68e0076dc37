#pragma once

// The customer's work: the analytics card (totals, value, tier, customer since), the upcoming
// work orders and the trip history of the customer's profile.

#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class CustomerTripsSection : public QWidget {
    Q_OBJECT
public:
    CustomerTripsSection(ProviderContainer& account, QString customerId, QWidget* parent = nullptr);
    ~CustomerTripsSection() override;

    void toggleHistory();
    // Loads the history and the statistics of the customer again (not the upcoming list).
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showAnalytics();
    void showUpcoming();
    void showHistory();

    ProviderContainer& m_account;
    QString m_customerId;
    bool m_expanded = false;
    QVBoxLayout* m_analytics;
    QWidget* m_upcomingCard;
    QVBoxLayout* m_upcoming;
    QVBoxLayout* m_history;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
