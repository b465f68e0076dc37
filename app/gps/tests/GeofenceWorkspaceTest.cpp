// The geofence screens' rules below their widgets: radius texts, the list's filter and sort, the
// circle draft's save checks in their order, and the geofence a save stores with its name.

#include "gps/geofences/GeofenceWorkspace.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Times come in whole seconds since the epoch and are scaled to microseconds; nullopt leaves the
// field unset, which is how a test gets an undated geofence. The name is read as UTF-8 because
// some tests use Cyrillic names.
Geofence fence(const char* id, const char* name, bool active, std::optional<std::int64_t> updatedSecs,
    std::optional<std::int64_t> createdSecs = std::nullopt)
{
    Geofence geofence;
    geofence.id = QString::fromLatin1(id);
    geofence.name = QString::fromUtf8(name);
    geofence.type = GeofenceType::circle;
    geofence.isActive = active;
    if (updatedSecs)
        geofence.updatedAt = Instant::fromUtcMicros(*updatedSecs * 1000000);
    if (createdSecs)
        geofence.createdAt = Instant::fromUtcMicros(*createdSecs * 1000000);
    return geofence;
}

Truck truck(const char* id, const char* plate, const char* type = "truck")
{
    Truck made;
    made.id = QString::fromLatin1(id);
    made.plateNumber = QString::fromLatin1(plate);
    made.vehicleType = QString::fromLatin1(type);
    return made;
}

