// The editor's small rules: dates of tomorrow and the next day, numbers typed with a comma, the
// stop add and remove with the per-stop texts, and the start values of the date-range filter and the table's filter panel.

#include "core/runtime/ProviderContainer.h"
#include "core/util/DateHelpers.h"
#include "core/util/NumberText.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "testing/RunTask.h"
#include "work_orders/editor/ArrivalNotificationCheck.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/TripEditorOperations.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/EditorHostFake.h"

#include <QDateTime>

#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the editor's small rules on state that each test sets up itself: dates on a hand-set
// clock, typed texts, a route draft, or the providers of an account container that a rule reads
// and writes. Where a TripEditorState is needed, it is built on that container with a fake host.
// The two arrival tests take a fresh container for each case and pass it to expectArrivalCheck,
// which runs the check to its end and then compares answer, messages, opened section and stored
// settings.
Instant local(int y, int m, int d, int h = 0, int min = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime));
}

// Prints in local time, the zone in which local builds its instants, so the expected texts need no
// zone of their own. The milliseconds are printed so that a day start which kept a part of the old
// time would show.
QString shown(Instant i)
{
    return i.toDateTime().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs);
}

TEST(EditorSmallRulesTest, DaysRollOverMonthsAndYears)
{
    struct Case {
        Instant from;
        const char* next;
    };
    // An instant just before midnight and one exactly at midnight both move to the next date: 31
    // January 00:00 gives 1 February, not itself. 2028 is a leap year, so 28 February is followed
    // by the 29th.
    const Case cases[] = {
        {local(2026, 12, 31, 23, 59), "2027-01-01 00:00:00.000"},
        {local(2026, 1, 31, 0, 0), "2026-02-01 00:00:00.000"},
        {local(2028, 2, 28, 12, 0), "2028-02-29 00:00:00.000"},
        {local(2026, 3, 28, 22, 30), "2026-03-29 00:00:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(startOfNextDay(c.from)), QString::fromLatin1(c.next)) << shown(c.from).toStdString();
    // The clock is set to 30 April 15:00, so the answer must come from the clock passed in and not
    // from the system's date.
    testing::ManualClock clock(local(2026, 4, 30, 15, 0));
    EXPECT_EQ(shown(startOfTomorrow(clock)), u"2026-05-01 00:00:00.000"_qs);

}

// The shared reader of typed decimals against the comma rule of the imports: the same answers, but
// for the texts that spell no finite number, which it refuses.
TEST(EditorSmallRulesTest, TypedDecimalsReadAsTheCommaRuleAsks)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A comma stands for the decimal point, never for grouping. That is why "1,234.5" and "1,2,3"
    // are refused: each would have two decimal points. Spaces around a number are allowed, and an
    // exponent is read, so "1e3" is 1000.
    const Case cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {" 7 ", 7.0}, {"-0,25", -0.25}, {"1,234.5", std::nullopt}, {"", std::nullopt},
        {"  ", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"1e3", 1000.0}, {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> read = parseDecimalText(QString::fromLatin1(c.text));
        // Presence is compared before the value, and the value only when both sides have one, so a
        // wrongly accepted or refused text is reported without reading an empty optional.
        EXPECT_EQ(read.has_value(), c.value.has_value()) << c.text;
        if (read && c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
        }
    }
}

TEST(EditorSmallRulesTest, StopsComeAndGoWithTheirTexts)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    testing::ManualClock clock;
    RouteDraftController draft(clock);
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    // The draft starts with two stops, as the count of three after one addStop shows, so each text
    // list gets two entries to match. Texts and rows belong together by index alone.
    editor.stopAddressTexts = {u"Sofia"_qs, u"Varna"_qs};
    editor.stopCompanyNameTexts = {u"A"_qs, u"B"_qs};
    addStop(editor, draft);
    EXPECT_EQ(draft.rows().size(), 3);
    // The new stop gets an empty text at the end, which keeps the list as long as the rows.
    EXPECT_EQ(editor.stopAddressTexts, (QStringList{u"Sofia"_qs, u"Varna"_qs, QString()}));
    // The same index goes from the rows and from both text lists, so "Varna" and "B" move up
    // together. Removing from one list only would show a stop with another stop's company.
    removeStop(editor, draft, 0);
    EXPECT_EQ(editor.stopAddressTexts, (QStringList{u"Varna"_qs, QString()}));
    EXPECT_EQ(editor.stopCompanyNameTexts, (QStringList{u"B"_qs, QString()}));
    // Two stops are left, so index 5 names none of them and the call changes nothing.
    removeStop(editor, draft, 5);
    EXPECT_EQ(editor.stopAddressTexts.size(), 2);

    // One placed stop: nothing to route; two: a recalculation from the first leg.
    QList<ActivityFormRow> rows = draft.rows();
    rows[0].location = LatLng{42.7, 23.3};
    // The rows were edited in a copy, so they have to be handed back to the draft before a
    // recalculation is scheduled; otherwise the draft would not know the new place.
    draft.setRowsKeepingRoute(rows);
    scheduleRouteRecalculation(draft);
    EXPECT_FALSE(draft.hasPendingRecalculation());
    rows[1].location = LatLng{43.2, 27.9};
    draft.setRowsKeepingRoute(rows);
    scheduleRouteRecalculation(draft);
    EXPECT_TRUE(draft.hasPendingRecalculation());
    EXPECT_EQ(draft.pendingLeg(), 0);
}

