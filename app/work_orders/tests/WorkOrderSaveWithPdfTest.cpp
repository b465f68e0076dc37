// "Save & PDF" on the real local backend: the checks stop before anything is written, the goods
// question is asked, the PDF is stored under the company and opened, and a second save of the
// same editor passes the revision check; a missing company profile saves but makes no PDF.

#include "work_orders/tests/EditorActionServicesFake.h"
#include "work_orders/tests/SaveStepsFake.h"
#include "core/auth/AccountProviders.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"
#include "work_orders/pdf/WorkOrderSendController.h"
#include "work_orders/pdf/WorkOrderEmail.h"
#include "settings/api/GmailSending.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "work_orders/tests/SendScreenFake.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/tests/EditorHostFake.h"

namespace quorvane {
namespace {

using testing::WorkOrderListPagesTest;
using testing::runTask;

ActivityFormRow pdfFormRow(const char* stopId, ActivityType type, const char* address)
{
    ActivityFormRow r;
    r.stopId = QString::fromLatin1(stopId);
    r.activity = type;
    r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-22T08:00:00Z"_qs)->microsSinceEpoch());
    r.address = QString::fromLatin1(address);
    r.location = LatLng{42.69, 23.32};
    return r;
}

// The screen of the save with the PDF: the service over the test's storage, and what was opened,
// shown and refreshed.
class PdfSaveFake : public WorkOrderPdfSaveScreen {
public:
    PdfSaveFake(const std::optional<CompanyProfile>& profile, PdfResources& resources, CompanyDocumentStorage& storage,
        DocumentCache& cache, TripsRepository& repository)
        : m_profile(profile), m_resources(resources), m_storage(storage), m_cache(cache), m_repository(repository)
    {
    }

    QCoro::Task<WorkOrderPdfService> pdfService() override
    {
        ++renders;
        co_return WorkOrderPdfService(m_profile, [] { return u"en"_qs; }, {}, m_resources, m_storage, m_cache, m_repository);
    }
    QCoro::Task<bool> openPdf(QString reference) override
    {
        opened.append(reference);
        co_return true;
    }
    void showProgress() override { ++progress; }
    void closeProgress() override {}
    void refreshWorkOrderViews() override { ++refreshed; }

    QStringList opened;
    int progress = 0;
    int refreshed = 0;
    int renders = 0;

private:
    const std::optional<CompanyProfile>& m_profile;
    PdfResources& m_resources;
    CompanyDocumentStorage& m_storage;
    DocumentCache& m_cache;
    TripsRepository& m_repository;
};

TEST_F(WorkOrderListPagesTest, SaveAndPdfChecksSavesStoresOpensAndSavesAgain)
{
    openAccount();
    ProviderContainer& account = *this->account;
    QList<ActivityFormRow> rows{pdfFormRow("s1", ActivityType::loading, "Sofia"), pdfFormRow("s2", ActivityType::unloading, "Varna")};
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>(rows));
    editor.resetForm();
    Goods goods;
    goods.id = u"g1"_qs;
    goods.quantity = 2;
    account.set(editorGoodsProvider, QList<Goods>{goods});

    // Asks about the goods with the test's answer.
    class Screen : public testing::EditorActionServicesFake {
    public:
        using EditorActionServicesFake::EditorActionServicesFake;
        QCoro::Task<bool> confirmGoodsAssignment(QList<TripActivity>, QList<Goods>, QSet<QString>) override
        {
            asked.append(u"goods"_qs);
            co_return continueWithoutGoods;
        }
        QStringList asked;
        bool continueWithoutGoods = false;
    };
    const auto screen = std::make_shared<Screen>(rows);
    QStringList& messages = screen->messages;
    QStringList& asked = screen->asked;
    bool& continueWithoutGoods = screen->continueWithoutGoods;

    testing::TempDir temp;
    DocumentSession session;
    session.begin(userId, companyId);
    DocumentCache cache(session, temp.path());
    CompanyDocumentStorage storage(*client, session, userId, companyId);
    storage.setCache(&cache);
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    std::optional<CompanyProfile> profile = CompanyProfile{};
    profile->companyName = u"Превоз ЕООД"_qs;
    const auto pdfScreen = std::make_shared<PdfSaveFake>(profile, resources, storage, cache, *repository);
    QStringList& opened = pdfScreen->opened;
    int& progress = pdfScreen->progress;
    int& refreshed = pdfScreen->refreshed;
    const auto context = [&] {
        return TripEditorActionContext{
            editor, *repository, testing::systemClock(), userId, Language::english, screen, std::make_shared<testing::SaveStepsFake>()};
    };