TEST(GeofenceWorkspace, RadiusTextsSwitchToKilometresAtOneThousandMetres)
{
    // The unit is chosen from the unrounded value: 999.6 is below 1000, so it stays in metres and
    // then rounds up to "1000 m", while 1000 itself gives "1.0 km". A missing radius reads the
    // same as zero.
    const struct {
        std::optional<double> meters;
        const char* expected;
    } cases[] = {{500, "500 m"}, {999.4, "999 m"}, {999.6, "1000 m"}, {1000, "1.0 km"}, {2000, "2.0 km"}, {5000, "5.0 km"},
        {12345, "12.3 km"}, {std::nullopt, "0 m"}, {0, "0 m"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatGeofenceRadius(c.meters), QString::fromLatin1(c.expected)) << c.meters.value_or(-1);
}

TEST(GeofenceWorkspace, TheListFiltersByNameAndStatusAndShowsTheLastChangedFirst)
{
    // The sort takes the update time, or the creation time when there is none: c was only created
    // (200), so it lands between b (300) and a (100). With neither time, d goes last.
    const QList<Geofence> all{fence("a", "Sofia Depot", true, 100), fence("b", "Plovdiv yard", false, 300),
        fence("c", "SOFIA airport", false, std::nullopt, 200), fence("d", "Undated sofia", true, std::nullopt),
        fence("e", "Варна склад", true, 400)};
    // Joining the ids lets one string comparison check both which geofences are left and their
    // order.
    const auto ids = [](const QList<Geofence>& list) {
        QStringList out;
        for (const Geofence& geofence : list)
            out.append(geofence.id);
        return out.join(u',');
    };
    // The search text is trimmed and compared without case, also beyond ASCII: "ВАРНА" finds
    // "Варна склад". The status filter then narrows the matches without changing their order.
    const struct {
        const char* search;
        GeofenceStatusFilter status;
        const char* expected;
    } cases[] = {
        {"", GeofenceStatusFilter::all, "e,b,c,a,d"},
        {"  sofia ", GeofenceStatusFilter::all, "c,a,d"},
        {"sofia", GeofenceStatusFilter::inactive, "c"},
        {"sofia", GeofenceStatusFilter::active, "a,d"},
        {"ВАРНА", GeofenceStatusFilter::all, "e"},
        {"ruse", GeofenceStatusFilter::all, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterAndSortGeofences(all, QString::fromUtf8(c.search), c.status)), QString::fromLatin1(c.expected))
            << c.search << int(c.status);
}

TEST(GeofenceWorkspace, ShapesAreSummarisedWithTheirTruckCount)
{
    Geofence circle = fence("a", "A", true, 1);
    circle.radius = 2000;
    circle.assignedTruckIds = {u"t1"_s, u"t2"_s};
    EXPECT_EQ(geofenceShapeSummary(circle, Language::english), u"2.0 km • 2 trucks"_s);
    // The copy keeps the radius of 2000, so this also shows that a polygon is summed up by its
    // points and not by a leftover radius.
    Geofence polygon = circle;
    polygon.type = GeofenceType::polygon;
    polygon.coordinates = QList<QMap<QString, double>>(6, {{u"lat"_s, 1}, {u"lng"_s, 2}});
    EXPECT_EQ(geofenceShapeSummary(polygon, Language::bulgarian), u"Полигон · 6 точки • 2 камиона"_s);
}

TEST(GeofenceWorkspace, TheDraftIsCheckedInOrderAndSavedAsACircleOfItsTrucks)
{
    // A new draft already has a radius of 2000, as the stored geofence shows further down, so only
    // a different value such as 5000 counts as unsaved work.
    GeofenceCircleDraft draft;
    EXPECT_FALSE(hasUnsavedDraft(draft));
    GeofenceCircleDraft wider;
    wider.radius = 5000;
    EXPECT_TRUE(hasUnsavedDraft(wider));

    // Trucks, then the centre, then the recipients.
    draft.email = true;
    // With e-mail on, trucks, centre and recipients are all missing at once, so the message shows
    // which check comes first. Each following step mends just the problem named before it.
    EXPECT_EQ(circleDraftProblem(draft)->english(), u"Please select at least one truck."_s);
    draft.truckIds = {u"t2"_s, u"t1"_s};
    EXPECT_EQ(circleDraftProblem(draft)->english(), u"Please select a point on the map for the geofence."_s);
    draft.center = QPair<double, double>{42.69751, 23.32415};
    EXPECT_EQ(circleDraftProblem(draft)->english(), u"Add at least one recipient email"_s);
    draft.recipients = {u"ops@example.com"_s};
    EXPECT_FALSE(circleDraftProblem(draft).has_value());
    // E-mail off empties the recipients; on again starts with none.
    setDraftEmail(draft, false);
    EXPECT_TRUE(draft.recipients.isEmpty());

    // The trailer is left out whatever the case of its type, and t1 (CA1111) comes before t2
    // although it was passed after it.
    const QList<Truck> fleet = selectableGeofenceTrucks(
        {truck("t2", "PB2222", "truck"), truck("t1", "CA1111"), truck("x", "AA0000", "Trailer")});
    ASSERT_EQ(fleet.size(), 2);
    EXPECT_EQ(fleet[0].id, u"t1"_s);
    // One-digit day, month, hour and minute show the zero padding in the name: 5 March, 7:09
    // becomes "05.03.2026 07:09".
    const QDateTime at(QDate(2026, 3, 5), QTime(7, 9), QTimeZone::utc());
    const Geofence stored = geofenceFromCircleDraft(draft, fleet, at, u"user-1"_s);
    EXPECT_EQ(stored.name, u"GF multi 05.03.2026 07:09"_s);
    EXPECT_EQ(stored.type, GeofenceType::circle);
    EXPECT_EQ(stored.coordinates, (QList<QMap<QString, double>>{{{u"lat"_s, 42.69751}, {u"lng"_s, 23.32415}}}));
    EXPECT_EQ(stored.radius, 2000);
    // The trucks keep the draft's order, t2 before t1, not the order of the sorted fleet.
    EXPECT_EQ(stored.assignedTruckIds, (QList<QString>{u"t2"_s, u"t1"_s}));
    ASSERT_TRUE(stored.alertSettings.has_value());
    EXPECT_TRUE(stored.alertSettings->alertOnEnter && stored.alertSettings->alertOnExit && stored.alertSettings->pushNotification);
    EXPECT_FALSE(stored.alertSettings->emailNotification);
    // A user id was passed in, but with e-mail off it is not stored as the sender.
    EXPECT_EQ(stored.alertSettings->emailSenderUserId, std::nullopt);

    draft.truckIds = {u"t2"_s};
    setDraftEmail(draft, true);
    draft.recipients = {u"ops@example.com"_s};
    const Geofence mailed = geofenceFromCircleDraft(draft, fleet, at, u"user-1"_s);
    // One truck puts its plate into the name, where two gave "multi". An id that the fleet doesn't
    // hold, as with "gone" below, falls back to the word "truck".
    EXPECT_EQ(mailed.name, u"GF PB2222 05.03.2026 07:09"_s);
    EXPECT_EQ(mailed.alertSettings->emailSenderUserId, u"user-1"_s);
    EXPECT_EQ(mailed.alertSettings->notifyEmails, QList<QString>{u"ops@example.com"_s});
    draft.truckIds = {u"gone"_s};
    EXPECT_EQ(geofenceFromCircleDraft(draft, fleet, at, std::nullopt).name, u"GF truck 05.03.2026 07:09"_s);

    // The draft joins the map's list only while it has a centre.
    const QList<Geofence> shown = mapGeofencesWithDraft({fence("a", "A", true, 1)}, draft, Language::bulgarian);
    ASSERT_EQ(shown.size(), 2);
    // The draft comes after the stored geofences under a fixed id, so the map can tell it from
    // them; its name follows the language.
    EXPECT_EQ(shown[1].id, u"draft-geofence"_s);
    EXPECT_EQ(shown[1].name, u"Чернова геозона"_s);
    EXPECT_EQ(shown[1].radius, 2000);
    draft.center.reset();
    EXPECT_EQ(mapGeofencesWithDraft({fence("a", "A", true, 1)}, draft, Language::english).size(), 1);
}

} // namespace
} // namespace quorvane