TEST(EditorSmallRulesTest, FilterViewsStartFromWhatTheyWereGiven)
{
    DateRangeFilterState range;
    range.applyInitialRange();
    // Without an initial range the filter falls back to the last 30 days and leaves chosenRange
    // empty.
    EXPECT_EQ(range.preset, DateRangePreset::last30Days);
    EXPECT_FALSE(range.chosenRange);
    // The same state is used again: an initial range given later replaces the preset with custom
    // and becomes the chosen range.
    range.initialRange = DateTimeRange{local(2026, 1, 1), local(2026, 1, 31)};
    range.applyInitialRange();
    EXPECT_EQ(range.preset, DateRangePreset::custom);
    EXPECT_EQ(range.chosenRange, range.initialRange);
}

// Runs one of the editor's arrival checks before a save, the truck's GPS link and Gmail answering
// as the case says, and checks what it answered and said, whether it opened the arrival section,
// and the recipients and sender it left in the settings that `settings` provides.
template <typename Case, typename Check, typename Settings>
void expectArrivalCheck(ProviderContainer& account, const Case& c, Check check, const Settings& settings)
{
    QStringList messages;
    ArrivalNotificationCheckHooks hooks;
    // Each hook's answer is captured by value in the closure and not in the coroutine's frame, so
    // hooks has to stay alive until the check is done. runTask returns only then.
    hooks.hasActiveTruckProviderLink = [linked = c.linked](Truck) -> QCoro::Task<bool> { co_return linked; };
    hooks.gmailConnected = [gmail = c.gmail]() -> QCoro::Task<bool> { co_return gmail; };
    hooks.showError = [&](const QString& text) { messages.append(text); };
    const bool passed = testing::runTask(check(account, u"user-1"_qs, Language::english, hooks));
    EXPECT_EQ(passed, c.passes) << c.what;
    // The messages are joined, so a second one would show up in the text, and an empty expectation
    // means that nothing was said at all.
    EXPECT_EQ(messages.join(u'|'), QString::fromLatin1(c.message)) << c.what;
    // The section opens exactly when the check refuses, so the user sees the fields the message is
    // about; a check that passes leaves it closed.
    EXPECT_EQ(account.read(expandedEditorSectionsProvider).contains(u"arrival-notifications"_qs), !c.passes) << c.what;
    EXPECT_EQ(account.read(settings).notifyEmails, c.savedRecipients) << c.what;
    EXPECT_EQ(account.read(settings).emailSenderUserId, c.sender) << c.what;
}

