// An extracted document's stops entering the route draft, validated against the fake place
// search: the rows and their first states, the answers written into the draft, the screen's
// fields and message, the route asked for once, and answers dropped for a row the user changed,
// after a newer import, or after the import's owner went.

#include "partners/tests/PlacesTestFixture.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/stops/RouteDraftStopImport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::runTask;
using testing::waitUntil;
using S = ActivityAddressResolutionState;

const QString kFound = u"bul. Vitosha 1, Sofia"_qs;
const QString kFoundFormatted = u"bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"_qs;
const QString kLost = u"Nowhere street 5 !zero, 1234 Atlantis"_qs;

OcrAddressCandidate candidate(const QString& address, std::optional<double> lat, std::optional<double> lng)
{
    OcrAddressCandidate c;
    c.address = address;
    c.lat = lat;
    c.lng = lng;
    c.placeId = u"book-1"_qs;
    return c;
}

ImportedStop stop(const QString& address, const char* type, std::optional<OcrAddressCandidate> chosen = std::nullopt)
{
    ImportedStop s;
    s.address = address;
    s.activityType = QString::fromUtf8(type);
    s.companyName = u"Acme"_qs;
    s.candidate = std::move(chosen);
    return s;
}

// What the import tells the screen, and the route runs it asks for.
struct Screen {
    bool shown = true;
    QStringList addresses;
    QStringList companies;
    QList<std::pair<qint64, QString>> fields;
    QStringList messages;

    ImportedStopScreen hooks()
    {
        ImportedStopScreen h;
        h.isShown = [this] { return shown; };
        h.replaceStopTexts = [this](const QStringList& a, const QStringList& c) {
            addresses = a;
            companies = c;
        };
        h.setAddressFieldText = [this](qint64 index, const QString& text) { fields.append({index, text}); };
        h.showAddressNotValidated = [this](const QString& address) { messages.append(address); };
        return h;
    }
};

struct Fixture : testing::PlacesFixture {
    Fixture()
    {
        RouteDraftHooks hooks;
        hooks.calculateRoute = [this](int leg) { runs.append(leg); };
        draft.setHooks(std::move(hooks));
    }
    QList<int> runs;
    RouteDraftController draft{clock};
    Screen screen;
};

TEST(RouteDraftImport, RowsAreValidatedIntoTheDraftAndTheRouteStartsOnce)
{
    Fixture f;
    RouteDraftStopImport import(f.draft, f.screen.hooks());
    ImportedStop first = stop(u"Sofia depot"_qs, "loading", candidate(u"Sofia depot"_qs, 42.7, 23.3));
    first.dateTime = Instant::fromDateTime(QDateTime(QDate(2026, 12, 18), QTime(8, 0)));
    first.timeType = ActivityTimeType::fixed;
    runTask(import.apply({first, stop(kFound, "unloading"), stop(QString(), "unloading"), stop(kLost, "pickup")},
        {StopPlanIssue{u"date"_qs, u"Check the date"_qs, false}}, f.validator, {}));

    EXPECT_EQ(import.generation(), 1);
    EXPECT_EQ(f.screen.addresses, (QStringList{u"Sofia depot"_qs, kFound, kLost}));
    EXPECT_EQ(f.screen.companies, (QStringList{u"Acme"_qs, u"Acme"_qs, u"Acme"_qs}));
    const QList<ActivityFormRow> rows = f.draft.rows();
    ASSERT_EQ(rows.size(), 3) << "the stop without an address makes no row";
    EXPECT_TRUE(f.draft.state().importedFromDocument);
    EXPECT_EQ(f.draft.state().stopPlanIssues.size(), 1);
    // Placed from the address book: as imported, with the document's appointment.
    EXPECT_EQ(rows[0].addressResolutionState, S::resolved);
    EXPECT_EQ(rows[0].placeId, u"book-1"_qs);
    EXPECT_EQ(rows[0].dateTime, first.dateTime);
    EXPECT_EQ(rows[0].timeType, ActivityTimeType::fixed);
    EXPECT_EQ(rows[0].driverDocumentRequirement, DriverDocumentRequirement::cmr);
    // Found by the place search: the found place, its text in the row and in the field.
    EXPECT_EQ(rows[1].addressResolutionState, S::resolved);
    EXPECT_EQ(rows[1].address, kFoundFormatted);
    EXPECT_EQ(rows[1].placeId, u"fake-vitosha-1"_qs);
    EXPECT_EQ(rows[1].countryCode, u"BG"_qs);
    ASSERT_TRUE(rows[1].location);
    EXPECT_NEAR(rows[1].location->latitude, 42.6951, 1e-9);
    EXPECT_EQ(f.screen.fields, (QList<std::pair<qint64, QString>>{{1, kFoundFormatted}}));
    // Not found: for review with the search's reason, an unknown kind loading, one message.
    EXPECT_EQ(rows[2].activity, ActivityType::loading);
    EXPECT_EQ(rows[2].addressResolutionState, S::reviewRequired);
    ASSERT_TRUE(rows[2].addressResolutionIssue);
    EXPECT_NE(*rows[2].addressResolutionIssue, u"address-not-resolved"_qs);
    EXPECT_FALSE(rows[2].location);
    EXPECT_EQ(f.screen.messages, QStringList{kLost});
    // Two placed rows: one run from the first leg, and no other once the timers ran out.
    EXPECT_EQ(f.runs, QList<int>{0});
    f.clock.advance(1s);
    EXPECT_EQ(f.runs, QList<int>{0});
}

