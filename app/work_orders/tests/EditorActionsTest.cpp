// The checks the editor's actions run over the stop rows, the vehicle ids kept from a loaded work
// order, and the imported document stored once and linked to one work order.

#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/ImportedDocumentAttacher.h"
#include "work_orders/editor/TripAttachmentUploader.h"
#include "work_orders/editor/TripEditorActions.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Runs the editor's checks over hand-made stop rows and work orders, then the two helpers that
// deal with files through callbacks and a fake screen. The checks are plain functions that answer
// with an error text or a result, so they need no editor. The file helpers are coroutines run to
// their end one at a time, and an exception thrown inside comes out of that run, where the tests
// catch it. Counters and recorded texts show which steps were taken and which were skipped.
ActivityFormRow stopRow(std::optional<ActivityType> type, bool timed, const char* address)
{
    ActivityFormRow r;
    // The stop id is the address in lower case, so rows with different addresses get different ids
    // without the caller giving any.
    r.stopId = QString::fromLatin1(address).toLower();
    r.activity = type;
    // The 08:00 is taken over as wall-clock time with no shift for a zone. An untimed row keeps an
    // empty time, which is what the checks report as missing.
    if (timed)
        r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-12-20T08:00:00Z"_qs)->microsSinceEpoch());
    r.address = QString::fromLatin1(address);
    return r;
}

TEST(EditorActionsTest, RouteSettingsThatAreNotSettledStopTheSave)
{
    struct Case {
        bool restoreFailed, restoring, legBusy;
        const char* english;
    };
    // With all three flags set the failed restore wins, since its message asks for a retry and
    // waiting would not help. A restore still running and a busy route leg share one message.
    const Case cases[] = {
        {false, false, false, nullptr},
        {true, true, true, "Could not load saved route settings. Retry before editing or saving the route."},
        {false, true, false, "Wait for the route settings to load and finish or discard the pending route edit before saving."},
        {false, false, true, "Wait for the route settings to load and finish or discard the pending route edit before saving."},
    };
    for (const Case& c : cases) {
        const std::optional<TextPair> blocker = routeSettingsSaveBlocker(c.restoreFailed, c.restoring, c.legBusy);
        // Both sides are optional, so a message where none is expected fails just as a wrong text
        // does.
        EXPECT_EQ(blocker ? std::optional(blocker->pick(Language::english)) : std::nullopt,
            c.english ? std::optional(QString::fromLatin1(c.english)) : std::nullopt);
    }
    // The shown text is built from three parts: the save error's prefix, the state error's own
    // "Bad state: " and the message in the chosen language.
    EXPECT_EQ(workOrderSaveErrorMessage(std::make_exception_ptr(StateError(kRouteSettingsBusy.pick(Language::bulgarian))),
                  Language::bulgarian),
        u"Грешка при запазване на заявката: Bad state: Изчакайте зареждането на настройките и завършете или отменете чакащата "
        "редакция на маршрута преди запис."_qs);
}

