#pragma once

// The transport hub's compact traffic-ban summary: countries banning trucks today, the next ban
// day and its countries, and the work orders and trucks that run into a ban from today on, with
// a dialog of those work orders.

#ifndef Q_MOC_RUN
#include "routing/traffic_bans/TrafficBanCalendar.h"
#endif

#include <QDate>
#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class TrafficBanOutlookCard : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        TrafficBanCalendar calendar;
        QList<TripTrafficBanAlert> warnings;
        bool warningsLoading = false;
        bool warningsFailed = false;
        QDate today;
    };
    struct Actions {
        std::function<void()> onViewAll;
        std::function<void()> retryWarnings;
        std::function<void(const QString& tripId)> openTrip;
    };
    TrafficBanOutlookCard(Inputs inputs, Actions actions, QWidget* parent = nullptr);
    // The dialog of the upcoming warnings; closed by its "Close" or by choosing a row.
    QDialog* openWarningsDialog();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCountries();
    Inputs m_inputs;
    Actions m_actions;
    QList<TripTrafficBanAlert> m_upcoming;
    QWidget* m_countries = nullptr;
    int m_countriesWidth = -1;
};

// The hub's section: a loading or error frame while the calendar has none, else the card, over
// the account's calendar and warnings.
class TrafficBanOutlookSection : public QWidget {
    Q_OBJECT
public:
    TrafficBanOutlookSection(ProviderContainer& account, std::function<void()> onViewAll,
        std::function<void(const QString& tripId)> openTrip, QWidget* parent = nullptr);
    ~TrafficBanOutlookSection() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::function<void()> m_onViewAll;
    std::function<void(const QString&)> m_openTrip;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
