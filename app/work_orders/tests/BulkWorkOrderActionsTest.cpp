// The selection bars' actions on the real local backend: the summary dialog's outcome, lines and
// errors; the status change confirmed and refused, one work order failing and the run going on;
// a deleted row the backend kept; the list's spreadsheet export by search and by query, read
// back, and with nothing to export; the selection's spreadsheet export; the PDF export without a
// company profile and with one that cannot be read.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/spreadsheet/SpreadsheetReader.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/tests/RecordingOpener.h"
#include "work_orders/tests/WorkOrderListWindowFixture.h"
#include "work_orders/tests/CompanyTrips.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "core/runtime/SignalWait.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <qcoro/qcorosignal.h>

namespace quorvane::testing {
namespace {

class BulkWorkOrderActionsTest : public testing::WorkOrderListWindowTest {
protected:
    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        // The application's customers repository, as the partners area gives it.
        openAccount({}, {overrideCustomersRepository()});
        window = makeWindow(QSize(900, 700));
        host = new MessageHost(window.get(), systemClock());
        new QVBoxLayout(window.get());
        window->show();
        files.opener = &opener;
        files.documentsFolder = [this] { return documents.path(); };
        files.tempFolder = [this] { return temp.path(); };
    }

    BulkWorkOrderActions actions() { return BulkWorkOrderActions(window.get(), *account, files); }

    QList<Trip> tripsNumbered(const QStringList& numbers)
    {
        QList<Trip> out;
        for (const Trip& trip : testing::companyTrips(*repository)) {
            if (numbers.contains(trip.tripNumber))
                out.append(trip);
        }
        return out;
    }

    // W-1 and W-3 with a third work order "W-9" of id `id` between them.
    QList<Trip> withW9Between(const QString& id)
    {
        QList<Trip> trips = tripsNumbered({u"W-1"_qs, u"W-3"_qs});
        if (trips.size() != 2)
            return trips;
        Trip third = trips.first();
        third.id = id;
        third.tripNumber = u"W-9"_qs;
        trips.insert(1, third);
        return trips;
    }

    QString statusOf(const char* number)
    {
        return *seed.value(u"select status from public.trips where company_id = $1 and trip_number = $2"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    }

    // Confirms the open confirmation sheet and gives the summary once the run has ended (none when
    // either does not come).
    QWidget* confirmAndAwaitResult()
    {
        QWidget* sheet = eventuallyShown(u"confirmSheet"_qs, 20000);
        if (!sheet)
            return nullptr;
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"confirmSheetConfirm"_qs), Qt::LeftButton);
        return eventuallyShown(u"bulkResultDialog"_qs, 20000);
    }

