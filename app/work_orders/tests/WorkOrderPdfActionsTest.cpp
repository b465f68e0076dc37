// The list's PDF actions on the real local backend: a PDF made, stored, cached and opened with
// its success message; a stored PDF opened without one; a download the storage refuses named
// with its status in the screen's language.

#include "core/auth/AccountProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SignalWait.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "domain/customers/CustomerDataProviders.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "work_orders/tests/RecordingOpener.h"
#include "work_orders/tests/WorkOrderListWindowFixture.h"
#include "work_orders/tests/CompanyTrips.h"
#include "work_orders/lists/ui/WorkOrderPdfActions.h"

#include "work_orders/detail/WorkOrderDetailState.h"

#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane::testing {
namespace {

class WorkOrderPdfActionsTest : public testing::WorkOrderListWindowTest {
protected:
    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        // The profile the documents print, as the settings area hands it over.
        class ListsTransportProfile final : public WorkOrderDocumentsExtensions {
        public:
            QCoro::Task<std::optional<CompanyProfile>> fetchCompanyProfile(ProviderContainer&) const override
            {
                CompanyProfile profile;
                profile.companyName = u"Lists Transport"_qs;
                profile.vatNumber = u"BG123456789"_qs;
                co_return profile;
            }
            QString workOrderLanguage(ProviderContainer&) const override { return u"en"_qs; }
        };
        openAccount({}, {overrideCustomersRepository(), workOrderDocumentsExtensionsPoint.overrideWithValue(
            std::shared_ptr<WorkOrderDocumentsExtensions>(std::make_shared<ListsTransportProfile>()))});
        // The company the documents are stored under is known once the profile has loaded, as the
        // application waits for before its screens.
        ASSERT_TRUE(waitUntil([&] { return account->read(profileCompanyIdProvider).has_value(); }));
        window = makeWindow(QSize(900, 700));
        host = new MessageHost(window.get(), systemClock());
        new QVBoxLayout(window.get());
        window->show();
    }

    Trip numbered(const char* number)
    {
        for (const Trip& trip : testing::companyTrips(*repository))
            if (trip.tripNumber == QString::fromLatin1(number))
                return trip;
        return {};
    }

    QString storedPdfOf(const Trip& trip)
    {
        return seed.value(u"select pdf_url from public.trips where id = $1::uuid"_qs, nlohmann::json::array({trip.id.toStdString()}))
            .value_or(QString());
    }

    MessageHost* host = nullptr;
    RecordingOpener opener;
};

// The detail's PDF: made as the list makes it, it ends with the detail taking the regenerated
// work order and dropping the stop changes it showed over the old copy.
TEST_F(WorkOrderPdfActionsTest, TheDetailsPdfEndsWithTheDetailForgettingItsOldCopies)
{
    const Trip trip = numbered("W-1");
    ASSERT_FALSE(trip.id.isEmpty());
    WorkOrderPdfActions actions(window.get(), *account, &opener);
    WorkOrderDetailState detail(*account, trip, Language::english);
    detail.setNoticeSink([](DetailNotice) {}, [] {});
    detail.setStopToggle([](int, bool) -> QCoro::Task<bool> { co_return true; });
    runTask(detail.toggleStopCompleted(1, true, false));
    ASSERT_FALSE(detail.completionOverrides().isEmpty());

    runTask(detail.regenerateWorkOrderPdf([&](Trip shown) { return actions.regeneratePdf(std::move(shown)); }),
        std::chrono::seconds(30));
    const QString stored = storedPdfOf(trip);
    EXPECT_TRUE(stored.startsWith(u"storage://"_qs)) << stored.toStdString();
    EXPECT_EQ(detail.trip().pdfUrl, stored) << "the detail holds the regenerated work order";
    EXPECT_TRUE(detail.completionOverrides().isEmpty()) << "and none of the changes shown over the old copy";
    EXPECT_EQ(host->currentText(), u"PDF generated successfully"_qs);
}

