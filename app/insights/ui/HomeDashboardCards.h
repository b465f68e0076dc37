#pragma once

// The cards of the home dashboard: quick actions with the company's totals, the two work queues,
// "Recently opened", the expiring documents (full and compact) and the maintenance summary. Each
// follows its own provider and keeps what it showed last while it reloads.

#ifndef Q_MOC_RUN
#include "domain/home/HomeDashboardProviders.h"
#include "insights/api/HomeActionRunner.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <array>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvane {

class AsyncSectionBody;
class EqualColumnsLayout;
class HomeBusyController;
class HomeSectionCard;
class ProviderSubscription;

// The signed-in profile's company and user; none while the profile has no company.
std::optional<HomeScope> homeScopeOf(ProviderContainer& account);

// The six quick actions, three, two or one a row by the card's width (900 and 460 px), the four
// totals under their labels ("—" until counted), all disabled while one runs.
class HomeQuickActionsCard : public QFrame {
    Q_OBJECT
public:
    HomeQuickActionsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent = nullptr);
    ~HomeQuickActionsCard() override;

    // The press handler: runs the action unless one runs; the totals reload when it ends.
    void runAction(HomeAction action);
    HomeBusyController& busy() const { return *m_busy; }
    int columns() const;

private:
    void updateTotals();
    void updateEnabled();

    PageContext m_context;
    std::optional<HomeScope> m_scope;
    HomeBusyController* m_busy;
    EqualColumnsLayout* m_grid;
    std::array<QPushButton*, 6> m_buttons{};
    std::array<QLabel*, 4> m_totalLabels{};
    std::array<std::optional<qint64>, 4> m_lastTotals{};
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// A "Needs attention" queue: its first five records, the total after the title, "View All".
class HomeQueueCard : public QFrame {
    Q_OBJECT
public:
    HomeQueueCard(PageContext context, std::optional<HomeScope> scope, HomeQueueCategory category, QWidget* parent = nullptr);
    ~HomeQueueCard() override;

private:
    void update();
    void viewAllRecords(const QString& location);

    PageContext m_context;
    std::optional<HomeScope> m_scope;
    HomeQueueCategory m_category;
    HomeBusyController* m_viewing = nullptr;
    HomeSectionCard* m_card;
    AsyncSectionBody* m_body;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

} // namespace quorvane