    QString labelText(QWidget* in, const char* name)
    {
        auto* label = in->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // The summary's error lines; none without a list.
    static QStringList errorLines(QWidget* result)
    {
        QStringList lines;
        if (auto* list = result->findChild<QListWidget*>(u"bulkResultErrors"_qs))
            for (int i = 0; i < list->count(); ++i)
                lines.append(list->item(i)->text());
        return lines;
    }

    // The account's containers made again with these application overrides; `between` runs while
    // none is open.
    void reopenAccount(std::vector<ProviderOverride> appOverrides, const std::function<void()>& between = {})
    {
        closeOpenSurfaces(window.get());
        account.reset();
        app.reset();
        if (between)
            between();
        appOverrides.push_back(overrideCustomersRepository());
        openAccount({}, std::move(appOverrides));
    }

    std::vector<SpreadsheetReadSheet> writtenWorkbook()
    {
        const QStringList files = QDir(documents.path()).entryList({u"work_orders_export_*.xlsx"_qs}, QDir::Files);
        if (files.size() != 1)
            return {};
        return readSpreadsheet(documents.read(files.first()));
    }

    MessageHost* host = nullptr;
    RecordingOpener opener;
    TempDir documents;
    TempDir temp;
    BulkActionFiles files;
};

TEST_F(BulkWorkOrderActionsTest, ResultDialogShowsTheOutcomeItsLinesAndErrors)
{
    struct Case {
        const char* name;
        BulkOperationResult result;
        BulkOutcome outcome;
        bool failedLine;
        int errorLines;
    } cases[] = {
        {"empty run", {0, 0, 0, {}, {}}, BulkOutcome::allSucceeded, false, 0},
        {"all good", {3, 0, 3, {}, {}}, BulkOutcome::allSucceeded, false, 0},
        {"mixed", {2, 1, 3, {u"Trip W-9: gone"_qs}, {}}, BulkOutcome::mixed, true, 1},
        {"all failed", {0, 2, 2, {u"Trip W-1: a"_qs, u"Trip W-2: b"_qs}, {}}, BulkOutcome::allFailed, true, 2},
    };
    for (const Case& c : cases) {
        QDialog* dialog = actions().showResultDialog(c.result, u"Status Update"_qs);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(labelText(dialog, "bulkResultTitle"), u"Status Update Result"_qs) << c.name;
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultIcon"_qs)->property("outcome").toInt(), int(c.outcome)) << c.name;
        EXPECT_EQ(labelText(dialog, "bulkResultTotal"), u"Total: %1"_qs.arg(c.result.total)) << c.name;
        EXPECT_EQ(labelText(dialog, "bulkResultSucceeded"), u"Successful: %1"_qs.arg(c.result.succeeded)) << c.name;
        EXPECT_EQ(dialog->findChild<QLabel*>(u"bulkResultFailed"_qs) != nullptr, c.failedLine) << c.name;
        auto* errors = dialog->findChild<QListWidget*>(u"bulkResultErrors"_qs);
        EXPECT_EQ(errors ? errors->count() : 0, c.errorLines) << c.name;
        if (errors) {
            EXPECT_EQ(errors->item(0)->text(), u"- "_qs + c.result.errors.first()) << c.name;
        }
        if (std::string(c.name) == "mixed") {
            // The summary is written in the screen's language when it opens: one per language.
            inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
                const bool english = suffix.endsWith(u"en"_qs);
                QDialog* shown = actions().showResultDialog(c.result, english ? u"Status Update"_qs : u"Обновяване на статус"_qs);
                applyTheme(themeOf(window.get()), shown);
                QCoreApplication::processEvents();
                shown->grab().save(QDir(screenshotDir()).filePath(u"bulk-result-mixed-"_qs + suffix + u".png"_qs));
                shown->close();
            });
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"bulkResultOk"_qs), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Bulgarian puts the action after "Резултат от ".
    AppStrings::setScope(window.get(), Language::bulgarian);
    QDialog* dialog = actions().showResultDialog({1, 0, 1, {}, {}}, u"Експорт в PDF"_qs);
    EXPECT_EQ(labelText(dialog, "bulkResultTitle"), u"Резултат от Експорт в PDF"_qs);
    EXPECT_EQ(labelText(dialog, "bulkResultTotal"), u"Общо: 1"_qs);
    dialog->close();
}

TEST_F(BulkWorkOrderActionsTest, StatusChangeRunsAfterConfirmingAndAFailedItemDoesNotStopTheRun)
{
    // A work order deleted behind the list's back sits between the two.
    QList<Trip> trips = withW9Between(u"00000000-0000-0000-0000-000000000000"_qs);
    ASSERT_EQ(trips.size(), 3);
    account->read(tripTableStateProvider).setSelectedTripIds({trips[0].id, trips[2].id});

    // Cancel changes nothing.
    startOwnedTask(window.get(), u"statusCancel"_qs, [&] { return actions().confirmBulkWorkOrderStatusUpdate(trips, u"in_progress"_qs); });
    ASSERT_NE(eventuallyShown(u"confirmSheet"_qs, 20000), nullptr);
    EXPECT_EQ(labelText(visibleWidget(u"confirmSheet"_qs), "confirmSheetMessage"),
              u"Update status to \"in_progress\" for 3 work order(s)?"_qs);
    QTest::mouseClick(visibleWidget(u"confirmSheet"_qs)->findChild<QPushButton*>(u"confirmSheetCancel"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget(u"confirmSheet"_qs) == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleWidget(u"bulkProgressDialog"_qs), nullptr);
    EXPECT_EQ(statusOf("W-1"), u"active"_qs);

    startOwnedTask(window.get(), u"statusRun"_qs, [&] { return actions().confirmBulkWorkOrderStatusUpdate(trips, u"in_progress"_qs); });
    QWidget* result = confirmAndAwaitResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(labelText(result, "bulkResultTotal"), u"Total: 3"_qs);
    EXPECT_EQ(labelText(result, "bulkResultSucceeded"), u"Successful: 2"_qs);
    EXPECT_EQ(labelText(result, "bulkResultFailed"), u"Failed: 1"_qs);
    auto* errors = result->findChild<QListWidget*>(u"bulkResultErrors"_qs);
    ASSERT_NE(errors, nullptr);
    EXPECT_TRUE(errors->item(0)->text().startsWith(u"- Trip W-9: "_qs)) << errors->item(0)->text().toStdString();
    EXPECT_EQ(visibleWidget(u"bulkProgressDialog"_qs), nullptr);
    EXPECT_EQ(statusOf("W-1"), u"in_progress"_qs);
    EXPECT_EQ(statusOf("W-3"), u"in_progress"_qs);
    EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty()) << "the run clears the selection";
}

