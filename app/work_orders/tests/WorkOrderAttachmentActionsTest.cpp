// A work order's documents renamed and deleted on the real local backend: the label trimmed with its
// type, another company's row never matched, the file removed before the row
// and the messages of each outcome; the names a document type goes by.

#include "core/auth/AuthProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/SignalWait.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "testing/WaitUntil.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace quorvane::testing {
namespace {

// Builds the JSON for one row to insert. With batch true the row names its bucket and path, so
// "cmr.pdf" is stored under trips/<trip id>/cmr.pdf; with batch false both are null and file_url
// is the only address. No company, label or document_kind is sent, so what the tests read in those
// columns comes from the backend or from a later update.
Json attachment(const QString& tripId, const char* name, const char* uploadedAt, bool batch)
{
    Json row{{"trip_id", tripId.toStdString()}, {"file_url", std::string("https://files.example/") + name},
        {"file_name", name}, {"file_type", "application/pdf"}, {"file_size", 10}, {"source", "erp"},
        {"uploaded_at", uploadedAt}, {"label_key", "cmr_consignment_note"}};
    // Json() is a JSON null, so the key is present either way and the two rows of the array insert
    // in SetUp carry the same set of columns.
    row["storage_bucket"] = batch ? Json("work_order_documents") : Json();
    row["storage_path"] = batch ? Json(std::string("trips/") + tripId.toStdString() + "/" + name) : Json();
    return row;
}

// Each test starts with one saved trip and two attachment rows: batchId, uploaded in March with a
// stored location, and olderId, uploaded in February with only an address. The expected counts of
// "2", "1" and "0" and the expected list order rest on exactly these two rows.
class WorkOrderAttachmentActionsTest : public TripsRepositoryTest {
protected:
    void SetUp() override
    {
        TripsRepositoryTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would go on to use a repository and client that may not be ready.
        if (HasFatalFailure())
            return;
        trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
        const Json rows = runTask(client->from(u"trip_custom_attachments"_qs)
                                      .insert(Json::array({attachment(trip.id, "cmr.pdf", "2026-03-01T08:00:00Z", true),
                                          attachment(trip.id, "old.pdf", "2026-02-01T08:00:00Z", false)}))
                                      .select(u"id"_qs)
                                      .execute());
        // The ids are taken by position: the returned rows are expected in the order they were
        // inserted, cmr.pdf first and old.pdf second.
        batchId = QString::fromStdString(rows[0]["id"].get<std::string>());
        olderId = QString::fromStdString(rows[1]["id"].get<std::string>());
    }

    // Counts through the seed connection with plain SQL, not through the client under test. The
    // count is cast to text to be compared as a string; if no value comes back the result is an
    // empty string, which equals none of the expected numbers.
    QString count()
    {
        return seed.value(u"select count(*)::text from public.trip_custom_attachments where trip_id = $1"_qs,
            nlohmann::json::array({trip.id.toStdString()}))
            .value_or(QString());
    }

    ProviderContainer lists{app, ProviderScope::account};
    // Replaces the backend client provider with the fixture's own signed-in client. The shared_ptr
    // has a deleter that does nothing, because the fixture keeps ownership; a normal deleter would
    // destroy the client a second time.
    ProviderContainer appWithClient{{backendClientProvider.overrideWith([this](Ref&) {
                                        return std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {});
                                    })},
        systemClock()};
    // Has to stay declared after appWithClient: members are built in declaration order and
    // destroyed in reverse, so the parent container exists for the whole life of this one.
    ProviderContainer screen{appWithClient, ProviderScope::account};
    Trip trip;
    QString batchId;
    QString olderId;
};

