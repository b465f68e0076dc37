// The work-order documents against the real local backend: the transport-order PDF stored under
// the company, cached, linked and opened, after which the work order still saves; the driver
// pair recorded without making it outdated and the old pair removed; a half-failed pair undone;
// another company reading, registering and deleting none of it.

#include "core/backend/BackendErrors.h"
#include "core/backend/StorageClient.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "testing/PdfReadBack.h"
#include "testing/TempDir.h"
#include "work_orders/bulk/StoredDocumentRemover.h"
#include "work_orders/pdf/DriverInstructionsActions.h"
#include "work_orders/pdf/DriverInstructionsService.h"
#include "work_orders/pdf/WorkOrderPdfService.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"

#include <QDirIterator>
#include <QFileInfo>

namespace quorvane::testing {
namespace {

// The backend's chain, except that uploads whose name holds `failing` are answered with 500.
class FailingUploads final : public BackendHttpClient {
public:
    explicit FailingUploads(QString failing) : m_failing(std::move(failing)), m_inner(buildBackendHttpClient(nullptr, systemClock())) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        // All three conditions must hold, so a test can break one upload and leave the rest of the
        // traffic alone. With `_EN_` as the fragment, the POST of the English file gets the 500,
        // while sign-in, the POST of the `_BG_` file and its later removal go on to the real
        // backend.
        if (request.method == "POST" && request.url.path().contains(u"/storage/v1/object/"_qs) && request.url.path().contains(m_failing)) {
            BackendResponse refused;
            refused.statusCode = 500;
            refused.body = R"({"statusCode":"500","error":"internal","message":"disk full"})";
            refused.url = request.url;
            co_return refused;
        }
        // The request is moved only on this branch, after the checks above have finished reading
        // it. A refused upload therefore never reaches the backend, and no object of that name can
        // be found there afterwards.
        co_return co_await m_inner->send(std::move(request));
    }

private:
    QString m_failing;
    std::shared_ptr<BackendHttpClient> m_inner;
};

// Adds the document side to the work-order fixture: a session, a cache on disk and a storage that
// all belong to the same user and company, plus a company profile for the PDF header. The tests
// change one of these at a time and leave the rest valid, so that a failure has a single cause.
class WorkOrderDocumentsStorageTest : public TripsRepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the following lines use the client, the user
        // and the company it prepares.
        TripsRepositoryTest::SetUp();
        // The session is begun with the same user and company that the storage is built for. The
        // account-switch test relies on this pairing: once the session names another company, an
        // upload through this storage yields no reference.
        session.begin(userId, companyId);
        storage = std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
        storage->setCache(&cache);
        // The Cyrillic name also serves the driver text test, which expects it in capitals at the
        // very start of the copied text.
        profile.companyName = u"Превоз ЕООД"_qs;
        profile.vatNumber = u"BG123456789"_qs;
    }

    // Passing an empty optional builds a service without a company profile, whose
    // `generateAndStore` throws `CompanyProfileUnavailable`. The language callback answers "bg"
    // for every document made here.
    WorkOrderPdfService pdfService(std::optional<CompanyProfile> company)
    {
        return WorkOrderPdfService(std::move(company), [] { return u"bg"_qs; }, {}, resources, *storage, cache, *repository);
    }

    // Walks the temporary folder with its subfolders and lists files only. Folders that the cache
    // may have created do not count, so an empty list means that no document was written under any
    // name.
    QStringList cachedFiles() const
    {
        QStringList files;
        QDirIterator it(temp.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    // The order of these members matters. They are initialised from top to bottom, and `cache`
    // takes both `session` and the path of `temp`. They are destroyed in reverse, so `storage`,
    // which was given the session and the address of the cache, goes before either of them.
    TempDir temp;
    DocumentSession session;
    DocumentCache cache{session, temp.path()};
    std::unique_ptr<CompanyDocumentStorage> storage;
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    CompanyProfile profile;
};

TEST_F(WorkOrderDocumentsStorageTest, PdfStoredCachedLinkedOpenedAndTheNextSaveSucceeds)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    WorkOrderPdfService service = pdfService(profile);
    const std::optional<StoredWorkOrderPdf> stored = runTask(service.generateAndStore(std::nullopt, std::nullopt,
        defaultWorkOrderPricing(), trip, std::nullopt));
    ASSERT_TRUE(stored);
    // The reference names the bucket first and then the object path, whose first folder is the
    // company id. Company ownership of a document is thus visible in its address.
    EXPECT_TRUE(stored->reference.startsWith(u"storage://invoice_files/"_qs + companyId + u"/work_orders/"_qs))
        << stored->reference.toStdString();
    EXPECT_EQ(stored->trip.pdfUrl, stored->reference);
    // Equality is allowed on purpose: linking may give the work order a later revision or the same
    // one, but never an earlier one.
    EXPECT_GE(stored->trip.updatedAt, trip.updatedAt);
    // A cache miss becomes an empty byte array here, so it fails the expectation instead of
    // dereferencing an empty optional. `%PDF` is the signature at the head of a PDF file.
    EXPECT_TRUE(cache.readDocumentCache(stored->reference, u"work-order"_qs).value_or(QByteArray()).startsWith("%PDF"));

    // Opened from the cache with a fake viewer.
    QString opened;
    StoredPdfOpening opening;
    // The fake viewer only notes the path. Its empty optional stands for a viewer that reported no
    // problem, and the opening is then expected to answer true.
    opening.openFile = [&](const QString& path) { opened = path; return std::optional<QString>(); };
    EXPECT_TRUE(runTask(openStoredWorkOrderPdf(*storage, stored->reference, systemClock(), opening)));
    EXPECT_TRUE(opened.endsWith(u".pdf"_qs));
    EXPECT_TRUE(QFileInfo(opened).absoluteFilePath().startsWith(temp.path()));

    // The record the link answered carries the server's revision: the next save passes its check.
    TripSaveValues again = filledValues();
    again.driverName = u"Second Save"_qs;
    EXPECT_EQ(runTask(repository->updateTrip(again, trip.id, stored->trip.tripNumber, stored->trip.updatedAt, true, true)).driverName,
        u"Second Save"_qs);

    // A plain fetch of the stored address reads the private document.
    const BackendResponse fetched = runTask(fetchDocumentResponse(*storage, stored->reference));
    EXPECT_EQ(fetched.statusCode, 200);
    EXPECT_TRUE(fetched.body.startsWith("%PDF"));
    try {
        // The id is a well-formed UUID that no work order has, so the call fails because the row
        // is missing and not because the id cannot be parsed. `FAIL` records the failure and
        // returns from the test, so it cannot be mistaken for the expected `StateError`.
        runTask(repository->storeTripPdfUrl(u"00000000-0000-4000-8000-000000000002"_qs, stored->reference));
        FAIL() << "linked a missing work order";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Failed to update trip PDF URL - trip not found with ID: 00000000-0000-4000-8000-000000000002"_qs);
    }

    // Another company reads and deletes none of it.
    auto outsider = newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    const QString otherUser = signInDispatcher(seed, *outsider, otherCompany, u"other"_qs);
    DocumentSession otherSession;
    CompanyDocumentStorage other(*outsider, otherSession, otherUser, otherCompany);
    EXPECT_THROW(runTask(other.downloadDocument(stored->reference)), StorageException);
    EXPECT_THROW(runTask(other.deleteDocument(stored->reference)), StorageException);
    // The owner reads the document once more after the outsider's delete. The exception above
    // shows only that the call failed; this download shows that the object is still stored.
    EXPECT_TRUE(runTask(storage->downloadDocument(stored->reference)).startsWith("%PDF"));
}