TEST(EditorActionsTest, RowsBecomeStopsOrAreListedAsIncomplete)
{
    // The four rows are a complete stop, a blank one, one with just a type and one without a type.
    // The blank row is dropped silently; it becomes neither a stop nor an incomplete entry.
    const QList<ActivityFormRow> rows{stopRow(ActivityType::loading, true, "Sofia"), stopRow(std::nullopt, false, ""),
        stopRow(ActivityType::unloading, false, ""), stopRow(std::nullopt, true, "Varna")};
    // With false as the fourth argument a missing plate is no error, so the rows can be checked by
    // themselves.
    const TripValidationResult result = validateVehicle(std::nullopt, rows, std::nullopt, false, Language::english);
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.activities.size(), 1);
    EXPECT_EQ(result.activities[0].address, u"Sofia"_qs);
    // An entry holds the row's position counted from 0, then whether the type, the time and the
    // address are missing. The texts count from 1, and the dropped blank row still takes up a
    // number: position 2 reads as activity 3.
    EXPECT_EQ(result.incompleteActivities, (QList<IncompleteActivity>{{2, false, true, true}, {3, true, false, false}}));
    EXPECT_EQ(incompleteActivityLine(result.incompleteActivities[0], Language::english), u"Activity 3: missing Date & Time, Address"_qs);
    EXPECT_EQ(incompleteActivityLine(result.incompleteActivities[1], Language::bulgarian), u"Дейност 4: липсват Тип дейност"_qs);

    // The same rows with a vehicle required: an empty plate and no picked truck are refused.
    EXPECT_EQ(validateVehicle(std::nullopt, rows, u""_qs, true, Language::english).error,
        u"Please select a truck or enter a plate number"_qs);
    EXPECT_TRUE(validateVehicle(std::nullopt, rows, u"  "_qs, true, Language::english).activities.size() == 1)
        << "blanks are a plate here; the save refuses them";
    // Open review codes stop the save although the plate is given, and the error lists them in the
    // order they came.
    const TripValidationResult review =
        validateVehicle(std::nullopt, rows, u"CB 1"_qs, true, Language::english, {u"missing-loading"_qs, u"missing-unloading"_qs});
    EXPECT_EQ(review.error, u"OCR import requires review before saving: missing-loading, missing-unloading"_qs);
    // The Sofia row is complete, yet no stops are handed back along with an error.
    EXPECT_TRUE(review.activities.isEmpty());
}