TEST(RouteDraftImport, AnImportPlacedFromTheAddressBookSchedulesItsOwnRoute)
{
    Fixture f;
    RouteDraftStopImport import(f.draft, f.screen.hooks());
    runTask(import.apply({stop(u"Sofia depot"_qs, "loading", candidate(u"Sofia depot"_qs, 42.7, 23.3)),
                             stop(u"Varna port"_qs, "unloading", candidate(u"Varna port"_qs, 43.2, 27.9))},
        {}, f.validator, {}));
    EXPECT_TRUE(f.screen.messages.isEmpty());
    EXPECT_TRUE(f.runs.isEmpty());
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    EXPECT_EQ(f.runs, QList<int>{0}) << "the draft's own debounced run";

    // A kept entry without a position is looked up like a typed stop, and keeps its own text.
    Fixture g;
    RouteDraftStopImport again(g.draft, g.screen.hooks());
    runTask(again.apply({stop(kFound, "loading", candidate(kFound, std::nullopt, std::nullopt))}, {}, g.validator, {}));
    EXPECT_EQ(g.draft.rows()[0].addressResolutionState, S::resolved);
    EXPECT_EQ(g.draft.rows()[0].address, kFound);
    EXPECT_TRUE(g.screen.fields.isEmpty());
    EXPECT_TRUE(g.runs.isEmpty()) << "one placed row is no route";
}

TEST(RouteDraftImport, LateAnswersReachNoChangedRowNewerImportOrGoneOwner)
{
    // The user rewrote the second stop while its answer was on the way.
    {
        Fixture f;
        RouteDraftStopImport import(f.draft, f.screen.hooks());
        auto running = import.apply({stop(kFound, "loading"), stop(kLost, "unloading")}, {}, f.validator, {});
        f.draft.editStopAddressText(1, u"Plovdiv"_qs);
        runTask(std::move(running));
        EXPECT_EQ(f.draft.rows()[0].addressResolutionState, S::resolved);
        EXPECT_EQ(f.draft.rows()[1].address, u"Plovdiv"_qs);
        EXPECT_EQ(f.draft.rows()[1].addressResolutionState, S::resolving);
        EXPECT_FALSE(f.draft.rows()[1].addressResolutionIssue);
        EXPECT_TRUE(f.screen.messages.isEmpty());
    }
    // A newer import replaced the rows: the first one's answers are dropped.
    {
        Fixture f;
        RouteDraftStopImport import(f.draft, f.screen.hooks());
        auto older = import.apply({stop(kFound, "loading")}, {}, f.validator, {});
        runTask(import.apply({stop(kFound, "loading"), stop(kLost, "unloading")}, {}, f.validator, {}));
        runTask(std::move(older));
        EXPECT_EQ(import.generation(), 2);
        EXPECT_EQ(f.draft.rows().size(), 2);
        EXPECT_EQ(f.screen.fields.size(), 1) << "only the newer import's answer reached a field";
        EXPECT_EQ(f.screen.messages.size(), 1);
    }
    // The editor closed while the answers were on the way: nothing is written or shown.
    {
        Fixture f;
        auto import = std::make_unique<RouteDraftStopImport>(f.draft, f.screen.hooks());
        auto running = import->apply({stop(kFound, "loading"), stop(kLost, "unloading")}, {}, f.validator, {});
        const QList<ActivityFormRow> before = f.draft.rows();
        import.reset();
        runTask(std::move(running));
        EXPECT_EQ(f.draft.rows(), before);
        EXPECT_TRUE(f.screen.fields.isEmpty());
        EXPECT_TRUE(f.screen.messages.isEmpty());
        EXPECT_TRUE(f.runs.isEmpty());
    }
}

} // namespace
} // namespace quorvane