TEST_F(WorkOrderDocumentsStorageTest, NoProfileNoPdfAndAnAccountSwitchWritesNoCacheFile)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    WorkOrderPdfService missing = pdfService(std::nullopt);
    // The missing profile is reported as an exception, unlike the account switch further down,
    // which ends in an empty result. The work order is then read again from the database to show
    // that no link was written before the throw.
    EXPECT_THROW(runTask(missing.generateAndStore(std::nullopt, std::nullopt, defaultWorkOrderPricing(), trip, std::nullopt)),
        CompanyProfileUnavailable);
    EXPECT_TRUE(runTask(repository->fetchTrip(trip.id, true))->pdfUrl.value_or(QString()).isEmpty());

    WorkOrderPdfService service = pdfService(profile);
    // A QCoro task starts running when the function is called and goes on until its first wait.
    // The service is therefore already under way when the next line changes the session; awaiting
    // it at once would leave no moment for the switch.
    auto running = service.generateAndStore(std::nullopt, std::nullopt, defaultWorkOrderPricing(), trip, std::nullopt);
    session.begin(userId, u"00000000-0000-4000-8000-000000000000"_qs); // another company meanwhile
    // The upload's session check refuses to hand out its reference: nothing cached, nothing linked.
    EXPECT_FALSE(runTask(std::move(running)));
    // The empty result alone would not prove that nothing was left behind, so both places are
    // inspected: the folder on disk for a file of any name, and the database row for a link. A
    // null link and an empty one are treated alike.
    EXPECT_EQ(cachedFiles(), QStringList());
    EXPECT_TRUE(runTask(repository->fetchTrip(trip.id, true))->pdfUrl.value_or(QString()).isEmpty());
}

