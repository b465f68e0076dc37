/*
 * Compares route lines and works out where alternative routes really part from a base route. Lines
 * are first brought to even spacing, then compared point by point through grid cells, so that a
 * look-up touches only nearby points. The section analysis turns each lasting departure into a
 * stretch of base indices, merges close stretches into sections and builds one full variant per
 * usable alternative. The functions after it take that analysis with a map of choices, keyed by
 * section, and tell whether a route follows the chosen variants or which points it misses. Variant
 * 0 is the base route's own stretch throughout.
 */
#include "routing/api/RouteGeometry.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_geometry {

// Metres in one degree of latitude; a degree of longitude needs the cosine of the latitude as a
// further factor.
constexpr double kMetresPerDegree = 111320.0;
constexpr double kCellDegrees = 0.005;
// The height of a 0.005 degree cell, 556.6 m, rounded down so that the column count derived from
// it errs towards searching too far.
constexpr double kCellMetres = 556.0;

struct Planar {
    double x, y;
};

// Packs two signed cell numbers into one key, 32 bits each. The step through quint32 matters for
// negative cells: without it the sign bits of b = -1 would fill the upper half and erase a.
quint64 cellKey(qint64 a, qint64 b)
{
    return (quint64(quint32(qint32(a))) << 32) | quint64(quint32(qint32(b)));
}

