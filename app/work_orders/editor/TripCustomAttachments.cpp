#include "work_orders/editor/TripCustomAttachments.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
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
    QList<TripCustomAttachment> out;
    if (!rows.is_array())
        co_return out;
    out.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        out.append(records::fromJson<TripCustomAttachment>(row));
    co_return out;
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

QCoro::Task<void> TripCustomAttachmentsNotifier::reload()
{
    if (!m_load)
        co_return;
    const QPointer<TripCustomAttachmentsNotifier> self(this);
    const int generation = ++m_loadGeneration;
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
    if (kept.size() == loaded->size())
        return;
    setState(AsyncValue<QList<TripCustomAttachment>>::data(std::move(kept)));
}

const ProviderFamily<TripCustomAttachmentsNotifier, QString> tripCustomAttachmentsProvider{"tripCustomAttachments",
    ProviderScope::account,
    [](Ref& ref, const QString& tripId) {
        TripCustomAttachmentsNotifier::Load load;
        if (!tripId.isEmpty()) {
            TripAttachmentsRepository* repository = &ref.watch(tripAttachmentsRepositoryProvider);
            load = [repository, tripId] { return repository->fetchTripCustomAttachments(tripId); };
        }
        ProviderContainer* container = &ref.container();
        return std::make_unique<TripCustomAttachmentsNotifier>(std::move(load), [container] { bumpTripsRevision(*container); });
    }};

} // namespace quorvane
