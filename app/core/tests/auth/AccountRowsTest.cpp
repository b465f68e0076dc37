/*
 * Checks how database rows become company, member and invitation records, and which text names the
 * failing column when they do not. Small helpers build the JSON: one wraps a list of members with
 * two fixed times, another changes a single column of a finished row. A failed read is turned into
 * a "path: problem" string, so tables of bad rows can be compared with exact texts. No backend is
 * involved; the rows are literals.
 */
#include "core/auth/AccountRows.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The second time has a fraction and a +02:00 offset, so that parsing has to handle both.
const char* kStamps = R"("created_at": "2025-01-02T03:04:05Z", "updated_at": "2025-01-02T03:04:05.5+02:00")";

// Takes the members without their braces and appends the two times after a comma, so the text
// passed in must not be empty or the result is not valid JSON.
Json row(const std::string& members)
{
    return Json::parse("{" + members + ", " + kStamps + "}");
}

// The base is taken by value, so each case alters its own copy and the shared row stays intact for
// the next one.
Json with(Json base, const char* key, Json value)
{
    base[key] = std::move(value);
    return base;
}

// "path: problem" of a read that fails, "read" of one that does not.
template <typename Read>
std::string failureOf(Read read)
{
    // Only the record exception is turned into text. An exception of another type leaves the
    // helper and fails the test.
    try {
        read();
    } catch (const records::RecordJsonException& error) {
        return error.path() + ": " + error.problem();
    }
    return "read";
}

// A company row: the flag of the driver app off when missing or null, the optional texts none when
// missing or null; the id, the name and both times required and of their own kind.
TEST(AccountRowsTest, CompanyRowsReadTheirDefaultsAndNameTheColumnThatFails)
{
    const Company plain = records::fromJson<Company>(row(R"("id": "c1", "name": "Acme")"));
    EXPECT_EQ(plain.id, u"c1"_qs);
    EXPECT_FALSE(plain.driverAppEnabled);
    EXPECT_EQ(plain.vatNumber, std::nullopt);
    // 03:04:05.5 at +02:00 is 01:04:05.5 in UTC, so the offset must be applied and the half second
    // kept.
    EXPECT_EQ(plain.updatedAt, Instant::parseIso(u"2025-01-02T01:04:05.5Z"));
    // The unknown column "extra" is ignored, and an explicit null address reads the same as an
    // absent one.
    const Company full = records::fromJson<Company>(row(R"("id": "c1", "name": "Acme", "driver_app_enabled": true,
        "vat_number": "BG1", "address": null, "verification_status": "pending_vat_verification", "extra": 5)"));
    EXPECT_TRUE(full.driverAppEnabled);
    EXPECT_EQ(full.vatNumber, u"BG1"_qs);
    EXPECT_EQ(full.address, std::nullopt);
    EXPECT_TRUE(companyVerificationPending(full));
    EXPECT_FALSE(records::fromJson<Company>(row(R"("id": "c1", "name": "A", "driver_app_enabled": null)")).driverAppEnabled);

    const struct {
        const char* members;
        const char* failure;
    } cases[] = {
        {R"("name": "Acme")", "id: is missing"},
        {R"("id": null, "name": "Acme")", "id: is null"},
        {R"("id": 7, "name": "Acme")", "id: expected a text, found number"},
        {R"("id": "c1")", "name: is missing"},
        {R"("id": "c1", "name": "A", "driver_app_enabled": "yes")", "driver_app_enabled: expected a truth value, found string"},
        {R"("id": "c1", "name": "A", "vat_number": 5)", "vat_number: expected a text, found number"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.members);
        EXPECT_EQ(failureOf([&] { records::fromJson<Company>(row(item.members)); }), item.failure);
    }
    // Parsed directly instead of through row, because row would add the very times that must be
    // missing here.
    EXPECT_EQ(failureOf([] { records::fromJson<Company>(Json::parse(R"({"id": "c1", "name": "A"})")); }),
        "created_at: is missing");
    // The failure concerns the whole value, so the path is empty and the text begins with the
    // colon.
    EXPECT_EQ(failureOf([] { records::fromJson<Company>(Json::array()); }), ": expected an object, found array");
}

// A member row: its name and avatar are the team list's, absent from a plain row and written as
// null; an invitation's company name comes under "company_name".
TEST(AccountRowsTest, MemberAndInvitationRowsKeepTheirOptionalColumns)
{
    const Json memberRow = row(R"("id": "m1", "company_id": "c1", "user_id": "u1", "role": "admin",
        "joined_at": "2025-01-01T00:00:00Z")");
    const CompanyMember member = records::fromJson<CompanyMember>(memberRow);
    EXPECT_EQ(member.role, u"admin"_qs);
    EXPECT_EQ(member.name, std::nullopt);
    EXPECT_EQ(member.avatarUrl, std::nullopt);
    // Writing keeps the absent texts as explicit nulls instead of dropping their keys, and reading
    // that output back must give an equal member.
    const Json written = records::toJson(member);
    EXPECT_TRUE(written.at("name").is_null());
    EXPECT_TRUE(written.at("avatar_url").is_null());
    EXPECT_EQ(records::fromJson<CompanyMember>(written), member);

    const Json invitationRow = row(R"("id": "i1", "company_id": "c1", "invited_email": "a@b.bg", "invite_code": "X1",
        "role": "member", "status": "pending", "expires_at": "2025-02-01T00:00:00Z", "company_name": "Acme")");
    const CompanyInvitation invitation = records::fromJson<CompanyInvitation>(invitationRow);
    EXPECT_EQ(invitation.companyName, u"Acme"_qs);
    EXPECT_EQ(invitation.acceptedAt, std::nullopt);

    const struct {
        // The cases read two different record types, so each carries its own call, with the type
        // hidden behind a common signature.
        std::function<void()> read;
        const char* failure;
    } cases[] = {
        {[&] { records::fromJson<CompanyMember>(with(memberRow, "role", nullptr)); }, "role: is null"},
        {[&] { records::fromJson<CompanyMember>(with(memberRow, "joined_at", 5)); }, "joined_at: expected a text, found number"},
        {[&] { records::fromJson<CompanyMember>(with(memberRow, "name", 5)); }, "name: expected a text, found number"},
        {[&] { records::fromJson<CompanyInvitation>(with(invitationRow, "expires_at", nullptr)); }, "expires_at: is null"},
        {[&] { records::fromJson<CompanyInvitation>(with(invitationRow, "invite_code", Json::array())); },
            "invite_code: expected a text, found array"},
        {[&] { records::fromJson<CompanyInvitation>(with(invitationRow, "accepted_at", "soon")); },
            "accepted_at: not an ISO-8601 date-time: \"soon\""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.failure);
        EXPECT_EQ(failureOf(item.read), item.failure);
    }
}

} // namespace