TEST_F(WorkOrderAttachmentActionsTest, RenameTrimsKeepsTheChosenTypeAndNeverMatchesAnotherCompany)
{
    TripCustomAttachmentsNotifier& list = screen.read(tripCustomAttachmentsProvider(trip.id));
    // The list loads asynchronously, so the test waits for both rows before it edits; the checks
    // on the list further down need a loaded value.
    ASSERT_TRUE(waitUntil([&] { return list.state().hasValue() && list.state().value().size() == 2; }));
    // A kind the driver app left is replaced by "other" with every office edit.
    seed.exec(u"update public.trip_custom_attachments set document_kind = 'pod' where id = $1"_qs,
        nlohmann::json::array({olderId.toStdString()}));
    // The label goes in with spaces on both sides and is expected back as "Signed CMR"; the key is
    // expected to be stored just as it was passed.
    runTask(list.updateAttachment(olderId, u"  Signed CMR  "_qs, u"cmr_consignment_note"_qs));
    const Json stored = seed.rows(
        u"select label, label_key, document_kind, company_id::text as company from public.trip_custom_attachments where id = $1"_qs,
        nlohmann::json::array({olderId.toStdString()}))[0];
    EXPECT_EQ(stored["label"], "Signed CMR");
    EXPECT_EQ(stored["label_key"], "cmr_consignment_note");
    EXPECT_EQ(stored["document_kind"], "other");
    EXPECT_EQ(QString::fromStdString(stored["company"].get<std::string>()),
        seed.value(u"select company_id::text from public.trips where id = $1"_qs, nlohmann::json::array({trip.id.toStdString()})))
        << "the row stays the trip's company's";
    runTask(list.updateAttachment(olderId, u"  Signed CMR  "_qs, u"other"_qs));
    EXPECT_EQ(seed.value(u"select label_key || '/' || document_kind from public.trip_custom_attachments where id = $1"_qs,
                  nlohmann::json::array({olderId.toStdString()})),
        u"other/other"_qs);
    // There is no wait here: by the time updateAttachment's task ends, the loaded list must
    // already show the new label. The March row stays at index 0 and the renamed February row at
    // index 1.
    ASSERT_EQ(list.state().value().size(), 2);
    EXPECT_EQ(list.state().value()[0].id, batchId) << "order kept";
    EXPECT_EQ(list.state().value()[1].label, u"Signed CMR"_qs);

    // Another company's dispatcher: the row is not found, the update matches nothing.
    auto strangerClient = newBackendClient();
    signIn(*strangerClient, seed.createCompany(u"Other Transport"_qs));
    TripAttachmentsRepository stranger(*strangerClient);
    // The three calls report "no such row" in different ways: the lookup gives an empty result,
    // the update throws and the deletion returns false.
    EXPECT_FALSE(runTask(stranger.findTripCustomAttachment(olderId, trip.id)));
    EXPECT_ANY_THROW(runTask(stranger.updateTripCustomAttachmentLabel(olderId, u"Taken"_qs, std::nullopt, trip.id, Instant::nowUtc())));
    EXPECT_FALSE(runTask(stranger.deleteTripCustomAttachmentRow(olderId)));
    // Read back through the seed connection, since the stranger's client could not see the row
    // anyway. In SQL, joining with a null gives null, so a column that had been cleared would fail
    // this comparison too.
    EXPECT_EQ(seed.value(u"select label || '/' || label_key || '/' || document_kind from public.trip_custom_attachments where id = $1"_qs,
                  nlohmann::json::array({olderId.toStdString()})),
        u"Signed CMR/other/other"_qs);
    // The right id under another work order is not this one either.
    TripAttachmentsRepository ours(*client);
    // The second trip belongs to the same company, so only the trip id can make this lookup fail:
    // the attachment id alone is not enough to find a row.
    EXPECT_FALSE(runTask(ours.findTripCustomAttachment(olderId, runTask(repository->createTripWithUniqueNumber(filledValues())).id)));

    // A notifier built with an empty loader has no work order behind it, and a rename through it
    // must end in a StateError.
    TripCustomAttachmentsNotifier unsaved({}, [] {});
    EXPECT_THROW(runTask(unsaved.updateAttachment(olderId, u"x"_qs, std::nullopt)), StateError);
}

