#pragma once

// The audit trail viewer's state and loads: the timeline pages, the filters, the selected
// activity and its full events. Every load remembers the account scope and the generation it
// started under and drops its answer when either moved on, so a late answer (after a filter
// change, a newer load, another selection or a switch of user or company) never overwrites newer
// state. Widgets read the public fields and call the operations; `changed` tells them to redraw.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "settings/audit/AuditRepository.h"

#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The filter dialog's copy of the filters.
struct AuditFilterChoice {
    std::optional<QString> area;
    std::optional<QString> action;
    std::optional<QString> source;
    std::optional<QString> entityType;
    bool privateOnly = false;
    // "Reset" in the dialog: the time window and the search go back as well.
    bool resetPeriodAndSearch = false;
};

class AuditTrailViewState {
public:
    static constexpr int kDefaultPeriodDays = 30;
    static constexpr Clock::Duration kSearchDebounce{350};

    // `currentScopeKey` reads the account scope now (none: no access or still loading).
    AuditTrailViewState(AuditRepository& repository, Clock& clock,
        std::function<std::optional<QString>()> currentScopeKey, std::optional<QString> entityType,
        std::optional<QString> entityId);
    AuditTrailViewState(const AuditTrailViewState&) = delete;
    AuditTrailViewState& operator=(const AuditTrailViewState&) = delete;

    // Called after every change of the fields below.
    std::function<void()> changed;
    // The interface language of the texts this state makes itself (English when unset).
    std::function<Language()> currentLanguage;

    // Takes the scope key of this build; when it differs from the one held, the timeline is reset
    // and true is returned (the caller schedules the first load when the key is present).
    bool adoptScope(const std::optional<QString>& key);
    // A rebuild with another record scope: reset; true when a load is due.
    bool setRecordScope(std::optional<QString> entityType, std::optional<QString> entityId);
    bool isCurrentScope(const std::optional<QString>& key) const;

    QCoro::Task<void> loadTimeline(bool reset = false);
    QCoro::Task<void> loadOlder();
    QCoro::Task<void> loadSelectedDetails();
    QCoro::Task<void> selectEvent(QString eventId);
    QCoro::Task<void> setShowIndividualRecords(bool value);
    // 0 is all time.
    QCoro::Task<void> setPeriod(int days);
    // Starts the first page 350 ms after the last change.
    void searchChanged(const QString& text);
    QCoro::Task<void> searchSubmitted();
    QCoro::Task<void> clearSearch();
    QCoro::Task<void> resetFilters();
    AuditFilterChoice filterChoice() const;
    // "Show results" of the filter dialog (only while `key` is still the scope).
    QCoro::Task<void> applyFilterChoice(AuditFilterChoice choice, std::optional<QString> key);
    void closeDetail();
    void resetAuditTimeline();

    QList<AuditActivity> activities() const;
    std::optional<AuditActivity> selectedActivity() const;
    int activeFilterCount() const;
    const std::optional<QString>& entityType() const { return m_entityType; }
    const std::optional<QString>& entityId() const { return m_entityId; }
    Clock& clock() const { return m_clock; }
    bool searchPending() const { return m_searchDebounce.isPending(); }

    std::optional<QString> scopeKey;
    QString searchText;
    QList<AuditEvent> timelineEvents;
    QList<AuditEvent> detailEvents;
    std::optional<QString> selectedEventId;
    bool timelineLoading = true;
    bool loadingOlder = false;
    bool detailLoading = false;
    std::optional<QString> timelineError;
    std::optional<QString> loadOlderError;
    std::optional<QString> detailError;
    bool isNarrow = true;
    bool detailOpen = false;
    bool autoSelectScheduled = false;
    std::optional<QString> areaFilter;
    std::optional<QString> actionFilter;
    std::optional<QString> sourceFilter;
    std::optional<QString> entityTypeFilter;
    bool privateOnly = false;
    std::optional<int> periodDays = kDefaultPeriodDays;
    bool showIndividualRecords = false;
    bool hasMoreOlder = false;
    std::optional<AuditTimelineCursor> nextCursor;
    std::optional<Instant> windowEnd;
    std::optional<Instant> windowStart;
    QString appliedSearch;
    QSet<QString> seenAreas;
    QSet<QString> seenActions;
    QSet<QString> seenSources;
    QSet<QString> seenEntityTypes;
    int timelineGeneration = 0;
    int detailGeneration = 0;
    // Moved by every load that clears the list: the list returns to its top.
    int scrollToTopRequests = 0;

private:
    void notify();
    void remember(const QList<AuditEvent>& events);
    AuditTimelineQuery baseQuery() const;
    // The page, or the failure that came instead.
    QCoro::Task<std::pair<std::optional<AuditTimelinePage>, std::exception_ptr>> fetchPage(AuditTimelineQuery query);

    AuditRepository& m_repository;
    Clock& m_clock;
    std::function<std::optional<QString>()> m_currentScopeKey;
    std::optional<QString> m_entityType;
    std::optional<QString> m_entityId;
    TimerHandle m_searchDebounce;
    // Dies with the state: every load checks it first after its wait.
    AsyncGuard m_alive;
};

} // namespace quorvane