TEST_F(WorkOrderDocumentsStorageTest, DriverPairRecordedNotOutdatedAndTheOldPairRemoved)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    DriverInstructionsService service(profile.companyName, resources, *storage, *repository, systemClock());
    const DriverInstructionsResult first = runTask(service.generateAndStore(trip));
    // Both addresses are asserted together because the lines below dereference them. `ASSERT_TRUE`
    // returns from the test when one is missing.
    ASSERT_TRUE(first.trip.driverBriefBgUrl && first.trip.driverBriefEnUrl);
    // Each object name begins with the work order's id and an underscore and carries a language
    // mark. Two later steps depend on this: the failing client picks the English file by `_EN_`,
    // and the last check finds files of one work order by their prefix.
    EXPECT_TRUE(first.trip.driverBriefBgUrl->contains(u"/work_orders/driver_briefs/"_qs + trip.id + u'_'));
    EXPECT_TRUE(first.trip.driverBriefBgUrl->contains(u"_BG_"_qs));
    EXPECT_EQ(first.trip.updatedAt, trip.updatedAt) << "recording the pair leaves the work order's revision";
    ASSERT_TRUE(first.trip.driverBriefSourceUpdatedAt);
    // A pair is outdated when the work order's revision is later than the revision the pair was
    // made from. Equal instants count as current, which is why recording must not move
    // `updatedAt`: a later value would make every new pair outdated at once.
    EXPECT_FALSE(first.trip.updatedAt > *first.trip.driverBriefSourceUpdatedAt) << "a new pair is not outdated";
    EXPECT_EQ(first.pdfs.bulgarianFileName, u"Driver_Order_"_qs + sanitizedObjectNamePart(trip.tripNumber) + u"_BG.pdf"_qs);

    // The record returned by the first run goes in, carrying the addresses of the first pair, so
    // this run has a pair to replace. New addresses are expected, because reused names would leave
    // no old objects to look for.
    const DriverInstructionsResult second = runTask(service.generateAndStore(first.trip));
    EXPECT_NE(second.trip.driverBriefBgUrl, first.trip.driverBriefBgUrl);
    EXPECT_ANY_THROW(runTask(storage->downloadDocument(*first.trip.driverBriefBgUrl))) << "the old pair is removed";
    EXPECT_ANY_THROW(runTask(storage->downloadDocument(*first.trip.driverBriefEnUrl)));
    EXPECT_TRUE(runTask(storage->downloadDocument(*second.trip.driverBriefEnUrl)).startsWith("%PDF"));

    // The English upload fails: the Bulgarian file goes again, the work order keeps its pair.
    auto failing = newBackendClient(std::make_shared<FailingUploads>(u"_EN_"_qs));
    const QString colleague = signInDispatcher(seed, *failing, companyId, u"colleague"_qs);
    DocumentSession colleagueSession;
    CompanyDocumentStorage colleagueStorage(*failing, colleagueSession, colleague, companyId);
    DriverInstructionsService halfFailing(profile.companyName, resources, colleagueStorage, *repository, systemClock());
    try {
        runTask(halfFailing.generateAndStore(second.trip));
        FAIL() << "half a pair was recorded";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Could not upload both driver instruction PDFs"_qs);
    }
    const Json afterHalf = runTask(client->storage().from(u"invoice_files"_qs).list(companyId + u"/work_orders/driver_briefs"_qs));
    // The number 2 follows from the runs so far: the first stored two files, the second stored two
    // and removed the first two, and the failed run stored one and took it back. A result of 3
    // would mean that the lone Bulgarian file stayed.
    EXPECT_EQ(afterHalf.size(), 2u) << "only the recorded pair is stored: " << afterHalf.dump();
    EXPECT_EQ(runTask(repository->fetchTrip(trip.id, true))->driverBriefBgUrl, second.trip.driverBriefBgUrl);

    // A recording that finds no work order removes both new files and fails.
    Trip gone = second.trip;
    // Only the id is changed, so rendering and both uploads have all they need and the run fails
    // at the recording step. At that point two new objects exist and both have to be undone, one
    // more than in the failed upload above.
    gone.id = u"00000000-0000-4000-8000-000000000001"_qs;
    try {
        runTask(service.generateAndStore(gone));
        FAIL() << "recorded on a missing work order";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Failed to update driver documents for work order"_qs);
    }
    const Json left = runTask(client->storage().from(u"invoice_files"_qs).list(companyId + u"/work_orders/driver_briefs"_qs));
    int forGone = 0;
    // The folder still holds the pair of the real work order, so the total says nothing here. Only
    // objects whose name begins with the missing work order's id are counted, and an object
    // without a name counts as none.
    for (const Json& object : left)
        forGone += QString::fromStdString(object.value("name", std::string())).startsWith(gone.id) ? 1 : 0;
    EXPECT_EQ(forGone, 0);
}

