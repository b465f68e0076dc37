#pragma once

// The home page's record cards: the recent records and the documents about to expire.

#ifndef Q_MOC_RUN
#include "domain/home/HomeDashboardProviders.h"
#include "insights/api/HomeActionRunner.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <QPointer>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class AsyncSectionBody;
class HomeSectionCard;
class ProviderSubscription;

// "Recently opened": at most six records, newest first.
class RecentRecordsCard : public QFrame {
    Q_OBJECT
public:
    RecentRecordsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent = nullptr);
    ~RecentRecordsCard() override;

private:
    void update();
    void retry();

    PageContext m_context;
    std::optional<HomeScope> m_scope;
    HomeSectionCard* m_card;
    AsyncSectionBody* m_body;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// The documents expiring within 30 days by urgency; the compact variant with the urgent banner.
class ExpiringDocumentsCard : public QFrame {
    Q_OBJECT
public:
    ExpiringDocumentsCard(PageContext context, bool compact, QWidget* parent = nullptr);
    ~ExpiringDocumentsCard() override;

private:
    void update();

    PageContext m_context;
    bool m_compact;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

} // namespace quorvane
