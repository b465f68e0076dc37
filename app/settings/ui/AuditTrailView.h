#pragma once

// The company audit trail section: a filter bar (search, time window, filter dialog, refresh,
// grouping), the timeline of activities under day headers with a footer that loads older
// activity, and the detail panel of the selected activity beside it from 1000 px or over it
// below (with "Back to history"). Closed to drivers and to users without a readable membership.
// The state and its loads are AuditTrailViewState's; this draws it.

#ifndef Q_MOC_RUN
#include "settings/audit/AuditTrailViewState.h"
#endif

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class AuditTrailView : public QWidget {
public:
    AuditTrailView(ProviderContainer& account, std::optional<QString> entityType, std::optional<QString> entityId,
        QWidget* parent = nullptr);
    ~AuditTrailView() override;

    AuditTrailViewState& state() { return *m_state; }
    // A rebuild with another record scope (the route's "entityType" and "entityId").
    void setRecordScope(std::optional<QString> entityType, std::optional<QString> entityId);
    // Opens the filter dialog on a copy of the filters and applies it on "Show results".
    QCoro::Task<void> openFilterDialog();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> currentScopeKey() const;
    void build();
    void scheduleRender();
    void render();
    void renderFilterBar();
    QWidget* buildTimeline(QWidget* parent);
    QWidget* buildActivityTile(const AuditActivity& activity, QWidget* parent);
    QWidget* buildFooter(QWidget* parent);
    QWidget* buildEmptyState(QWidget* parent);
    QWidget* buildPanel(QWidget* parent);
    void scheduleAutoSelect();
    template<typename Make>
    void run(const char* name, Make make);

    ProviderContainer& m_account;
    std::unique_ptr<AuditTrailViewState> m_state;
    QSet<QString> m_openSections;
    bool m_renderScheduled = false;
    int m_seenScrollResets = 0;
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    // The filter bar lives across renders so that typing keeps the focus.
    QWidget* m_bar = nullptr;
    QLabel* m_recordLine = nullptr;
    QLineEdit* m_search = nullptr;
    QComboBox* m_period = nullptr;
    QPushButton* m_filters = nullptr;
    QToolButton* m_refresh = nullptr;
    QCheckBox* m_individual = nullptr;
    bool m_barCompact = false;
    // The theme the bar was built with; another theme builds it again.
    const void* m_barTheme = nullptr;
    QScrollArea* m_timeline = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
