/*
 * Pins down how the tagged-union states and results compare, hash, print as text and dispatch by
 * case. The values come from real unions rather than toy ones, so equality has to reach through a
 * case into the records it holds. Each test builds its own values, and the only common piece is a
 * helper that makes a trip with one stop.
 */
#include "core/models/CompanyStates.h"
#include "core/models/InvitationResults.h"
#include "domain/catalogue/TachoState.h"
#include "domain/catalogue/TripState.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

Trip tripWithStop(const QString& address)
{
    Trip trip;
    trip.id = u"t1"_qs;
    TripActivity stop;
    stop.address = address;
    trip.activities = {stop};
    return trip;
}

} // namespace

TEST(StateUnions, CasesCompareWithinTheirUnionOnly)
{
    EXPECT_EQ(TripState{TripStateInitial{}}, TripState{TripStateInitial{}});
    EXPECT_EQ(qHash(TripState{TripStateInitial{}}), qHash(TripState{TripStateInitial{}}));
    // Checked while compiling: a comparison across unions must not even build, so loosening the
    // operators breaks the build, not a test run.
    static_assert(!std::equality_comparable_with<TripState, TachoState>);
    static_assert(!std::equality_comparable_with<TripStateLoading, TachoStateLoading>);
    // Both values are loading cases built without fields, so their hashes and texts can differ
    // only through the union or case they belong to.
    EXPECT_NE(qHash(TripState{TripStateLoading{}}), qHash(TachoState{TachoStateLoading{}}));
    EXPECT_NE(records::textForm(TripState{TripStateLoading{}}), records::textForm(TachoState{TachoStateLoading{}}));

    EXPECT_EQ(TripState{TripStateSuccess{tripWithStop(u"Sofia"_qs)}}, TripState{TripStateSuccess{tripWithStop(u"Sofia"_qs)}});
    EXPECT_NE(TripState{TripStateSuccess{tripWithStop(u"Sofia"_qs)}}, TripState{TripStateSuccess{tripWithStop(u"Varna"_qs)}});

    // Both results get the same microsecond count, one parsed with a Z and one marked local; they
    // must still differ, so equality weighs more than that count.
    const Instant expiry = *Instant::parseIso(u"2025-01-01T10:00:00Z");
    const InvitationResult utc = InvitationResultSuccess{u"i1"_qs, u"ABCD1234"_qs, expiry};
    const InvitationResult local =
        InvitationResultSuccess{u"i1"_qs, u"ABCD1234"_qs, Instant::fromLocalMicros(expiry.microsSinceEpoch())};
    EXPECT_NE(utc, local);
}

TEST(StateUnions, TextForms)
{
    EXPECT_EQ(records::textForm(TripState{TripStateInitial{}}), u"TripState.initial()"_qs);
    EXPECT_EQ(records::textForm(TripState{TripStateError{u"Timeout"_qs}}), u"TripState.error(message: Timeout)"_qs);
    EXPECT_TRUE(records::textForm(TripState{TripStateSuccess{tripWithStop(u"Sofia"_qs)}})
                    .startsWith(u"TripState.success(trip: Trip(id: t1, "_qs));
    EXPECT_EQ(records::textForm(CompanyProfileState{CompanyProfileStateEmpty{}}), u"CompanyProfileState.empty()"_qs);
    EXPECT_EQ(records::textForm(AcceptInvitationResult{AcceptInvitationResultSuccess{u"c1"_qs, u"member"_qs}}),
        u"AcceptInvitationResult.success(companyId: c1, role: member)"_qs);

    // Absent optionals print as null. Only both ends of the text are compared, which leaves the
    // file's own fields free to change.
    const QString loaded = records::textForm(TachoState{TachoStateLoaded{TachoFile{}, std::nullopt, std::nullopt}});
    EXPECT_TRUE(loaded.startsWith(u"TachoState.loaded(file: TachoFile("_qs)) << loaded.toStdString();
    EXPECT_TRUE(loaded.endsWith(u"), selectedDate: null, selectedDayRecord: null)"_qs)) << loaded.toStdString();
}

TEST(StateUnions, MatchingOnRealUnions)
{
    const TripState error = TripStateError{u"Timeout"_qs};
    const auto isLoading = [](const TripState& s) {
        return matchOrElse(s, [] { return false; }, [](const TripStateLoading&) { return true; });
    };
    EXPECT_FALSE(isLoading(error));
    EXPECT_TRUE(isLoading(TripStateLoading{}));
    EXPECT_EQ(matchOrElse(error, [] { return QString(); }, [](const TripStateError& e) { return e.message; }),
        u"Timeout"_qs);

    bool ran = false;
    // The handler returns 1 so that there is a value to wrap; an unmatched case gives an empty
    // optional and must not run it.
    const auto none = matchOrNull(CompanyProfileState{CompanyProfileStateEmpty{}},
        [&](const CompanyProfileStateSuccess&) { ran = true; return 1; });
    EXPECT_FALSE(none.has_value());
    EXPECT_FALSE(ran);

    const auto label = [](const CompanyState& s) {
        return match(s, [](const CompanyStateLoading&) { return u"loading"_qs; },
            [](const CompanyStateError& e) { return e.message; },
            [](const CompanyStateSuccess& c) { return c.company.id; });
    };
    CompanyStateSuccess success;
    success.company.id = u"co-1"_qs;
    EXPECT_EQ(label(success), u"co-1"_qs);
}