    // No plate: stopped first, nothing written.
    {
        auto c = context();
        EXPECT_FALSE(runTask(saveWorkOrderWithPdf(c, pdfScreen)));
    }
    EXPECT_EQ(messages.value(0), u"Vehicle plate number is required. Please enter a plate number or select a truck from the fleet."_qs);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(editor.keptTrip);

    // The goods question comes after the checks; "Go Back" saves nothing.
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CA 1234 AB"_qs));
    messages.clear();
    {
        auto c = context();
        EXPECT_FALSE(runTask(saveWorkOrderWithPdf(c, pdfScreen)));
    }
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(editor.keptTrip);
    EXPECT_EQ(progress, 0);

    continueWithoutGoods = true;
    std::optional<Trip> saved;
    {
        auto c = context();
        saved = runTask(saveWorkOrderWithPdf(c, pdfScreen));
    }
    ASSERT_TRUE(saved);
    EXPECT_EQ(progress, 1) << "the saving note shows once";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(u"storage://invoice_files/"_qs + companyId + u"/work_orders/"_qs)) << opened[0].toStdString();
    EXPECT_EQ(saved->pdfUrl, opened[0]);
    EXPECT_EQ(editor.keptTrip->pdfUrl, opened[0]);
    EXPECT_TRUE(messages.contains(u"Work order "_qs + saved->tripNumber + u" saved and PDF generated"_qs)) << messages.join(u'|').toStdString();
    EXPECT_EQ(refreshed, 1);

    // The editor holds the link's record: saving again passes the revision check.
    messages.clear();
    std::optional<Trip> again;
    {
        auto c = context();
        again = runTask(saveWorkOrderWithPdf(c, pdfScreen));
    }
    ASSERT_TRUE(again) << messages.join(u'|').toStdString();
    EXPECT_EQ(again->id, saved->id);
    EXPECT_NE(again->pdfUrl, saved->pdfUrl) << "a new PDF each time";

