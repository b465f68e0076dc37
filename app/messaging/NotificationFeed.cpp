/*
 * Keeps one user's notification list current by merging locally derived warnings with the server's
 * answer. Realtime changes, the poll timer, a return to the foreground and a finished read mark
 * all lead to refresh(), which has the refresher run load(). load() publishes a loading state,
 * fetches both sources and publishes the result, and it keeps the raw answer so that the texts can
 * be written again in another language. Read marks are written to the server first and reach the
 * items through the next load. Every change of the state goes through setState(), so listeners
 * hear of each.
 */
#include "messaging/NotificationFeed.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/FailureText.h"

#include <QSet>

#include <exception>
#include <utility>

namespace quorvane {

namespace {

// The server does not raise the warnings, so their ids are sent along for it to answer which of
// them are read. Without warnings the array is empty.
Json feedArguments(const QList<NotificationItem>& local)
{
    Json ids = Json::array();
    for (const NotificationItem& item : local)
        ids.push_back(item.id.toStdString());
    return Json{{"p_limit", NotificationFeed::kShownItems}, {"p_local_item_ids", std::move(ids)}};
}

Json markArguments(Json ids)
{
    return Json{{"p_item_ids", std::move(ids)}};
}

// The warnings derived here, read as the server's answer says, then the items (of the kinds this
// application shows) the server raised; the unread count of both.
void readFeedAnswer(const Json& answer, Language language, QList<NotificationItem> local, NotificationFeedState& state)
{
    // Entries that are not strings are skipped, and without a usable array every warning counts as
    // unread.
    QSet<QString> readLocal;
    if (const auto marked = answer.find("read_local_ids"); marked != answer.end() && marked->is_array()) {
        for (const Json& id : *marked) {
            if (id.is_string())
                readLocal.insert(QString::fromStdString(id.get<std::string>()));
        }
    }
    int unreadLocal = 0;
    for (NotificationItem& item : local) {
        item.read = readLocal.contains(item.id);
        unreadLocal += item.read ? 0 : 1;
    }
    QList<NotificationItem> items = std::move(local);
    const auto entries = answer.find("items");
    if (entries != answer.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (auto item = notificationItemFromFeed(entry, language))
                items.append(std::move(*item));
        }
    }
    // The warnings stand first, so the cut falls on the end of the server's items: 10 warnings and
    // 50 items make 60, and the last 10 items go.
    if (items.size() > NotificationFeed::kShownItems)
        items.resize(NotificationFeed::kShownItems);
    state.items = std::move(items);
    const auto unread = answer.find("unread_count");
    // The server's number leaves the warnings out, so they are added: 2 unread warnings and 5 from
    // the server show 7. The cut above does not lower it, and a missing or non-integer count adds
    // 0.
    state.unreadCount = unreadLocal + (unread != answer.end() && unread->is_number_integer() ? unread->get<int>() : 0);
}

// Takes warnings and server items alike, but only those shown; an unread item beyond the cut is
// not included.
Json unreadIdsOf(const NotificationFeedState& state)
{
    Json ids = Json::array();
    for (const NotificationItem& item : state.items) {
        if (!item.read)
            ids.push_back(item.id.toStdString());
    }
    return ids;
}

} // namespace

NotificationFeed::NotificationFeed(BackendClient& client, Clock& clock, QString userId, std::function<Language()> language,
                                   std::shared_ptr<TrafficBanWarnings> trafficBans, QObject* parent)
    : QObject(parent), m_client(client), m_clock(clock), m_userId(std::move(userId)), m_language(std::move(language)),
      m_trafficBans(std::move(trafficBans)), m_refresher(clock)
{
    m_channel = client.realtime().channel(QStringLiteral("notification-bell:") + m_userId);
    m_channel
        ->onPostgresChanges(QStringLiteral("*"), QStringLiteral("notifications"),
            [self = QPointer<NotificationFeed>(this)](const Json&) {
                // The channel may call back after the feed is destroyed, hence the guarded pointer
                // here and in the subscription handler.
                if (self)
                    self->refresh();
            },
            QStringLiteral("recipient_user_id=eq.") + m_userId)
        .subscribe([self = QPointer<NotificationFeed>(this)](RealtimeSubscribeStatus status, const QString&) {
            if (!self)
                return;
            // Any other status clears the flag again; until the channel is back, the poll keeps
            // the list current while the application is in the foreground.
            self->m_listening = status == RealtimeSubscribeStatus::subscribed;
            // A fresh subscription may have missed changes.
            if (self->m_listening)
                self->refresh();
        });
    armPoll();
    refresh();
}

NotificationFeed::~NotificationFeed()
{
    // The refresher's job and the timer's callback both capture this, so they are stopped before
    // the members go. The channel is tested because it may already have been destroyed.
    m_refresher.dispose();
    m_poll = TimerHandle();
    if (m_channel)
        m_client.realtime().removeChannel(m_channel);
}