// Three work orders where the second cannot be deleted: the summary names it, the two deleted
// ones leave the loaded page (its total lowered), the company's list and the table's selection,
// and the failed one stays everywhere.
TEST_F(BulkWorkOrderActionsTest, DeletionWithOneFailingItemTakesOnlyTheDeletedOutOfTheLists)
{
    // An id the backend refuses sits between the two.
    QList<Trip> trips = withW9Between(u"not-a-work-order"_qs);
    ASSERT_EQ(trips.size(), 3);
    TripListController& list = account->read(tripListProvider);
    runTask(list.refresh());
    ASSERT_EQ(list.state().items.size(), 4);
    ASSERT_TRUE(waitUntil([&] { return account->read(tripsRepositoryProvider).isInvalidationFeedReady(); }));
    account->read(tripTableStateProvider).setSelectedTripIds({trips[0].id, trips[2].id});

    startOwnedTask(window.get(), u"deleteRun"_qs, [&] { return actions().deleteTrips(trips); });
    QWidget* result = confirmAndAwaitResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(labelText(result, "bulkResultTotal"), u"Total: 3"_qs);
    EXPECT_EQ(labelText(result, "bulkResultSucceeded"), u"Successful: 2"_qs);
    auto* errors = result->findChild<QListWidget*>(u"bulkResultErrors"_qs);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->count(), 1);
    EXPECT_TRUE(errors->item(0)->text().startsWith(u"- Trip W-9: "_qs)) << errors->item(0)->text().toStdString();

    // A reload that was already on its way (the realtime echo of the deletion starts more) may land
    // after the removal: the lists settle without the deleted work orders.
    const auto sortedNumbers = [](const QList<Trip>& trips) {
        QStringList numbers = numbersOf(trips);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    const QStringList left{u"W-2"_qs, u"W-4"_qs};
    EXPECT_TRUE(waitUntil([&] { return sortedNumbers(list.state().items) == left && !list.state().isLoading; }))
        << sortedNumbers(list.state().items).join(u',').toStdString();
    EXPECT_TRUE(waitUntil([&] { return list.state().totalCount == 2; }));
    EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty());
    EXPECT_EQ(*seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
              u"2"_qs);
}

// The backend's chain, except that a delete of the kept work order is answered as done while
// its row stays.
class KeepingOneRow final : public BackendHttpClient {
public:
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        if (request.method == "DELETE" && request.url.path().endsWith(u"/rest/v1/trips"_qs) && !keptId.isEmpty()
            && request.url.query(QUrl::FullyDecoded).contains(keptId)) {
            BackendResponse done;
            done.statusCode = 200;
            done.body = "[]";
            done.url = request.url;
            done.headers = {{"Content-Type", "application/json"}};
            co_return done;
        }
        co_return co_await m_inner->send(std::move(request));
    }
    QString keptId;

private:
    std::shared_ptr<BackendHttpClient> m_inner = buildBackendHttpClient(nullptr, systemClock());
};