// The account ends while a document of the work order is uploaded: once the upload answers, the
// service goes no further through the account's repository (the work order is not linked to the
// document) and ends with OwnerGoneError. The storage is the documents' own to guard; here it
// stays until the store ended.
TEST_F(WorkOrderDocumentsStorageTest, AStoreThatOutlivesItsAccountLinksNothing)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    using Store = std::function<QCoro::Task<void>(CompanyDocumentStorage&, TripsRepository&, AsyncGuard::Ticket)>;
    // Each entry is a coroutine lambda that captures by reference. The captures live in the lambda
    // object and not in the coroutine's frame, so the table has to outlive every task it starts;
    // it does, since each task is finished within its own pass of the loop.
    const struct {
        const char* what;
        Store store;
    } stores[] = {
        {"the transport order",
            [&](CompanyDocumentStorage& documents, TripsRepository& trips, AsyncGuard::Ticket owner) -> QCoro::Task<void> {
                WorkOrderPdfService service(profile, [] { return u"bg"_qs; }, {}, resources, documents, cache, trips);
                // The ticket is handed over before `generateAndStore` is called. The task begins
                // to run at that call, so a ticket given later could miss the first steps. The
                // service is a local of this coroutine and stays alive until the store has ended.
                service.followOwner(std::move(owner));
                auto storing = service.generateAndStore(std::nullopt, std::nullopt, defaultWorkOrderPricing(), trip, std::nullopt);
                co_await std::move(storing);
            }},
        {"the driver pair",
            [&](CompanyDocumentStorage& documents, TripsRepository& trips, AsyncGuard::Ticket owner) -> QCoro::Task<void> {
                DriverInstructionsService service(profile.companyName, resources, documents, trips, systemClock());
                service.followOwner(std::move(owner));
                auto storing = service.generateAndStore(trip);
                co_await std::move(storing);
            }},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.what);
        auto held = std::make_shared<HeldHttpClient>(buildBackendHttpClient(nullptr, systemClock()), [](const BackendRequest& request) {
            return request.method == "POST" && request.url.path().startsWith(u"/storage/v1/object/"_qs);
        });
        // Each case signs in through a client of its own, so only this member's uploads are held
        // back. The fixture's repository keeps its ordinary client and can still read the work
        // order for the checks at the end.
        const std::unique_ptr<BackendClient> own = newBackendClient(held);
        const QString member = signIn(*own, companyId);
        DocumentSession ownSession;
        ownSession.begin(member, companyId);
        CompanyDocumentStorage documents(*own, ownSession, member, companyId);
        // The account's repository, and the account's end.
        auto accountLife = std::make_unique<AsyncGuard>();
        // The repository and the guard are held by pointers so that they can be destroyed in the
        // middle of the store, while the storage, session and client remain until the end of the
        // pass.
        auto trips = std::make_unique<TripsRepository>(*own, encryption.fields, systemClock());
        QCoro::Task<void> storing = c.store(documents, *trips, accountLife->ticket());
        // Waits for the first held upload, index 0, to be noted as answered. The account then ends
        // between the upload and the steps that follow it; ending it sooner would exercise a
        // different moment.
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }));
        trips.reset();
        accountLife.reset();
        // Released only after the repository is destroyed, so a service that still used it would
        // touch a dead object. The bound is 1048576, far above the one or two uploads of a store,
        // so none stays held and the task can finish.
        held->releaseBelow(1 << 20);
        EXPECT_THROW(runTask(std::move(storing)), OwnerGoneError);
        EXPECT_EQ(held->inFlight, 0);
        const std::optional<Trip> stored = runTask(repository->fetchTrip(trip.id, true));
        ASSERT_TRUE(stored);
        // Compared with the values from the creation of the work order and not with empty ones, so
        // the check says "unchanged" whatever the fixture fills in.
        EXPECT_EQ(stored->pdfUrl, trip.pdfUrl);
        EXPECT_EQ(stored->driverBriefBgUrl, trip.driverBriefBgUrl);
        EXPECT_EQ(stored->driverBriefEnUrl, trip.driverBriefEnUrl);
    }
}