TEST_F(WorkOrderPdfActionsTest, AMadePdfIsStoredOpenedAndSaidAndOpensAgainQuietly)
{
    const Trip trip = numbered("W-1");
    ASSERT_FALSE(trip.id.isEmpty());
    WorkOrderPdfActions actions(window.get(), *account, &opener);
    startOwnedTask(window.get(), u"generate"_qs, [&] { return actions.generatePdf(trip); });
    ASSERT_TRUE(waitUntil([&] { return !host->currentText().isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(host->currentText(), u"PDF generated successfully"_qs);
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::success);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().endsWith(u".pdf"_qs));
    EXPECT_GT(QFileInfo(opener.opened.first()).size(), 0);
    const QString stored = storedPdfOf(trip);
    EXPECT_TRUE(stored.startsWith(u"storage://"_qs)) << stored.toStdString();
    host->dismissCurrent();

    // Opening the stored PDF says nothing when it works.
    Trip linked = trip;
    linked.pdfUrl = stored;
    startOwnedTask(window.get(), u"open"_qs, [&] { return actions.openPdf(linked); });
    ASSERT_TRUE(waitUntil([&] { return opener.opened.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(host->currentText().isEmpty()) << host->currentText().toStdString();
}

TEST_F(WorkOrderPdfActionsTest, ADownloadTheStorageRefusesIsNamedWithItsStatus)
{
    // An address in the company's folder with nothing stored behind it.
    const Trip trip = numbered("W-2");
    const QString missing = u"storage://invoice_files/"_qs + companyId + u"/work_orders/W-2_gone.pdf"_qs;
    seed.exec(u"update public.trips set pdf_url = $2 where id = $1::uuid"_qs,
        nlohmann::json::array({trip.id.toStdString(), missing.toStdString()}));
    repository->invalidateAll();
    struct Case {
        Language language;
        const char* prefix;
    } cases[] = {{Language::english, "Failed to download PDF: "}, {Language::bulgarian, "Неуспешно изтегляне на PDF: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        AppStrings::setScope(window.get(), c.language);
        host->dismissCurrent();
        WorkOrderPdfActions actions(window.get(), *account, &opener);
        startOwnedTask(window.get(), u"open"_qs, [&] { return actions.openPdf(trip); });
        ASSERT_TRUE(waitUntil([&] { return !host->currentText().isEmpty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(host->currentText(), QString::fromUtf8(c.prefix) + u"404"_qs);
        EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
        EXPECT_TRUE(opener.opened.isEmpty());
    }
}

// The account ends (a sign-out) while the work order is read again for its PDF, the list staying:
// once the read answers nothing of the ended account is read or set, nothing is made, stored or
// opened, and no message says its end.
TEST_F(WorkOrderPdfActionsTest, NoPdfIsMadeOrOpenedForAnAccountThatEndedWhileTheWorkOrderWasRead)
{
    struct Case {
        const char* what;
        std::function<QCoro::Task<void>(WorkOrderPdfActions&, Trip)> action;
    };
    const Case cases[] = {
        {"making it", [](WorkOrderPdfActions& actions, Trip trip) { return actions.generatePdf(std::move(trip)); }},
        {"opening it", [](WorkOrderPdfActions& actions, Trip trip) { return actions.openPdf(std::move(trip)); }},
    };
    Trip trip = numbered("W-1");
    ASSERT_FALSE(trip.id.isEmpty());
    // A stored address for the opening, which is never downloaded.
    trip.pdfUrl = u"storage://invoice_files/"_qs + companyId + u"/work_orders/W-1_kept.pdf"_qs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!account)
            account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
                std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        // The read answers when the test lets it, after the account ended.
        QTimer answer;
        answer.setSingleShot(true);
        WorkOrderPdfActions::Seams seams;
        seams.reloadTrip = [&answer, trip](QString) -> QCoro::Task<std::optional<Trip>> {
            co_await nextSignal(&answer, &QTimer::timeout);
            co_return trip;
        };
        WorkOrderPdfActions actions(window.get(), *account, &opener, seams);
        bool ended = false;
        startOwnedTask(window.get(), u"endedPdf"_qs, [&]() -> QCoro::Task<void> {
            QCoro::Task<void> acting = c.action(actions, trip);
            co_await std::move(acting);
            ended = true;
        });
        account.reset();
        answer.start(0);
        ASSERT_TRUE(waitUntil([&] { return ended; }, std::chrono::seconds(20)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(host->currentText().isEmpty()) << host->currentText().toStdString();
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_TRUE(storedPdfOf(trip).isEmpty()) << storedPdfOf(trip).toStdString();
    }
}

} // namespace
} // namespace quorvane::testing