// The backend answers the delete of W-3 but keeps its row: the re-read finds it, the summary
// names it and it is still there.
TEST_F(BulkWorkOrderActionsTest, DeletionOfARowTheBackendKeepsIsReportedAsAFailure)
{
    const QList<Trip> trips = tripsNumbered({u"W-1"_qs, u"W-3"_qs});
    ASSERT_EQ(trips.size(), 2);
    // A colleague of the same company whose deletes of W-3 the backend answers without deleting.
    auto keeping = std::make_shared<KeepingOneRow>();
    keeping->keptId = trips[0].tripNumber == u"W-3"_qs ? trips[0].id : trips[1].id;
    reopenAccount({}, [&] {
        repository.reset();
        client->abortInFlight();
        client = newBackendClient(keeping);
        userId = signIn(*client, companyId);
    });

    startOwnedTask(window.get(), u"deleteKept"_qs, [&] { return actions().deleteTrips(trips); });
    QWidget* result = confirmAndAwaitResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(labelText(result, "bulkResultSucceeded"), u"Successful: 1"_qs);
    EXPECT_EQ(labelText(result, "bulkResultFailed"), u"Failed: 1"_qs);
    EXPECT_EQ(errorLines(result), QStringList{u"- Trip W-3: Exception: Failed to delete trip: Record still exists"_qs});
    EXPECT_EQ(*seed.value(u"select string_agg(trip_number, ',' order by trip_number) from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
              u"W-2,W-3,W-4"_qs);
}

TEST_F(BulkWorkOrderActionsTest, AnOperationThatThrowsLeavesTheProgressDialogWithItsError)
{
    account->read(tripTableStateProvider).setSelectedTripIds({u"a"_qs});
    startOwnedTask(window.get(), u"throwing"_qs, [&] {
        return actions().runWithProgressAndWait(u"Working..."_qs,
            []() -> QCoro::Task<BulkOperationResult> { throw StateError(u"backend gone"_qs); }, u"Status Update"_qs);
    });
    ASSERT_TRUE(waitUntil([&] {
        QWidget* progress = visibleWidget(u"bulkProgressDialog"_qs);
        return progress && labelText(progress, "bulkProgressError") == u"backend gone"_qs;
    }));
    QWidget* progress = visibleWidget(u"bulkProgressDialog"_qs);
    EXPECT_EQ(labelText(progress, "bulkProgressMessage"), u"Operation failed"_qs);
    // The error icon over the title, the one action a filled Close.
    EXPECT_NE(progress->findChild<QLabel*>(u"bulkProgressErrorIcon"_qs), nullptr);
    EXPECT_EQ(progress->findChild<QPushButton*>(u"bulkProgressClose"_qs)->property("variant").toString(), u"filled"_qs);
    EXPECT_EQ(visibleWidget(u"bulkResultDialog"_qs), nullptr);
    EXPECT_FALSE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty()) << "nothing is cleaned up";
    // Escape does not close it; its Close does.
    static_cast<QDialog*>(progress)->reject();
    EXPECT_NE(visibleWidget(u"bulkProgressDialog"_qs), nullptr);
    QTest::mouseClick(progress->findChild<QPushButton*>(u"bulkProgressClose"_qs), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return visibleWidget(u"bulkProgressDialog"_qs) == nullptr; }));
}

// A run whose progress dialog went before it ended drops its result: no completion, no summary.
TEST_F(BulkWorkOrderActionsTest, AResultAfterTheProgressDialogWentCallsNothing)
{
    QTimer answer;
    answer.setSingleShot(true);
    bool completed = false;
    bool ended = false;
    startOwnedTask(window.get(), u"late"_qs, [&]() -> QCoro::Task<void> {
        QCoro::Task<> running = actions().runWithProgressAndWait(u"Working..."_qs,
            [&answer]() -> QCoro::Task<BulkOperationResult> {
                co_await nextSignal(&answer, &QTimer::timeout);
                co_return BulkOperationResult{1, 0, 1, {}, {}};
            },
            u"Status Update"_qs, [&completed](const BulkOperationResult&) { completed = true; });
        co_await std::move(running);
        ended = true;
    });
    QWidget* progress = eventuallyShown(u"bulkProgressDialog"_qs, 20000);
    ASSERT_NE(progress, nullptr);
    delete progress;
    answer.start(0);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(visibleWidget(u"bulkResultDialog"_qs), nullptr);
}