TEST(ArrivalNotificationCheckTest, ALinkedTruckNeedsAChannelRecipientsAndGmail)
{
    struct Case {
        const char* what;
        bool truckPicked, linked, push, email, gmail;
        QList<QString> recipients;
        bool passes;
        const char* message;
        QList<QString> savedRecipients;
        std::optional<QString> sender;
    };
    const QList<QString> mixed{u" Ops@Acme.bg "_qs, u""_qs, u"ops@acme.bg"_qs, u"b@c.de"_qs};
    // A typed plate or a truck without a GPS link passes before channels and recipients are looked
    // at. With a link, a channel comes first, then the recipients if email is on, then Gmail. A
    // refusal leaves recipients and sender as they were, and so does an early pass. Push alone
    // clears the sender but doesn't clean the recipients.
    const Case cases[] = {
        {"typed plate only", false, true, false, true, true, mixed, true, "", mixed, u"old"_qs},
        {"no GPS link", true, false, false, false, false, {}, true, "", {}, u"old"_qs},
        {"no channel", true, true, false, false, true, mixed, false, "Choose at least one arrival notification channel.", mixed, u"old"_qs},
        {"push only drops the sender", true, true, true, false, false, mixed, true, "", mixed, std::nullopt},
        {"recipients cleaned", true, true, false, true, true, mixed, true, "", {u"ops@acme.bg"_qs, u"b@c.de"_qs}, u"user-1"_qs},
        {"no dot after the at", true, true, false, true, true, {u"ops@acme"_qs}, false, "Please enter a valid email", {u"ops@acme"_qs}, u"old"_qs},
        {"no recipient", true, true, true, true, true, {u"  "_qs}, false, "Add at least one recipient email", {u"  "_qs}, u"old"_qs},
        {"no Gmail", true, true, false, true, false, mixed, false, "Connect Gmail before enabling work order arrival emails.", mixed, u"old"_qs},
    };
    for (const Case& c : cases) {
        ProviderContainer app{{}, testing::systemClock()};
        ProviderContainer account{app, ProviderScope::account};
        TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
        TripArrivalGeofenceSettings settings = TripArrivalGeofenceSettings::jsonDefaults();
        settings.enabled = true;
        settings.pushNotification = c.push;
        settings.emailNotification = c.email;
        settings.notifyEmails = c.recipients;
        // An earlier sender tells three outcomes apart: "old" was left alone, an empty one was
        // cleared, and "user-1" was put in by the check.
        settings.emailSenderUserId = u"old"_qs;
        account.set(editorArrivalNotificationsProvider, settings);
        if (c.truckPicked)
            account.set(editorTruckProvider, std::optional<Truck>(Truck{.id = u"t1"_qs}));
        else
            account.set(editorTruckPlateProvider, std::optional<QString>(u"CA1234AB"_qs));
        expectArrivalCheck(account, c, prepareArrivalNotificationSettingsForSave, editorArrivalNotificationsProvider);
    }
}

