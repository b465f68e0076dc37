// The truck and driver pickers' lists (order, repeats, search), the selection bookkeeping behind the automatic fills, the typed driver name's resolution, and the drivers' driving-time texts.

#include "testing/TestSupport.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs the pickers' rules as plain functions over hand-built lists, with no widgets, providers or
// waiting. Small builders turn literals into records, and results are mostly flattened to strings
// so that one comparison covers content, order and marks. The exception is the selection tracker,
// which keeps state: there the order of edits, marks and new selections is the very thing tested.
// Driving statuses are checked first as labels and notes, then grouped by worker and shown in a
// driver's row. Plates and names are read as UTF-8 because some of them are Cyrillic, while ids
// are plain Latin.
Truck truck(const char* id, const char* plate, const char* make = nullptr, const char* type = "truck")
{
    Truck t{};
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromUtf8(plate);
    if (make)
        t.make = QString::fromLatin1(make);
    t.vehicleType = QString::fromLatin1(type);
    return t;
}

// Without a truckId the saved plate has no link to a fleet truck, and only its text can tie it to
// one.
CustomerTruck saved(const char* id, const char* customer, const char* plate, const char* truckId = nullptr)
{
    CustomerTruck s = CustomerTruck::jsonDefaults();
    s.id = QString::fromLatin1(id);
    s.customerId = QString::fromLatin1(customer);
    s.plateNumber = QString::fromUtf8(plate);
    if (truckId)
        s.truckId = QString::fromLatin1(truckId);
    return s;
}

// A star marks a prioritized option, so the expected lists check that flag along with the order.
QStringList plates(const QList<TruckOption>& options)
{
    QStringList out;
    for (const TruckOption& o : options)
        out.append(o.plateNumber + (o.prioritized ? u"*"_qs : QString()));
    return out;
}