TEST_F(WorkOrderAttachmentActionsTest, DeletionRemovesTheFileThenTheRowAndSaysWhatHappened)
{
    QStringList deletedFiles;
    QList<std::pair<QString, bool>> messages;
    bool fileFails = false;
    AttachmentDeletionHooks hooks;
    // Stands in for the storage. The exception thrown here is kept in the task and rethrown where
    // the deletion awaits it. It is thrown before the append, so deletedFiles holds successful
    // deletions only. The reference is taken by value so that it lives in the coroutine's own
    // frame.
    hooks.deleteDocument = [&](QString reference) -> QCoro::Task<void> {
        if (fileFails)
            throw std::runtime_error("storage down");
        deletedFiles.append(reference);
        co_return;
    };
    // The flag is true for an error and false for a success, and the expected pairs below compare
    // it along with the text.
    hooks.showMessage = [&](const QString& text, bool error) { messages.append({text, error}); };

    EXPECT_FALSE(runTask(deleteTripCustomAttachment(screen, hooks, batchId, std::nullopt, Language::english)));
    EXPECT_TRUE(messages.isEmpty()) << "no work order: nothing at all";

    // A batch file that cannot be deleted keeps its row.
    fileFails = true;
    // The opening words follow the language passed in, while the reason after the colon stays in
    // English.
    EXPECT_FALSE(runTask(deleteTripCustomAttachment(screen, hooks, batchId, trip, Language::bulgarian)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], std::make_pair(QString::fromUtf8("Грешка при изтриване на прикачения файл: The attachment file could not be deleted"), true));
    EXPECT_EQ(count(), u"2"_qs);
    // An older row's missing file does not keep the row.
    EXPECT_TRUE(runTask(deleteTripCustomAttachment(screen, hooks, olderId, trip, Language::english)));
    // fileFails is still true at this point, so the success does not depend on a working storage:
    // for a row without a stored location the deletion goes on regardless.
    EXPECT_EQ(messages.last(), std::make_pair(u"Attachment deleted"_qs, false));
    EXPECT_EQ(count(), u"1"_qs);

    fileFails = false;
    TripCustomAttachmentsNotifier& list = screen.read(tripCustomAttachmentsProvider(trip.id));
    ASSERT_TRUE(waitUntil([&] { return list.state().hasValue(); }));
    EXPECT_TRUE(runTask(deleteTripCustomAttachment(screen, hooks, batchId, trip, Language::english)));
    // The reference is put together from the row's bucket and path: "work_order_documents" and
    // "trips/<trip id>/cmr.pdf". Comparing the whole list also shows that neither the failed
    // attempt nor the older row left an entry.
    EXPECT_EQ(deletedFiles, QStringList{u"storage://work_order_documents/trips/"_qs + trip.id + u"/cmr.pdf"_qs})
        << "the stored location, not the row's address";
    EXPECT_EQ(count(), u"0"_qs);

    // Deleting the same id again finds no row, which counts as an error that names the id and not
    // as a silent success.
    EXPECT_FALSE(runTask(deleteTripCustomAttachment(screen, hooks, batchId, trip, Language::english)));
    EXPECT_EQ(messages.last(), std::make_pair(u"Error deleting attachment: Attachment "_qs + batchId + u" was not found"_qs, true));
}

// The account ends (a sign-out) while the file's deletion waits: once it answers, the deletion
// answers false without a word and touches nothing of the ended account, and the row stays.
TEST_F(WorkOrderAttachmentActionsTest, ADeletionWhoseAccountEndedWhileTheFileWentLeavesTheRow)
{
    // Held by pointer so the container can be destroyed in the middle of the test, while the
    // deletion is still suspended.
    auto leaving = std::make_unique<ProviderContainer>(appWithClient, ProviderScope::account);
    // Used as a gate and not as a delay: it is not started until the container is gone, so the
    // file's deletion cannot finish early.
    QTimer answer;
    answer.setSingleShot(true);
    bool asked = false;
    QList<QString> messages;
    AttachmentDeletionHooks hooks;
    hooks.deleteDocument = [&](QString) -> QCoro::Task<void> {
        // Set just before the coroutine suspends, with nothing awaited in between, so once the
        // test sees it true the hook is already waiting for the timer.
        asked = true;
        co_await nextSignal(&answer, &QTimer::timeout);
    };
    hooks.showMessage = [&](const QString& text, bool) { messages.append(text); };
    // Stays empty until the deletion finishes, which lets the check below tell an answer of false
    // from no answer at all.
    std::optional<bool> deleted;
    // The closure is a named local because a coroutine lambda reads its captures from the closure
    // object, which must outlive the suspended task.
    const auto deleting = [&]() -> QCoro::Task<void> {
        QCoro::Task<bool> running = deleteTripCustomAttachment(*leaving, hooks, batchId, trip, Language::english);
        deleted = co_await std::move(running);
    };
    QCoro::Task<void> waiting = deleting();
    ASSERT_TRUE(waitUntil([&] { return asked; }));
    // The order matters: the container goes first and the timer starts after it. The other way
    // round, the deletion could resume while the account still exists and remove the row.
    leaving.reset();
    answer.start(0);
    runTask(std::move(waiting));
    EXPECT_EQ(deleted, std::optional<bool>(false));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(count(), u"2"_qs);
}

