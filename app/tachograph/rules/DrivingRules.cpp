#include "DrivingRules.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace quorvane::tachorules {

namespace {

using Minute = qint64; // whole minutes since the epoch, UTC

constexpr Minute kHour = 60;
constexpr Minute kDay = 24 * kHour;
constexpr Minute kWeek = 7 * kDay;

// Art. 7: driving before a break, and the break.
constexpr Minute kContinuousDriving = 4 * kHour + 30;
constexpr Minute kFullBreak = 45;
constexpr Minute kBreakFirstPart = 15;
constexpr Minute kBreakSecondPart = 30;
// Art. 6: driving.
constexpr Minute kDailyDriving = 9 * kHour;
constexpr Minute kExtendedDailyDriving = 10 * kHour;
constexpr int kExtensionsPerWeek = 2;
constexpr Minute kWeeklyDriving = 56 * kHour;
constexpr Minute kFortnightDriving = 90 * kHour;
// Art. 8: rests.
constexpr Minute kRegularDailyRest = 11 * kHour;
constexpr Minute kReducedDailyRest = 9 * kHour;
constexpr Minute kSplitRestFirstPart = 3 * kHour;
constexpr int kReducedRestsBetweenWeeklyRests = 3;
constexpr Minute kSoloRestWindow = 24 * kHour;
constexpr Minute kCrewRestWindow = 30 * kHour;
constexpr Minute kRegularWeeklyRest = 45 * kHour;
constexpr Minute kReducedWeeklyRest = 24 * kHour;
constexpr Minute kWeeklyRestDue = 6 * kDay;
constexpr Minute kCompensationWeeks = 4; // the rest's week and the three that follow
// Directive 2002/15/EC.
constexpr Minute kWeeklyWork = 60 * kHour;
constexpr Minute kAverageWeeklyWork = 48 * kHour;
constexpr int kAverageWeeks = 17;
constexpr Minute kWorkBeforeBreak = 6 * kHour;
constexpr Minute kWorkBeforeLongBreak = 9 * kHour;
constexpr Minute kWorkBreak = 30;
constexpr Minute kLongWorkBreak = 45;
constexpr Minute kWorkBreakPart = 15;

Minute floorDiv(qint64 value, qint64 by)
{
    qint64 q = value / by;
    if ((value % by != 0) && ((value < 0) != (by < 0)))
        --q;
    return q;
}

Minute weekStart(Minute m)
{
    const qint64 day = floorDiv(m, kDay);
    // 1 January 1970 was a Thursday: Monday-based weekday 3.
    const qint64 weekday = ((day + 3) % 7 + 7) % 7;
    return (day - weekday) * kDay;
}

// One run of one activity, card state and crew state.
struct Segment
{
    Activity activity;
    Minute start;
    Minute end;
    bool card;
    bool crew;

    Minute length() const { return end - start; }
    bool isDriving() const { return card && activity == Activity::driving; }
    bool isWork() const { return card && (activity == Activity::driving || activity == Activity::work); }
    bool isRest() const { return card && activity == Activity::rest; }
    // Part of a daily or weekly rest: a rest, or time with the card out of every vehicle (no
    // driving recorded), which the card keeps as rest or as unknown.
    bool isRestPeriod() const
    {
        return activity == Activity::rest || (!card && activity == Activity::unknown);
    }
    // A break of the driving and working time: a rest with the card, or a daily rest's length
    // with the card out.
    bool isBreak() const;
};

constexpr Minute kCardOutBreak = 9 * 60;

bool Segment::isBreak() const
{
    return isRest() || (isRestPeriod() && length() >= kCardOutBreak);
}

Minute overlap(const Segment &s, Minute from, Minute to)
{
    return std::max<Minute>(0, std::min(s.end, to) - std::max(s.start, from));
}

// Sorted, without overlaps, cut at the data's end, and with touching periods of the same kind
// joined (a rest across midnight is one rest).
std::vector<Segment> timeline(const RulesInput &input, Minute dataEnd)
{
    std::vector<Segment> raw;
    raw.reserve(size_t(input.activities.size()));
    if (!input.recordedDays.isEmpty()) {
        QList<qint64> recorded = input.recordedDays;
        std::sort(recorded.begin(), recorded.end());
        for (qint64 day = floorDiv(input.coverageStartUtc, 86400) * 86400; day < input.coverageEndUtc; day += 86400)
            if (!std::binary_search(recorded.begin(), recorded.end(), day))
                raw.push_back(Segment{Activity::unknown, day / 60, std::min(day / 60 + kDay, dataEnd), false, false});
    }
    for (const ActivityPeriod &p : input.activities) {
        const Minute start = floorDiv(p.startUtc, 60);
        const Minute end = std::min(floorDiv(p.endUtc, 60), dataEnd);
        if (end > start)
            raw.push_back(Segment{p.activity, start, end, p.cardInserted, p.crew});
    }
    std::stable_sort(raw.begin(), raw.end(), [](const Segment &a, const Segment &b) { return a.start < b.start; });
    std::vector<Segment> out;
    out.reserve(raw.size());
    for (Segment s : raw) {
        if (!out.empty() && s.start < out.back().end)
            s.start = out.back().end;
        if (s.end <= s.start)
            continue;
        if (!out.empty()) {
            Segment &last = out.back();
            if (last.end == s.start && last.activity == s.activity && last.card == s.card
                && (last.crew == s.crew || s.activity == Activity::rest)) {
                last.end = s.end;
                continue;
            }
        }
        out.push_back(s);
    }
    return out;
}

struct Collector
{
    QList<Finding> findings;