// The account ends (a sign-out) while a bulk change waits: at its question, or while the first
// work order's delete waits for the backend's answer. Confirmed or answered afterwards, nothing
// more of the ended account is written, and no progress or summary shows.
TEST_F(BulkWorkOrderActionsTest, ABulkChangeWritesNothingOnceItsAccountEnded)
{
    enum class Ends { atTheQuestion, whileTheFirstDeleteWaits };
    struct Case {
        const char* what;
        Ends ends;
        std::function<QCoro::Task<>(BulkWorkOrderActions, QList<Trip>)> run;
        // Whether W-1, the first, went before the account ended.
        bool firstDeleted;
    };
    const Case cases[] = {
        {"status change confirmed after the sign-out", Ends::atTheQuestion,
            [](BulkWorkOrderActions actions, QList<Trip> trips) { return actions.confirmBulkWorkOrderStatusUpdate(trips, u"in_progress"_qs); },
            false},
        {"deletion confirmed after the sign-out", Ends::atTheQuestion,
            [](BulkWorkOrderActions actions, QList<Trip> trips) { return actions.deleteTrips(trips); }, false},
        {"deletion whose account ends while its first delete waits", Ends::whileTheFirstDeleteWaits,
            [](BulkWorkOrderActions actions, QList<Trip> trips) { return actions.deleteTrips(trips); }, true},
    };
    const QList<Trip> trips = tripsNumbered({u"W-1"_qs, u"W-3"_qs});
    ASSERT_EQ(trips.size(), 2);
    // W-1 first, so that the first delete is W-1's.
    const QList<Trip> ordered = trips.first().tripNumber == u"W-1"_qs ? trips : QList<Trip>{trips[1], trips[0]};
    HeldRequests held;
    reopenAccount({}, [&] {
        repository.reset();
        client->abortInFlight();
        client = newBackendClient(held.http());
        userId = signIn(*client, companyId);
    });
    // The company's work orders, "number:status" by number.
    const auto workOrders = [&] {
        return *seed.value(u"select string_agg(trip_number || ':' || status, ',' order by trip_number) from public.trips "
                           "where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };
    const QString untouched = workOrders();
    ASSERT_TRUE(untouched.startsWith(u"W-1:active,W-2:"_qs)) << untouched.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(workOrders(), untouched);
        if (!account)
            reopenAccount({});
        const int turn = held.http()->sent;
        if (c.ends == Ends::whileTheFirstDeleteWaits)
            held.hold(HeldRequest{"DELETE", u"/rest/v1/trips"_qs});
        bool ended = false;
        startOwnedTask(window.get(), u"endedBulkChange"_qs, [&, c]() -> QCoro::Task<void> {
            QCoro::Task<> running = c.run(actions(), ordered);
            co_await std::move(running);
            ended = true;
        });
        QWidget* sheet = eventuallyShown(u"confirmSheet"_qs, 20000);
        ASSERT_NE(sheet, nullptr);
        if (c.ends == Ends::atTheQuestion)
            account.reset();
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"confirmSheetConfirm"_qs), Qt::LeftButton);
        if (c.ends == Ends::whileTheFirstDeleteWaits) {
            ASSERT_TRUE(waitUntil([&] { return held.http()->answered.contains(turn); }, std::chrono::seconds(20)));
            account.reset();
            held.holdNothing();
            held.http()->releaseBelow(held.http()->sent);
        }
        ASSERT_TRUE(waitUntil([&] { return ended; }, std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return held.http()->inFlight == 0; }, std::chrono::seconds(20)));
        QCoreApplication::processEvents();
        EXPECT_EQ(visibleWidget(u"bulkResultDialog"_qs), nullptr);
        if (c.ends == Ends::atTheQuestion) {
            EXPECT_EQ(visibleWidget(u"bulkProgressDialog"_qs), nullptr);
        }
        EXPECT_EQ(workOrders(), c.firstDeleted ? QString(untouched).remove(u"W-1:active,"_qs) : untouched);
        closeOpenSurfaces(window.get());
    }
}

TEST_F(BulkWorkOrderActionsTest, ListExportBySearchByQueryAndWithNothingToExport)
{
    // The search narrows the company's work orders to Acme's two.
    account->read(workOrderSearchFiltersProvider).applyWorkOrderSearch(u"Acme"_qs);
    runTask(exportWorkOrdersFromList(window.get(), *account, std::nullopt, files));
    EXPECT_EQ(host->currentText(), u"Export Excel: 2 items"_qs);
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::success);
    std::vector<SpreadsheetReadSheet> sheets = writtenWorkbook();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].text(0, 0), u"Work Order Number"_qs);
    QStringList numbers{sheets[0].text(1, 0), sheets[0].text(2, 0)};
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{u"W-1"_qs, u"W-3"_qs}));
    EXPECT_TRUE(sheets[0].text(3, 0).isEmpty());
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().startsWith(documents.path()));
    for (const QString& name : QDir(documents.path()).entryList(QDir::Files))
        QFile::remove(documents.filePath(name));
    host->dismissCurrent();

    // With a query: every work order matching it, in Bulgarian headers for a Bulgarian screen.
    AppStrings::setScope(window.get(), Language::bulgarian);
    runTask(exportWorkOrdersFromList(window.get(), *account, query(TripSortOption::tripNumberAsc), files));
    EXPECT_EQ(host->currentText(), u"Експорт в Excel: 4 артикули"_qs);
    sheets = writtenWorkbook();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].text(0, 0), u"Номер на заявка"_qs);
    EXPECT_EQ(sheets[0].text(4, 0).isEmpty(), false);
    for (const QString& name : QDir(documents.path()).entryList(QDir::Files))
        QFile::remove(documents.filePath(name));
    host->dismissCurrent();

    // Nothing matches: no file, the plain message.
    AppStrings::setScope(window.get(), Language::english);
    account->read(workOrderSearchFiltersProvider).applyWorkOrderSearch(u"nobody-ships-this"_qs);
    runTask(exportWorkOrdersFromList(window.get(), *account, std::nullopt, files));
    EXPECT_EQ(host->currentText(), u"No matching results"_qs);
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::floating);
    EXPECT_TRUE(QDir(documents.path()).entryList(QDir::Files).isEmpty());
    host->dismissCurrent();

    // A documents folder that cannot be had fails with the reason.
    files.documentsFolder = [] { return QString(); };
    runTask(exportWorkOrdersFromList(window.get(), *account, query(TripSortOption::tripNumberAsc), files));
    EXPECT_TRUE(host->currentText().startsWith(u"Failed to export Excel: "_qs)) << host->currentText().toStdString();
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
}