// The pair of a work order whose goods are loaded at its first stop and unloaded at the second,
// one line filled in full and one with only a count and a weight: each stop prints both lines, in
// both languages.
TEST_F(WorkOrderDocumentsStorageTest, DriverPairOfAWorkOrderWithGoodsOnItsStops)
{
    TripSaveValues values = filledValues();
    // Fields not set here keep their defaults, so the layout must cope with a line that has no
    // text of its own. The appending below needs `filledValues` to have supplied a goods list, as
    // the optional is dereferenced unchecked.
    Goods sparse;
    sparse.id = u"g2"_qs;
    sparse.quantity = 4;
    sparse.type = GoodsType::palletized;
    sparse.subType = GoodsSubType::barrels;
    sparse.weight = 12000;
    sparse.weightUnit = WeightUnit::kg;
    values.goods->append(sparse);
    values.stops[0].assignedGoodsIds = QList<QString>{u"g1"_qs, u"g2"_qs};
    const Trip trip = runTask(repository->createTripWithUniqueNumber(values));
    DriverInstructionsService service(profile.companyName, resources, *storage, *repository, systemClock());
    const DriverInstructionPdfs pdfs = runTask(service.renderPdfs(trip));
    const QString bulgarian = pdfToText(pdfs.bulgarian, temp);
    const QString english = pdfToText(pdfs.english, temp);
    // "Keep dry" is entered text and appears untranslated in both documents. It is not set on the
    // sparse line, so it stems from the filled one: one line at two stops gives the expected 2.
    for (const QString& text : {bulgarian, english})
        EXPECT_EQ(text.count(u"Keep dry"_qs), 2) << text.toStdString();
    // The weight's unit in each document's language.
    EXPECT_EQ(bulgarian.count(u"12000 кг"_qs), 2) << bulgarian.toStdString();
    EXPECT_EQ(english.count(u"12000 kg"_qs), 2) << english.toStdString();
    EXPECT_EQ(bulgarian.count(u"Варели"_qs), 2);
    EXPECT_EQ(english.count(u"Barrels"_qs), 2);
}