// A document row's file is read through the company's storage and kept in the session's document
// cache under the work-order documents' own kind, where the next open finds it.
TEST_F(WorkOrderAttachmentActionsTest, FilesAreOpenedThroughTheStorageAndCachedUnderTheirOwnKind)
{
    DocumentSession session;
    // The session is begun for this user and company before the storage and the cache are built on
    // it; its generation is what the files object must report below.
    session.begin(userId, companyId);
    CompanyDocumentStorage storage(*client, session, userId, companyId);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DocumentCache cache(session, folder.path());
    storage.setCache(&cache);
    StorageFileOptions options;
    options.contentType = u"application/pdf"_qs;
    const QString reference = runTask(storage.uploadDocument(u"work_order_documents"_qs, QByteArray("%PDF-1.4 cmr"), options,
        u"trips/"_qs + trip.id + u"/cmr.pdf"_qs));

    TripAttachmentFiles files(storage);
    EXPECT_EQ(files.cacheGeneration(), session.generation());
    const QString path = runTask(files.openDocumentFile(reference, u"cmr.pdf"_qs));
    QFile opened(path);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("%PDF-1.4 cmr"));
    // The path handed to the caller is the cache's own file, and it is found only by the pair of
    // reference and kind: the same reference under "document" gives nothing.
    EXPECT_EQ(cache.findDocumentCache(reference, u"trip-attachment"_qs), std::optional(path));
    EXPECT_FALSE(cache.findDocumentCache(reference, u"document"_qs)) << "kept under its own kind only";
    EXPECT_EQ(runTask(files.openDocumentFile(reference, u"cmr.pdf"_qs)), path) << "the cached copy the second time";

    // Another company's document is refused before anything is read.
    const QString strangerCompany = seed.createCompany(u"Other Transport"_qs);
    EXPECT_ANY_THROW(runTask(files.openDocumentFile(u"storage://work_order_documents/"_qs + strangerCompany + u"/cmr.pdf"_qs, {})));
}

