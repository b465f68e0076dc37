// The per-item work of the bulk actions without a backend: one failing item among others, the
// summary's outcome, the confirmation text, the PDF file names and the PDF export that counts a
// PDF that was not stored or fetched as a failure.

#include "core/runtime/AppErrors.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "work_orders/bulk/BulkWorkOrderService.h"

#include <QDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using testing::runTask;

// The id is the number in lower case, so an expected text shows which of the two was used: "OK-1"
// gives the id "ok-1". Numbers passed here must stay within Latin-1.
Trip bulkTrip(const char* number)
{
    Trip t;
    t.id = QString::fromLatin1(number).toLower();
    t.tripNumber = QString::fromLatin1(number);
    return t;
}

TEST(BulkWorkOrderServiceTest, OneFailingItemBecomesOneErrorLineAndTheRunGoesOn)
{
    // Filled before the failing item throws, so it records each item that was started, not each
    // that succeeded, and in the order they ran.
    QStringList order;
    const BulkOperationResult result = runTask(runBulkPerItem(
        {bulkTrip("A-1"), bulkTrip("A-2"), bulkTrip("A-3")}, [&](const Trip& t) -> QCoro::Task<void> {
            order.append(t.tripNumber);
            if (t.tripNumber == u"A-2")
                throw std::runtime_error("backend refused");
            // Nothing is awaited here, so this co_return is what makes the lambda a coroutine;
            // without it the body would be a plain function that returns no task.
            co_return;
        }));
    EXPECT_EQ(order, (QStringList{u"A-1"_qs, u"A-2"_qs, u"A-3"_qs}));
    EXPECT_EQ(result.total, 3);
    EXPECT_EQ(result.succeeded, 2);
    EXPECT_EQ(result.failed, 1);
    // The line is built from the trip number and the exception's text; the id would have read
    // "a-2".
    EXPECT_EQ(result.errors, QStringList{u"Trip A-2: backend refused"_qs});
    // The per-item run only counts its successes: two items succeeded, yet no id is listed.
    EXPECT_TRUE(result.succeededIds.isEmpty());
    EXPECT_EQ(bulkOutcome(result), BulkOutcome::mixed);
}

TEST(BulkWorkOrderServiceTest, OutcomesConfirmationAndFileNames)
{
    struct Outcome {
        int succeeded, failed, total;
        BulkOutcome expected;
    };
    // An empty run, 0 of 0, counts as allSucceeded, because what makes an outcome worse is a
    // failure and not the lack of a success. With failures, one success is enough to turn
    // allFailed into mixed.
    for (const auto& o : std::vector<Outcome>{{3, 0, 3, BulkOutcome::allSucceeded}, {0, 0, 0, BulkOutcome::allSucceeded},
                                              {0, 2, 2, BulkOutcome::allFailed}, {2, 1, 3, BulkOutcome::mixed}}) {
        BulkOperationResult r;
        r.succeeded = o.succeeded;
        r.failed = o.failed;
        r.total = o.total;
        EXPECT_EQ(bulkOutcome(r), o.expected) << o.succeeded << "/" << o.failed << "/" << o.total;
    }
    // The last argument picks Bulgarian. The status goes into both texts as its raw value,
    // untranslated.
    EXPECT_EQ(bulkStatusConfirmationMessage(u"in_progress"_qs, 3, false),
              u"Update status to \"in_progress\" for 3 work order(s)?"_qs);
    EXPECT_EQ(bulkStatusConfirmationMessage(u"completed"_qs, 1, true), u"Обнови статуса на \"completed\" за 1 заявка(и)?"_qs);

    struct Name {
        const char* number;
        std::int64_t micros;
        const char* expected;
    };
    // Each character outside the kept ones becomes one underscore. "../../etc/x" gives six for
    // "../../" and one for the later slash, so no path separator survives in the name; the hyphen
    // in "WO-7" stays. "Заявка 1" gives seven, six letters and a space, which shows that
    // characters are replaced and not UTF-8 bytes. The number at the end is whole milliseconds:
    // 999 microseconds become 0.
    const std::vector<Name> names = {
        {"2025030001", 1740830400123456, "trip_2025030001_1740830400123.pdf"},  // milliseconds, rounded down
        {"WO-7", 999, "trip_WO-7_0.pdf"},
        {"../../etc/x", 1000, "trip_______etc_x_1.pdf"},
        {"Заявка 1", 2000, "trip________1_2.pdf"},
    };
    for (const auto& n : names)
        EXPECT_EQ(workOrderPdfTempFileName(QString::fromUtf8(n.number), Instant::fromUtcMicros(n.micros)),
                  QString::fromUtf8(n.expected))
            << n.number;
}