TEST_F(BulkWorkOrderActionsTest, SelectionExportWritesTheSheetAndClearsTheSelection)
{
    const QList<Trip> trips = tripsNumbered({u"W-2"_qs, u"W-4"_qs});
    account->read(tripTableStateProvider).setSelectedTripIds({trips[0].id, trips[1].id});
    runTask(actions().exportExcel(trips));
    EXPECT_EQ(host->currentText(), u"Exported 2 work order(s) to Excel"_qs);
    EXPECT_TRUE(account->read(tripTableStateProvider).state().selectedTripIds.isEmpty());
    const std::vector<SpreadsheetReadSheet> sheets = writtenWorkbook();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_FALSE(sheets[0].text(2, 0).isEmpty());
    EXPECT_TRUE(sheets[0].text(3, 0).isEmpty());
}

TEST_F(BulkWorkOrderActionsTest, PdfExportWithoutACompanyProfileFailsEveryWorkOrderOnce)
{
    const QList<Trip> trips = tripsNumbered({u"W-1"_qs, u"W-2"_qs, u"W-3"_qs});
    startOwnedTask(window.get(), u"pdfs"_qs, [&] { return actions().exportPdfs(trips); });
    QWidget* result = eventuallyShown(u"bulkResultDialog"_qs, 20000);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(labelText(result, "bulkResultTitle"), u"PDF Export Result"_qs);
    EXPECT_EQ(labelText(result, "bulkResultFailed"), u"Failed: 3"_qs);
    auto* errors = result->findChild<QListWidget*>(u"bulkResultErrors"_qs);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->count(), 1);
    EXPECT_EQ(errors->item(0)->text(), u"- Company profile not found. Please set up your company profile first."_qs);
    EXPECT_TRUE(opener.opened.isEmpty());
}

// A profile that cannot be read fails every work order with one line naming the read's error, and
// no PDF is made or opened.
TEST_F(BulkWorkOrderActionsTest, PdfExportWhoseCompanyProfileCannotBeReadSaysWhy)
{
    const QList<Trip> trips = tripsNumbered({u"W-1"_qs, u"W-2"_qs});
    class UnreadableProfile final : public WorkOrderDocumentsExtensions {
    public:
        QCoro::Task<std::optional<CompanyProfile>> fetchCompanyProfile(ProviderContainer&) const override
        {
            throw StateError(u"company_profiles is unreachable"_qs);
            co_return std::nullopt;
        }
        QString workOrderLanguage(ProviderContainer&) const override { return u"en"_qs; }
    };
    reopenAccount({workOrderDocumentsExtensionsPoint.overrideWithValue(
        std::shared_ptr<WorkOrderDocumentsExtensions>(std::make_shared<UnreadableProfile>()))});

    startOwnedTask(window.get(), u"pdfs"_qs, [&] { return actions().exportPdfs(trips); });
    QWidget* result = eventuallyShown(u"bulkResultDialog"_qs, 20000);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(labelText(result, "bulkResultFailed"), u"Failed: 2"_qs);
    EXPECT_EQ(errorLines(result), QStringList{u"- Failed to fetch company profile: company_profiles is unreachable"_qs});
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace quorvane::testing
