/*
 * Fills a paged audit timeline, its filters and the full events behind the selected entry, and
 * tells the view after changes through notify. A load copies the scope key and a generation number
 * before it waits; if either has moved afterwards, it ends without touching a field. loadTimeline
 * fetches the first page and fixes the time window, loadOlder adds pages inside that window, and
 * both go on to loadSelectedDetails when an entry is selected. Filter, period and search
 * operations change their fields first and then run loadTimeline(true). Nothing loads until
 * adoptScope has stored a key, because isCurrentScope rejects an absent one.
 */
#include "settings/audit/AuditTrailViewState.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "settings/audit/AuditPresentation.h"

#include <QSet>

namespace quorvane {

// entityTypeFilter copies the argument before m_entityType moves from it. This rests on the order
// of declaration in the class, where the public filter comes before the private member.
AuditTrailViewState::AuditTrailViewState(AuditRepository& repository, Clock& clock,
    std::function<std::optional<QString>()> currentScopeKey, std::optional<QString> entityType,
    std::optional<QString> entityId)
    : entityTypeFilter(entityType), m_repository(repository), m_clock(clock),
      m_currentScopeKey(std::move(currentScopeKey)), m_entityType(std::move(entityType)), m_entityId(std::move(entityId))
{
}

void AuditTrailViewState::notify()
{
    if (changed)
        changed();
}

bool AuditTrailViewState::adoptScope(const std::optional<QString>& key)
{
    if (key == scopeKey)
        return false;
    scopeKey = key;
    resetAuditTimeline();
    return true;
}

// The scope key stays as it is, so the result only says whether there is a key to load under. An
// unchanged record scope keeps the timeline and returns false.
bool AuditTrailViewState::setRecordScope(std::optional<QString> entityType, std::optional<QString> entityId)
{
    if (entityType == m_entityType && entityId == m_entityId)
        return false;
    m_entityType = std::move(entityType);
    m_entityId = std::move(entityId);
    resetAuditTimeline();
    return scopeKey.has_value();
}

bool AuditTrailViewState::isCurrentScope(const std::optional<QString>& key) const
{
    // The key must equal both the held one and the one read live: the account can switch before
    // adoptScope hears of it, and an answer arriving in between has to be dropped.
    if (!key || scopeKey != key)
        return false;
    return m_currentScopeKey() == key;
}

void AuditTrailViewState::resetAuditTimeline()
{
    m_searchDebounce.cancel();
    // Moving both generations makes loads already waiting discard their answers; otherwise they
    // could refill the lists cleared below.
    ++timelineGeneration;
    ++detailGeneration;
    timelineEvents.clear();
    detailEvents.clear();
    selectedEventId.reset();
    nextCursor.reset();
    windowEnd.reset();
    windowStart.reset();
    hasMoreOlder = false;
    // Reads as loading although no request has started: the caller starts it, and until then
    // loadOlder is held back too.
    timelineLoading = true;
    loadingOlder = detailLoading = detailOpen = autoSelectScheduled = false;
    timelineError.reset();
    loadOlderError.reset();
    detailError.reset();
    areaFilter.reset();
    actionFilter.reset();
    sourceFilter.reset();
    // Goes back to the record scope's type rather than to none, so a viewer opened for one type
    // stays limited to it.
    entityTypeFilter = m_entityType;
    periodDays = kDefaultPeriodDays;
    privateOnly = false;
    showIndividualRecords = false;
    appliedSearch.clear();
    searchText.clear();
    seenAreas.clear();
    seenActions.clear();
    seenSources.clear();
    seenEntityTypes.clear();
    notify();
}

// Leaves out since, search, until and cursor, because the first page takes them from the current
// input and older pages from the values stored with the list.
AuditTimelineQuery AuditTrailViewState::baseQuery() const
{
    AuditTimelineQuery query;
    query.action = actionFilter;
    query.entityId = m_entityId;
    query.entityType = entityTypeFilter;
    query.feature = areaFilter;
    query.privateOnly = privateOnly;
    query.source = sourceFilter;
    return query;
}

// The sets only grow until resetAuditTimeline empties them, so a value seen under one filter is
// still known after a narrower filter hides it.
void AuditTrailViewState::remember(const QList<AuditEvent>& events)
{
    for (const AuditEvent& event : events) {
        if (event.feature && !event.feature->isEmpty())
            seenAreas.insert(*event.feature);
        seenActions.insert(event.action);
        seenSources.insert(event.source);
        seenEntityTypes.insert(event.entityType);
    }
}

// Exactly one half of the pair is set. Callers must test the exception first and may dereference
// the page only when it is null.
QCoro::Task<std::pair<std::optional<AuditTimelinePage>, std::exception_ptr>> AuditTrailViewState::fetchPage(
    AuditTimelineQuery query)
{
    try {
        auto task = m_repository.fetchTimelinePage(std::move(query));
        co_return std::make_pair(std::optional<AuditTimelinePage>(co_await std::move(task)), std::exception_ptr());
    } catch (...) {
        co_return std::make_pair(std::optional<AuditTimelinePage>(), std::current_exception());
    }
}

QCoro::Task<void> AuditTrailViewState::loadTimeline(bool reset)
{
    const std::optional<QString> key = scopeKey;
    if (!isCurrentScope(key))
        co_return;
    // This load reads searchText itself, so a debounce timer still running would only repeat it.
    m_searchDebounce.cancel();
    // Outdates an earlier first-page load as well as a loadOlder still waiting.
    const int generation = ++timelineGeneration;
    if (reset)
        ++detailGeneration;
    const Instant now = m_clock.now().toUtc();
    std::optional<Instant> start;
    // 30 days give 30 * 24 * 3600 = 2,592,000 seconds before now; an unset period leaves the
    // window without a lower bound. The cast comes before the multiplication because 32-bit
    // seconds would overflow from 24,856 days on.
    if (periodDays)
        start = now.addSecs(-std::int64_t(*periodDays) * 24 * 3600);
    const QString search = searchText.trimmed();
    timelineLoading = true;
    // An older-page load outdated above returns before it clears this flag, so it is cleared here.
    loadingOlder = false;
    timelineError.reset();
    loadOlderError.reset();
    if (reset) {
        ++scrollToTopRequests;
        detailLoading = false;
        detailError.reset();
        timelineEvents.clear();
        detailEvents.clear();
        selectedEventId.reset();
        detailOpen = false;
        hasMoreOlder = false;
        nextCursor.reset();
    }
    notify();

    AuditTimelineQuery query = baseQuery();
    query.since = start;
    query.search = search;
    query.until = now;
    const auto alive = m_alive.ticket();
    auto fetch = fetchPage(std::move(query));
    auto [page, failure] = co_await std::move(fetch);
    // The ticket is tested first because the other two checks read members, which are gone once
    // the state is destroyed.
    if (!alive || !isCurrentScope(key) || timelineGeneration != generation)
        co_return;
    // After a failed refresh without reset, the old list, cursor and window stay usable; only the
    // error is added.
    if (failure) {
        timelineLoading = false;
        timelineError = auditErrorText(failure);
        notify();
        co_return;
    }
    // Stored only on success, so that the window and search used by loadOlder belong to the list
    // on display.
    windowEnd = now;
    windowStart = start;
    appliedSearch = search;
    timelineEvents = dedupeAndSortAuditEvents(page->events);
    nextCursor = page->nextCursor;
    hasMoreOlder = page->hasMore;
    remember(page->events);
    timelineLoading = false;
    // The list now holds just the first page, so a selection made on an older page is lost here. A
    // wide layout then picks the first event, while a narrow one selects nothing.
    const bool kept = selectedEventId && std::any_of(timelineEvents.cbegin(), timelineEvents.cend(),
                                             [&](const AuditEvent& e) { return e.id == *selectedEventId; });
    if (!kept) {
        selectedEventId.reset();
        if (!isNarrow && !timelineEvents.isEmpty())
            selectedEventId = timelineEvents.first().id;
        detailEvents.clear();
        detailLoading = false;
        detailError.reset();
        detailOpen = false;
    }
    notify();
    if (selectedEventId) {
        auto details = loadSelectedDetails();
        co_await std::move(details);
    }
}

QCoro::Task<void> AuditTrailViewState::loadOlder()
{
    const std::optional<QString> key = scopeKey;
    if (!isCurrentScope(key) || timelineLoading || loadingOlder || !hasMoreOlder || !nextCursor)
        co_return;
    const AuditTimelineCursor cursor = *nextCursor;
    // The generation is read but not advanced: a newer first page outdates this load, while this
    // load outdates nothing.
    const int generation = timelineGeneration;
    loadingOlder = true;
    loadOlderError.reset();
    notify();

    AuditTimelineQuery query = baseQuery();
    // Uses the stored window and search rather than the clock and searchText. Text typed but not
    // yet loaded would otherwise mix two searches in one list.
    query.since = windowStart;
    query.search = appliedSearch;
    query.until = windowEnd.value_or(m_clock.now().toUtc());
    query.cursor = cursor;
    const auto alive = m_alive.ticket();
    auto fetch = fetchPage(std::move(query));
    auto [page, failure] = co_await std::move(fetch);
    if (!alive || !isCurrentScope(key) || timelineGeneration != generation)
        co_return;
    loadingOlder = false;
    if (failure) {
        loadOlderError = auditErrorText(failure);
        notify();
        co_return;
    }
    timelineEvents = dedupeAndSortAuditEvents(timelineEvents + page->events);
    nextCursor = page->nextCursor;
    // A cursor that repeats the one just used would load the same page forever.
    const bool repeated = page->nextCursor && page->nextCursor->id == cursor.id &&
        page->nextCursor->occurredAt.toUtc().microsSinceEpoch() == cursor.occurredAt.toUtc().microsSinceEpoch();
    // Both cursor times are compared in UTC microseconds, so 12:00 at +02:00 equals 10:00 UTC. The
    // repeated cursor stays in nextCursor, but loadOlder stops at this flag.
    hasMoreOlder = page->hasMore && page->nextCursor && !repeated;
    remember(page->events);
    notify();
    // Older events can join the selected activity, so its details are fetched again for the
    // enlarged set.
    if (selectedEventId) {
        auto details = loadSelectedDetails();
        co_await std::move(details);
    }
}

// Fetches the full form of every event in the selected activity, not just the selected one.
// Without a matching activity it returns and leaves the detail fields alone.
QCoro::Task<void> AuditTrailViewState::loadSelectedDetails()
{
    const std::optional<QString> key = scopeKey;
    const std::optional<AuditActivity> activity = selectedActivity();
    if (!isCurrentScope(key) || !activity)
        co_return;
    const int generation = ++detailGeneration;
    QList<QString> ids;
    for (const AuditEvent& event : activity->events)
        ids.append(event.id);
    // Compared after the wait together with the generation, since a timeline refresh on a narrow
    // layout can clear the selection without moving detailGeneration.
    const std::optional<QString> selected = selectedEventId;
    detailLoading = true;
    detailError.reset();
    detailEvents.clear();
    notify();

    const auto alive = m_alive.ticket();
    QList<AuditEvent> events;
    std::exception_ptr failure;
    try {
        auto task = m_repository.fetchEventsByIds(ids);
        events = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !isCurrentScope(key) || detailGeneration != generation || selectedEventId != selected)
        co_return;
    detailLoading = false;
    if (failure) {
        detailError = auditErrorText(failure);
        notify();
        co_return;
    }
    QSet<QString> returned;
    for (const AuditEvent& event : events)
        returned.insert(event.id);
    // Both tests are needed. For ids a, b, c the answer a, a, b has the right size but lacks c,
    // and a, b, c, d contains all three but has one too many.
    const bool complete = events.size() == ids.size() &&
        std::all_of(ids.cbegin(), ids.cend(), [&](const QString& id) { return returned.contains(id); });
    if (!complete) {
        // Combining an incomplete set of edits would show a wrong net result.
        detailError = TextPair{"Failed to load audit events.", "Събитията от одита не можаха да бъдат заредени."}.pick(
            currentLanguage ? currentLanguage() : Language::english);
        notify();
        co_return;
    }
    detailEvents = dedupeAndSortAuditEvents(events);
    notify();
}

QCoro::Task<void> AuditTrailViewState::selectEvent(QString eventId)
{
    if (!isCurrentScope(scopeKey))
        co_return;
    // Has to be set before the details load, which finds its activity through this id.
    selectedEventId = std::move(eventId);
    detailEvents.clear();
    detailError.reset();
    detailOpen = isNarrow;
    notify();
    auto details = loadSelectedDetails();
    co_await std::move(details);
}

QCoro::Task<void> AuditTrailViewState::setShowIndividualRecords(bool value)
{
    // The timeline events stay the same and only their grouping changes, so no page is fetched.
    // The selected activity may now cover other events, hence the new details.
    showIndividualRecords = value;
    notify();
    if (selectedEventId) {
        auto details = loadSelectedDetails();
        co_await std::move(details);
    }
}

QCoro::Task<void> AuditTrailViewState::setPeriod(int days)
{
    periodDays = days == 0 ? std::nullopt : std::optional<int>(days);
    auto load = loadTimeline(true);
    co_await std::move(load);
}

void AuditTrailViewState::searchChanged(const QString& text)
{
    searchText = text;
    m_searchDebounce.cancel();
    // Each change restarts the timer: typing at 0, 200 and 400 ms leads to one load at 750 ms. The
    // callback cannot await, so the load runs as a task tied to this state's ticket.
    m_searchDebounce = m_clock.startTimer(kSearchDebounce, [this] {
        startOwnedTask(m_alive.ticket(), QStringLiteral("auditSearch"), [this] { return loadTimeline(true); });
    });
    notify();
}

QCoro::Task<void> AuditTrailViewState::searchSubmitted()
{
    auto load = loadTimeline(true);
    co_await std::move(load);
}

QCoro::Task<void> AuditTrailViewState::clearSearch()
{
    searchText.clear();
    auto load = loadTimeline(true);
    co_await std::move(load);
}

QCoro::Task<void> AuditTrailViewState::resetFilters()
{
    periodDays = kDefaultPeriodDays;
    areaFilter.reset();
    actionFilter.reset();
    sourceFilter.reset();
    entityTypeFilter = m_entityType;
    privateOnly = false;
    searchText.clear();
    auto load = loadTimeline(true);
    co_await std::move(load);
}

AuditFilterChoice AuditTrailViewState::filterChoice() const
{
    // The last value is resetPeriodAndSearch, so applying an unedited copy leaves the period and
    // the search alone.
    return AuditFilterChoice{areaFilter, actionFilter, sourceFilter, entityTypeFilter, privateOnly, false};
}

QCoro::Task<void> AuditTrailViewState::applyFilterChoice(AuditFilterChoice choice, std::optional<QString> key)
{
    // Checked before the first assignment, so a choice made under another scope changes no filter.
    if (!isCurrentScope(key))
        co_return;
    areaFilter = choice.area;
    actionFilter = choice.action;
    sourceFilter = choice.source;
    entityTypeFilter = choice.entityType;
    privateOnly = choice.privateOnly;
    if (choice.resetPeriodAndSearch) {
        periodDays = kDefaultPeriodDays;
        searchText.clear();
    }
    auto load = loadTimeline(true);
    co_await std::move(load);
}

void AuditTrailViewState::closeDetail()
{
    // The selection and its loaded events are kept; only the open flag falls.
    detailOpen = false;
    notify();
}

QList<AuditActivity> AuditTrailViewState::activities() const
{
    // The flag is inverted here because this function takes whether to group, while
    // findSelectedAuditActivity below takes showIndividualRecords as it is.
    return groupAuditActivities(timelineEvents, !showIndividualRecords, hasMoreOlder);
}

std::optional<AuditActivity> AuditTrailViewState::selectedActivity() const
{
    return findSelectedAuditActivity(timelineEvents, showIndividualRecords, hasMoreOlder, selectedEventId);
}

int AuditTrailViewState::activeFilterCount() const
{
    // The entity type counts only when it differs from the record scope. An area plus privateOnly
    // gives 2; the period and the search are not counted.
    return int(areaFilter.has_value()) + int(actionFilter.has_value()) + int(sourceFilter.has_value()) +
        int(entityTypeFilter != m_entityType) + int(privateOnly);
}

} // namespace quorvane