TEST(WorkOrderAttachmentNames, TypeLabelsStartValuesAndReferences)
{
    // A label that is just the type's default English name is translated; a label typed by the
    // user, as in the next check, is shown unchanged even though its key has a translation.
    EXPECT_EQ(tripDocumentTypeLabel(Language::bulgarian, u"Delivery note"_qs, u"delivery_note"_qs), QString::fromUtf8("Доставна бележка"));
    EXPECT_EQ(tripDocumentTypeLabel(Language::bulgarian, u"Invoice 12 signed"_qs, u"delivery_note"_qs), u"Invoice 12 signed"_qs);
    EXPECT_EQ(tripDocumentTypeLabel(Language::english, u"Other"_qs, u"other"_qs), u"Other"_qs);
    EXPECT_EQ(tripDocumentTypeLabel(Language::english, u"scan"_qs, std::nullopt), u"scan"_qs);
    EXPECT_EQ(defaultTripDocumentTypeLabel(u"packing_list"_qs), u"Packing list"_qs);
    // "other" has no default name of its own, so the key itself comes back, unlike "packing_list",
    // which gives "Packing list".
    EXPECT_EQ(defaultTripDocumentTypeLabel(u"other"_qs), u"other"_qs);
    EXPECT_EQ(tripDocumentTypeKeys().size(), 6);
    EXPECT_EQ(tripDocumentTypeKeys().last(), u"other"_qs);

    // The first three fields and the file name are the input, name and type the expected start of
    // the edit form. The name is the label, or else the file name. For the type a stored key wins,
    // then the driver's kind, then what the words suggest, then "other". The kind is matched by
    // exact case: "POD" is not recognised, so "cmr.pdf" decides and gives cmr_consignment_note,
    // while "pod" gives delivery_document for the same file.
    const struct {
        std::optional<QString> label;
        std::optional<QString> key;
        std::optional<QString> kind;
        const char* fileName;
        const char* name;
        const char* type;
    } cases[] = {
        {u"My name"_qs, u"delivery_note"_qs, std::nullopt, "a.pdf", "My name", "delivery_note"},
        {std::nullopt, std::nullopt, u"cmr"_qs, "photo.jpg", "photo.jpg", "cmr_consignment_note"},
        {std::nullopt, std::nullopt, u"pod"_qs, "photo.jpg", "photo.jpg", "delivery_document"},
        // Only the consignment and delivery words suggest a type; other type names do not.
        {std::nullopt, std::nullopt, std::nullopt, "Packing list 3.pdf", "Packing list 3.pdf", "other"},
        {std::nullopt, std::nullopt, std::nullopt, "scan.pdf", "scan.pdf", "other"},
        {u"CMR"_qs, u"packing_list"_qs, u"pod"_qs, "cmr.pdf", "CMR", "packing_list"},
        {std::nullopt, std::nullopt, u"pod"_qs, "cmr.pdf", "cmr.pdf", "delivery_document"},
        {std::nullopt, std::nullopt, u"POD"_qs, "cmr.pdf", "cmr.pdf", "cmr_consignment_note"},
        {u"Delivery note"_qs, std::nullopt, std::nullopt, "a.pdf", "Delivery note", "delivery_document"},
    };
    for (const auto& c : cases) {
        TripCustomAttachment a;
        a.label = c.label;
        a.labelKey = c.key;
        a.driverDocumentKind = c.kind;
        a.fileName = QString::fromLatin1(c.fileName);
        const auto [name, type] = documentEditStart(a);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(type, QString::fromLatin1(c.type)) << c.fileName;
    }

    // In a file name the short words count only when they stand alone, and an underscore separates
    // words: "CMR_20240501_0930.pdf" matches, but "scan_cmr2.pdf", "cmrx.pdf" and "ipod.jpg" do
    // not. The delivery phrases must be the whole label, ignoring case and outer spaces: "
    // Delivery Note " matches and "Delivery notes" does not. In a file name such a phrase suggests
    // nothing.
    const struct {
        const char* label;
        const char* fileName;
        const char* type; // nullptr: none
    } detected[] = {
        {"", "CMR_20240501_0930.pdf", "cmr_consignment_note"},
        {"", "scan_cmr2.pdf", nullptr},
        {"Товарителница", "a.pdf", "cmr_consignment_note"},
        {"ТОВАРИТЕЛНИЦИ", "a.pdf", "cmr_consignment_note"},
        {"ЧМР 12", "a.pdf", "cmr_consignment_note"},
        {"", "scan-cmr.jpg", "cmr_consignment_note"},
        {"", "cmrx.pdf", nullptr},
        {"", "pod.jpg", "delivery_document"},
        {"", "ipod.jpg", nullptr},
        {"", "POD 2.pdf", "delivery_document"},
        {" Delivery Note ", "a.pdf", "delivery_document"},
        {"  Доставна бележка", "a.pdf", "delivery_document"},
        {"proof of delivery", "a.pdf", "delivery_document"},
        {"", "delivery note.pdf", nullptr},
        {"Delivery notes", "a.pdf", nullptr},
        {"Invoice", "scan.pdf", nullptr},
    };
    for (const auto& c : detected) {
        // Decoded as UTF-8 because some labels are Cyrillic; the table above is plain ASCII, so
        // Latin-1 is enough there.
        const std::optional<QString> type = detectTripDocumentType(QString::fromUtf8(c.label), QString::fromUtf8(c.fileName));
        // A null type has to become an empty optional: QString::fromUtf8(nullptr) would give an
        // optional that holds a null string, which is not equal to nullopt.
        EXPECT_EQ(type, c.type ? std::optional<QString>(QString::fromUtf8(c.type)) : std::nullopt) << c.label << " " << c.fileName;
    }

    EXPECT_EQ(attachmentStorageReference(u"https://x/a.pdf"_qs, u"work_order_documents"_qs, std::nullopt), u"https://x/a.pdf"_qs)
        << "a bucket without a path opens the address";
    // The bucket is the accepted one here, so the ".." in the path is what is refused; in the next
    // check the path is plain and the bucket is the cause.
    EXPECT_THROW(attachmentStorageReference(u"u"_qs, u"work_order_documents"_qs, u"../other/a.pdf"_qs), FormatError);
    EXPECT_THROW(attachmentStorageReference(u"u"_qs, u"company_logos"_qs, u"a.pdf"_qs), FormatError);
}

} // namespace
} // namespace quorvane::testing
