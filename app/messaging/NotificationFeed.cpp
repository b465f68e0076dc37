#include "messaging/NotificationFeed.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/FailureText.h"

#include <exception>
#include <utility>

namespace quorvane {

namespace {

Json feedArguments()
{
    return Json{{"p_limit", NotificationFeed::kShownItems}};
}

Json markArguments(Json ids)
{
    return Json{{"p_item_ids", std::move(ids)}};
}

// The items (of the kinds this application shows) and the unread count of the server's answer.
void readFeedAnswer(const Json& answer, Language language, NotificationFeedState& state)
{
    QList<NotificationItem> items;
    const auto entries = answer.find("items");
    if (entries != answer.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (auto item = notificationItemFromFeed(entry, language))
                items.append(std::move(*item));
        }
    }
    state.items = std::move(items);
    const auto unread = answer.find("unread_count");
    state.unreadCount = unread != answer.end() && unread->is_number_integer() ? unread->get<int>() : 0;
}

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
                                   QObject* parent)
    : QObject(parent), m_client(client), m_clock(clock), m_userId(std::move(userId)), m_language(std::move(language)),
      m_refresher(clock)
{
    m_channel = client.realtime().channel(QStringLiteral("notification-bell:") + m_userId);
    m_channel
        ->onPostgresChanges(QStringLiteral("*"), QStringLiteral("notifications"),
            [self = QPointer<NotificationFeed>(this)](const Json&) {
                if (self)
                    self->refresh();
            },
            QStringLiteral("recipient_user_id=eq.") + m_userId)
        .subscribe([self = QPointer<NotificationFeed>(this)](RealtimeSubscribeStatus status, const QString&) {
            if (!self)
                return;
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
    if (active == m_appActive)
        return;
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
    NotificationFeedState loading = m_state;
    loading.isLoading = true;
    loading.error.reset();
    setState(std::move(loading));
    Json answer;
    std::optional<QString> failure;
    try {
        const RestQuery query = m_client.rpc(QStringLiteral("get_notification_feed"), feedArguments());
        answer = co_await query.execute();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!ticket)
        co_return;
    NotificationFeedState next = m_state;
    next.isLoading = false;
    if (failure) {
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    readFeedAnswer(answer, m_language(), next);
    setState(std::move(next));
}

QCoro::Task<> NotificationFeed::markAllRead()
{
    const auto ticket = m_guard.ticket();
    if (m_state.isSavingReadState)
        co_return;
    Json ids = unreadIdsOf(m_state);
    if (ids.empty())
        co_return;
    NotificationFeedState saving = m_state;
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
    refresh();
}

QCoro::Task<> NotificationFeed::markRead(QString itemId)
{
    const auto ticket = m_guard.ticket();
    if (itemId.isEmpty())
        co_return;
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
    if (failure) {
        NotificationFeedState next = m_state;
        next.error = failure;
        setState(std::move(next));
        co_return;
    }
    refresh();
}

} // namespace quorvane