// The spring clock change skips 03:00-04:00 in Sofia on 29 March 2026: a stop due in that hour (a
// slot by its end) stops the save with no stops at all; a zone the database does not know, a
// date-only stop and an hour that exists pass.
TEST(EditorActionsTest, StopsDueInTheSkippedHourOfTheSpringClockChangeStopTheSave)
{
    // The zone is passed as raw text and the slot's end as a time of day without a date, the way a
    // row holds them.
    const auto due = [](const char* wall, ActivityTimeType type, const char* zone, std::optional<QTime> slotEnd = std::nullopt) {
        ActivityFormRow r = stopRow(ActivityType::unloading, true, "Plovdiv");
        // The digits are parsed as if they were UTC and then kept as wall-clock time. This is what
        // allows 03:30 on the change day to be written at all, as a conversion through the zone
        // would move it to an hour that exists.
        r.dateTime = Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(wall) + u"Z"_qs)->microsSinceEpoch());
        r.timeType = type;
        r.timeZone = QString::fromLatin1(zone);
        r.slotEnd = slotEnd;
        return r;
    };
    struct Case {
        const char* name;
        ActivityFormRow row;
        bool refused;
    };
    // The gap includes its start and excludes its end: 03:00 is refused and 04:00 passes. A slot
    // is judged by its end on the day of its start, so 01:00 to 03:15 is refused and 03:30 to
    // 05:00 is not. London's clock changes on the same day but skips 01:00 to 02:00, so 03:30
    // exists there. Blanks around a zone's name do not matter.
    const std::vector<Case> cases{
        {"fixed in the skipped hour", due("2026-03-29T03:30:00", ActivityTimeType::fixed, "Europe/Sofia"), true},
        {"deadline in the skipped hour", due("2026-03-29T03:00:00", ActivityTimeType::deadline, " Europe/Sofia "), true},
        {"slot ending in it", due("2026-03-29T01:00:00", ActivityTimeType::slot, "Europe/Sofia", QTime(3, 15)), true},
        {"slot starting in it, ending after", due("2026-03-29T03:30:00", ActivityTimeType::slot, "Europe/Sofia", QTime(5, 0)), false},
        {"the hour after", due("2026-03-29T04:00:00", ActivityTimeType::fixed, "Europe/Sofia"), false},
        {"the hour repeated in autumn", due("2026-10-25T03:30:00", ActivityTimeType::fixed, "Europe/Sofia"), false},
        {"another zone's change day", due("2026-03-29T03:30:00", ActivityTimeType::fixed, "Europe/London"), false},
        {"an unknown zone", due("2026-03-29T03:30:00", ActivityTimeType::fixed, "Mars/Olympus"), false},
        {"date only", due("2026-03-29T03:30:00", ActivityTimeType::none, "Europe/Sofia"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid first row makes the difference visible: a refusal has to drop that stop as
        // well, giving 0 and not 1.
        const QList<ActivityFormRow> rows{stopRow(ActivityType::loading, true, "Sofia"), c.row};
        const TripValidationResult result = validateVehicle(std::nullopt, rows, std::nullopt, false, Language::english);
        EXPECT_EQ(result.error.has_value(), c.refused);
        EXPECT_EQ(result.activities.size(), c.refused ? 0 : 2);
    }
    // The skipped hour is in the second row, and the message names it by that position along with
    // its zone.
    const QList<ActivityFormRow> rows{stopRow(ActivityType::loading, true, "Sofia"), cases[0].row};
    EXPECT_EQ(validateVehicle(std::nullopt, rows, std::nullopt, false, Language::english).error,
        u"Activity 2 uses a local time that does not exist in Europe/Sofia because of the spring clock change. "
        "Please choose a valid time after the DST jump."_qs);
    EXPECT_EQ(validateVehicle(std::nullopt, rows, std::nullopt, false, Language::bulgarian).error,
        u"В дейност 2 е избран местен час, който не съществува в Europe/Sofia заради пролетното преместване на часовника. "
        "Изберете валиден час след промяната."_qs);
}

// An id may be kept only while the typed plate still means the loaded vehicle; otherwise the work
// order would point to one truck and show the plate of another.
TEST(EditorActionsTest, VehicleIdsOfTheLoadedWorkOrderStayWhileItsPlateIsTyped)
{
    Trip loaded;
    loaded.truckId = u"truck-1"_qs;
    loaded.truckPlateNumber = u"CB 1234 AB"_qs;
    loaded.trailerId = u"trailer-1"_qs;
    loaded.trailerPlateNumber = u"CB 0001 EE"_qs;
    // Has an id and no plate, so its case can pass only because a picked truck comes before the
    // typed text.
    Truck picked;
    picked.id = u"picked"_qs;
    struct Case {
        std::optional<Trip> loaded;
        std::optional<Truck> picked;
        const char* typed;
        std::optional<QString> truck;
    };
    // "cb1234ab" matches the loaded "CB 1234 AB" because case and blanks are ignored. One changed
    // digit group drops the id, and so does clearing the field. Without a loaded work order there
    // is no id to keep, even for the same plate.
    for (const Case& c : {Case{loaded, std::nullopt, "cb1234ab", u"truck-1"_qs}, Case{loaded, std::nullopt, "CB 9999 AB", std::nullopt},
             Case{loaded, picked, "", u"picked"_qs}, Case{std::nullopt, std::nullopt, "CB 1234 AB", std::nullopt},
             Case{loaded, std::nullopt, "", std::nullopt}})
        EXPECT_EQ(resolveTruckId(c.loaded, c.picked, QString::fromLatin1(c.typed)), c.truck) << c.typed;
    // The trailer follows the same rule with its own plate.
    EXPECT_EQ(resolveTrailerId(loaded, std::nullopt, u"CB 0001 EE"_qs), u"trailer-1"_qs);
}

// Stored once, linked to one work order; a link that did not take keeps the stored address for
// the next save, and a save after the link returns at once.
TEST(EditorActionsTest, CarrierHistoryIsLeftAloneOnlyWhenTheCarrierVehiclesAndDriverAreUnchanged)
{
    // The fields changed below are filled in here, so setting one to another value, or clearing
    // it, is a real difference.
    Trip loaded;
    loaded.id = u"order-k"_qs;
    loaded.isForwarder = true;
    loaded.customerId = u"carrier-k"_qs;
    loaded.truckId = u"truck-k"_qs;
    loaded.truckPlateNumber = u"CA 1234 KX"_qs;
    loaded.trailerId = u"trailer-k"_qs;
    loaded.trailerPlateNumber = u"CA 9876 EE"_qs;
    loaded.driverId = u"driver-k"_qs;
    loaded.driverName = u"Ivan"_qs;
    loaded.driverPhone = u"+359 88"_qs;
    loaded.vehicleIdentityId = u"identity-k"_qs;
    loaded.trailerVehicleIdentityId = u"identity-t"_qs;

    // A case changes the saved copy through its function and states whether the carrier's details
    // still count as the same.
    struct Case {
        const char* what;
        std::function<void(Trip&)> change;
        bool unchanged;
    };
    const std::vector<Case> cases{
        {"the same", [](Trip&) {}, true},
        {"plates written otherwise, names with blanks", [](Trip& t) {
             // Plates are compared without case, blanks and dashes, and the driver's name without
             // the blanks around it, so retyping them does not count as a change.
             t.truckPlateNumber = u"ca1234kx"_qs;
             t.trailerPlateNumber = u" CA-9876-EE "_qs;
             t.driverName = u" Ivan "_qs;
         }, true},
        {"another work order", [](Trip& t) { t.id = u"order-x"_qs; }, false},
        {"no longer forwarded", [](Trip& t) { t.isForwarder = false; }, false},
        {"another carrier", [](Trip& t) { t.customerId = u"carrier-x"_qs; }, false},
        {"another truck", [](Trip& t) { t.truckId = u"truck-x"_qs; }, false},
        {"another truck plate", [](Trip& t) { t.truckPlateNumber = u"CA 1235 KX"_qs; }, false},
        {"another trailer", [](Trip& t) { t.trailerId = std::nullopt; }, false},
        {"another trailer plate", [](Trip& t) { t.trailerPlateNumber = u"CA 9877 EE"_qs; }, false},
        {"another driver", [](Trip& t) { t.driverId = u"driver-x"_qs; }, false},
        {"another driver name", [](Trip& t) { t.driverName = u"Petar"_qs; }, false},
        {"another driver phone", [](Trip& t) { t.driverPhone = u"+359 89"_qs; }, false},
        {"another vehicle identity", [](Trip& t) { t.vehicleIdentityId = std::nullopt; }, false},
        {"another trailer identity", [](Trip& t) { t.trailerVehicleIdentityId = u"identity-x"_qs; }, false},
    };
    for (const Case& c : cases) {
        // Starts from the loaded work order each time, so one case's change cannot hide behind
        // another's.
        Trip saved = loaded;
        c.change(saved);
        EXPECT_EQ(carrierAssetsUnchanged(loaded, saved), c.unchanged) << c.what;
    }
    EXPECT_FALSE(carrierAssetsUnchanged(std::nullopt, loaded)) << "a first save";
}

// Attaching has two steps, storing the bytes and writing their address into the work order, and
// either can fail alone. The counters show which of them a repeated save runs again.
TEST(EditorActionsTest, ImportedDocumentIsStoredOnceAndLinkedToOneWorkOrder)
{
    int uploads = 0;
    // The upload reads this variable by reference, so the test can change the storage's answer
    // between calls.
    std::optional<QString> storedAt = u"invoice_files/c/work_orders/1.pdf"_qs;
    // The checks inside use EXPECT because ASSERT contains a plain return, which a coroutine does
    // not allow.
    const ImportedDocumentAttacher::Upload upload = [&](QString number, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
        ++uploads;
        EXPECT_EQ(number, u"202612-00001"_qs);
        EXPECT_EQ(bytes, QByteArray("%PDF"));
        co_return std::optional<QString>(storedAt); // a copy: co_return moves from an lvalue
    };
    int links = 0;
    bool linkTakes = false;
    // The link answers with a work order in both cases and does not throw. Whether it took is
    // judged by the address in that answer.
    const ImportedDocumentAttacher::Link link = [&](QString id, QString url) -> QCoro::Task<Trip> {
        ++links;
        Trip t;
        t.id = id;
        t.tripNumber = u"202612-00001"_qs;
        if (linkTakes)
            t.pdfUrl = url;
        co_return t;
    };
    Trip saved;
    saved.id = u"t1"_qs;
    saved.tripNumber = u"202612-00001"_qs;

    // Used for the failed storing alone, so the attacher below starts with nothing stored.
    ImportedDocumentAttacher failing(QByteArray("%PDF"));
    // An address of blanks counts as none: the attacher throws before it reaches the link.
    storedAt = u"  "_qs;
    EXPECT_THROW(runTask(failing.attachTo(link, saved, upload)), StateError);
    EXPECT_EQ(links, 0) << "nothing to link without an address";

    storedAt = u"invoice_files/c/work_orders/1.pdf"_qs;
    // The failed attempt above has counted one upload already. The link counter needs no reset, as
    // it is still 0.
    uploads = 0;
    ImportedDocumentAttacher attacher(QByteArray("%PDF"));
    // Caught by hand because the message is checked too; the added failure covers the case where
    // nothing is thrown.
    try {
        runTask(attacher.attachTo(link, saved, upload));
        ADD_FAILURE() << "a link that did not take";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"The imported work-order document was not attached"_qs);
    }
    // From here the same attacher is tried again with a link that works. It still has the stored
    // address, so the upload count stays at 1.
    linkTakes = true;
    EXPECT_EQ(runTask(attacher.attachTo(link, saved, upload)).pdfUrl, storedAt);
    EXPECT_EQ(uploads, 1) << "the second save only links";
    // Once the document is linked, the attacher no longer answers for the same bytes.
    EXPECT_FALSE(attacher.holds(QByteArray("%PDF")));
    EXPECT_EQ(runTask(attacher.attachTo(link, saved, upload)).id, u"t1"_qs);
    // The first link that did not take and the second that did make 2; the third call added none.
    EXPECT_EQ(links, 2) << "linked already: returned at once";
    // The attacher stays tied to the work order it was linked to. Another id gets an exception and
    // not the quiet return that the same id gets.
    Trip other = saved;
    other.id = u"t2"_qs;
    try {
        runTask(attacher.attachTo(link, other, upload));
        ADD_FAILURE() << "used for another work order";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"An imported document belongs to one saved work order"_qs);
    }
}