    void add(const char *code, Minute start, Minute end, qint64 measured, qint64 limit)
    {
        findings.append(Finding{QString::fromLatin1(code), start * 60, end * 60, int(measured), int(limit)});
    }
};

// Art. 7 over the whole timeline: one finding per run of driving that passes 4 h 30 before its
// break. Other work neither counts nor interrupts; a break is 45 minutes, or 15 then 30.
struct BreakWalk
{
    Minute driving = 0;
    Minute firstPart = 0;

    // True when the rest completed the break.
    bool rest(Minute minutes)
    {
        if (minutes >= kFullBreak || (firstPart >= kBreakFirstPart && minutes >= kBreakSecondPart)) {
            driving = 0;
            firstPart = 0;
            return true;
        }
        if (minutes >= kBreakFirstPart)
            firstPart = minutes;
        return false;
    }
};

void checkContinuousDriving(const std::vector<Segment> &segments, Collector &out)
{
    BreakWalk walk;
    Minute runStart = 0;
    Minute excessEnd = 0;
    bool exceeded = false;
    for (const Segment &s : segments) {
        if (s.isDriving()) {
            if (walk.driving == 0)
                runStart = s.start;
            walk.driving += s.length();
            if (walk.driving > kContinuousDriving) {
                exceeded = true;
                excessEnd = s.end;
            }
        } else if (s.isBreak()) {
            const Minute driven = walk.driving;
            if (walk.rest(s.length()) && exceeded) {
                out.add(rule::kContinuousDriving4h30, runStart, excessEnd, driven, kContinuousDriving);
                exceeded = false;
            }
        }
    }
    if (exceeded)
        out.add(rule::kContinuousDriving4h30, runStart, excessEnd, walk.driving, kContinuousDriving);
}

struct Block
{
    Minute start;
    Minute end;
    Minute length() const { return end - start; }
};

struct Duty
{
    Minute start;
    Minute end;
    Minute driving = 0;
    std::optional<Minute> week; // the week of its first driving
};

// Art. 8(2), (4), (5): after each daily or weekly rest, a new daily rest within 24 hours (30 in
// multi-manning): 11 h, or 3 h then 9 h, or reduced 9 h at most three times between weekly rests.
// The part of a rest inside the window is what counts. Every rest of 9 h or more ends a duty.
void checkDailyRests(const std::vector<Segment> &segments, const std::vector<Block> &rests, Minute dataEnd,
                     Collector &out, int &reducedSinceWeeklyRest)
{
    std::vector<Block> daily;
    for (const Block &b : rests)
        if (b.length() >= kReducedDailyRest)
            daily.push_back(b);
    reducedSinceWeeklyRest = 0;
    if (daily.empty())
        return;
    Minute countFrom = daily.front().end;
    int reduced = 0;
    std::optional<size_t> countFinding;
    // Anchors only move on: both walks below start where the last one stood.
    size_t firstSegment = 0;
    size_t firstRest = 0;
    for (size_t k = 0; k < daily.size(); ++k) {
        const Minute anchor = daily[k].end;
        while (firstSegment < segments.size() && segments[firstSegment].end <= anchor)
            ++firstSegment;
        bool crew = false;
        for (size_t i = firstSegment; i < segments.size() && segments[i].start < anchor + kSoloRestWindow; ++i)
            if (segments[i].isDriving() && segments[i].crew)
                crew = true;
        while (firstRest < rests.size() && rests[firstRest].start < anchor)
            ++firstRest;
        const Minute windowEnd = anchor + (crew ? kCrewRestWindow : kSoloRestWindow);
        bool splitFirst = false;
        bool found = false;
        bool wasReduced = false;
        Minute longest = 0;
        for (size_t r = firstRest; r < rests.size(); ++r) {
            const Block &b = rests[r];
            if (b.start >= windowEnd)
                break;
            const Minute part = std::min(b.end, windowEnd) - b.start;
            longest = std::max(longest, part);
            if (crew) {
                found = part >= kReducedDailyRest;
            } else if (part >= kRegularDailyRest || (splitFirst && part >= kReducedDailyRest)) {
                found = true;
            } else if (part >= kReducedDailyRest) {
                found = true;
                wasReduced = true;
            } else if (part >= kSplitRestFirstPart) {
                splitFirst = true;
            }
            if (found)
                break;
        }
        if (!found && windowEnd <= dataEnd)
            out.add(rule::kDailyRest, anchor, windowEnd, longest, kReducedDailyRest);
        if (wasReduced) {
            ++reduced;
            if (reduced > kReducedRestsBetweenWeeklyRests) {
                const Minute end = k + 1 < daily.size() ? daily[k + 1].end : dataEnd;
                if (!countFinding) {
                    countFinding = size_t(out.findings.size());
                    out.add(rule::kReducedDailyRestCount, countFrom, end, reduced, kReducedRestsBetweenWeeklyRests);
                } else {
                    Finding &f = out.findings[qsizetype(*countFinding)];
                    f.measured = reduced;
                    f.periodEndUtc = end * 60;
                }
            }
        }
        if (k + 1 < daily.size() && daily[k + 1].length() >= kReducedWeeklyRest) {
            reduced = 0;
            countFinding.reset();
            countFrom = daily[k + 1].end;
        }
    }
    reducedSinceWeeklyRest = reduced;
}

// The duties between rests of 9 h or more: the first and the last may be cut by the data.
std::vector<Duty> duties(const std::vector<Segment> &segments, const std::vector<Block> &rests, Minute dataStart,
                         Minute dataEnd)
{
    std::vector<Duty> out;
    Minute from = dataStart;
    auto add = [&](Minute to) {
        if (to > from)
            out.push_back(Duty{from, to});
    };
    for (const Block &b : rests)
        if (b.length() >= kReducedDailyRest) {
            add(b.start);
            from = b.end;
        }
    add(dataEnd);
    size_t d = 0;
    for (const Segment &s : segments) {
        while (d < out.size() && s.start >= out[d].end)
            ++d;
        if (d == out.size())
            break;
        if (s.isDriving() && s.start >= out[d].start) {
            out[d].driving += s.length();
            if (!out[d].week)
                out[d].week = weekStart(s.start);
        }
    }
    return out;
}

// Art. 6(1): 9 h a duty, 10 h at most twice a week.
void checkDailyDriving(const std::vector<Duty> &duties, const std::vector<Segment> &segments, Collector &out)
{
    std::map<Minute, int> extended;
    for (const Duty &d : duties) {
        if (d.driving > kExtendedDailyDriving) {
            Minute first = d.end, last = d.start;
            for (const Segment &s : segments)
                if (s.isDriving() && s.start >= d.start && s.end <= d.end) {
                    first = std::min(first, s.start);
                    last = std::max(last, s.end);
                }
            out.add(rule::kDailyDriving10h, first, last, d.driving, kExtendedDailyDriving);
        }
        if (d.driving > kDailyDriving && d.week)
            ++extended[*d.week];
    }
    for (const auto &[week, count] : extended)
        if (count > kExtensionsPerWeek)
            out.add(rule::kDailyExtensionCount, week, week + kWeek, count, kExtensionsPerWeek);
}

// Directive 2002/15/EC art. 5 within each duty: more than 6 h of work needs 30 minutes of
// breaks, more than 9 h needs 45, in parts of 15 minutes or more; and never more than 6 h of
// work in a row without one.
void checkWorkingTimeBreaks(const std::vector<Duty> &duties, const std::vector<Segment> &segments, Collector &out)
{
    size_t next = 0;
    std::vector<const Segment *> span;
    for (const Duty &d : duties) {
        span.clear();
        while (next < segments.size() && segments[next].start < d.start)
            ++next;
        for (size_t i = next; i < segments.size() && segments[i].start < d.end; ++i)
            if (segments[i].end <= d.end)
                span.push_back(&segments[i]);
        while (!span.empty() && !span.back()->isWork())
            span.pop_back();
        auto first = std::find_if(span.begin(), span.end(), [](const Segment *s) { return s->isWork(); });
        if (first == span.end())
            continue;
        span.erase(span.begin(), first);
        Minute worked = 0, breaks = 0;
        for (const Segment *s : span) {
            if (s->isWork())
                worked += s->length();
            else if (s->isBreak() && s->length() >= kWorkBreakPart)
                breaks += s->length();
        }
        Minute required = 0;
        if (worked > kWorkBeforeLongBreak)
            required = kLongWorkBreak;
        else if (worked > kWorkBeforeBreak)
            required = kWorkBreak;
        if (required > 0 && breaks < required)
            out.add(rule::kDailyWorkBreak, span.front()->start, span.back()->end, breaks, required);
        Minute run = 0;
        std::optional<Minute> runStart;
        for (const Segment *s : span) {
            if (s->isWork()) {
                if (!runStart)
                    runStart = s->start;
                run += s->length();
                if (run > kWorkBeforeBreak) {
                    out.add(rule::kContinuousWork6h, *runStart, s->end, run, kWorkBeforeBreak);
                    break;
                }
            } else if (s->isBreak() && s->length() >= kWorkBreakPart) {
                run = 0;
                runStart.reset();
            }
        }
    }
}

struct WeekTotals
{
    Minute driving = 0;
    Minute working = 0;
};

// Art. 6(2), 6(3); 2002/15 art. 4: fixed weeks, pairs of consecutive weeks, 17-week averages.
void checkWeeklyLimits(const std::vector<Segment> &segments, Minute firstWeek, Minute lastWeek, Collector &out)
{
    std::map<Minute, WeekTotals> weeks;
    for (const Segment &s : segments) {
        if (!s.isWork())
            continue;
        for (Minute w = weekStart(s.start); w < s.end; w += kWeek) {
            const Minute m = overlap(s, w, w + kWeek);
            weeks[w].working += m;
            if (s.isDriving())
                weeks[w].driving += m;
        }
    }
    auto at = [&](Minute w) {
        const auto it = weeks.find(w);
        return it == weeks.end() ? WeekTotals{} : it->second;
    };
    for (Minute w = firstWeek; w <= lastWeek; w += kWeek) {
        const WeekTotals t = at(w);
        if (t.driving > kWeeklyDriving)
            out.add(rule::kWeeklyDriving56h, w, w + kWeek, t.driving, kWeeklyDriving);
        if (t.working > kWeeklyWork)
            out.add(rule::kWeeklyWork60h, w, w + kWeek, t.working, kWeeklyWork);
    }
    for (Minute w = firstWeek; w + kWeek <= lastWeek; w += kWeek) {
        const Minute pair = at(w).driving + at(w + kWeek).driving;
        if (pair > kFortnightDriving)
            out.add(rule::kFortnightDriving90h, w, w + 2 * kWeek, pair, kFortnightDriving);
    }
    // Weeks without data count as weeks without work: an average above the limit is one.
    bool previousOver = false;
    for (Minute w = firstWeek; w <= lastWeek; w += kWeek) {
        Minute total = 0;
        for (int i = 0; i < kAverageWeeks; ++i)
            total += at(w - i * kWeek).working;
        const bool over = total > kAverageWeeklyWork * kAverageWeeks;
        if (over && !previousOver)
            out.add(rule::kAverageWeeklyWork48h, w - (kAverageWeeks - 1) * kWeek, w + kWeek, total / kAverageWeeks,
                    kAverageWeeklyWork);
        previousOver = over;
    }
}

// The week each weekly rest counts in (Art. 8(9)): a rest that reaches into the next week may
// count there instead of in its own, never in both. A walk over the weeks keeps, for each way
// the rests crossing a week's end were counted, the fewest pairs of weeks left short.
std::vector<Minute> assignWeeklyRests(const std::vector<Block> &weekly, Minute firstWeek, Minute dataStart,
                                      Minute dataEnd)
{
    std::vector<Minute> out(weekly.size());
    if (weekly.empty())
        return out;
    const size_t weeks = size_t((weekStart(weekly.back().end - 1) - firstWeek) / kWeek) + 2;
    std::vector<int> fixedCount(weeks, 0);
    std::vector<bool> fixedRegular(weeks, false);
    std::vector<int> crossing(weeks, -1); // the rest that starts in the week and reaches past its end
    for (size_t i = 0; i < weekly.size(); ++i) {
        const size_t own = size_t((weekStart(weekly[i].start) - firstWeek) / kWeek);
        out[i] = firstWeek + Minute(own) * kWeek;
        if (weekStart(weekly[i].end - 1) != weekStart(weekly[i].start)) {
            crossing[own] = int(i);
        } else {
            ++fixedCount[own];
            fixedRegular[own] = fixedRegular[own] || weekly[i].length() >= kRegularWeeklyRest;
        }
    }
    auto judged = [&](size_t week) { // the pair starting with this week is judged
        const Minute w = firstWeek + Minute(week) * kWeek;
        return w >= dataStart && w + 2 * kWeek <= dataEnd;
    };
    // State: the previous week's count (0, 1, 2 or more) and whether it holds a regular rest, and
    // what the previous week's crossing rest carries into this one (none, reduced, regular).
    constexpr int kStates = 3 * 2 * 3;
    constexpr int kNone = 1 << 20;
    auto state = [](int count, bool regular, int carry) { return (std::min(count, 2) * 2 + int(regular)) * 3 + carry; };
    std::vector<std::array<int, kStates>> cost(weeks + 1);
    std::vector<std::array<std::pair<int, bool>, kStates>> from(weeks + 1); // previous state, moved on
    for (auto &c : cost)
        c.fill(kNone);
    cost[0][size_t(state(2, true, 0))] = 0;
    for (size_t k = 0; k < weeks; ++k) {
        for (int st = 0; st < kStates; ++st) {
            if (cost[k][size_t(st)] == kNone)
                continue;
            const int carry = st % 3;
            const bool previousRegular = (st / 3) % 2;
            const int previousCount = st / 6;
            const int cross = crossing[k];
            for (bool moveOn : {false, true}) {
                if (moveOn && cross < 0)
                    continue;
                const bool crossRegular = cross >= 0 && weekly[size_t(cross)].length() >= kRegularWeeklyRest;
                const bool stays = cross >= 0 && !moveOn;
                const int count = fixedCount[k] + (carry > 0 ? 1 : 0) + (stays ? 1 : 0);
                const bool regular = fixedRegular[k] || carry == 2 || (stays && crossRegular);
                const int nextCarry = moveOn ? (crossRegular ? 2 : 1) : 0;
                const bool short_ = k > 0 && judged(k - 1) && (previousCount + count < 2 || !(previousRegular || regular));
                const int next = state(count, regular, nextCarry);
                const int total = cost[k][size_t(st)] + (short_ ? 1 : 0);
                if (total < cost[k + 1][size_t(next)]) {
                    cost[k + 1][size_t(next)] = total;
                    from[k + 1][size_t(next)] = {st, moveOn};
                }
            }
        }
    }
    int st = int(std::min_element(cost[weeks].begin(), cost[weeks].end()) - cost[weeks].begin());
    for (size_t k = weeks; k > 0; --k) {
        const auto [previous, movedOn] = from[k][size_t(st)];
        if (movedOn)
            out[size_t(crossing[k - 1])] += kWeek;
        st = previous;
    }
    return out;
}

// Art. 8(6), 8(9): a weekly rest at the latest after six 24-hour periods; in any two
// consecutive weeks two weekly rests, one of them regular (a rest in two weeks counts once);
// a reduced one made up en bloc, attached to a rest of 9 h or more, by the end of the third
// week after its own.
void checkWeeklyRests(const std::vector<Block> &rests, Minute dataStart, Minute dataEnd, Collector &out)
{
    std::vector<Block> weekly;
    for (const Block &b : rests)
        if (b.length() >= kReducedWeeklyRest)
            weekly.push_back(b);

    Minute previousEnd = dataStart;
    for (const Block &r : weekly) {
        if (r.start - previousEnd > kWeeklyRestDue)
            out.add(rule::kWeeklyRest, previousEnd, previousEnd + kWeeklyRestDue, r.start - previousEnd, kWeeklyRestDue);
        previousEnd = r.end;
    }
    if (dataEnd - previousEnd > kWeeklyRestDue)
        out.add(rule::kWeeklyRest, previousEnd, previousEnd + kWeeklyRestDue, dataEnd - previousEnd, kWeeklyRestDue);

    // Each rest counts in one week: the one it starts in, or the next when it reaches into it.
    // The choice is the one that leaves the fewest pairs of weeks short.
    Minute first = weekStart(dataStart);
    if (first < dataStart)
        first += kWeek;
    const std::vector<Minute> weekOf = assignWeeklyRests(weekly, weekStart(dataStart), dataStart, dataEnd);
    for (Minute w = first; w + 2 * kWeek <= dataEnd; w += kWeek) {
        int count = 0;
        bool regular = false;
        Minute longest = 0;
        for (size_t i = 0; i < weekly.size(); ++i)
            if (weekOf[i] == w || weekOf[i] == w + kWeek) {
                ++count;
                regular = regular || weekly[i].length() >= kRegularWeeklyRest;
                longest = std::max(longest, weekly[i].length());
            }
        if (count < 2 || !regular)
            out.add(rule::kWeeklyRest, w, w + 2 * kWeek, longest, kRegularWeeklyRest);
    }

    std::vector<bool> used(rests.size(), false);
    for (size_t i = 0; i < weekly.size(); ++i) {
        const Block &r = weekly[i];
        if (r.length() >= kRegularWeeklyRest)
            continue;
        const Minute owed = kRegularWeeklyRest - r.length();
        const Minute deadline = weekStart(r.start) + kCompensationWeeks * kWeek;
        std::optional<Minute> paidAt;
        for (size_t j = 0; j < rests.size(); ++j) {
            const Block &b = rests[j];
            if (used[j] || b.start < r.end || b.length() < kReducedDailyRest)
                continue;
            const Minute base = b.length() >= kRegularWeeklyRest ? kRegularWeeklyRest : kReducedDailyRest;
            if (b.length() - base >= owed) {
                used[j] = true;
                paidAt = b.end;
                break;
            }
        }
        if ((paidAt && *paidAt > deadline) || (!paidAt && dataEnd >= deadline))
            out.add(rule::kWeeklyRestCompensation, r.start, deadline, r.length(), kRegularWeeklyRest);
    }
}

Allowance allowanceAt(const std::vector<Segment> &segments, const std::vector<Duty> &duties, Minute now,
                      int reducedSinceWeeklyRest)
{
    Allowance a;
    BreakWalk walk;
    Minute currentRest = 0;
    for (const Segment &s : segments) {
        if (s.isDriving())
            walk.driving += s.length();
        else if (s.isBreak())
            walk.rest(s.length());
        if (s.end >= now && s.start < now) {
            currentRest = s.isRestPeriod() ? s.length() : 0;
            a.currentActivity = s.activity;
        }
    }
    if (!segments.empty())
        a.lastActivityEndUtc = segments.back().end * 60;
    a.drivingSinceBreakMinutes = int(walk.driving);
    a.currentRestMinutes = int(currentRest);

    // The duty in progress: the last one, unless a rest of 9 h or more is under way.
    Minute daily = 0;
    Minute dutyStart = now;
    if (!duties.empty() && duties.back().end >= now) {
        daily = duties.back().driving;
        dutyStart = duties.back().start;
    }
    const Minute week = weekStart(now);
    int extensions = 0;
    for (const Duty &d : duties)
        if (d.start < dutyStart && d.week == week && d.driving > kDailyDriving)
            ++extensions;
    Minute weekly = 0, fortnight = 0, working = 0;
    for (const Segment &s : segments) {
        if (s.isWork())
            working += overlap(s, week, now);
        if (s.isDriving()) {
            weekly += overlap(s, week, now);
            fortnight += overlap(s, week - kWeek, now);
        }
    }
    a.weeklyWorkingMinutes = int(working);
    a.dailyDrivingMinutes = int(daily);
    a.extensionsUsedThisWeek = extensions;
    a.dailyLimitMinutes = int(extensions < kExtensionsPerWeek ? kExtendedDailyDriving : kDailyDriving);
    a.weeklyDrivingMinutes = int(weekly);
    a.fortnightDrivingMinutes = int(fortnight);
    a.reducedDailyRestsSinceWeeklyRest = reducedSinceWeeklyRest;
    a.continuousRemainingMinutes = int(std::max<Minute>(0, kContinuousDriving - walk.driving));
    a.dailyRemainingMinutes = int(std::max<Minute>(0, a.dailyLimitMinutes - daily));
    a.weeklyRemainingMinutes = int(std::max<Minute>(0, kWeeklyDriving - weekly));
    a.fortnightRemainingMinutes = int(std::max<Minute>(0, kFortnightDriving - fortnight));
    a.remainingMinutes = std::min({a.continuousRemainingMinutes, a.dailyRemainingMinutes, a.weeklyRemainingMinutes,
                                   a.fortnightRemainingMinutes});
    if (a.remainingMinutes > 0)
        return a;

    const Minute restStart = now - currentRest;
    Minute earliest = now;
    if (a.weeklyRemainingMinutes == 0 || a.fortnightRemainingMinutes == 0)
        earliest = std::max(earliest, week + kWeek);
    if (a.dailyRemainingMinutes == 0) {
        const Minute rest = reducedSinceWeeklyRest < kReducedRestsBetweenWeeklyRests ? kReducedDailyRest
                                                                                     : kRegularDailyRest;
        earliest = std::max(earliest, restStart + rest);
    }
    if (a.continuousRemainingMinutes == 0) {
        const Minute breakNeeded = walk.firstPart >= kBreakFirstPart ? kBreakSecondPart : kFullBreak;
        earliest = std::max(earliest, restStart + breakNeeded);
    }
    a.earliestDepartureUtc = earliest * 60;
    return a;
}

} // namespace