TEST_F(WorkOrderDocumentsStorageTest, DriverActionsCopyAndShareThroughTheService)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    // The sheet answers the test's choice; the service fails while the profile is missing.
    class Screen : public DriverInstructionsScreen {
    public:
        // A class declared inside a function cannot use that function's local variables or the
        // fixture's `this`. Everything the screen needs is therefore passed in and kept as
        // references, which stay valid because the screen is declared after them.
        Screen(TripsRepository& repository, CompanyDocumentStorage& storage, PdfResources& resources, const CompanyProfile& profile,
            const Trip& trip)
            : m_repository(repository), m_storage(storage), m_resources(resources), m_profile(profile), m_trip(trip)
        {
        }

        bool mounted() override { return true; }
        QCoro::Task<std::optional<Trip>> reloadTrip(QString id) override { co_return co_await m_repository.fetchTrip(id, true); }
        QCoro::Task<std::optional<DriverInstructionsAction>> chooseAction() override { co_return choice; }
        QCoro::Task<DriverInstructionsService> service() override
        {
            // Thrown inside a coroutine, the error is kept in the task and surfaces where the
            // action awaits the service. The last step of the test expects it to come out as a
            // message and an empty result, not as an exception.
            if (profileMissing)
                throw StateError(u"Company profile is required to generate driver documents"_qs);
            co_return DriverInstructionsService(m_profile.companyName, m_resources, m_storage, m_repository, systemClock());
        }
        void showProgress(const QString&) override {}
        void closeProgress() override {}
        void replaceTrip(const Trip& t) override { replaced = t; }
        QCoro::Task<DriverShareOutcome> share(DriverShareRequest request) override
        {
            EXPECT_TRUE(request.subject == u"Заявка "_qs + m_trip.tripNumber + u" - инструкции за шофьора"_qs
                || request.subject == u"Work order "_qs + m_trip.tripNumber + u" - driver instructions"_qs)
                << request.subject.toStdString();
            EXPECT_TRUE(request.pdfs.english.startsWith("%PDF"));
            co_return shareOutcome;
        }
        void copyToClipboard(const QString& text) override { clipboard = text; }
        void showMessage(const QString& text, bool) override { messages.append(text); }

        QStringList messages;
        QString clipboard;
        // Left at its default for the first share, which the action takes as "could not share":
        // the user is told that the files are stored and can be opened from the attachments.
        DriverShareOutcome shareOutcome;
        std::optional<DriverInstructionsAction> choice = DriverInstructionsAction::copyBoth;
        std::optional<Trip> replaced;
        bool profileMissing = false;

    private:
        TripsRepository& m_repository;
        CompanyDocumentStorage& m_storage;
        PdfResources& m_resources;
        const CompanyProfile& m_profile;
        const Trip& m_trip;
    } screen(*repository, *storage, resources, profile, trip);
    // These are references into the screen, so assigning `choice` or `profileMissing` changes what
    // the next run of the action is answered without building a new screen.
    QStringList& messages = screen.messages;
    const QString& clipboard = screen.clipboard;
    std::optional<DriverInstructionsAction>& choice = screen.choice;
    const std::optional<Trip>& replaced = screen.replaced;
    bool& profileMissing = screen.profileMissing;

    EXPECT_TRUE(runTask(runDriverInstructionsAction(trip, Language::english, screen)));
    EXPECT_TRUE(clipboard.contains(u"\n\n--------------------\n\n"_qs));
    EXPECT_TRUE(clipboard.startsWith(u"ПРЕВОЗ ЕООД\nИНСТРУКЦИИ ЗА ШОФЬОРА"_qs)) << clipboard.left(80).toStdString();
    // `takeLast` also removes the message, so text from an earlier run cannot satisfy a later
    // check. It needs a non-empty list, meaning that every run checked this way must have shown
    // something.
    EXPECT_EQ(messages.takeLast(), u"Bulgarian and English driver text copied"_qs);

    choice = DriverInstructionsAction::sharePdfs;
    const std::optional<Trip> shared = runTask(runDriverInstructionsAction(trip, Language::bulgarian, screen));
    ASSERT_TRUE(shared && shared->driverBriefBgUrl);
    EXPECT_EQ(replaced->driverBriefEnUrl, shared->driverBriefEnUrl);
    EXPECT_EQ(messages.takeLast(), u"PDF файловете за шофьора са запазени и могат да се отворят от прикачените файлове."_qs)
        << "an unavailable share still leaves both PDFs stored";
    EXPECT_EQ(runTask(repository->fetchTrip(trip.id, true))->driverBriefBgUrl, shared->driverBriefBgUrl);

    // One of the two written into the folder: the message names what was and what was not.
    screen.shareOutcome.result = DriverShareResult::partlyShared;
    screen.shareOutcome.written = {u"Driver_Order_BG.pdf"_qs};
    screen.shareOutcome.failed = {u"Driver_Order_EN.pdf"_qs};
    ASSERT_TRUE(runTask(runDriverInstructionsAction(trip, Language::english, screen)));
    EXPECT_EQ(messages.takeLast(),
        u"Driver PDFs saved. Written to the folder: Driver_Order_BG.pdf. Could not be written: Driver_Order_EN.pdf."_qs);
    ASSERT_TRUE(runTask(runDriverInstructionsAction(trip, Language::bulgarian, screen)));
    EXPECT_EQ(messages.takeLast(),
        u"PDF файловете за шофьора са запазени. Записани в папката: Driver_Order_BG.pdf. Не можаха да бъдат записани: Driver_Order_EN.pdf."_qs);

    profileMissing = true;
    choice = DriverInstructionsAction::copyEnglish;
    EXPECT_FALSE(runTask(runDriverInstructionsAction(trip, Language::english, screen)));
    EXPECT_EQ(messages.takeLast(), u"Could not prepare driver instructions: Company profile is required to generate driver documents"_qs);
}

