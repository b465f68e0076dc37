/*
 * Exercises unions held as a std::variant of case structs: equality, hash, text form and three
 * ways to branch on the active case. match is given a branch for every case, matchOrElse a
 * fallback followed by some of the branches, and matchOrNull some branches whose result comes back
 * as an optional. Counters captured by the lambdas show that a fallback or branch runs only when
 * the active case calls for it.
 */
#include "TestRecords.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testrecords;

TEST(StateUnion, EqualityHashAndTextForm)
{
    const LoadState a = LoadLoading{};
    const LoadState b = LoadLoading{};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, LoadState{LoadInitial{}});
    // The loading case of another union is another type with another name.
    static_assert(!std::equality_comparable_with<LoadState, SaveState>);
    // Both cases are named loading and have no fields, so the hash has to depend on the union or
    // the case type as well.
    EXPECT_NE(qHash(a), qHash(SaveState{SaveLoading{}}));

    EXPECT_EQ(records::textForm(a), QStringLiteral("LoadState.loading()"));
    EXPECT_EQ(records::textForm(LoadState{LoadError{QStringLiteral("Timeout")}}),
        QStringLiteral("LoadState.error(message: Timeout)"));
    EXPECT_EQ(records::textForm(LoadState{LoadDone{Point{1.0, 2.5}}}),
        QStringLiteral("LoadState.done(point: Point(lat: 1.0, lng: 2.5))"));

    EXPECT_EQ((LoadState{LoadDone{Point{1.0, 2.0}}}), (LoadState{LoadDone{Point{1.0, 2.0}}}));
    EXPECT_NE((LoadState{LoadDone{Point{1.0, 2.0}}}), (LoadState{LoadDone{Point{1.0, 3.0}}}));
    EXPECT_EQ(LoadState{LoadError{QStringLiteral("x")}}, LoadState{LoadError{QStringLiteral("x")}});
    EXPECT_NE(LoadState{LoadError{QStringLiteral("x")}}, LoadState{LoadError{QStringLiteral("y")}});

    // a and b are equal and hash alike, so the set keeps one of them; with the error that makes
    // two.
    QSet<LoadState> seen{a, b, LoadState{LoadError{QStringLiteral("x")}}};
    EXPECT_EQ(seen.size(), 2);
}

TEST(StateUnion, MatchRunsExactlyTheCaseBranch)
{
    const auto describe = [](const LoadState& s) {
        // Every branch returns a QString, which gives the call a single result type whichever case
        // is active.
        return match(
            s, [](const LoadInitial&) { return QStringLiteral("initial"); },
            [](const LoadLoading&) { return QStringLiteral("loading"); },
            [](const LoadDone& d) { return records::realText(d.point.lat); },
            [](const LoadError& e) { return e.message; });
    };
    EXPECT_EQ(describe(LoadInitial{}), QStringLiteral("initial"));
    EXPECT_EQ(describe(LoadDone{Point{4.5, 0}}), QStringLiteral("4.5"));
    EXPECT_EQ(describe(LoadError{QStringLiteral("boom")}), QStringLiteral("boom"));
}

TEST(StateUnion, MatchOrElseFallsBackForCasesWithoutABranch)
{
    int fallbacks = 0;
    const auto isLoading = [&](const LoadState& s) {
        // The fallback comes before the branches and takes no argument, so it isn't told which
        // case fell through to it.
        return matchOrElse(
            s, [&] { ++fallbacks; return false; }, [](const LoadLoading&) { return true; });
    };
    EXPECT_TRUE(isLoading(LoadLoading{}));
    EXPECT_EQ(fallbacks, 0);
    EXPECT_FALSE(isLoading(LoadError{QStringLiteral("e")}));
    EXPECT_EQ(fallbacks, 1);

    const QString message = matchOrElse(
        LoadState{LoadError{QStringLiteral("Timeout")}}, [] { return QString(); },
        [](const LoadLoading&) { return QStringLiteral("loading"); },
        [](const LoadError& e) { return e.message; });
    EXPECT_EQ(message, QStringLiteral("Timeout"));
}

TEST(StateUnion, MatchOrNullYieldsNothingWithoutABranch)
{
    int calls = 0;
    // The only branch is for LoadError and the state is LoadInitial, so the optional is empty and
    // calls stays 0.
    const std::optional<int> none = matchOrNull(
        LoadState{LoadInitial{}}, [&](const LoadError&) { ++calls; return 1; });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(calls, 0);

    const std::optional<QString> some = matchOrNull(
        LoadState{LoadError{QStringLiteral("m")}}, [](const LoadError& e) { return e.message; });
    EXPECT_EQ(some, QStringLiteral("m"));

    // Branches that return nothing: the call returns nothing.
    matchOrNull(LoadState{LoadLoading{}}, [&](const LoadLoading&) { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(StateUnion, CaseCopyWithChanges)
{
    LoadDone done{Point{1.0, 2.0}};
    LoadDone changed = done;
    // changed has its own Point, so this write leaves done.point.lng at 2.0.
    changed.point.lng = 3.0;
    EXPECT_EQ(done.point.lng, 2.0);
    EXPECT_NE(LoadState{done}, LoadState{changed});
}