QString severityOf(const QString &ruleCode)
{
    static const char *const critical[] = {rule::kDailyDriving10h, rule::kWeeklyDriving56h,
        rule::kFortnightDriving90h, rule::kContinuousDriving4h30, rule::kDailyRest, rule::kWeeklyRest,
        rule::kDrivingWithoutCard};
    for (const char *code : critical)
        if (ruleCode == QLatin1String(code))
            return QStringLiteral("critical");
    return QStringLiteral("warning");
}

RulesResult checkDrivingRules(const RulesInput &input)
{
    const Minute now = floorDiv(input.nowUtc, 60);
    const Minute coverageEnd = input.coverageEndUtc > 0 ? floorDiv(input.coverageEndUtc, 60) : now;
    const Minute dataEnd = std::min(coverageEnd, now);
    const std::vector<Segment> segments = timeline(input, dataEnd);
    Minute dataStart = floorDiv(input.coverageStartUtc, 60);
    if (!segments.empty())
        dataStart = std::min(dataStart, segments.front().start);

    // Daily and weekly rests: the runs of rest periods, joined where they touch.
    std::vector<Block> rests;
    for (const Segment &s : segments) {
        if (!s.isRestPeriod())
            continue;
        if (!rests.empty() && rests.back().end == s.start)
            rests.back().end = s.end;
        else
            rests.push_back(Block{s.start, s.end});
    }

    Collector out;
    RulesResult result;
    for (const Segment &s : segments) {
        if (s.activity == Activity::driving && !s.card)
            out.add(rule::kDrivingWithoutCard, s.start, s.end, s.length(), 0);
    }
    if (dataEnd > dataStart) {
        checkContinuousDriving(segments, out);
        int reduced = 0;
        checkDailyRests(segments, rests, dataEnd, out, reduced);
        const std::vector<Duty> dutyList = duties(segments, rests, dataStart, dataEnd);
        checkDailyDriving(dutyList, segments, out);
        checkWorkingTimeBreaks(dutyList, segments, out);
        checkWeeklyLimits(segments, weekStart(dataStart), weekStart(dataEnd - 1), out);
        checkWeeklyRests(rests, dataStart, dataEnd, out);
        result.allowance = allowanceAt(segments, dutyList, now, reduced);
    } else {
        result.allowance = allowanceAt({}, {}, now, 0);
    }
    result.findings = out.findings;
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const Finding &a, const Finding &b) {
        if (a.periodStartUtc != b.periodStartUtc)
            return a.periodStartUtc < b.periodStartUtc;
        return a.ruleCode < b.ruleCode;
    });
    return result;
}

} // namespace quorvane::tachorules
