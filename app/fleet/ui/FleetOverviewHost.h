#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;

namespace quorvane {

class AppRouter;
class ProviderContainer;
class ProviderSubscription;

// The overview section of both fleet screens: waits for the signed-in company, then shows the
// fleet's summary (counts by kind and availability) for it, built afresh when the company changes.
class FleetOverviewHost : public QWidget {
    Q_OBJECT
public:
    FleetOverviewHost(ProviderContainer* account, AppRouter* router, QWidget* parent = nullptr);
    ~FleetOverviewHost() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void refreshText();

    ProviderContainer* m_account;
    AppRouter* m_router;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_text = nullptr;
    QString m_company;
};

} // namespace quorvane
