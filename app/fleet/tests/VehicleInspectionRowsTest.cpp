// The rows of the vehicle inspector: a company's catalogue entry and a driver's defect report,
// each column missing, null or of another kind and the failure it gives.

#include "core/models/RecordJson.h"
#include "fleet/inspector/VehicleInspection.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Derives broken and unusual rows from one good JSON row and checks what the two record readers
// make of them. Each test first reads good rows and compares the fields, then walks a table that
// pairs a broken row with the exact message expected. The helpers that change a row take it by
// value, so the shared row stays as it was from case to case. Failures travel as
// std::invalid_argument and are turned into text, so a whole table runs through one comparison.
Json with(Json base, const Json& more)
{
    // A key the base already has is overwritten and a new one is added, so the same call can spoil
    // "id" or introduce "vehicle_kind". `more` must be an object, as an iterator over an array has
    // no key().
    for (auto it = more.begin(); it != more.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

Json without(Json base, const char* key)
{
    // Erasing a key the object lacks does nothing: a misspelt key would leave the row whole and
    // the case would yield "read".
    base.erase(key);
    return base;
}

VehicleComponentCatalogEntry readEntry(const Json& row)
{
    // Either step may throw, the column reading or the conversion to an entry; the tests see one
    // message and not which step gave it.
    return customCatalogEntry(records::fromJson<CompanyCatalogRow>(row));
}

VehicleDefectReport readReport(const Json& row)
{
    return records::fromJson<VehicleDefectReport>(row);
}

// Only std::invalid_argument becomes text. Another exception, such as the JSON library's own type
// error, passes through and fails the test instead of being compared.
std::string failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "read";
}

// An entry is "custom:" and its id, its one name in both languages, in the custom group; offered
// for trucks unless it is for trailers only and for trailers unless it is for trucks only (a kind
// missing, null or of another kind is both).
TEST(VehicleInspectionRows, CatalogueEntriesReadTheirColumnsOrFailWithTheirMessage)
{
    const Json row{{"id", "e1"}, {"name", "Mirror"}, {"model_targets", Json::array({"actros", "tgx"})}, {"is_service", false}};
    // The flags are positional with the trailer first: {false, true} is the truck-only row.
    const struct {
        Json row;
        bool forTrailer;
        bool forTruck;
    } kinds[] = {
        {row, true, true},
        {with(row, {{"vehicle_kind", nullptr}}), true, true},
        {with(row, {{"vehicle_kind", 3}}), true, true},
        {with(row, {{"vehicle_kind", "both"}}), true, true},
        {with(row, {{"vehicle_kind", "truck"}}), false, true},
        {with(row, {{"vehicle_kind", "trailer"}}), true, false},
    };
    for (const auto& item : kinds) {
        SCOPED_TRACE(item.row.dump());
        const VehicleComponentCatalogEntry entry = readEntry(item.row);
        EXPECT_EQ(entry.id, u"custom:e1"_s);
        EXPECT_EQ(entry.nameEn, u"Mirror"_s);
        EXPECT_EQ(entry.nameBg, u"Mirror"_s);
        EXPECT_EQ(entry.group, u"custom"_s);
        // Compared as sets, so the order of the targets in the row does not matter.
        EXPECT_EQ(entry.modelTargets, (QSet<QString>{u"actros"_s, u"tgx"_s}));
        EXPECT_FALSE(entry.isService);
        EXPECT_TRUE(entry.isCustom);
        EXPECT_EQ(entry.forTrailer, item.forTrailer);
        EXPECT_EQ(entry.forTruck, item.forTruck);
    }
    // An empty target array is accepted, unlike a missing or null one, and the extra company_id
    // does no harm.
    const VehicleComponentCatalogEntry service =
        readEntry(with(row, {{"is_service", true}, {"model_targets", Json::array()}, {"company_id", "c1"}}));
    EXPECT_TRUE(service.isService);
    EXPECT_TRUE(service.modelTargets.isEmpty());

    // Rows with two faults pin the order of the checks: targets and flag, then id, then name, then
    // each target. A name of true beside the target 1 therefore reports the name.
    const struct {
        Json row;
        const char* message;
    } broken[] = {
        {Json::array(), "catalogue row without targets or service flag"},
        {without(row, "model_targets"), "catalogue row without targets or service flag"},
        {with(row, {{"model_targets", nullptr}}), "catalogue row without targets or service flag"},
        {with(row, {{"model_targets", "actros"}}), "catalogue row without targets or service flag"},
        {without(row, "is_service"), "catalogue row without targets or service flag"},
        {with(row, {{"is_service", nullptr}}), "catalogue row without targets or service flag"},
        {with(row, {{"is_service", 1}}), "catalogue row without targets or service flag"},
        {without(row, "id"), "missing text id"},
        {with(row, {{"id", 7}}), "missing text id"},
        {with(row, {{"id", nullptr}, {"name", nullptr}}), "missing text id"},
        {without(row, "name"), "missing text name"},
        {with(row, {{"name", nullptr}}), "missing text name"},
        {with(row, {{"name", true}, {"model_targets", Json::array({1})}}), "missing text name"},
        {with(row, {{"model_targets", Json::array({"actros", 1})}}), "catalogue target is no text"},
        {with(row, {{"model_targets", Json::array({nullptr})}}), "catalogue target is no text"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(failureOf([&] { readEntry(item.row); }), item.message);
    }
}

// A report needs each of its texts and a creation time that reads; nothing else of the row.
TEST(VehicleInspectionRows, DefectReportsNeedEachTextAndATimeThatReads)
{
    const Json row{{"id", "r1"}, {"component_name", "Horn"}, {"description", "Silent"}, {"severity", "major"},
        {"status", "open"}, {"created_at", "2025-03-04T08:00:00.5+02:00"}, {"truck_id", nullptr}};
    const VehicleDefectReport report = readReport(row);
    EXPECT_EQ(report.id, u"r1"_s);
    EXPECT_EQ(report.componentName, u"Horn"_s);
    EXPECT_EQ(report.description, u"Silent"_s);
    EXPECT_EQ(report.severity, u"major"_s);
    EXPECT_EQ(report.status, u"open"_s);
    // 08:00:00.5 at +02:00 is 06:00:00.5 UTC, so both the offset and the half second must survive.
    EXPECT_EQ(report.createdAt, *Instant::parseIso(u"2025-03-04T06:00:00.5Z"_s));
    // Severity is not held to known codes: "whatever" reads. QString() equals a null and an empty
    // string alike.
    EXPECT_EQ(readReport(with(row, {{"severity", "whatever"}, {"status", ""}})).status, QString());

    // Here id is checked first, so even a null or array row reports it, and status comes before
    // created_at. A numeric time counts as missing text; "soon" is text and fails only when
    // parsed.
    const struct {
        Json row;
        const char* message;
    } broken[] = {
        {Json(nullptr), "missing text id"},
        {Json::array(), "missing text id"},
        {without(row, "id"), "missing text id"},
        {with(row, {{"id", 5}, {"status", nullptr}}), "missing text id"},
        {with(row, {{"component_name", nullptr}}), "missing text component_name"},
        {without(row, "description"), "missing text description"},
        {with(row, {{"severity", 2}}), "missing text severity"},
        {with(row, {{"status", false}, {"created_at", "soon"}}), "missing text status"},
        {without(row, "created_at"), "missing text created_at"},
        {with(row, {{"created_at", nullptr}}), "missing text created_at"},
        {with(row, {{"created_at", 1741075200}}), "missing text created_at"},
        {with(row, {{"created_at", "soon"}}), "report time is no date"},
        {with(row, {{"created_at", ""}}), "report time is no date"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(failureOf([&] { readReport(item.row); }), item.message);
    }
}

} // namespace
} // namespace quorvane
