// The data health and GPS snapshot cards of the tachograph page against the real local backend:
// each identity's card with its badge and rows, the providers' lines, the archived counters of the
// period opening row by row, the page of 100, and the pictures of both cards.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/format/DateTimeFormat.h"
#include "core/tests/ui/UiTestSupport.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/ui/GpsTachoSnapshotsCard.h"
#include "tachograph/ui/TachoDataHealthCard.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

// Looks through the whole tree below root, nested widgets included, and gives an empty list when
// no label has that object name. Comparing the result with a one-element list therefore checks the
// text and that there is exactly one such label. Hidden labels are found too.
QStringList texts(QWidget* root, const QString& name)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

class TachoHealthCardsTest : public ::testing::Test {
protected:
    // The order matters: the company and the signed-in member must exist before the account
    // container, because their ids are fixed in it as overrides. The cards come last, since they
    // are built from that container.
    void SetUp() override
    {
        companyId = seed.createCompany(u"Health Cards Transport"_qs);
        const QString userId = seed.signInMember(*client, companyId, u"healthcards"_qs, u"Office"_qs, u"member"_qs);
        app = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{overrideBackendClient(*client)}, clock);
        // A child of the app container, so the account scope sits on top of the backend client and
        // the manual clock given there.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId))});
        window = std::make_unique<QWidget>();
        window->resize(1240, 1100);
        auto* layout = new QVBoxLayout(window.get());
        // Both cards get the window as their Qt parent, which deletes them. The fixture's raw
        // pointers to them own nothing.
        health = new TachoDataHealthCard(account.get(), false, window.get());
        layout->addWidget(health);
        snapshots = new GpsTachoSnapshotsCard(account.get(), window.get());
        layout->addWidget(snapshots);
        layout->addStretch(1);
        window->show();
    }

    // Inserts one identity and returns its id. The name goes into display_name and also into the
    // field for its type: the registration for "vehicle", the card number for anything else, with
    // the other field null. With linkTruck a truck with the same plate is inserted first and
    // linked.
    QString subject(const char* type, const char* name, bool linkTruck = false)
    {
        const bool vehicle = QLatin1StringView(type) == u"vehicle";
        const QString truck = linkTruck ? *seed.value(u"INSERT INTO public.trucks (company_id, plate_number) VALUES ($1::uuid, $2) RETURNING id::text"_qs,
                                              Json::array({companyId.toStdString(), name}))
                                        : QString();
        // Without a linked truck the sixth parameter is an empty string, which nullif turns into
        // NULL before the cast. An empty string cast to uuid would be an SQL error.
        return *seed.value(u"INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, vehicle_registration, "
                           "truck_id) VALUES ($1::uuid, $2, $3, $4, $5, nullif($6, '')::uuid) RETURNING id::text"_qs,
            Json::array({companyId.toStdString(), type, name, vehicle ? Json() : Json(name), vehicle ? Json(name) : Json(), truck.toStdString()}));
    }

    // The day and the capture time are passed separately and nothing here makes them agree, so
    // callers keep them on the same date. The counters are JSON text, parsed by the database.
    void snapshot(const QString& subjectId, const char* day, const char* at, const char* counters)
    {
        seed.exec(u"INSERT INTO public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at, counters) "
                  "VALUES ($1::uuid, $2::uuid, 'advance_gps', $3::date, $4::timestamptz, $5::jsonb)"_qs,
            Json::array({companyId.toStdString(), subjectId.toStdString(), day, at, counters}));
    }

    quorvane::testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient();
    // 09:00 UTC is 11:00 in Bulgaria in winter, so both calendars are on 20 December. The period
    // and the times expected in the test follow from this.
    quorvane::testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_qs)};
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    // Declared after the containers and the clock, so it is destroyed before them. The cards in it
    // were built on the account container.
    std::unique_ptr<QWidget> window;
    TachoDataHealthCard* health = nullptr;
    GpsTachoSnapshotsCard* snapshots = nullptr;
    QString companyId;
};