TEST_F(WorkOrderDocumentsStorageTest, AttachmentBatchIsAllOrNothingAndOfTheCallersCompany)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const QString batch = newObjectUuid();
    // The path has four parts: company, work order, batch and a unique file name. Registration
    // ties the entries to the batch, so the third part must be the same id that is passed as
    // `p_upload_batch_id`.
    const QString path = companyId + u'/' + trip.id + u'/' + batch + u'/' + newObjectUuid() + u".pdf"_qs;
    runTask(client->storage().from(u"work_order_documents"_qs).upload(path, "%PDF-1.4", u"application/pdf"_qs));
    // Describes one object twice, as an address and as bucket with path, both built from the same
    // argument. The size 8 is the length of the uploaded `%PDF-1.4`, and the blanks around " CMR "
    // are there to show that the stored label is trimmed.
    const auto entry = [&](const QString& objectPath) {
        return Json{{"file_url", (u"storage://work_order_documents/"_qs + objectPath).toStdString()}, {"file_name", "cmr.pdf"},
            {"file_type", "pdf"}, {"file_size", 8}, {"label", " CMR "}, {"label_key", nullptr},
            {"storage_bucket", "work_order_documents"}, {"storage_path", objectPath.toStdString()}};
    };
    const auto registerBatch = [&](BackendClient& c, Json entries) {
        return runTask(c.rpc(u"register_work_order_document_batch"_qs,
            Json{{"p_trip_id", trip.id.toStdString()}, {"p_upload_batch_id", batch.toStdString()}, {"p_source", "erp"},
                {"p_attachments", std::move(entries)}, {"p_is_shared_externally", false}}).execute());
    };
    // One entry outside the batch folder refuses the whole batch.
    EXPECT_ANY_THROW(registerBatch(*client, Json::array({entry(path), entry(companyId + u"/other/x.pdf"_qs)})));
    // The first entry of the refused call was valid on its own, so a count of 1 here would mean
    // that the batch had been taken in part.
    EXPECT_EQ(runTask(client->from(u"trip_custom_attachments"_qs).select(u"id"_qs).eq(u"trip_id"_qs, trip.id).execute()).size(), 0u);

    auto outsider = newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    signInDispatcher(seed, *outsider, otherCompany, u"other"_qs);
    // The outsider sends the entry that is accepted for the owner a few lines later. Work order,
    // batch and path are the same, so the caller's company is the only difference.
    EXPECT_ANY_THROW(registerBatch(*outsider, Json::array({entry(path)}))) << "another company registers nothing";

    const Json rows = registerBatch(*client, Json::array({entry(path)}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("label", std::string()), "CMR");
    const Json names = runTask(client->from(u"work_order_attachment_names"_qs).select(u"name,normalized_name"_qs).execute());
    ASSERT_EQ(names.size(), 1u);
    // Registering also records the label as a reusable name, with a lower-case form beside it: "
    // CMR " becomes "CMR" and "cmr". The outsider's query below has no company filter either and
    // still gets no row.
    EXPECT_EQ(names[0].value("normalized_name", std::string()), "cmr");
    EXPECT_EQ(runTask(outsider->from(u"work_order_attachment_names"_qs).select(u"name"_qs).execute()).size(), 0u);

    // This call is expected to return normally: an exception would fail the test. The rollback
    // simply finds nothing to remove for the outsider, and the count of 1 shows it; the owner's
    // identical call then brings it to 0.
    runTask(outsider->rpc(u"rollback_work_order_document_batch"_qs,
        Json{{"p_trip_id", trip.id.toStdString()}, {"p_upload_batch_id", batch.toStdString()}}).execute());
    EXPECT_EQ(runTask(client->from(u"trip_custom_attachments"_qs).select(u"id"_qs).eq(u"trip_id"_qs, trip.id).execute()).size(), 1u)
        << "another company's rollback removes nothing";
    runTask(client->rpc(u"rollback_work_order_document_batch"_qs,
        Json{{"p_trip_id", trip.id.toStdString()}, {"p_upload_batch_id", batch.toStdString()}}).execute());
    EXPECT_EQ(runTask(client->from(u"trip_custom_attachments"_qs).select(u"id"_qs).eq(u"trip_id"_qs, trip.id).execute()).size(), 0u);
}

} // namespace
} // namespace quorvane::testing