// Attaching files says what it did and answers whether the files were attached; it never fails.
TEST(EditorActionsTest, AttachingFilesToASavedWorkOrder)
{
    // The account's container is built on the application's, so it is declared second and
    // destroyed first.
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // The date question (cancelled on request), the storage (failing on request) and what was shown.
    class Screen : public TripAttachmentScreen {
    public:
        // The outer optional tells whether the question was answered and the inner one holds the
        // date. Wrapping the date explicitly keeps it from being mistaken for the cancelled
        // answer.
        QCoro::Task<std::optional<std::optional<QDate>>> choosePaymentDate() override
        {
            if (cancel)
                co_return std::nullopt;
            co_return std::optional<QDate>(QDate(2027, 1, 15));
        }
        QCoro::Task<void> upload(QString id, QStringList files, bool, QString, QString, std::optional<QDate> date) override
        {
            // Thrown before the upload is recorded, so a failed one does not show up in the list
            // of uploads.
            if (fail)
                throw std::runtime_error("disk full");
            uploaded.append(id + u':' + files.join(u',') + u':' + date->toString(Qt::ISODate));
            // Runs while the uploader is still waiting for this call, which lets a test change the
            // surroundings in the middle of an upload.
            if (duringUpload)
                duringUpload();
            co_return;
        }
        void showProgress(const QString& text) override { shown.append(u"progress: "_qs + text); }
        void closeProgress() override { ++closed; }
        void invalidateAttachmentLists(const QString&) override {}
        void showMessage(const QString& text, bool error) override { shown.append((error ? u"error: "_qs : u"note: "_qs) + text); }

        QStringList shown;
        QStringList uploaded;
        int closed = 0;
        bool cancel = false;
        bool fail = false;
        std::function<void()> duringUpload;
    };
    // The uploader takes ownership of the screen, so the test keeps a reference to it, good for as
    // long as the uploader lives.
    auto owned = std::make_unique<Screen>();
    Screen& screen = *owned;
    QStringList& shown = screen.shown;
    bool& cancel = screen.cancel;
    bool& fail = screen.fail;
    Trip saved;
    saved.id = u"t1"_qs;
    struct Case {
        const char* name;
        std::optional<Trip> trip;
        QStringList files;
        bool cancel;
        bool fail;
        bool attached;
        QStringList shown;
    };
    const QStringList one{u"cmr.pdf"_qs};
    const QStringList three{u"a.pdf"_qs, u"b.jpg"_qs, u"c.png"_qs};
    // The early exits differ in what the user sees: an unsaved work order gives an error, while no
    // files and a cancelled date give nothing. Progress is shown only after the date has been
    // answered, and a failed upload becomes a message and a false answer, not an exception.
    const std::vector<Case> cases{
        {"not saved", std::nullopt, one, false, false, false, {u"error: Please save the work order first before attaching files"_qs}},
        {"no files", saved, {}, false, false, false, {}},
        {"date cancelled", saved, one, true, false, false, {}},
        {"one file", saved, one, false, false, true, {u"progress: Attaching file..."_qs, u"note: File attached successfully"_qs}},
        {"three files", saved, three, false, false, true,
            {u"progress: Attaching 3 files..."_qs, u"note: 3 files attached successfully"_qs}},
        {"failed upload", saved, one, false, true, false, {u"progress: Attaching file..."_qs, u"error: Error uploading file: disk full"_qs}},
    };
    TripAttachmentUploader uploader(account, std::move(owned), Language::english);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the shown texts start afresh for each case. The uploads and the closed notes add up
        // over the whole table and are checked after it.
        shown.clear();
        cancel = c.cancel;
        fail = c.fail;
        EXPECT_EQ(runTask(uploader.attachFiles(c.trip, c.files, false, QString(), QString())), c.attached);
        EXPECT_EQ(shown, c.shown);
    }
    // Three files go up in one call, so the two successful cases leave two entries, both with the
    // chosen date.
    EXPECT_EQ(screen.uploaded, (QStringList{u"t1:cmr.pdf:2027-01-15"_qs, u"t1:a.pdf,b.jpg,c.png:2027-01-15"_qs}));
    EXPECT_EQ(screen.closed, 3) << "the progress note closes after every upload, failed or not";

    // The account ends while the files go up: neither it nor the screen made for it is touched
    // again (no list read again, no note closed or shown), and nothing counts as attached.
    auto ending = std::make_unique<ProviderContainer>(app, ProviderScope::account);
    auto lateOwned = std::make_unique<Screen>();
    Screen& late = *lateOwned;
    // Destroys the account's container from inside the upload, so the uploader resumes with its
    // account already gone.
    late.duringUpload = [&] { ending.reset(); };
    TripAttachmentUploader lateUploader(*ending, std::move(lateOwned), Language::english);
    // False although the upload itself went through: with the account gone the outcome is no
    // longer reported as attached.
    EXPECT_FALSE(runTask(lateUploader.attachFiles(saved, one, false, QString(), QString())));
    EXPECT_EQ(late.uploaded, QStringList{u"t1:cmr.pdf:2027-01-15"_qs});
    EXPECT_EQ(late.shown, QStringList{u"progress: Attaching file..."_qs});
    // The progress note was opened before the account ended and is not closed afterwards, unlike
    // after the failed upload above.
    EXPECT_EQ(late.closed, 0);
}

} // namespace
} // namespace quorvane
