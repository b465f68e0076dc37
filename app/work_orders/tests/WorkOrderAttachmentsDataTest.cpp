// The files attached to work orders on the real local backend: a row takes its company from the
// work order whatever the client sends, a work order of another company takes no row, another
// company reads and deletes none, and the editor's list loads newest first and drops a deleted row.

#include "core/backend/BackendErrors.h"
#include "domain/common/DomainRevisions.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

namespace quorvane::testing {
namespace {

Json attachmentRow(const QString& tripId, const char* name, const char* uploadedAt, const QString& claimedCompany)
{
    return Json{{"trip_id", tripId.toStdString()}, {"company_id", claimedCompany.toStdString()},
        {"file_url", std::string("storage://work_order_documents/x/") + name}, {"file_name", name}, {"file_type", "application/pdf"},
        {"file_size", 1024}, {"source", "erp"}, {"uploaded_at", uploadedAt}};
}

TEST_F(TripsRepositoryTest, AttachmentRowsBelongToTheWorkOrdersCompanyOnly)
{
    auto otherClient = newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    signIn(*otherClient, otherCompany);
    TripsRepository other(*otherClient, encryption.fields, systemClock());
    const Trip ours = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Trip theirs = runTask(other.createTripWithUniqueNumber(filledValues()));

    // The company claimed by the client is replaced by the work order's.
    runTask(client->from(u"trip_custom_attachments"_qs).insert(attachmentRow(ours.id, "cmr.pdf", "2026-03-01T08:00:00Z", otherCompany)).execute());
    runTask(client->from(u"trip_custom_attachments"_qs).insert(attachmentRow(ours.id, "pod.pdf", "2026-03-02T08:00:00Z", companyId)).execute());
    EXPECT_EQ(seed.value(u"select string_agg(distinct company_id::text, ',') from public.trip_custom_attachments where trip_id = $1"_qs,
                  nlohmann::json::array({ours.id.toStdString()})),
        companyId);
    // A work order of another company takes no row, whatever company is claimed.
    EXPECT_THROW(runTask(client->from(u"trip_custom_attachments"_qs)
                             .insert(attachmentRow(theirs.id, "x.pdf", "2026-03-01T08:00:00Z", otherCompany))
                             .execute()),
        BackendException);

    TripAttachmentsRepository attachments(*client);
    const QList<TripCustomAttachment> listed = runTask(attachments.fetchTripCustomAttachments(ours.id));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].fileName, u"pod.pdf"_qs) << "newest first";
    EXPECT_EQ(listed[1].fileSize, 1024);
    EXPECT_EQ(listed[1].source, TripAttachmentSource::erp);

    // Another company neither reads, changes nor deletes them.
    TripAttachmentsRepository otherAttachments(*otherClient);
    EXPECT_TRUE(runTask(otherAttachments.fetchTripCustomAttachments(ours.id)).isEmpty());
    runTask(otherClient->from(u"trip_custom_attachments"_qs).update(Json{{"label", "taken"}}).eq(u"trip_id"_qs, ours.id).execute());
    runTask(otherClient->from(u"trip_custom_attachments"_qs).remove().eq(u"trip_id"_qs, ours.id).execute());
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1 and label is null"_qs,
                  nlohmann::json::array({ours.id.toStdString()})),
        u"2"_qs);

    // The editor's list: loaded, then one row deleted and taken out locally; the revision moves.
    ProviderContainer lists{app, ProviderScope::account};
    const qint64 revisionBefore = lists.read(tripsRevisionProvider);
    TripCustomAttachmentsNotifier notifier([&] { return attachments.fetchTripCustomAttachments(ours.id); },
        [&] { bumpTripsRevision(lists); });
    EXPECT_TRUE(notifier.state().isLoading());
    notifier.removeLocally(listed[0].id); // while loading: nothing to take out yet
    ASSERT_TRUE(waitUntil([&] { return notifier.state().hasValue(); }));
    EXPECT_EQ(notifier.state().value().size(), 2);
    runTask(client->from(u"trip_custom_attachments"_qs).remove().eq(u"id"_qs, listed[0].id).execute());
    notifier.removeLocally(listed[0].id);
    ASSERT_EQ(notifier.state().value().size(), 1);
    EXPECT_EQ(notifier.state().value().first().fileName, u"cmr.pdf"_qs);
    notifier.removeLocally(u"not-listed"_qs);
    EXPECT_EQ(notifier.state().value().size(), 1);
    EXPECT_EQ(lists.read(tripsRevisionProvider), revisionBefore + 3);
    runTask(notifier.reload());
    EXPECT_EQ(notifier.state().value().size(), 1);

    TripCustomAttachmentsNotifier unsaved({}, [] {});
    EXPECT_TRUE(notifier.state().hasValue());
    EXPECT_TRUE(unsaved.state().value().isEmpty());
}

} // namespace
} // namespace quorvane::testing