// The predicted arrival times' check before a save, in its order: a fleet truck, its GPS link, a
// channel, the recipients, the Gmail sender.
TEST(TripEditorOperationsTest, PredictiveEtaSettingsAreCheckedInOrderAndCleanedBeforeASave)
{
    struct Case {
        const char* what;
        bool enabled, truckPicked, linked, inApp, email, gmail;
        QList<QString> recipients;
        bool passes;
        const char* message;
        QList<QString> savedRecipients;
        std::optional<QString> sender;
    };
    // Three entries make two recipients once cleaned, since the first differs from the second in
    // spaces and capitals only.
    const QList<QString> mixed{u" Ops@Acme.bg "_qs, u"ops@acme.bg"_qs, u"b@c.de"_qs};
    // Unlike the arrival check above, an enabled setting refuses a typed plate or a truck without
    // a GPS link instead of letting it pass. Switched off, it passes with nothing else asked. The
    // "typed plate only" case also lacks email and still gets the truck message, because the truck
    // is asked about first.
    const Case cases[] = {
        {"off", false, false, false, false, false, false, mixed, true, "", mixed, u"old"_qs},
        {"typed plate only", true, false, true, true, false, true, mixed, false,
            "Assign a Fleet truck to enable GPS arrival notifications.", mixed, u"old"_qs},
        {"no GPS link", true, true, false, true, false, true, mixed, false,
            "This Fleet truck needs an active GPS link before order arrival notifications can be enabled.", mixed, u"old"_qs},
        {"no channel", true, true, true, false, false, true, mixed, false, "Choose at least one arrival notification channel.", mixed,
            u"old"_qs},
        {"in-app only drops the sender", true, true, true, true, false, false, mixed, true, "", mixed, std::nullopt},
        {"recipients cleaned, the user sends", true, true, true, false, true, true, mixed, true, "", {u"ops@acme.bg"_qs, u"b@c.de"_qs},
            u"user-1"_qs},
        {"an invalid address", true, true, true, false, true, true, {u"ops@acme"_qs}, false, "Please enter a valid email",
            {u"ops@acme"_qs}, u"old"_qs},
        {"no recipient", true, true, true, true, true, true, {u" "_qs}, false, "Add at least one recipient email", {u" "_qs}, u"old"_qs},
        {"no Gmail", true, true, true, false, true, false, mixed, false, "Connect Gmail before enabling work order arrival emails.",
            mixed, u"old"_qs},
    };
    for (const Case& c : cases) {
        ProviderContainer app{{}, testing::systemClock()};
        ProviderContainer account{app, ProviderScope::account};
        TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
        TripPredictiveEtaSettings settings = TripPredictiveEtaSettings::jsonDefaults();
        settings.enabled = c.enabled;
        settings.inAppNotification = c.inApp;
        settings.emailNotification = c.email;
        settings.notifyEmails = c.recipients;
        settings.emailSenderUserId = u"old"_qs;
        account.set(editorPredictiveEtaProvider, settings);
        // Without a picked truck the provider keeps its start value; no plate is set either, since
        // the check's answer rests on the fleet truck.
        if (c.truckPicked)
            account.set(editorTruckProvider, std::optional<Truck>(Truck{.id = u"t1"_qs}));
        expectArrivalCheck(account, c, validatePredictiveEtaSettings, editorPredictiveEtaProvider);
    }
}

TEST(TripEditorOperationsTest, VehicleFieldsFollowTheWorkOrder)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    account.set(editorTruckProvider, std::optional<Truck>(Truck{.id = u"t1"_qs, .plateNumber = u"CA1"_qs}));
    account.set(editorTrailerProvider, std::optional<Truck>(Truck{.id = u"r1"_qs}));
    Worker driver;
    driver.id = u"w1"_qs;
    account.set(editorDriverProvider, std::optional<Worker>(driver));
    // The trip agrees with the picked vehicles in the truck alone: t1 is the same, while trailer
    // r2 and driver w2 differ from the picked r1 and w1.
    Trip trip = Trip::jsonDefaults();
    trip.truckId = u"t1"_qs;
    trip.truckPlateNumber = u"CA1"_qs;
    trip.trailerId = u"r2"_qs;
    trip.driverId = u"w2"_qs;
    trip.driverName = u"Stoyan"_qs;
    trip.driverPhone = u"  "_qs;
    // A picked record stays when its id is the trip's and is dropped when it is not, so the editor
    // doesn't show a trailer or driver the order doesn't have. The driver's name then comes from
    // the trip as text. A phone of blanks counts as none, and the trailer, which has no plate in
    // the trip, gets none.
    syncVehicleFieldsWithTrip(editor, trip);
    EXPECT_TRUE(account.read(editorTruckProvider));
    EXPECT_FALSE(account.read(editorTrailerProvider));
    EXPECT_FALSE(account.read(editorDriverProvider)) << "another driver was picked before";
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Stoyan"_qs);
    EXPECT_EQ(account.read(editorDriverPhoneProvider), std::nullopt);
    EXPECT_EQ(account.read(editorTrailerPlateProvider), std::nullopt);
}