TEST_F(TachoHealthCardsTest, eachIdentityAndObservationIsShownFromTheBackend)
{
    // The empty state is checked before anything is seeded, because the rows added later would
    // replace these messages.
    ASSERT_TRUE(waitUntil([&] { return texts(health, u"tachoDataHealthMessage"_qs) == QStringList{u"No tachograph identities have been discovered yet."_qs}; },
        15000));
    ASSERT_TRUE(waitUntil([&] { return !health->findChild<QLabel*>(u"tachoSyncHealth"_qs)->text().isEmpty(); }, 15000));
    EXPECT_EQ(health->findChild<QLabel*>(u"tachoSyncHealth"_qs)->text(),
        u"Connect a GPS provider and link its vehicles in Fleet. Supported tachograph information will be saved daily."_qs);
    ASSERT_TRUE(waitUntil([&] { return !texts(snapshots, u"gpsTachoSnapshotsMessage"_qs).isEmpty(); }, 15000));
    EXPECT_EQ(texts(snapshots, u"gpsTachoSnapshotsMessage"_qs).value(0),
        u"No saved GPS snapshots in this period. Connect a provider and link the Fleet vehicles to start collecting data."_qs);
    // Both ends count: 9 days of September, 31 of October, 30 of November and 20 of December make
    // 90.
    EXPECT_EQ(snapshots->firstDay(), QDate(2026, 9, 22)) << "the last 90 days up to the Bulgarian today";
    EXPECT_EQ(snapshots->lastDay(), QDate(2026, 12, 20));

    // The vehicle's daily record is dated by the database's own now(), not by the manual clock.
    // Its two activities without a card last 30 and 45 minutes, which gives the 75 expected on its
    // card.
    const QString vehicle = subject("vehicle", "CB1234AB", true);
    seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, subject_id, record_date, source_type, source_priority, end_odometer, activities) "
              "VALUES ($1::uuid, $2::uuid, (now() AT TIME ZONE 'UTC')::date, 'ddd', 100, 412345, "
              "'[{\"durationMinutes\": 30, \"cardInserted\": false}, {\"durationMinutes\": 45, \"cardInserted\": false}]')"_qs,
        Json::array({companyId.toStdString(), vehicle.toStdString()}));
    const QString placeholder = subject("driver", "API_77");
    const QString failing = subject("driver", "Georgi Failing");
    // The binding ties this driver to a provider account, and the failed run below names the same
    // account id. That shared id is what brings the run's error onto the driver's card, so the two
    // literals must stay equal.
    seed.exec(u"INSERT INTO public.tacho_source_bindings (company_id, subject_id, provider, provider_account_id, external_id) "
              "VALUES ($1::uuid, $2::uuid, 'eurowag', '00000000-0000-4000-8000-0000000000e1', 'd1')"_qs,
        Json::array({companyId.toStdString(), failing.toStdString()}));
    seed.exec(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, finished_at, error_message) "
              "VALUES ($1::uuid, '00000000-0000-4000-8000-0000000000e1', 'eurowag', 'failed', now(), 'Eurowag refused the login')"_qs,
        Json::array({companyId.toStdString()}));
    // Two observations fall inside the period, and the one of 1 September lies before its first
    // day, 22 September. The second has just a provider code among its counters, to see what the
    // card writes when it has no line to show for it.
    snapshot(placeholder, "2026-12-19", "2026-12-19T08:00:00Z", R"({"current_activity": "driving", "daily_driving_minutes": 125})");
    snapshot(placeholder, "2026-12-18", "2026-12-18T08:00:00Z", R"({"provider_counters": {"OTHER.CODE": 5}})");
    snapshot(vehicle, "2026-09-01", "2026-09-01T08:00:00Z", "{}");

    // The card has already loaded its empty state, so the new identities need an explicit refresh.
    health->findChild<QToolButton*>(u"tachoDataHealthRefresh"_qs)->click();
    ASSERT_TRUE(waitUntil([&] { return health->findChildren<QFrame*>(u"tachoSubjectHealthCard"_qs).size() == 3; }, 15000));
    const QList<QFrame*> cards = health->findChildren<QFrame*>(u"tachoSubjectHealthCard"_qs);
    // By name, descending: the failing driver, the vehicle, then the placeholder "API_77", shown as the unknown driver.
    EXPECT_EQ(texts(cards[0], u"tachoSubjectHealthBadge"_qs), QStringList{u"SYNC ERROR"_qs});
    EXPECT_EQ(texts(cards[0], u"tachoSubjectHealthError"_qs), QStringList{u"Eurowag refused the login"_qs});
    // value(1) is the second detail row. It gives an empty string when the row is missing, so the
    // check fails instead of reading past the end.
    EXPECT_EQ(texts(cards[0], u"tachoHealthDetailValue"_qs).value(1), u"Eurowag API"_qs);
    EXPECT_EQ(texts(cards[1], u"tachoSubjectHealthName"_qs), QStringList{u"CB1234AB"_qs});
    EXPECT_EQ(texts(cards[1], u"tachoSubjectHealthBadge"_qs), QStringList{u"CURRENT"_qs});
    // mid(3) skips the first three rows. The driver below has just three, while this vehicle has
    // two more.
    EXPECT_EQ(texts(cards[1], u"tachoHealthDetailLabel"_qs).mid(3), (QStringList{u"Latest odometer"_qs, u"Card-absent intervals (14d)"_qs}));
    const QList<QLabel*> values = cards[1]->findChildren<QLabel*>(u"tachoHealthDetailValue"_qs);
    // An ASSERT, because the lines below index rows 3 and 4 directly.
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[3]->text(), u"412345 km"_qs);
    EXPECT_EQ(values[4]->text(), formatMinutesHm(75));
    // The highlight is read from a dynamic property on the label, so the check does not depend on
    // colours.
    EXPECT_TRUE(values[4]->property("highlighted").toBool());
    EXPECT_EQ(texts(cards[2], u"tachoSubjectHealthName"_qs), QStringList{u"Unknown driver"_qs});
    EXPECT_EQ(texts(cards[2], u"tachoSubjectHealthBadge"_qs), QStringList{u"NO DATA"_qs});
    EXPECT_EQ(texts(cards[2], u"tachoHealthDetailValue"_qs), (QStringList{u"None"_qs, u"No source"_qs, u"Not retained yet"_qs}));
    // The sync runs' line is a read of its own beside the cards'.
    auto* syncLines = health->findChild<QLabel*>(u"tachoSyncHealth"_qs);
    ASSERT_TRUE(waitUntil([&] { return !syncLines->text().isEmpty(); }, 15000));
    // "Eurowag · " and "SYNC ERROR" are 10 characters each, so the first 20 hold the provider and
    // its badge. Whatever follows them is not compared.
    EXPECT_EQ(syncLines->text().left(20), u"Eurowag · SYNC ERROR"_qs);

    // runTask returns when the reload has finished, so the rows can be counted at once without
    // polling.
    runTask(snapshots->reload());
    QList<QPushButton*> heads = snapshots->findChildren<QPushButton*>(u"gpsTachoSnapshotHead"_qs);
    ASSERT_EQ(heads.size(), 2) << "the September observation is outside the period";
    // Newest first, with the 08:00 UTC capture shown in Bulgarian winter time, two hours later.
    EXPECT_EQ(heads[0]->text(), u"Unknown driver · AdvanceGPS\n19 Dec 2026 10:00"_qs);
    const QList<QLabel*> details = snapshots->findChildren<QLabel*>(u"gpsTachoSnapshotDetails"_qs);
    // isHidden reads the label's own flag, unlike isVisible, which also depends on its parents
    // being shown.
    EXPECT_TRUE(details[0]->isHidden());
    heads[0]->click();
    EXPECT_FALSE(details[0]->isHidden());
    // 125 is the daily_driving_minutes value seeded above, and the activity "driving" is written
    // as "Drive".
    EXPECT_EQ(details[0]->text(), u"Observed activity: Drive\nDrive: 125 min"_qs);
    // This row was not opened: its text is already there while it is closed.
    EXPECT_EQ(details[1]->text(), u"The provider supplied the driver activity without additional counters."_qs);
    EXPECT_EQ(snapshots->findChild<QLabel*>(u"gpsTachoSnapshotsFull"_qs), nullptr);
    testing::saveThemedPictures(window.get(), u"tacho-data-health"_qs);

    // A full page of 100 says so; 99 does not.
    seed.exec(u"INSERT INTO public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at, counters) "
              "SELECT $1::uuid, s.id, 'range_gps', d::date, d + interval '6 hours', '{}' FROM public.tacho_subjects s, "
              "generate_series('2026-09-22'::date, '2026-12-17'::date, interval '1 day') d "
              "WHERE (s.id = $2::uuid) OR (s.id = $3::uuid AND d < '2026-10-02')"_qs,
        Json::array({companyId.toStdString(), failing.toStdString(), vehicle.toStdString()}));
    // 22 September to 17 December is 87 days for the failing driver, and the vehicle gets the 10
    // days up to 1 October. With the two observations already in the period that makes 99, one
    // short of a full page.
    runTask(snapshots->reload());
    EXPECT_EQ(snapshots->findChildren<QPushButton*>(u"gpsTachoSnapshotHead"_qs).size(), 99);
    EXPECT_EQ(snapshots->findChild<QLabel*>(u"gpsTachoSnapshotsFull"_qs), nullptr);
    // The hundredth observation, on the last day of the period, fills the page.
    snapshot(vehicle, "2026-12-20", "2026-12-20T07:00:00Z", "{}");
    runTask(snapshots->reload());
    EXPECT_EQ(snapshots->findChildren<QPushButton*>(u"gpsTachoSnapshotHead"_qs).size(), 100);
    ASSERT_NE(snapshots->findChild<QLabel*>(u"gpsTachoSnapshotsFull"_qs), nullptr);

    // The tachograph refresh tick reloads the observations and the accounts' sync lines, not the
    // identities.
    snapshot(placeholder, "2026-12-20", "2026-12-20T08:30:00Z", "{}");
    // The same run changes from failed to success, so the sync line can change to CURRENT just by
    // being read again.
    seed.exec(u"UPDATE public.tacho_sync_runs SET status = 'success', error_message = NULL WHERE company_id = $1::uuid"_qs,
        Json::array({companyId.toStdString()}));
    // A fourth identity that must not appear: the count at the end shows that the tick left the
    // identities alone.
    subject("driver", "Petar New");
    // The signal is emitted directly instead of moving the clock, so what is tested is how the
    // cards react to a tick, not when ticks come.
    emit account->read(tachoImportsLiveProvider).notifier().ticked();
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again on each poll, because a reload may replace the buttons and leave the old
        // pointers dangling.
        heads = snapshots->findChildren<QPushButton*>(u"gpsTachoSnapshotHead"_qs);
        // 08:30 UTC is 10:30 in Bulgaria, later than the vehicle's 07:00 UTC observation of the
        // same day, so the new one takes the first place.
        return !heads.isEmpty() && heads[0]->text().endsWith(u"20 Dec 2026 10:30"_qs);
    }, 15000));
    ASSERT_TRUE(waitUntil([&] { return health->findChild<QLabel*>(u"tachoSyncHealth"_qs)->text().startsWith(u"Eurowag · CURRENT"_qs); }, 15000));
    // Checked after both waits, when the results of the tick have arrived. Checked earlier, a
    // count of 3 would prove little.
    EXPECT_EQ(health->findChildren<QFrame*>(u"tachoSubjectHealthCard"_qs).size(), 3);
}

} // namespace
} // namespace quorvane
