// The home dashboard's rules without a window: the urgency buckets, their counts and days text, the
// grouping of the cards, the maintenance status line, the busy flag and the periodic reload.

#include "insights/api/HomeActionRunner.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDashboardTick.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the dashboard's rules as plain functions: builders make documents and service items, and
// the tests compare the returned buckets, counts, texts and locations with tables of expected
// values. The busy flag and the reload tick depend on time, so their tests hold a ManualClock,
// advance it by hand and then process events so that whatever was waiting can go on. Nothing here
// waits for real minutes to pass.
ExpiringDocument document(const QString& id, qint64 days)
{
    ExpiringDocument d;
    d.id = id;
    d.daysUntilExpiration = days;
    d.entityType = u"truck"_qs;
    // The slash is there on purpose: it shows whether an id is percent-encoded when it goes into a
    // location.
    d.entityId = u"t/1"_qs;
    return d;
}

TEST(HomeDocumentRulesTest, UrgencyBucketsAndDaysTextInBothLanguages)
{
    struct Case {
        qint64 days;
        DocumentUrgency urgency;
        HomeColourRole colour;
        const char* english;
        const char* bulgarian;
    };
    // The days stand on both sides of each limit: 7 and 8, 14 and 15, with -1 and 0 around the day
    // of expiry. 45 still falls under notice. Expired and critical share the danger colour, so the
    // urgency is compared separately. A past day loses its sign in the text: -1 reads "1d ago".
    const Case cases[] = {
        {-1, DocumentUrgency::expired, HomeColourRole::danger, "1d ago", "преди 1д"},
        {0, DocumentUrgency::critical, HomeColourRole::danger, "0 days", "0 дни"},
        {7, DocumentUrgency::critical, HomeColourRole::danger, "7 days", "7 дни"},
        {8, DocumentUrgency::warning, HomeColourRole::warning, "8 days", "8 дни"},
        {14, DocumentUrgency::warning, HomeColourRole::warning, "14 days", "14 дни"},
        {15, DocumentUrgency::notice, HomeColourRole::info, "15 days", "15 дни"},
        {30, DocumentUrgency::notice, HomeColourRole::info, "30 days", "30 дни"},
        {45, DocumentUrgency::notice, HomeColourRole::info, "45 days", "45 дни"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(documentUrgencyOf(c.days), c.urgency);
        // The bucket taken from a whole document must agree with the one taken from its bare
        // number of days.
        EXPECT_EQ(urgencyOf(document(u"d"_qs, c.days)), c.urgency);
        EXPECT_EQ(urgencyColour(c.urgency), c.colour);
        EXPECT_EQ(expiringDaysText(c.days, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(expiringDaysText(c.days, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    EXPECT_EQ(urgencyLabel(DocumentUrgency::critical).english(), u"Critical (0-7 days)"_qs);
    EXPECT_EQ(urgencyLabel(DocumentUrgency::notice).bulgarian(), u"Известие (15-30 дни)"_qs);
}

TEST(HomeDocumentRulesTest, TheBackendsGroupsCountTheUrgentAndEveryDocument)
{
    // The counts are the backend's, not the documents sent with a group (its first two at most).
    const auto group = [](DocumentUrgency urgency, qint64 count, QList<ExpiringDocument> first) {
        ExpiringDocumentGroup made;
        made.urgency = urgency;
        made.count = count;
        made.documents = std::move(first);
        return made;
    };
    // The notice group says 3000 but carries two documents, so a sum over the documents sent would
    // give 5 instead of 3003.
    const QList<ExpiringDocumentGroup> groups{group(DocumentUrgency::expired, 1, {document(u"e1"_qs, -4)}),
        group(DocumentUrgency::critical, 0, {}),
        group(DocumentUrgency::warning, 2, {document(u"w1"_qs, 9), document(u"w2"_qs, 12)}),
        group(DocumentUrgency::notice, 3000, {document(u"n1"_qs, 16), document(u"n2"_qs, 20)})};
    // Urgent means expired plus critical: 1 + 0 here. Without the first two groups, as in mid(2)
    // below, nothing urgent is left, although warning and notice still hold documents.
    EXPECT_EQ(urgentDocumentCount(groups), 1);
    EXPECT_EQ(expiringDocumentCount(groups), 3003);
    EXPECT_EQ(urgentDocumentCount(groups.mid(2)), 0);
    EXPECT_EQ(expiringDocumentCount({}), 0);

    // Two in a bucket show both and no "more" line; three leave one out.
    EXPECT_EQ(moreText(2 - 2, Language::english), QString());
    // The caller passes the number left out, not the size of the bucket: three documents with two
    // shown give 1.
    EXPECT_EQ(moreText(3 - 2, Language::english), u"+1 more"_qs);
    EXPECT_EQ(moreText(3, Language::bulgarian), u"+3 още"_qs);

    // The id "t/1" becomes "t%2F1"; left as it is, its slash would read as one more step in the
    // path.
    EXPECT_EQ(expiringDocumentOwnerLocation(document(u"d"_qs, 1)), u"/transport/fleet/trucks/t%2F1"_qs);
    ExpiringDocument person = document(u"p"_qs, 1);
    // A worker's document leads to the list of workers, so the entity id plays no part in the
    // location.
    person.entityType = u"worker"_qs;
    EXPECT_EQ(expiringDocumentOwnerLocation(person), u"/people/workers"_qs);
}

// The backend names a worker's document of no name of its own by its type's stored value: the row
// shows the type's name in the screen's language; names given by people stay as they are.
TEST(HomeDocumentRulesTest, AWorkersDocumentOfNoNameShowsItsTypesName)
{
    // A title is replaced when the owner is a worker and the title equals a known document type.
    // "ADR certificate" differs from its type, "somethingNew" is not a known type and "insurance"
    // belongs to a truck, so these three stay as they are in both languages.
    const struct {
        const char* entityType;
        const char* documentType;
        const char* title;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {"worker", "drivingLicense", "drivingLicense", "Driving License", "Шофьорска книжка"},
        {"worker", "medicalCertificate", "medicalCertificate", "Medical Certificate", "Медицинско удостоверение"},
        {"worker", "custom", "custom", "Custom Document", "Друг документ"},
        {"worker", "custom", "ADR certificate", "ADR certificate", "ADR certificate"},
        {"worker", "somethingNew", "somethingNew", "somethingNew", "somethingNew"},
        {"truck", "insurance", "insurance", "insurance", "insurance"},
        {"truck", "technical_inspection", "Annual inspection", "Annual inspection", "Annual inspection"},
    };
    for (const auto& c : cases) {
        ExpiringDocument d = document(u"d"_qs, 3);
        d.entityType = QString::fromUtf8(c.entityType);
        d.documentType = QString::fromUtf8(c.documentType);
        d.title = QString::fromUtf8(c.title);
        EXPECT_EQ(expiringDocumentTitle(d, Language::english), QString::fromUtf8(c.english)) << c.title;
        EXPECT_EQ(expiringDocumentTitle(d, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.title;
    }
}

// The level is given, not worked out from the distance or the days, so a case can pair any level
// with any figures.
ServiceDueItem item(MaintenanceAlertLevel level, double remainingKm, std::optional<qint64> days, bool byKm = true)
{
    ServiceDueItem i;
    i.maintenanceType = MaintenanceType::oilChange;
    i.customTypeName = u"Oil"_qs;
    // Both flags follow byKm. With false the item is date-only, and its remainingKm must not reach
    // the text.
    i.hasCurrentKm = byKm;
    i.isKmBased = byKm;
    i.remainingKm = remainingKm;
    i.daysRemaining = days;
    i.level = level;
    return i;
}

TEST(MaintenanceStatusLineTest, SpeaksOfTheMostUrgentItemInKilometresOrDays)
{
    // Ignores the language and the type and returns the custom name, so "Oil" stands in both
    // languages and the table tests just the words around it.
    const MaintenanceTypeLabeler label = [](Language, MaintenanceType, const std::optional<QString>& custom) {
        return custom.value_or(u"?"_qs);
    };
    struct Case {
        const char* name;
        QList<ServiceDueItem> items;
        const char* english;
        const char* bulgarian;
    };
    // The sign goes into the wording and the size is rounded: -45.5 km reads "Overdue by 46 km".
    // The date-only items carry 250000 km or its negative, figures that would show at once if the
    // kilometres were read instead of the days. An upcoming item says "Due in" for kilometres but
    // "In" for days.
    const Case cases[] = {
        {"none", {}, "All maintenance is up to date", "Цялата поддръжка е актуална"},
        {"320 km upcoming", {item(MaintenanceAlertLevel::upcoming, 320, std::nullopt)}, "Oil • Due in 320 km",
            "Oil • Дължим след 320 км"},
        {"900 km", {item(MaintenanceAlertLevel::normal, 900, std::nullopt)}, "Oil • In 900 km", "Oil • След 900 км"},
        {"-45.5 km", {item(MaintenanceAlertLevel::overdue, -45.5, std::nullopt)}, "Oil • Overdue by 46 km",
            "Oil • Просрочен с 46 км"},
        // The stored order puts normal items first: the overdue one is still the one spoken of.
        {"normal first", {item(MaintenanceAlertLevel::normal, 8000, std::nullopt), item(MaintenanceAlertLevel::overdue, -120, std::nullopt)},
            "Oil • Overdue by 120 km", "Oil • Просрочен с 120 км"},
        {"date-only overdue", {item(MaintenanceAlertLevel::overdue, -250000, -3, false)}, "Oil • Overdue by 3 days",
            "Oil • Просрочен с 3 дни"},
        {"date-only due", {item(MaintenanceAlertLevel::due, 250000, 5, false)}, "Oil • Due in 5 days",
            "Oil • Дължим след 5 дни"},
        {"date-only later", {item(MaintenanceAlertLevel::upcoming, -250000, 20, false)}, "Oil • In 20 days",
            "Oil • След 20 дни"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceDueSummary summary;
        summary.items = c.items;
        EXPECT_EQ(maintenanceStatusLine(summary, Language::english, label), QString::fromUtf8(c.english));
        EXPECT_EQ(maintenanceStatusLine(summary, Language::bulgarian, label), QString::fromUtf8(c.bulgarian));
        // The summary's own order is left as it was.
        EXPECT_EQ(summary.items, c.items);
    }
}

TEST(HomeBusyControllerTest, ADoublePressRunsOnceAndAFailureEndsTheBusyState)
{
    HomeBusyController busy(u"Home action failed: "_qs);
    int runs = 0, failures = 0, finished = 0;
    // The work waits on a manual clock: it ends when the test lets the time pass.
    testing::ManualClock gate;
    // `runs` goes up before the wait, so it counts starts. The throw comes after the wait, when
    // start has long returned, so the failure can reach the test through the callback alone.
    const auto work = [&]() -> QCoro::Task<void> {
        ++runs;
        co_await gate.sleep(std::chrono::seconds(1));
        throw std::runtime_error("no dialog");
    };
    // Advances by exactly the second the work sleeps for, then processes events so that the
    // resumed work can run to its throw.
    const auto release = [&] {
        gate.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    };
    EXPECT_TRUE(busy.start(work, [&] { ++failures; }, [&] { ++finished; }));
    // Refused because the first run is still waiting. A refused start calls neither of its
    // callbacks, which is why both counts below are 1 and not 2.
    EXPECT_FALSE(busy.start(work, [&] { ++failures; }, [&] { ++finished; }));
    EXPECT_TRUE(busy.isBusy());
    release();
    ASSERT_TRUE(testing::waitUntil([&] { return !busy.isBusy(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(failures, 1);
    // The finished callback runs after a failure too, so it can be used for clearing up whichever
    // way the work ends.
    EXPECT_EQ(finished, 1);

    // A controller gone mid-run touches nothing afterwards.
    auto gone = std::make_unique<HomeBusyController>(u"x"_qs);
    gone->start(work, [&] { ++failures; }, [&] { ++finished; });
    gone.reset();
    release();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(finished, 1);
}

TEST(HomeDashboardTickTest, ReloadsEveryMinuteOnlyWhileSeenAndInTheForeground)
{
    testing::ManualClock clock;
    bool current = true;
    // The condition is a function over `current`, so the test can cover and uncover the dashboard
    // without telling the tick.
    HomeDashboardTick tick(clock, [&] { return current; });
    int reloads = 0;
    QObject::connect(&tick, &HomeDashboardTick::reloadDue, [&] { ++reloads; });
    const auto minute = [&] {
        clock.advance(std::chrono::seconds(60));
        QCoreApplication::processEvents();
    };
    // One second short of the first reload. The minute that follows brings the clock to 119
    // seconds, past one full minute but not two, so exactly one reload is due.
    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(reloads, 0);
    minute();
    EXPECT_EQ(reloads, 1);
    current = false; // a page pushed over the dashboard
    minute();
    EXPECT_EQ(reloads, 1);
    current = true;
    tick.setInForeground(false); // minimised
    minute();
    EXPECT_EQ(reloads, 1);
    tick.setInForeground(true); // back: the next tick reloads, not the return itself
    EXPECT_EQ(reloads, 1);
    // Two minutes went by unseen, yet the count rises by one: missed reloads are not saved up.
    minute();
    EXPECT_EQ(reloads, 2);
}

// An action can run if it has a function of its own or a location the application can show; a
// record can be opened if its location prefix leads to such a screen.
TEST(HomeActionRunnerTest, AnActionOrRecordWithoutItsScreenIsNotAvailable)
{
    HomeActionRunner runner;
    runner.action(HomeAction::invoicing).location = u"/finance/invoicing"_qs;
    runner.opener(HomeRecordType::workOrder).locationPrefix = u"/transport/work-orders/edit-trip/"_qs;
    // Has no location, so the availability check has nothing to refuse and the action can run.
    runner.action(HomeAction::worker).run = [](const PageContext&, QWidget*) -> QCoro::Task<void> { co_return; };
    // Plays an application in which the trip editor is the one screen present. The invoicing
    // location is therefore refused although it is set, while customer and invoice are refused
    // because nothing was set for them.
    const HomeActionRunner::Availability onlyTrips = [](const QString& location) {
        return location.startsWith(u"/transport/work-orders/edit-trip/");
    };
    EXPECT_FALSE(runner.canRun(HomeAction::invoicing, onlyTrips));
    EXPECT_TRUE(runner.canRun(HomeAction::worker, onlyTrips));
    EXPECT_FALSE(runner.canRun(HomeAction::customer, onlyTrips));
    EXPECT_TRUE(runner.canOpen(HomeRecordType::workOrder, onlyTrips));
    EXPECT_FALSE(runner.canOpen(HomeRecordType::invoice, onlyTrips));
    // The id is encoded as one path segment: the space becomes %20 and the slash %2F, while the
    // prefix keeps its own slashes.
    EXPECT_EQ(HomeActionRunner::recordLocation(u"/x/"_qs, u"a b/c"_qs), u"/x/a%20b%2Fc"_qs);
    HomeRecordSummary invoice;
    invoice.recordType = HomeRecordType::invoice;
    // Opening a record with no opener set fails with an exception instead of quietly doing
    // nothing, so the caller has a failure to tell the user about.
    EXPECT_THROW(testing::runTask(runner.openHomeRecord(invoice, PageContext{}, nullptr)), std::exception);
}

} // namespace
} // namespace quorvane
