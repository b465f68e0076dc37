#pragma once

// The home page's summary of the fleet's maintenance: what is due and overdue.

#ifndef Q_MOC_RUN
#include "domain/home/HomeDashboardProviders.h"
#include "insights/api/HomeActionRunner.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <QPointer>
#include <memory>

class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

// The trucks with overdue, due or upcoming service items.
class MaintenanceSummaryCard : public QFrame {
    Q_OBJECT
public:
    MaintenanceSummaryCard(PageContext context, QWidget* parent = nullptr);
    ~MaintenanceSummaryCard() override;

private:
    void update();

    PageContext m_context;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

} // namespace quorvane
