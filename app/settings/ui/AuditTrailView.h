#pragma once

// The company audit trail: a timeline of activities (grouped edits), filtered by private changes
// and searched, paged 200 at a time, with the selected activity's changes beside it. Closed to
// drivers and to users without a membership. Late answers (after a newer load or a filter
// change) are dropped.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "settings/audit/AuditRepository.h"
#endif

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class AuditTrailView : public QWidget {
public:
    AuditTrailView(ProviderContainer& account, std::optional<QString> entityType, std::optional<QString> entityId,
        QWidget* parent = nullptr);
    ~AuditTrailView() override;

    QCoro::Task<void> reload();
    QCoro::Task<void> loadOlder();
    const QList<AuditEvent>& events() const { return m_events; }
    QList<AuditActivity> activities() const;

private:
    AuditTimelineQuery query() const;
    void showTimeline();
    void showAccessState();
    QCoro::Task<void> showDetail(int row);

    ProviderContainer& m_account;
    std::optional<QString> m_entityType;
    std::optional<QString> m_entityId;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_individual = nullptr;
    QCheckBox* m_privateOnly = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_older = nullptr;
    QWidget* m_noAccess = nullptr;
    QWidget* m_main = nullptr;
    QList<AuditEvent> m_events;
    std::optional<AuditTimelineCursor> m_cursor;
    bool m_hasMore = false;
    Instant m_until;
    AsyncGuard m_loads;
    AsyncGuard m_details;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
