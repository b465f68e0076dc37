/*
 * Reads, relabels and deletes the rows of trip_custom_attachments and keeps one work order's list
 * as an observable async value. The repository talks to the backend; the notifier reaches it only
 * through the functions that the provider family hands in. A relabel goes from the stored row to
 * the list in memory, then to the trips revision and last to the shared-tracking broadcast. A
 * generation counter and a guarded self pointer decide whether a late answer may still touch the
 * state.
 */
#include "work_orders/api/TripCustomAttachments.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/common/DomainRevisions.h"

namespace quorvane {

QCoro::Task<QList<TripCustomAttachment>> TripAttachmentsRepository::fetchTripCustomAttachments(QString tripId)
{
    const Json rows = co_await m_client.from(u"trip_custom_attachments"_qs)
                          .select(u"*"_qs)
                          .eq(u"trip_id"_qs, tripId)
                          .order(u"uploaded_at"_qs, RestOrder::desc())
                          .execute();
    co_return records::listFromJsonOrNone<TripCustomAttachment>(rows);
}

// The row must match both ids, so an attachment that belongs to another work order is answered as
// none, just like an unknown id.
QCoro::Task<std::optional<TripCustomAttachment>> TripAttachmentsRepository::findTripCustomAttachment(QString id, QString tripId)
{
    const Json row = co_await m_client.from(u"trip_custom_attachments"_qs)
                         .select(u"*"_qs)
                         .eq(u"id"_qs, id)
                         .eq(u"trip_id"_qs, tripId)
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        co_return std::nullopt;
    co_return records::fromJson<TripCustomAttachment>(row);
}

// True only when a row really went: the deleted ids are asked back, and an empty answer means
// nothing matched. A failed call is answered as false too, so the caller cannot tell the two
// apart.
QCoro::Task<bool> TripAttachmentsRepository::deleteTripCustomAttachmentRow(QString id)
{
    bool deleted = false;
    try {
        const Json rows = co_await m_client.from(u"trip_custom_attachments"_qs).remove().eq(u"id"_qs, id).select(u"id"_qs).execute();
        deleted = rows.is_array() && !rows.empty();
    } catch (...) {
        deleted = false;
    }
    co_return deleted;
}

QCoro::Task<TripCustomAttachment> TripAttachmentsRepository::updateTripCustomAttachmentLabel(QString id, QString label,
    std::optional<QString> labelKey, QString tripId, Instant now)
{
    Json values = Json::object();
    values["label"] = label.trimmed().toStdString();
    // Without a key the column is written as null, which clears a key stored earlier instead of
    // leaving it beside the new label.
    values["label_key"] = labelKey ? Json(labelKey->toStdString()) : Json();
    // An edit in the office always leaves the kind "other", whatever the driver app set.
    values["document_kind"] = "other";
    values["updated_at"] = now.toUtc().toIsoUtc().toStdString();
    const Json row = co_await m_client.from(u"trip_custom_attachments"_qs)
                         .update(std::move(values))
                         .eq(u"id"_qs, id)
                         .eq(u"trip_id"_qs, tripId)
                         .select(u"*"_qs)
                         .single()
                         .execute();
    co_return records::fromJson<TripCustomAttachment>(row);
}

// Best effort: by the time updateAttachment calls it the label is stored, so a status of 400 or
// more, or a standard exception, is only logged and does not make the rename look failed.
QCoro::Task<void> notifyTripSharedTrackingChange(BackendClient& client, QString tripId)
{
    Json body = Json::object();
    body["tripId"] = tripId.toStdString();
    try {
        const FunctionResponse answer = co_await client.functions().invoke(u"notify-shared-tracking-change"_qs, body);
        if (answer.status > 399)
            qDebug().noquote() << u"Failed to broadcast shared tracking attachment update: "_qs + QString::number(answer.status);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Failed to broadcast shared tracking attachment update: "_qs + QString::fromUtf8(error.what());
    }
}

const Provider<TripAttachmentsRepository> tripAttachmentsRepositoryProvider{"tripAttachmentsRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TripAttachmentsRepository>(ref.watch(backendClientProvider)); }};

QList<TripCustomAttachment> emptyAttachmentList()
{
    return {};
}

TripCustomAttachmentsNotifier::TripCustomAttachmentsNotifier(Load load, std::function<void()> bumpTripsRevision)
    : m_load(std::move(load)), m_bumpTripsRevision(std::move(bumpTripsRevision))
{
    // Without a load function the state is an empty list at once and no task is started.
    if (!m_load) {
        m_state = AsyncValue<QList<TripCustomAttachment>>::data(emptyAttachmentList());
        return;
    }
    startOwnedTask(this, QStringLiteral("tripCustomAttachmentsLoad"), [this] { return reload(); });
}

void TripCustomAttachmentsNotifier::setState(AsyncValue<QList<TripCustomAttachment>> state)
{
    m_state = std::move(state);
    emit stateChanged();
}

// The state is not set to loading here, so listeners keep the previous value until the answer
// comes; a failure then takes its place.
QCoro::Task<void> TripCustomAttachmentsNotifier::reload()
{
    if (!m_load)
        co_return;
    const QPointer<TripCustomAttachmentsNotifier> self(this);
    // Every reload takes the next number. When a second one starts before the first has answered,
    // the first comes back with 1, finds 2 and is dropped.
    const int generation = ++m_loadGeneration;
    // Filled by either branch, so the check after the try block covers a failure just as it covers
    // a list.
    std::optional<AsyncValue<QList<TripCustomAttachment>>> outcome;
    try {
        outcome = AsyncValue<QList<TripCustomAttachment>>::data(co_await m_load());
    } catch (...) {
        outcome = AsyncValue<QList<TripCustomAttachment>>::failure(std::current_exception());
    }
    // A later load or a local removal meanwhile wins over this answer.
    if (self && generation == m_loadGeneration)
        setState(std::move(*outcome));
}

void TripCustomAttachmentsNotifier::removeLocally(const QString& attachmentId)
{
    // The revision moves first and whether or not the list is loaded or holds the id, since other
    // views may depend on the removed row.
    if (m_bumpTripsRevision)
        m_bumpTripsRevision();
    const QList<TripCustomAttachment>* loaded = m_state.valueOrNull();
    if (!loaded)
        return;
    QList<TripCustomAttachment> kept;
    kept.reserve(loaded->size());
    for (const TripCustomAttachment& attachment : *loaded) {
        if (attachment.id != attachmentId)
            kept.append(attachment);
    }
    // Same size means the id was not in the list: the state stays and no signal goes out.
    if (kept.size() == loaded->size())
        return;
    setState(AsyncValue<QList<TripCustomAttachment>>::data(std::move(kept)));
}

void TripCustomAttachmentsNotifier::replaceAttachment(const TripCustomAttachment& updated)
{
    const QList<TripCustomAttachment>* loaded = m_state.valueOrNull();
    // Only a loaded list that is not being loaded again is patched; otherwise there is nothing
    // reliable to replace in.
    if (!loaded || m_state.isLoading())
        return;
    QList<TripCustomAttachment> list = *loaded;
    for (TripCustomAttachment& attachment : list) {
        if (attachment.id == updated.id)
            attachment = updated;
    }
    setState(AsyncValue<QList<TripCustomAttachment>>::data(std::move(list)));
}

void TripCustomAttachmentsNotifier::setUpdate(Update update, std::function<QCoro::Task<void>()> notifySharing)
{
    m_update = std::move(update);
    m_notifySharing = std::move(notifySharing);
}

QCoro::Task<void> TripCustomAttachmentsNotifier::updateAttachment(QString id, QString label, std::optional<QString> labelKey)
{
    if (!m_update)
        throw StateError(u"Missing work order"_qs);
    const QPointer<TripCustomAttachmentsNotifier> self(this);
    // Copied before the wait, because the notifier may be gone afterwards. The broadcast is still
    // due then: the new label is already stored.
    const std::function<QCoro::Task<void>()> notify = m_notifySharing;
    const TripCustomAttachment updated = co_await m_update(id, label, labelKey);
    if (self) {
        // A load that started before the rename must not bring the old name back.
        ++m_loadGeneration;
        replaceAttachment(updated);
        if (m_bumpTripsRevision)
            m_bumpTripsRevision();
    }
    if (notify)
        co_await notify();
}

// An empty work order id gets neither load nor update: the list is empty and updateAttachment
// throws a StateError.
const ProviderFamily<TripCustomAttachmentsNotifier, QString> tripCustomAttachmentsProvider{"tripCustomAttachments",
    ProviderScope::account,
    [](Ref& ref, const QString& tripId) {
        TripCustomAttachmentsNotifier::Load load;
        if (!tripId.isEmpty()) {
            TripAttachmentsRepository* repository = &ref.watch(tripAttachmentsRepositoryProvider);
            load = [repository, tripId] { return repository->fetchTripCustomAttachments(tripId); };
        }
        ProviderContainer* container = &ref.container();
        auto notifier =
            std::make_unique<TripCustomAttachmentsNotifier>(std::move(load), [container] { bumpTripsRevision(*container); });
        if (!tripId.isEmpty()) {
            TripAttachmentsRepository* repository = &ref.watch(tripAttachmentsRepositoryProvider);
            BackendClient* client = &ref.watch(backendClientProvider);
            Clock* clock = &ref.container().clock();
            notifier->setUpdate(
                [repository, tripId, clock](QString id, QString label, std::optional<QString> labelKey) {
                    // The clock is read when the rename is made, not when the notifier is built,
                    // so every edit carries its own time.
                    return repository->updateTripCustomAttachmentLabel(id, label, labelKey, tripId, clock->now());
                },
                [client, tripId] { return notifyTripSharedTrackingChange(*client, tripId); });
        }
        return notifier;
    }};

} // namespace quorvane