void NotificationFeed::refresh()
{
    m_refresher.schedule([this]() { return load(); }, false);
}

void NotificationFeed::setAppActive(bool active)
{
    // A repeated signal with the same value must not restart the 60 s wait or cause another load.
    if (active == m_appActive)
        return;
    // Set before armPoll(), which reads it to decide whether to start a timer.
    m_appActive = active;
    armPoll();
    if (active)
        refresh();
}

void NotificationFeed::armPoll()
{
    m_poll = TimerHandle();
    if (!m_appActive)
        return;
    // Each timer is used for one wait, and its callback arms the next before asking for the
    // refresh.
    m_poll = m_clock.startTimer(kPollInterval, [this] {
        armPoll();
        refresh();
    });
}

void NotificationFeed::setState(NotificationFeedState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<> NotificationFeed::load()
{
    const auto ticket = m_guard.ticket();
    // The copy keeps the items and the unread count, so the list stays visible while it loads;
    // only the error is cleared.
    NotificationFeedState loading = m_state;
    loading.isLoading = true;
    loading.error.reset();
    setState(std::move(loading));
    // A warning source that fails gives no warnings; the server's items still come.
    QList<TrafficBanWarning> warnings;
    if (m_trafficBans) {
        try {
            auto reading = m_trafficBans->warnings();
            warnings = co_await std::move(reading);
            if (warnings.size() > kTrafficBanItems)
                warnings.resize(kTrafficBanItems);
        } catch (...) {
            warnings.clear();
        }
        // The ticket is tested after each await and before any member is touched, so a load that
        // is no longer wanted ends without publishing anything.
        if (!ticket)
            co_return;
    }
    QList<NotificationItem> local;
    for (const TrafficBanWarning& warning : warnings)
        local.append(trafficBanNotificationItem(warning, m_language()));
    Json answer;
    std::optional<QString> failure;
    try {
        const RestQuery query = m_client.rpc(QStringLiteral("get_notification_feed"), feedArguments(local));
        answer = co_await query.execute();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!ticket)
        co_return;
    // Copied after the awaits, not before: a read mark started meanwhile may have changed
    // isSavingReadState, and an older copy would undo that.
    NotificationFeedState next = m_state;
    next.isLoading = false;
    // A failed load keeps the items and count shown before, as well as the last good answer, and
    // adds only the error.
    if (failure) {
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    readFeedAnswer(answer, m_language(), std::move(local), next);
    // Moved only after readFeedAnswer() has read it, and stored before setState(), so a listener
    // that asks for another language works on the answer just shown.
    m_answer = std::move(answer);
    m_warnings = std::move(warnings);
    setState(std::move(next));
}

void NotificationFeed::showInCurrentLanguage()
{
    // Before the first successful load there is nothing to rewrite; that load will use the
    // language current at the time.
    if (!m_answer)
        return;
    QList<NotificationItem> local;
    for (const TrafficBanWarning& warning : m_warnings)
        local.append(trafficBanNotificationItem(warning, m_language()));
    NotificationFeedState next = m_state;
    readFeedAnswer(*m_answer, m_language(), std::move(local), next);
    setState(std::move(next));
}

QCoro::Task<> NotificationFeed::markAllRead()
{
    const auto ticket = m_guard.ticket();
    if (m_state.isSavingReadState)
        co_return;
    // The ids are fixed before the request, so an item that arrives while it runs stays unread.
    Json ids = unreadIdsOf(m_state);
    if (ids.empty())
        co_return;
    NotificationFeedState saving = m_state;
    // Set before the first await, so a second call made during the request returns at the check
    // above.
    saving.isSavingReadState = true;
    saving.error.reset();
    setState(std::move(saving));
    std::optional<QString> failure;
    try {
        const RestQuery query = m_client.rpc(QStringLiteral("mark_notifications_read"), markArguments(std::move(ids)));
        co_await query.execute();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!ticket)
        co_return;
    NotificationFeedState next = m_state;
    next.isSavingReadState = false;
    next.error = failure;
    setState(std::move(next));
    // This method changes neither the items' read flags nor the unread count; the new load brings
    // both.
    refresh();
}

QCoro::Task<> NotificationFeed::markRead(QString itemId)
{
    const auto ticket = m_guard.ticket();
    if (itemId.isEmpty())
        co_return;
    // An id that is not in the shown list still goes to the server, since the item may have
    // dropped out of the list since it was announced.
    for (const NotificationItem& item : std::as_const(m_state.items)) {
        if (item.id == itemId && item.read)
            co_return;
    }
    std::optional<QString> failure;
    try {
        const RestQuery query = m_client.rpc(QStringLiteral("mark_notifications_read"),
                                             markArguments(Json::array({itemId.toStdString()})));
        co_await query.execute();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!ticket)
        co_return;
    // load() clears the error as it starts, so the failure is published without a refresh and
    // stays visible until the next one.
    if (failure) {
        NotificationFeedState next = m_state;
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    refresh();
}

} // namespace quorvane