TEST(ExtractedOrderApplierTest, ImportedValuesLandWhereTheyBelong)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    TripEditorState editor(account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    ExtractedOrderApplier applier(account);
    // Each start makes the earlier number out of date, so an import that is still running can tell
    // that a newer one has taken over.
    const int first = applier.beginApplication();
    const int second = applier.beginApplication();
    EXPECT_FALSE(applier.isCurrentApplication(first));
    EXPECT_TRUE(applier.isCurrentApplication(second));

    // Spaces, brackets and dashes are dropped and the leading plus is kept.
    EXPECT_EQ(applier.driverPhone(u" +359 (88) 123-45 "_qs), u"+3598812345"_qs);
    EXPECT_EQ(applier.driverPhone(u"  "_qs), std::nullopt);
    Worker driver;
    driver.phone = u"0888 111 222"_qs;
    // Set after the checks above, which need a container without a picked driver. From here on a
    // missing imported phone is answered with the driver's own, cleaned the same way: "0888 111
    // 222" becomes "0888111222".
    account.set(editorDriverProvider, std::optional<Worker>(driver));
    EXPECT_EQ(applier.driverPhone(std::nullopt), u"0888111222"_qs) << "the picked driver's phone";

    struct Case {
        const char* what;
        std::optional<QString> choice;
        QString customDays;
        std::optional<QString> terms;
        std::optional<qint64> custom;
    };
    // A preset ignores the custom days, so "90" with "12" stores no day count. " 60 " is trimmed
    // and read as 60. "sixty" can't be read, and then the choice isn't stored either: terms of
    // "custom" without days would be incomplete.
    const Case cases[] = {
        {"no choice: unchanged", std::nullopt, u""_qs, u"45"_qs, std::nullopt},
        {"a preset", u"90"_qs, u"12"_qs, u"90"_qs, std::nullopt},
        {"custom days", u"custom"_qs, u" 60 "_qs, u"custom"_qs, 60},
        {"custom days that are no number: unchanged", u"custom"_qs, u"sixty"_qs, u"45"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share one container and one applier, so both fields are put back before each;
        // "45" is what an unchanged field must still show.
        account.set(editorPaymentTermsProvider, std::optional<QString>(u"45"_qs));
        account.set(editorCustomPaymentTermsProvider, std::optional<qint64>());
        applier.buffer().paymentTerms = c.choice;
        applier.buffer().customPaymentDays = c.customDays;
        applier.applyPaymentTerms();
        EXPECT_EQ(account.read(editorPaymentTermsProvider), c.terms) << c.what;
        EXPECT_EQ(account.read(editorCustomPaymentTermsProvider), c.custom) << c.what;
    }
    // The supplier's terms are taken from the same buffer field as the customer's. The custom days
    // still hold "sixty" from the last case, which does no harm because "30" is a preset.
    applier.buffer().paymentTerms = u"30"_qs;
    applier.applySupplierPaymentTerms();
    EXPECT_EQ(account.read(editorSupplierPaymentTermsProvider), u"30"_qs);

    EXPECT_FALSE(applier.forwarderMode(TripOcrOrderMode::carrier));
    EXPECT_TRUE(applier.forwarderMode(TripOcrOrderMode::forwarder));
    account.set(editorIsForwarderProvider, true);
    EXPECT_TRUE(applier.forwarderMode(TripOcrOrderMode::unknown)) << "unknown keeps the switch";

    editor.pendingImport = QueuedDocumentImport{{}, QByteArray("pdf"), u"order.pdf"_qs};
    editor.primaryFile = u"/tmp/order.pdf"_qs;
    // The pending import belongs to the primary file. Adding a second file keeps it, as the
    // primary is still among the selected ones; the next selection leaves the primary out, and
    // both the import and the primary file are cleared.
    editor.setSelectedFiles({u"/tmp/order.pdf"_qs, u"/tmp/cmr.pdf"_qs});
    EXPECT_TRUE(editor.pendingImport);
    editor.setSelectedFiles({u"/tmp/cmr.pdf"_qs});
    EXPECT_FALSE(editor.pendingImport);
    EXPECT_FALSE(editor.primaryFile);
    EXPECT_EQ(editor.selectedFiles, QStringList{u"/tmp/cmr.pdf"_qs});
}

} // namespace
} // namespace quorvane