    // Save & Send keeps the stored PDF, opens nothing and says the e-mail step is not there yet.
    messages.clear();
    opened.clear();
    {
        auto c = context();
        runTask(saveAndSendWorkOrder(c, pdfScreen, std::make_shared<testing::SendScreenFake>()));
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(editor.keptTrip->pdfUrl, again->pdfUrl);
    EXPECT_FALSE(editor.isSaving);
    EXPECT_EQ(messages.value(messages.size() - 1), u"Error sending work order: E-mail sending is not available"_qs);

    // Before sending, a fresh PDF is made and published; the sent work order carries it.
    // The send's PDF service is the save's.
    class FreshPdfSend : public testing::SendScreenFake {
    public:
        explicit FreshPdfSend(std::shared_ptr<PdfSaveFake> pdf) : m_pdf(std::move(pdf)) {}
        QCoro::Task<WorkOrderPdfService> pdfService() override { return m_pdf->pdfService(); }

    private:
        std::shared_ptr<PdfSaveFake> m_pdf;
    };
    const auto sendScreen = std::make_shared<FreshPdfSend>(pdfScreen);
    const std::optional<Trip>& published = sendScreen->published;
    WorkOrderSendController controller(sendScreen);
    const Trip fresh = runTask(controller.regenerateWorkOrderPdf(*editor.keptTrip, std::nullopt));
    ASSERT_TRUE(published);
    EXPECT_NE(fresh.pdfUrl, again->pdfUrl);
    EXPECT_EQ(published->pdfUrl, fresh.pdfUrl);
    again = fresh;
    editor.applySavedTrip(fresh); // the editor shows the published record, as the lists do

    // Without a company profile the work order saves, but no PDF names a made-up provider.
    profile.reset();
    messages.clear();
    {
        auto c = context();
        EXPECT_FALSE(runTask(saveWorkOrderWithPdf(c, pdfScreen)));
    }
    EXPECT_TRUE(messages.contains(u"The company profile could not be loaded."_qs)) << messages.join(u'|').toStdString();
    EXPECT_EQ(runTask(repository->fetchTrip(saved->id, true))->pdfUrl, again->pdfUrl);
}

// The editor's "Save & Send" on the real local backend: the work order is saved with its PDF, and
// that stored PDF goes to the customer contact through the user's Gmail account (the fake Google
// hosts), under the work order's name, without asking or rendering again.
TEST_F(WorkOrderListPagesTest, SaveAndSendMailsTheSavedPdfToTheContact)
{
    testing::FakeHttpServer server;
    testing::GoogleOAuthFake google{server};
    openAccount({profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)),
        gmailServiceProvider.overrideWith([&](Ref&) { return testing::fakeGmailService(*client, encryption.fields, server); })});
    ProviderContainer& account = *this->account;
    const auto [access, refresh] = google.grant(u"dispatch.sofia@gmail.com"_qs);
    runTask(account.read(gmailServiceProvider)
                .storeConnection(GmailConnection{u"dispatch.sofia@gmail.com"_qs, access, refresh,
                                     testing::systemClock().now().toUtc().addSecs(3600), true},
                    {}, companyId));

    QList<ActivityFormRow> rows{pdfFormRow("s1", ActivityType::loading, "Sofia"), pdfFormRow("s2", ActivityType::unloading, "Varna")};
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>(rows));
    editor.resetForm();
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CA 1234 AB"_qs));
    account.set(editorContractorEmailProvider, std::optional<QString>(u" ops@shipper.bg "_qs));

    // Answers the question about the goods with yes.
    class Screen : public testing::EditorActionServicesFake {
    public:
        using EditorActionServicesFake::EditorActionServicesFake;
        QCoro::Task<bool> confirmGoodsAssignment(QList<TripActivity>, QList<Goods>, QSet<QString>) override
        {
            co_return true;
        }
    };
    const auto screen = std::make_shared<Screen>(rows);
    QStringList& messages = screen->messages;

    DocumentCache& cache = account.read(documentCacheProvider);
    CompanyDocumentStorage& storage = account.read(companyDocumentStorageProvider);
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    std::optional<CompanyProfile> profile = CompanyProfile{};
    profile->companyName = u"Превоз ЕООД"_qs;
    const auto pdfScreen = std::make_shared<PdfSaveFake>(profile, resources, storage, cache, *repository);
    int& renders = pdfScreen->renders;

    const auto sendScreen = std::make_shared<testing::SendScreenFake>();
    const QList<std::pair<QString, QColor>>& shown = sendScreen->messages;
    const int& dialogs = sendScreen->dialogsOpened;
    // The sender is the profile the PDF service was made with.
    class ProfileSender : public AccountWorkOrderEmailServices {
    public:
        ProfileSender(ProviderContainer& account, QString name)
            : AccountWorkOrderEmailServices(account, Language::english, [] { return true; }), m_name(std::move(name))
        {
        }
        QCoro::Task<std::optional<QString>> senderName() override { co_return m_name; }

    private:
        QString m_name;
    };
    auto services = std::make_shared<ProfileSender>(account, profile->companyName);
    SendWorkOrderEmail send = [&](WorkOrderSendController& controller, Trip trip) -> QCoro::Task<void> {
        co_await sendWorkOrderEmail(controller, services, std::move(trip), WorkOrderEmailOptions{false, false, false});
    };
    TripEditorActionContext context{
        editor, *repository, testing::systemClock(), userId, Language::english, screen, std::make_shared<testing::SaveStepsFake>()};
    runTask(saveAndSendWorkOrder(context, pdfScreen, sendScreen, send));

    ASSERT_TRUE(editor.keptTrip) << messages.join(u'|').toStdString();
    EXPECT_FALSE(editor.isSaving);
    EXPECT_EQ(renders, 1) << "the save's PDF is the one sent";
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(shown.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(shown[0].first, u"Work order sent successfully to ops@shipper.bg"_qs);
    ASSERT_EQ(google.receivedMails().size(), 1);
    const testing::GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.to, u"ops@shipper.bg"_qs);
    EXPECT_EQ(mail.subject, u"Work Order "_qs + editor.keptTrip->tripNumber + u" from Превоз ЕООД"_qs);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].fileName, u"WorkOrder_"_qs + editor.keptTrip->tripNumber + u".pdf"_qs);
    EXPECT_TRUE(mail.attachments[0].bytes.startsWith("%PDF"));
    EXPECT_TRUE(mail.html.contains(u"Sofia → Varna"_qs));
}

} // namespace
} // namespace quorvane