// The application's own plain failures read as such in a summary line, others by their text; a
// withdrawn language code becomes its current one.
TEST(BulkWorkOrderServiceTest, FailureTextsAndLanguageCodes)
{
    // Taking the error by value as auto keeps its concrete type, so the exception pointer holds a
    // StateError and not a sliced base. The type matters, as only StateError gets the "Exception:
    // " prefix below.
    const auto textOf = [](auto error) { return bulkItemFailureText(std::make_exception_ptr(error)); };
    EXPECT_EQ(textOf(StateError(u"Failed to delete trip: Record still exists"_qs)),
              u"Exception: Failed to delete trip: Record still exists"_qs);
    EXPECT_EQ(textOf(std::runtime_error("backend refused")), u"backend refused"_qs);

    // "bg" and "en" are the counterexamples: a code that was not withdrawn comes back as given.
    for (const auto& [given, current] : std::vector<std::pair<const char*, const char*>>{
             {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"bg", "bg"}, {"en", "en"}})
        EXPECT_EQ(currentLanguageCode(QString::fromLatin1(given)), QString::fromLatin1(current)) << given;
}

TEST(BulkWorkOrderServiceTest, PdfExportCountsAPdfNotStoredOrNotFetchedAsFailed)
{
    testing::TempDir temp;
    testing::ManualClock clock;
    QStringList opened;
    WorkOrderPdfExportSteps steps;
    // The two ways to fail differ: an empty optional means the step ended without storing a PDF,
    // while an exception brings its own text. Both have to end as one failed item.
    steps.generateAndStore = [](const Trip& t) -> QCoro::Task<std::optional<QString>> {
        if (t.tripNumber == u"NOT-STORED")
            co_return std::nullopt;
        if (t.tripNumber == u"THROWS")
            throw std::runtime_error("render failed");
        // The address carries the id, so it is in lower case, and the suffix checked in the
        // download step has to be as well.
        co_return u"stored/"_qs + t.id;
    };
    steps.download = [](const QString& address) -> QCoro::Task<std::optional<QByteArray>> {
        if (address.endsWith(u"not-fetched"))
            co_return std::nullopt;
        co_return QByteArray("%PDF-1.4 ") + address.toUtf8();
    };
    steps.openFile = [&](const QString& path) { opened.append(path); };
    steps.tempFolder = temp.path();
    // This clock moves only when told to, so the file name expected below can be computed again
    // from clock.now().
    steps.clock = &clock;

    const BulkOperationResult result = runTask(
        exportWorkOrderPdfs({bulkTrip("OK-1"), bulkTrip("NOT-STORED"), bulkTrip("NOT-FETCHED"), bulkTrip("THROWS"), bulkTrip("OK-2")}, steps));
    EXPECT_EQ(result.total, 5);
    EXPECT_EQ(result.succeeded, 2);
    EXPECT_EQ(result.failed, 3);
    // The errors keep the order of the trips. An empty optional gets a fixed text that names the
    // step, the exception keeps its own, and "OK-2" after them still goes through.
    EXPECT_EQ(result.errors, (QStringList{u"Trip NOT-STORED: The PDF was not stored"_qs,
                                          u"Trip NOT-FETCHED: The stored PDF could not be downloaded"_qs,
                                          u"Trip THROWS: render failed"_qs}));
    // An assertion that stops the test, since opened[0] is read next.
    ASSERT_EQ(opened.size(), 2);
    const QString first = workOrderPdfTempFileName(u"OK-1"_qs, clock.now());
    EXPECT_EQ(opened[0], QDir(temp.path()).filePath(first));
    // The file holds exactly the bytes that the download step returned for the address
    // "stored/ok-1".
    EXPECT_EQ(temp.read(first), QByteArray("%PDF-1.4 stored/ok-1"));

    // Neither "missing" nor "folder" exists, so storing and downloading succeed and only the
    // writing of the local file fails. That counts as a failed item too, and the list of opened
    // files stays at the two from the first run.
    steps.tempFolder = temp.filePath(u"missing/folder"_qs);
    const BulkOperationResult unwritable = runTask(exportWorkOrderPdfs({bulkTrip("OK-3")}, steps));
    EXPECT_EQ(unwritable.failed, 1);
    EXPECT_EQ(opened.size(), 2) << "nothing opened when the file could not be written";
}

} // namespace
} // namespace quorvane