TEST(VehiclePickerRules, TruckListPutsTheCustomersFirstAndListsEachPlateOnce)
{
    const QList<Truck> fleet{truck("t1", "CB 1111 AA", "Volvo"), truck("t2", "CB 2222 BB"), truck("r1", "CB 9999 EE", nullptr, "trailer")};
    // s2 is the same vehicle as fleet truck t2, by its link and by its plate written differently.
    // s4 repeats t1's plate under another customer and should add nothing. s3 has a Cyrillic plate
    // and no fleet counterpart.
    const QList<CustomerTruck> remembered{saved("s1", "other", "PB 5555 XX"), saved("s2", "acme", "cb-2222-bb", "t2"),
        saved("s3", "acme", "СВ 3333 СС"), saved("s4", "other", "CB 1111 AA")};
    struct Case {
        const char* name;
        std::optional<QString> customer;
        QStringList expected;
    };
    const Case cases[] = {
        // The customer's saved plate replaces the same fleet plate (normalised) as the starred entry.
        {"for a customer", u"acme"_qs, {u"cb-2222-bb*"_qs, u"СВ 3333 СС*"_qs, u"CB 1111 AA"_qs, u"PB 5555 XX"_qs}},
        // Without one the fleet's "CB 2222 BB" comes first and the saved "cb-2222-bb" is the same plate.
        {"without a customer", std::nullopt, {u"CB 1111 AA"_qs, u"CB 2222 BB"_qs, u"PB 5555 XX"_qs, u"СВ 3333 СС"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For acme the order is its own saved plates, the rest of the fleet, then other customers'
        // plates. With no customer the fleet leads, nothing is starred, and s2 and s4 both vanish
        // behind their fleet trucks.
        EXPECT_EQ(plates(buildTruckOptions(remembered, fleet, c.customer)), c.expected) << "trailers never appear";
    }
}

TEST(VehiclePickerRules, TruckSearchAndLabels)
{
    TruckOption volvo = truckOptionFromTruck(truck("t1", "CB 1111 AA", "Volvo"));
    volvo.model = u"FH16"_qs;
    // No plate here contains 4000, so the search for "4000" can succeed through the weight alone.
    volvo.totalPermittedWeightKg = 40000;
    TruckOption plain = truckOptionFromTruck(truck("t2", "PB 2222 BB"));
    const QList<TruckOption> options{volvo, plain};
    struct Case {
        const char* text;
        QStringList expected;
    };
    // The texts reach the same truck through its plate, make, model and weight in turn. The empty
    // text offers the whole list in its given order.
    const Case cases[] = {
        {"", {u"CB 1111 AA"_qs, u"PB 2222 BB"_qs}},
        {"cb1111", {u"CB 1111 AA"_qs}},     // as plates compare: case and blanks ignored
        {"СВ 1111", {u"CB 1111 AA"_qs}},    // Cyrillic look-alikes
        {"vol", {u"CB 1111 AA"_qs}},
        {"fh1", {u"CB 1111 AA"_qs}},
        {"4000", {u"CB 1111 AA"_qs}},        // the permitted weight's digits
        {"2222", {u"PB 2222 BB"_qs}},
        {"scania", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plates(offeredTruckOptions(options, QString::fromUtf8(c.text))), c.expected);
    }
    // Make and model go in brackets after the plate; an option with neither shows the bare plate,
    // without empty brackets.
    EXPECT_EQ(truckOptionLabel(volvo), u"CB 1111 AA (Volvo FH16)"_qs);
    EXPECT_EQ(truckOptionLabel(plain), u"PB 2222 BB"_qs);
}

TEST(VehiclePickerRules, AnAutomaticFillIsUndoneOnlyWhileUnedited)
{
    TruckSelectionTracker tracker(u"CB 1111 AA"_qs);
    // The same plate, however written: nothing is begun.
    EXPECT_FALSE(tracker.begin(u"cb-1111-aa"_qs).changed);
    // The token hasn't moved, so answers still on their way for this plate remain current.
    EXPECT_EQ(tracker.token(), 0);

    // A real change of plate, but nothing has been filled yet, so there is nothing to clear.
    TruckSelectionTracker::Begun b = tracker.begin(u"CB 2222 BB"_qs);
    EXPECT_TRUE(b.changed);
    EXPECT_FALSE(b.clearDriver);
    EXPECT_FALSE(b.clearTrailer);
    // Kept the way a pending read would keep it, to be compared once another truck has been
    // chosen.
    const int first = tracker.token();
    // The fill writes both; each write counts as an edit before the mark.
    tracker.trailerEdited();
    // The mark has to follow the write. An edit after the mark makes the value the user's own, so
    // marking first would let the fill's own write cancel it, and the next truck would leave the
    // old trailer in place.
    tracker.markTrailerFilled();
    tracker.driverEdited();
    tracker.markDriverFilled();
    // The user then changes the driver by hand.
    tracker.driverEdited();

    // The trailer's mark still stands, so it is to be cleared. The driver was edited after its
    // mark, so it is kept.
    b = tracker.begin(u"CB 3333 CC"_qs);
    EXPECT_TRUE(b.changed);
    EXPECT_TRUE(b.clearTrailer) << "the trailer filled for the last truck goes";
    EXPECT_FALSE(b.clearDriver) << "the driver edited since stays";
    EXPECT_FALSE(tracker.isCurrent(first)) << "a late answer for the last truck is dropped";
    EXPECT_TRUE(tracker.isCurrent(tracker.token()));

    // Fills are forgotten once a selection begins: the next truck undoes nothing.
    b = tracker.begin(u"CB 4444 DD"_qs);
    EXPECT_FALSE(b.clearTrailer);
    EXPECT_FALSE(b.clearDriver);
}

// Active and without a phone unless told otherwise.
Worker worker(const char* id, const char* name, std::optional<QString> phone = std::nullopt, bool active = true)
{
    Worker w{};
    w.id = QString::fromLatin1(id);
    w.name = QString::fromUtf8(name);
    w.phone = std::move(phone);
    w.isActive = active;
    return w;
}

// The worker link comes before the phone, so a driver with a phone but no link needs an explicit
// nullopt in between.
CustomerDriver savedDriver(const char* id, const char* customer, const char* name, std::optional<QString> driverId = std::nullopt,
    std::optional<QString> phone = std::nullopt)
{
    CustomerDriver d = CustomerDriver::jsonDefaults();
    d.id = QString::fromLatin1(id);
    d.customerId = QString::fromLatin1(customer);
    d.name = QString::fromUtf8(name);
    d.driverId = std::move(driverId);
    d.phone = std::move(phone);
    return d;
}

TEST(VehiclePickerRules, DriverListsOneEntryPerDriverWithTheWorkersCurrentName)
{
    const QList<Worker> workers{worker("w1", "Stoyan Petrov", u"+359 1"_qs), worker("w2", "Ivan Ivanov"),
        worker("w3", "Gone Away", std::nullopt, false)};
    // d1 is linked to w1 but carries an outdated name and a blank phone, which shows whether the
    // worker's current data wins. d3 is linked to w2 under another customer, and its old name and
    // phone must not appear.
    const QList<CustomerDriver> remembered{savedDriver("d1", "acme", "S. Petrov", u"w1"_qs, u" "_qs),
        savedDriver("d2", "acme", "Georgi"), savedDriver("d3", "other", "Ivan (old name)", u"w2"_qs, u"+359 7"_qs),
        savedDriver("d4", "other", "Kiril")};
    const QList<DriverOption> list = buildDriverOptions(workers, remembered, u"acme"_qs);
    QStringList shown;
    // A missing phone and an empty one look the same in this text.
    for (const DriverOption& o : list)
        shown.append(o.name + (o.prioritized ? u"*"_qs : QString()) + u'|' + o.phone.value_or(QString()));
    // The customer's linked driver takes the worker's place (starred, the worker's name and phone);
    // another customer's linked driver gives way to the worker; inactive workers are left out.
    EXPECT_EQ(shown, (QStringList{u"Stoyan Petrov*|+359 1"_qs, u"Georgi*|"_qs, u"Ivan Ivanov|"_qs, u"Kiril|"_qs}));

    struct Case {
        const char* text;
        int count;
    };
    // Runs of blanks and letter case are ignored in names. "+359" finds just Stoyan, because
    // Ivan's entry comes from the worker, who has no phone, and not from d3 with its +359 7.
    for (const Case& c : {Case{"", 4}, Case{"  stoyan   petrov ", 1}, Case{"+359", 1}, Case{"nobody", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(offeredDriverOptions(list, QString::fromUtf8(c.text)).size(), c.count);
    }
}

TEST(VehiclePickerRules, ATypedDriverNameResolvesOnlyWhenItIsUnambiguous)
{
    DriverOption a;
    a.name = u"Ivan Ivanov"_qs;
    a.phone = u"+359 1"_qs;
    a.workerId = u"w1"_qs;
    // Same name as the first, with another phone and worker: the phone is all that can tell the
    // two apart.
    DriverOption b = a;
    b.phone = u"+359 2"_qs;
    b.workerId = u"w2"_qs;
    DriverOption c;
    c.name = u"Petar"_qs;
    c.workerId = u"w3"_qs;
    const QList<DriverOption> options{a, b, c};
    struct Case {
        const char* name;
        const char* text;
        const char* phone;
        std::optional<QString> expectedWorker;
    };
    // Petar has no phone in the list, so typing one contradicts the entry and nothing is chosen,
    // although the name is unique. With two Ivans an empty phone leaves the choice open, and "
    // +359 2 " settles it on w2 once its blanks are trimmed.
    const Case cases[] = {
        {"one of that name", " petar ", "", u"w3"_qs},
        {"one of that name, another phone", "Petar", "+359 9", std::nullopt},
        {"two of that name, no phone", "ivan  ivanov", "", std::nullopt},
        {"two of that name, the phone decides", "Ivan Ivanov", " +359 2 ", u"w2"_qs},
        {"unknown", "Nobody", "", std::nullopt},
        {"empty", "  ", "", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::optional<DriverOption> chosen = commitTypedName(options, QString::fromUtf8(k.text), QString::fromUtf8(k.phone));
        // Each option has a worker, so an empty worker id here can only mean that no option was
        // chosen.
        EXPECT_EQ(chosen ? chosen->workerId : std::nullopt, k.expectedWorker);
    }

    // d1 and d3 share name and phone and differ in the customer alone; d4 and d5 can't be told
    // apart within acme.
    const QList<CustomerDriver> remembered{savedDriver("d1", "acme", "Georgi", std::nullopt, u"+359 5"_qs),
        savedDriver("d2", "acme", "Linked", u"w1"_qs), savedDriver("d3", "other", "Georgi", std::nullopt, u"+359 5"_qs),
        savedDriver("d4", "acme", "Twice"), savedDriver("d5", "acme", "Twice")};
    EXPECT_EQ(matchSavedDriver(remembered, u"acme"_qs, u" Georgi "_qs, u"+359 5"_qs)->id, u"d1"_qs);
    EXPECT_FALSE(matchSavedDriver(remembered, u"acme"_qs, u"Georgi"_qs, QString())) << "the phone must agree";
    EXPECT_FALSE(matchSavedDriver(remembered, u"acme"_qs, u"Linked"_qs, QString())) << "only drivers without a worker";
    EXPECT_FALSE(matchSavedDriver(remembered, u"acme"_qs, u"Twice"_qs, QString())) << "two of them: none";
    // Name and phone fit two saved drivers, but without a customer none is matched.
    EXPECT_FALSE(matchSavedDriver(remembered, std::nullopt, u"Georgi"_qs, u"+359 5"_qs));
}

// The default weekly and fortnight minutes lie far above the break and daily values used below, so
// they don't limit the usable time unless a case sets them. A null worker leaves the status
// without a worker id.
DriverDrivingStatus drivingStatus(TachoAvailabilityStatus availability, int untilBreak, int daily, int weekly = 3000, int fortnight = 5000,
    const char* worker = "w1")
{
    DriverDrivingStatus s;
    if (worker)
        s.workerId = QString::fromLatin1(worker);
    s.status = availability;
    s.minutesUntilBreak = untilBreak;
    s.dailyMinutesLeft = daily;
    s.weeklyMinutesLeft = weekly;
    s.fortnightMinutesLeft = fortnight;
    return s;
}

// Each status's label and note, in both languages; the usable time is the smallest time left.
TEST(VehiclePickerRules, DrivingTimeLabelsAndNotes)
{
    using Tone = DrivingTimeNote::Tone;
    struct Case {
        std::optional<DriverDrivingStatus> status;
        const char* label;
        const char* bulgarianLabel;
        Tone tone;
        const char* note;
        const char* bulgarianNote;
    };
    // The first status has 200 minutes to the break and 270 for the day, so 200 are usable: 3h
    // 20m. In the second the weekly 15 undercuts the 25 to the break. The warnings name no usable
    // time; their text follows from the status, even where minutes are left, as with the 100 to
    // the break under "unavailable".
    const Case cases[] = {
        {std::nullopt, "", "", Tone::neutral, "No linked tachograph coverage. Verify availability manually.",
            "Няма свързано покритие от тахографа. Проверете наличността ръчно."},
        {drivingStatus(TachoAvailabilityStatus::available, 200, 270), "AVAILABLE", "НАЛИЧЕН", Tone::fine,
            "3h 20m usable driving time; break in 3h 20m.", "Налично време за шофиране: 3 ч 20 мин; до почивката: 3 ч 20 мин."},
        // The weekly allowance is the tightest: the usable time is it, the break comes later.
        {drivingStatus(TachoAvailabilityStatus::breakDueSoon, 25, 300, 15), "BREAK SOON", "ПОЧИВКА СКОРО", Tone::fine,
            "0h 15m usable driving time; break in 0h 25m.", "Налично време за шофиране: 0 ч 15 мин; до почивката: 0 ч 25 мин."},
        {drivingStatus(TachoAvailabilityStatus::restRequired, 0, 300), "BREAK REQUIRED", "ИЗИСКВА СЕ ПОЧИВКА", Tone::warning,
            "Assignment warning: a 45-minute break is required before driving.",
            "Предупреждение при назначаване: преди шофиране е необходима почивка от 45 минути."},
        {drivingStatus(TachoAvailabilityStatus::unavailable, 100, 0), "REST REQUIRED", "ИЗИСКВА СЕ ОТДИХ", Tone::warning,
            "Assignment warning: a driving limit has been reached.", "Предупреждение при назначаване: достигнат е лимитът за шофиране."},
        {drivingStatus(TachoAvailabilityStatus::insufficientData, 0, 0), "CHECK DATA", "ПРОВЕРЕТЕ ДАННИТЕ", Tone::warning,
            "Assignment warning: recent tachograph coverage is incomplete.",
            "Предупреждение при назначаване: последното покритие от тахографа е непълно."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A driver without a status has no label to check, but still gets a note.
        if (c.status) {
            EXPECT_EQ(drivingStatusLabel(c.status->status, Language::english), QString::fromUtf8(c.label));
            EXPECT_EQ(drivingStatusLabel(c.status->status, Language::bulgarian), QString::fromUtf8(c.bulgarianLabel));
        }
        const DrivingTimeNote english = drivingTimeNote(c.status, Language::english);
        EXPECT_EQ(english.tone, c.tone);
        EXPECT_EQ(english.text, QString::fromUtf8(c.note));
        EXPECT_EQ(drivingTimeNote(c.status, Language::bulgarian).text, QString::fromUtf8(c.bulgarianNote));
    }
    // The smallest of 270, 540, 3360 and 90, with the fortnight as the tightest limit this time.
    EXPECT_EQ(usableDrivingMinutes(drivingStatus(TachoAvailabilityStatus::available, 270, 540, 3360, 90)), 90) << "the fortnight's";
}

// A driver row's second line: the status replaces the phone and the saved mark; a later status of
// a worker counts, one without a worker is dropped.
TEST(VehiclePickerRules, DriverRowsShowTheLatestDrivingStatus)
{
    // Two statuses for w1, where the second replaces the first, so the order of the list matters.
    // The third has no worker to be stored under.
    const QHash<QString, DriverDrivingStatus> byWorker = drivingStatusesByWorker({
        drivingStatus(TachoAvailabilityStatus::restRequired, 0, 100, 3000, 5000, "w1"),
        drivingStatus(TachoAvailabilityStatus::available, 135, 400, 3000, 5000, "w1"),
        drivingStatus(TachoAvailabilityStatus::unavailable, 0, 0, 0, 0, nullptr),
    });
    // Stops the test here if the grouping is wrong, since looking up a missing key in a QHash
    // yields a default status rather than an error.
    ASSERT_EQ(byWorker.size(), 1);
    EXPECT_EQ(byWorker.value(u"w1"_qs).status, TachoAvailabilityStatus::available);

    DriverOption worker{};
    worker.workerId = u"w1"_qs;
    worker.name = u"Elena"_qs;
    worker.jobTitle = u"Driver"_qs;
    worker.phone = u"+359 1"_qs;
    // It has a saved-driver id but neither a worker nor a job title, so its subtitle starts with
    // the phone and ends with the saved mark.
    DriverOption savedOnly{};
    savedOnly.customerDriverId = u"d1"_qs;
    savedOnly.name = u"Ivo"_qs;
    savedOnly.phone = u"+359 2"_qs;
    struct Case {
        const char* what;
        DriverOption option;
        std::optional<DriverDrivingStatus> status;
        Language language;
        const char* subtitle;
    };
    // Usable time is the smallest of 135, 400, 3000 and 5000 minutes: 135, or 2h 15m. The job
    // title stays in front in both cases, and the phone returns once there is no status to show.
    const Case cases[] = {
        {"worker with a status", worker, byWorker.value(u"w1"_qs), Language::english, "Driver · AVAILABLE • 2h 15m usable"},
        {"the same in Bulgarian", worker, byWorker.value(u"w1"_qs), Language::bulgarian, "Driver · НАЛИЧЕН • 2 ч 15 мин налично"},
        {"worker without a status", worker, std::nullopt, Language::english, "Driver · +359 1"},
        {"saved driver without a worker", savedOnly, std::nullopt, Language::bulgarian, "+359 2 · Клиентът е запазен"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driverOptionSubtitle(c.option, c.status, c.language), QString::fromUtf8(c.subtitle)) << c.what;
}

} // namespace
} // namespace quorvane