// Every point of `p` has a point of `q` within 60 m on the local plane. q's points are sorted by
// their 60 m cell, and each cell maps to its run of points: a long route has many points but few
// cells, so the map stays small and a look-up touches only the nine cells around a point.
bool covers(const std::vector<Planar>& p, const std::vector<Planar>& q)
{
    struct Keyed {
        quint64 key;
        Planar point;
    };
    // An empty q covers nothing, while an empty p counts as covered.
    std::vector<Keyed> sorted;
    sorted.reserve(q.size());
    for (const Planar& point : q)
        sorted.push_back({cellKey(qint64(std::floor(point.x / 60)), qint64(std::floor(point.y / 60))), point});
    // Equal keys must lie side by side before the runs are taken: emplace keeps the first entry of
    // a key, so a cell split into two runs would lose the second.
    std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::unordered_map<quint64, std::pair<std::size_t, std::size_t>> runs;
    runs.reserve(sorted.size() / 4 + 1);
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j].key == sorted[i].key)
            ++j;
        // A run is half-open: first index included, second excluded.
        runs.emplace(sorted[i].key, std::pair{i, j});
        i = j;
    }
    for (const Planar& point : p) {
        // With cells as wide as the 60 m limit, a point within reach can lie at most one cell away
        // in either direction.
        const qint64 cx = qint64(std::floor(point.x / 60)), cy = qint64(std::floor(point.y / 60));
        bool found = false;
        for (qint64 dx = -1; dx <= 1 && !found; ++dx) {
            for (qint64 dy = -1; dy <= 1 && !found; ++dy) {
                const auto it = runs.find(cellKey(cx + dx, cy + dy));
                if (it == runs.end())
                    continue;
                for (std::size_t k = it->second.first; k < it->second.second; ++k) {
                    const double ex = sorted[k].point.x - point.x, ey = sorted[k].point.y - point.y;
                    // Squared distance against 60 squared, which spares the root.
                    if (ex * ex + ey * ey <= 3600) {
                        found = true;
                        break;
                    }
                }
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Two lines can be compared only when both were projected with the same cosine; otherwise their x
// values have different scales.
std::vector<Planar> projected(const QList<LatLng>& points, double cosine)
{
    std::vector<Planar> out;
    out.reserve(std::size_t(points.size()));
    for (const LatLng& p : points)
        out.push_back({p.longitude * kMetresPerDegree * cosine, p.latitude * kMetresPerDegree});
    return out;
}

// One entry fewer than points: entry i - 1 is the stretch from point i - 1 to point i, the
// indexing densified relies on.
std::vector<double> stretchLengths(const QList<LatLng>& points)
{
    std::vector<double> lengths;
    lengths.reserve(std::size_t(points.size()));
    for (qsizetype i = 1; i < points.size(); ++i)
        lengths.push_back(vincentyDistanceMeters(points[i - 1], points[i]));
    return lengths;
}

// The densified points with the stretch lengths measured once.
QList<LatLng> densified(const QList<LatLng>& points, const std::vector<double>& lengths, double step)
{
    if (points.size() < 2)
        throw FormatError(u"Route geometry is incomplete."_s);
    QList<LatLng> out;
    out.reserve(points.size());
    out.append(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const LatLng from = points[i - 1], to = points[i];
        // With a step of 50, a 120 m stretch gives ceil(2.4) = 3 pieces of 40 m, so two points are
        // put in before its end.
        const double d = lengths[std::size_t(i - 1)];
        // A micrometre of rounding in the stretch length adds no point.
        const int pieces = d > step ? int(std::ceil(d / step - 1e-9)) : 1;
        // A stretch adds exactly `pieces` points, its end included, so the limit is checked before
        // any of them is appended.
        if (out.size() + pieces > kMaxDensifiedPoints)
            throw FormatError(u"Route exceeds accurate toll matching point limit."_s);
        for (int k = 1; k < pieces; ++k) {
            const double t = double(k) / pieces;
            out.append(LatLng{from.latitude + (to.latitude - from.latitude) * t, from.longitude + (to.longitude - from.longitude) * t});
        }
        // The original point itself is kept, so densifying never cuts a corner.
        out.append(to);
    }
    return out;
}

// Whole metres; a stretch under half a metre counts as 0.
double roundedDistance(LatLng a, LatLng b)
{
    return std::round(vincentyDistanceMeters(a, b));
}

// Sums the rounded stretches between two point indices, both included; 0 when `to` is not after
// `from`.
double roundedLength(const QList<LatLng>& points, qsizetype from, qsizetype to)
{
    double total = 0;
    for (qsizetype i = from + 1; i <= to; ++i)
        total += roundedDistance(points[i - 1], points[i]);
    return total;
}

// One departure of an alternative from the base. baseStart and baseEnd index the 150 m base
// points, `alternative` is the position in the list of polylines (1 or more), and `points` runs
// from the last point near the base to the first one near it again.
struct Deviation {
    int baseStart;
    int baseEnd;
    int alternative;
    QList<LatLng> points;
};

} // namespace route_geometry

QList<LatLng> densifyPolyline(const QList<LatLng>& points, double stepMetres)
{
    if (points.size() < 2)
        throw FormatError(u"Route geometry is incomplete."_s);
    return route_geometry::densified(points, route_geometry::stretchLengths(points), stepMetres);
}

// Cheap tests come first: ends, then length, then the point comparison. Direction counts, since
// first is compared with first. Throws FormatError when a line grows past the densified point
// limit.
bool isSameRouteGeometry(const QList<LatLng>& a, const QList<LatLng>& b)
{
    using namespace route_geometry;
    if (a.size() < 2 || b.size() < 2)
        return false;
    if (vincentyDistanceMeters(a.first(), b.first()) > 60 || vincentyDistanceMeters(a.last(), b.last()) > 60)
        return false;
    const std::vector<double> stretchesA = stretchLengths(a), stretchesB = stretchLengths(b);
    double lengthA = 0, lengthB = 0;
    for (const double d : stretchesA)
        lengthA += d;
    for (const double d : stretchesB)
        lengthB += d;
    // The tolerance is 1 % of a's length but at least 100 m: 500 m for a 50 km route, 100 m for a
    // 5 km one.
    if (std::fabs(lengthA - lengthB) > std::max(lengthA * 0.01, 100.0))
        return false;
    const double cosine = std::cos(a.first().latitude * std::numbers::pi / 180);
    return covers(projected(densified(a, stretchesA, 50), cosine), projected(densified(b, stretchesB, 25), cosine))
        && covers(projected(densified(b, stretchesB, 50), cosine), projected(densified(a, stretchesA, 25), cosine));
}

// Keeps only the first and last points; corners between samples are dropped. A single point comes
// back twice. The spacing must be above zero, or the inner loop would not end.
QList<LatLng> resamplePolyline(const QList<LatLng>& points, double spacing)
{
    if (points.isEmpty())
        return {};
    QList<LatLng> out{points.first()};
    // Distance from the start of the current stretch to the next sample, carried over from stretch
    // to stretch. With spacing 150 and three stretches of 100 m it goes 150, 50 (sample halfway
    // along the second), 100, 0, and the last point closes the line.
    double offset = spacing;
    for (qsizetype j = 1; j < points.size(); ++j) {
        const LatLng from = points[j - 1], to = points[j];
        const double d = route_geometry::roundedDistance(from, to);
        // The strict comparison leaves a sample that falls on a stretch's end to the next stretch,
        // so the last point is not doubled, and a zero-length stretch never divides by zero.
        while (offset < d) {
            const double t = offset / d;
            out.append(LatLng{from.latitude + (to.latitude - from.latitude) * t, from.longitude + (to.longitude - from.longitude) * t});
            offset += spacing;
        }
        offset -= d;
    }
    out.append(points.last());
    return out;
}

ProximityIndex::ProximityIndex(QList<LatLng> points) : m_points(std::move(points))
{
    for (int i = 0; i < m_points.size(); ++i) {
        const qint64 row = qint64(std::floor(m_points[i].latitude / route_geometry::kCellDegrees));
        const qint64 column = qint64(std::floor(m_points[i].longitude / route_geometry::kCellDegrees));
        m_cells[route_geometry::cellKey(row, column)].append(i);
    }
}

// The index of the closest point, none when nothing is in reach. Distances are whole metres, so
// 120.4 m still counts as within 120. Only one row of cells is searched on each side, about 556 m,
// so a larger limit could miss points to the north or south; the calls here use 120 and 350.
std::optional<int> ProximityIndex::nearestWithin(LatLng p, double metres) const
{
    // The floor of 0.01 keeps the column count finite near the poles.
    const double c = std::max(std::cos(p.latitude * std::numbers::pi / 180), 0.01);
    // Columns narrow with latitude: at 60 degrees a cell is 278 m wide, so 350 m gives k = 2 and
    // the loop below spans three columns each way.
    const qint64 k = qint64(std::ceil(metres / (c * route_geometry::kCellMetres)));
    const qint64 row = qint64(std::floor(p.latitude / route_geometry::kCellDegrees));
    const qint64 column = qint64(std::floor(p.longitude / route_geometry::kCellDegrees));
    std::optional<int> answer;
    double limit = metres;
    for (qint64 dr = -1; dr <= 1; ++dr) {
        for (qint64 dc = -(k + 1); dc <= k + 1; ++dc) {
            const auto it = m_cells.constFind(route_geometry::cellKey(row + dr, column + dc));
            if (it == m_cells.cend())
                continue;
            for (const int i : *it) {
                // A cheap planar measure first: it differs from the ellipsoid by well under 1 %
                // at these distances, so nothing within the limit is passed over.
                const double dy = (m_points[i].latitude - p.latitude) * route_geometry::kMetresPerDegree;
                const double dx = (m_points[i].longitude - p.longitude) * route_geometry::kMetresPerDegree * c;
                // The 2 % covers the planar error and the 2 m the rounding: a limit of 120 lets
                // 124.4 m through to the exact measure.
                const double rough = limit * 1.02 + 2;
                if (dx * dx + dy * dy > rough * rough)
                    continue;
                const double g = route_geometry::roundedDistance(p, m_points[i]);
                if (g <= limit) {
                    answer = i;
                    // The limit shrinks to the best distance so far, which spares later exact
                    // measures; on a tie the point visited later wins.
                    limit = g;
                }
            }
        }
    }
    return answer;
}

// The first polyline is the base, the others are alternatives. Each alternative is walked for
// departures, these are grouped along the base, and each group becomes a section with its
// variants.
RouteSectionAnalysis analyzeRouteSections(const QList<QList<LatLng>>& polylines)
{
    using route_geometry::Deviation;
    if (polylines.isEmpty() || polylines.first().size() < 2)
        return {};
    RouteSectionAnalysis analysis;
    analysis.basePoints = resamplePolyline(polylines.first(), 150);
    const QList<LatLng>& base = analysis.basePoints;
    const ProximityIndex index(base);

    std::vector<Deviation> deviations;
    for (int k = 1; k < polylines.size(); ++k) {
        const QList<LatLng> points = resamplePolyline(polylines[k], 150);
        // Point numbers and base indices; -1 for none.
        int lastNear = -1, lastNearBase = -1, detourStart = -1, departure = -1;
        bool inDetour = false;
        for (int i = 0; i < points.size(); ++i) {
            const std::optional<int> near = index.nearestWithin(points[i], 120);
            if (!near) {
                if (!inDetour) {
                    inDetour = true;
                    // The detour starts at the last point that was still near, so it joins the
                    // base. With points 0 to 9 near, 10 to 29 away and 30 near base point 31, it
                    // holds points 9 to 30 and replaces base 9 to 31.
                    detourStart = lastNear;
                    departure = lastNearBase;
                }
                continue;
            }
            if (inDetour) {
                // Needs a near point before the detour and a return further along the base. An
                // alternative that starts away from the base, or never comes back to it, yields no
                // deviation for that part.
                if (departure >= 0 && detourStart >= 0 && departure < *near) {
                    const QList<LatLng> detour = points.mid(detourStart, i - detourStart + 1);
                    // Short departures are ignored: the detour must be at least 2 km long and the
                    // base stretch it replaces at least 1 km.
                    if (route_geometry::roundedLength(detour, 0, detour.size() - 1) >= 2000
                        && route_geometry::roundedLength(base, departure, *near) >= 1000)
                        deviations.push_back({departure, *near, k, detour});
                }
                inDetour = false;
                detourStart = -1;
                departure = -1;
            }
            lastNear = i;
            lastNearBase = *near;
        }
    }
    // Grouping and the assembly of variants both need ascending starts; the stable sort keeps
    // equal starts in order of alternative.
    std::stable_sort(deviations.begin(), deviations.end(), [](const Deviation& a, const Deviation& b) { return a.baseStart < b.baseStart; });

    // The groups point into `deviations`, which must not change from here on.
    std::vector<std::vector<const Deviation*>> groups;
    int groupEnd = 0;
    for (const Deviation& d : deviations) {
        // Deviations up to 10 base points apart, about 1.5 km, share a section: with the group
        // ending at 40, one starting at 50 joins and one at 51 opens a new group.
        if (!groups.empty() && groupEnd + 10 >= d.baseStart) {
            groups.back().push_back(&d);
            // A short deviation inside a longer one must not pull the end back.
            groupEnd = std::max(groupEnd, d.baseEnd);
        } else {
            groups.push_back({&d});
            groupEnd = d.baseEnd;
        }
    }
    for (const auto& group : groups) {
        RouteSection section;
        section.start = group.front()->baseStart;
        section.end = 0;
        for (const Deviation* d : group)
            section.end = std::max(section.end, d->baseEnd);
        section.variants.append(base.mid(section.start, section.end - section.start + 1));
        section.variantAlternatives.append(0);
        QList<int> alternatives;
        for (const Deviation* d : group) {
            // One alternative can leave the base twice within a group but gets a single variant.
            if (!alternatives.contains(d->alternative))
                alternatives.append(d->alternative);
        }
        std::sort(alternatives.begin(), alternatives.end());
        for (const int k : alternatives) {
            QList<LatLng> variant;
            // The base index up to which the variant is built. In a section 9 to 40 with
            // deviations 12 to 20 and 30 to 40, the variant is base 9 to 12, detour, base 20 to
            // 30, detour, base 40.
            int t = section.start;
            bool usable = true;
            for (const Deviation* d : group) {
                if (d->alternative != k)
                    continue;
                // A deviation starting before the previous one ended would send the line backwards
                // along the base, so this alternative gets no variant here.
                if (d->baseStart < t) {
                    usable = false;
                    break;
                }
                variant.append(base.mid(t, d->baseStart - t + 1));
                variant.append(d->points);
                t = d->baseEnd;
            }
            if (!usable)
                continue;
            variant.append(base.mid(t, section.end - t + 1));
            section.variants.append(variant);
            section.variantAlternatives.append(k);
        }
        // A section with only the base stretch offers no choice and is left out.
        if (section.variants.size() > 1)
            analysis.sections.append(section);
    }
    return analysis;
}

namespace route_geometry {

// The chosen variant's 1 km samples that lie beyond 350 m of the route.
QList<LatLng> missedSamples(const RouteSection& section, int variant, const ProximityIndex& route)
{
    QList<LatLng> missed;
    // A variant number out of range misses nothing, so callers treat it as followed.
    if (variant < 0 || variant >= section.variants.size())
        return missed;
    for (const LatLng& p : resamplePolyline(section.variants[variant], 1000)) {
        if (!route.nearestWithin(p, 350))
            missed.append(p);
    }
    return missed;
}

} // namespace route_geometry

// Sections without a choice are passed over, so an empty map gives true. Choosing variant 0 is
// checked too: the route must then stay on the base stretch.
bool routeFollowsSectionChoices(const RouteSectionAnalysis& analysis, const QList<LatLng>& route, const QMap<QString, int>& choices)
{
    const ProximityIndex index(resamplePolyline(route, 150));
    for (const RouteSection& section : analysis.sections) {
        const auto choice = choices.constFind(section.key());
        if (choice != choices.constEnd() && !route_geometry::missedSamples(section, *choice, index).isEmpty())
            return false;
    }
    return true;
}

QList<std::pair<LatLng, QString>> sectionSamplePoints(const RouteSectionAnalysis& analysis, const QList<LatLng>& route,
    const QMap<QString, int>& choices, int perSection)
{
    QList<std::pair<LatLng, QString>> points;
    if (perSection <= 0)
        return points;
    const ProximityIndex index(resamplePolyline(route, 150));
    for (const RouteSection& section : analysis.sections) {
        const auto choice = choices.constFind(section.key());
        if (choice == choices.constEnd())
            continue;
        const QList<LatLng> candidates = route_geometry::missedSamples(section, *choice, index);
        const qsizetype taken = std::min<qsizetype>(perSection, candidates.size());
        // Takes the middle of equal slices, so the points spread over the whole missed part: 3 out
        // of 10 candidates gives indices 1, 5 and 8. `taken` never exceeds the candidates, so no
        // index repeats.
        for (qsizetype j = 0; j < taken; ++j)
            points.append({candidates[qsizetype((j + 0.5) * double(candidates.size()) / double(taken))], section.key()});
    }
    return points;
}

// An alternative without a variant of its own in this section maps to 0, the base stretch: with
// variantAlternatives 0, 2, 3, alternative 3 gives 2 and alternative 1 gives 0.
int variantIndexOfAlternative(const RouteSection& section, int alternative)
{
    const qsizetype found = section.variantAlternatives.indexOf(alternative);
    return found < 0 ? 0 : int(found);
}

// Unlike routeFollowsSectionChoices, a section without a choice gives false here.
bool alternativeMatchesSectionChoice(const RouteSection& section, const QMap<QString, int>& choices, int alternative)
{
    const auto choice = choices.constFind(section.key());
    return choice != choices.constEnd() && *choice == variantIndexOfAlternative(section, alternative);
}

} // namespace quorvane