namespace quorvane::testing {
namespace {

// The remover takes a stored document of the company away and answers true; a bucket that holds
// no company documents, a path that would leave its folder, and another company's document are
// refused with false and nothing is removed.
TEST_F(WorkOrderDocumentsStorageTest, StoredDocumentRemoverRemovesOnlyTheCompanysOwnDocuments)
{
    StorageFileOptions options;
    options.contentType = u"application/pdf"_qs;
    // The last argument is the path inside the company's folder. The object itself lies under the
    // company id, which is why the refused paths below spell out that id in front of
    // `remover/kept.pdf`.
    const QString kept = runTask(storage->uploadDocument(u"trip_custom_attachments"_qs, "%PDF-kept", options, u"remover/kept.pdf"_qs));
    const QString gone = runTask(storage->uploadDocument(u"trip_custom_attachments"_qs, "%PDF-gone", options, u"remover/gone.pdf"_qs));
    StoredDocumentRemover remover(*storage);
    EXPECT_TRUE(runTask(remover.remove(gone)));
    EXPECT_THROW(runTask(storage->downloadDocument(gone)), std::exception);

    struct Refused {
        const char* name;
        QString bucket;
        QString path;
    };
    // The climbing path leads back to a real file: for a company `c1`, `c1/../c1/remover/kept.pdf`
    // resolves to `c1/remover/kept.pdf`. A remover that resolved the path first would delete the
    // kept document, so the refusal must come from the path as written.
    const QList<Refused> refused{
        {"not a company document bucket", u"company-logos"_qs, companyId + u"/remover/kept.pdf"_qs},
        {"a path that climbs out of its folder", u"trip_custom_attachments"_qs, companyId + u"/../"_qs + companyId + u"/remover/kept.pdf"_qs},
        {"an empty path", u"trip_custom_attachments"_qs, QString()},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(runTask(remover.remove(r.bucket, r.path))) << r.name;
    EXPECT_FALSE(runTask(remover.remove(u"file:///etc/passwd"_qs)));

    // Another company's member cannot remove it through their own storage.
    auto outsider = newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Removals"_qs);
    const QString otherUser = signInDispatcher(seed, *outsider, otherCompany, u"remover"_qs);
    DocumentSession otherSession;
    otherSession.begin(otherUser, otherCompany);
    CompanyDocumentStorage other(*outsider, otherSession, otherUser, otherCompany);
    StoredDocumentRemover otherRemover(other);
    EXPECT_FALSE(runTask(otherRemover.remove(kept)));
    // Read after all the refusals, and compared by content, so this one check covers the table
    // above as well as the outsider's attempt.
    EXPECT_EQ(runTask(storage->downloadDocument(kept)), QByteArray("%PDF-kept"));
}

} // namespace
} // namespace quorvane::testing
