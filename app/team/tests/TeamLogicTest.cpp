// The text rules of onboarding and the team screens, and the mapping of rows and replies.

#include "core/auth/AccountError.h"
#include "core/models/RecordJson.h"
#include "partners/api/VatCheckResult.h"
#include "team/api/CompanyVerificationService.h"
#include "team/api/TeamRepository.h"
#include "team/logic/TeamFormat.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Durations in microseconds, the unit of Instant::microsSinceEpoch. They need 64 bits: kDay is
// 86,400,000,000, far beyond a 32-bit integer.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

TEST(TeamFormatTest, ExpiryLabelsOnAManualClock)
{
    testing::ManualClock clock;
    // Three days after the clock's start, so the first case reads the label without moving the
    // clock.
    const Instant expiry = Instant::fromUtcMicros(clock.now().microsSinceEpoch() + 3 * kDay);
    // The remaining times go down from case to case, so the clock only moves forward; a new case
    // belongs at its place in that order. The last one is a single microsecond past the expiry.
    const struct {
        std::int64_t before; // remaining time when read
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {3 * kDay, "in 3d", "след 3 дни"},
        {2 * kDay + 23 * kHour, "in 2d", "след 2 дни"},
        {24 * kHour, "in 1d", "след 1 дни"},
        {23 * kHour + 59 * kMinute, "in 23h", "след 23 ч."},
        {kHour, "in 1h", "след 1 ч."},
        {59 * kMinute, "soon", "скоро"},
        {0, "soon", "скоро"},
        {-1, "Expired", "Изтекла"},
    };
    for (const auto& c : cases) {
        // The distance from the clock's present time to the moment with `before` left. In the
        // second case that is 3 days less 2 days 23 hours, so the clock moves on by one hour.
        const std::int64_t advance = expiry.microsSinceEpoch() - c.before - clock.now().microsSinceEpoch();
        clock.advance(std::chrono::microseconds(advance));
        EXPECT_EQ(formatInvitationExpiry(expiry, clock.now(), Language::english), QString::fromUtf8(c.english)) << c.before;
        EXPECT_EQ(formatInvitationExpiry(expiry, clock.now(), Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.before;
    }
}

TEST(TeamFormatTest, TextRules)
{
    // At 23:30 UTC it is already 6 March in zones to the east, so the 5 shows that the local zone
    // plays no part. The Bulgarian form keeps its leading zeros.
    EXPECT_EQ(formatJoinedDate(*Instant::parseIso(u"2025-03-05T23:30:00Z"), Language::english), u"5/3/2025"_qs);
    EXPECT_EQ(formatJoinedDate(*Instant::parseIso(u"2025-03-05T23:30:00Z"), Language::bulgarian), u"05.03.2025"_qs);
    EXPECT_EQ(normalizeVatInput(u"bg 123.456-789"_qs), u"BG123456789"_qs);
    // Cyrillic letters are dropped like punctuation, although they are letters: a test with
    // QChar::isLetter would keep them.
    EXPECT_EQ(normalizeVatInput(u"ДДС BG1"_qs), u"BG1"_qs);

    VatCheckResult result;
    result.countryCode = u" bg "_qs;
    result.street = u" 1 Vitosha Blvd "_qs;
    result.postalCode = u"1000"_qs;
    result.city = u"Sofia"_qs;
    // Each part is trimmed before the lines are joined, and the country code is upper-cased.
    EXPECT_EQ(formatViesAddress(result), u"1 Vitosha Blvd\n1000 Sofia\nBG"_qs);
    result.street = u"   "_qs;
    result.postalCode.reset();
    // A street of blanks gives no empty line, and the city stands alone without a leading space
    // when there is no postal code.
    EXPECT_EQ(formatViesAddress(result), u"Sofia\nBG"_qs);
    result.city.reset();
    result.countryCode = u" "_qs;
    // With nothing to show the result is no value, not an empty string, so callers can tell
    // whether there is an address.
    EXPECT_EQ(formatViesAddress(result), std::nullopt);

    EXPECT_EQ(joinedRoleLabel(u"ADMIN"_qs, Language::english), u"Admin"_qs);
    // Even "owner" reads as a plain member here. This label knows two roles, unlike the badge
    // below, which knows four.
    for (const char* role : {"owner", "driver", "member", "x"})
        EXPECT_EQ(joinedRoleLabel(QString::fromUtf8(role), Language::bulgarian), u"Член"_qs) << role;
    EXPECT_EQ(roleBadgeText(roleBadgeKind(u"driver"_qs), Language::english), u"Driver"_qs);
    // The badge compares letter case exactly, so "Owner" falls back to member, whereas
    // joinedRoleLabel accepts "ADMIN".
    EXPECT_EQ(roleBadgeText(roleBadgeKind(u"Owner"_qs), Language::english), u"Member"_qs);
    EXPECT_EQ(roleBadgeText(roleBadgeKind(u"owner"_qs), Language::bulgarian), u"Собственик"_qs);

    EXPECT_EQ(claimStatusText(u"PENDING"_qs, Language::english), u"Pending"_qs);
    // A status without a label of its own keeps its letter case and only trades "_" for blanks. In
    // Bulgarian this same status does have a label, as the next check shows.
    EXPECT_EQ(claimStatusText(u"Pending_VAT_verification"_qs, Language::english), u"Pending VAT verification"_qs);
    EXPECT_EQ(claimStatusText(u"pending_vat_verification"_qs, Language::bulgarian), QString::fromUtf8("Чака проверка на ДДС"));
    EXPECT_EQ(claimStatusText(u"rejected"_qs, Language::bulgarian), u"Отхвърлена"_qs);
    EXPECT_EQ(withoutExceptionPrefix(u"Exception: No pending claim"_qs), u"No pending claim"_qs);
    EXPECT_EQ(withoutExceptionPrefix(u"Plain"_qs), u"Plain"_qs);
}

// The user id is a Json value so that a row can carry null. Name and avatar are filled with
// "stale" so that a test notices if they are ever taken from the row.
Json memberRow(const char* id, Json userId, const char* joined)
{
    return {{"id", id}, {"company_id", "c1"}, {"user_id", userId}, {"role", "member"}, {"invited_by", nullptr},
        {"joined_at", joined}, {"created_at", joined}, {"updated_at", joined}, {"name", "stale"}, {"avatar_url", "stale"}};
}

TEST(TeamRowsTest, MembersTakeProfileValuesAndARowWithoutAUserIsSkipped)
{
    const Json rows = Json::array({memberRow("m1", "u1", "2025-01-01T00:00:00Z"), memberRow("m2", nullptr, "2025-01-02T00:00:00Z"),
        memberRow("m3", "u3", "2025-01-03T00:00:00Z")});
    // Only u1 has a profile, so m3 shows what becomes of a member without one, and m2, with no
    // user, is skipped.
    const Json profiles = Json::array({{{"id", "u1"}, {"name", "Ana"}, {"avatar_url", nullptr}}});
    const QList<CompanyMember> members = teamMembersFromRows(rows, profiles);
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].id, u"m1"_qs);
    EXPECT_EQ(members[0].name, u"Ana"_qs);
    EXPECT_EQ(members[1].id, u"m3"_qs);
    // No profile: the row's own values are not kept.
    EXPECT_EQ(members[1].name, std::nullopt);
    EXPECT_EQ(members[1].avatarUrl, std::nullopt);
}

TEST(TeamRowsTest, RepliesCountAsSuccessOnlyWithTheBooleanTrue)
{
    // The text "true" is not the boolean, so the reply counts as a failure, and without an error
    // text it gets the general one.
    EXPECT_EQ(invitationResultFromReply({{"success", "true"}}), InvitationResult(InvitationResultError{u"Unknown error"_qs}));
    EXPECT_EQ(invitationResultFromReply({{"success", false}, {"error", "No"}}), InvitationResult(InvitationResultError{u"No"_qs}));
    const InvitationResult created = invitationResultFromReply(
        {{"success", true}, {"invitation_id", "i1"}, {"invite_code", "ABCD1234"}, {"expires_at", "2025-01-08T00:00:00.000000Z"}});
    ASSERT_TRUE(std::holds_alternative<InvitationResultSuccess>(created));
    EXPECT_EQ(std::get<InvitationResultSuccess>(created).inviteCode, u"ABCD1234"_qs);
    // A reply that claims success but lacks the code and expiry throws, so no success with an
    // empty invite code can reach a screen.
    EXPECT_ANY_THROW(invitationResultFromReply({{"success", true}, {"invitation_id", "i1"}}));

    EXPECT_EQ(acceptInvitationResultFromReply({{"success", 1}}), AcceptInvitationResult(AcceptInvitationResultError{u"Unknown error"_qs}));
    // The role is missing here. As above, an incomplete success throws, while a refusal is
    // returned as an error value.
    EXPECT_ANY_THROW(acceptInvitationResultFromReply({{"success", true}, {"company_id", "c"}}));
    EXPECT_ANY_THROW(acceptInvitationResultFromReply(Json::array()));

    EXPECT_NO_THROW(ensureVerificationActionSucceeded({{"success", true}}));
    // Gives the failure's text without its prefix, or an empty string when nothing was thrown.
    const auto failureOf = [](const Json& reply) {
        try {
            ensureVerificationActionSucceeded(reply);
        } catch (const std::exception& error) {
            return withoutExceptionPrefix(QString::fromUtf8(error.what()));
        }
        return QString();
    };
    EXPECT_EQ(failureOf({{"success", false}, {"error", "Not yours"}}), u"Not yours"_qs);
    EXPECT_EQ(failureOf({{"success", "true"}}), u"Verification action failed"_qs);
    // A reply that is no object fails with the same message as one without an error text, not with
    // a JSON type error.
    EXPECT_EQ(failureOf(Json::array()), u"Verification action failed"_qs);

    // One member is enough for a claim to be read; the others take their defaults.
    const CompanyVerificationClaim claim = records::fromJson<CompanyVerificationClaim>({{"company_id", "c1"}});
    EXPECT_EQ(claim.companyName, u"Unknown company"_qs);
    EXPECT_EQ(claim.claimedVatNumber, QString());
    EXPECT_EQ(claim.verificationStatus, u"pending_vat_verification"_qs);
    EXPECT_ANY_THROW(records::fromJson<CompanyVerificationClaim>(Json(3)));

    // Every member of another kind, null or missing reads as its default; only an element that is
    // no object fails, as the action's failure.
    const CompanyVerificationClaim odd = records::fromJson<CompanyVerificationClaim>(Json::parse(R"({"company_id": 7,
        "company_name": null, "claimed_vat_number": ["BG1"], "address": 5, "verification_status": false,
        "created_at": "yesterday", "owner_name": "Ana", "owner_email": {}})"));
    // Only owner_name has the right kind and survives. The number 7 gives an empty company id, the
    // null name becomes "Unknown company", and "yesterday", which is no ISO time, leaves the
    // creation time without a value.
    EXPECT_EQ(odd, (CompanyVerificationClaim{QString(), u"Unknown company"_qs, QString(), std::nullopt,
        u"pending_vat_verification"_qs, std::nullopt, u"Ana"_qs, std::nullopt}));
    EXPECT_EQ(records::fromJson<CompanyVerificationClaim>(Json::parse(R"({"created_at": "2026-01-02T03:04:05Z", "address": "Sofia"})"))
                  .createdAt,
        Instant::parseIso(u"2026-01-02T03:04:05Z"));
    // Only AccountError is caught, so an exception of another type, such as one from the JSON
    // library, would fail the test. ADD_FAILURE covers the case where nothing is thrown.
    for (const Json& element : {Json(3), Json::array(), Json(nullptr), Json("c1")}) {
        SCOPED_TRACE(element.dump());
        try {
            records::fromJson<CompanyVerificationClaim>(element);
            ADD_FAILURE() << "read";
        } catch (const AccountError& error) {
            EXPECT_EQ(withoutExceptionPrefix(QString::fromUtf8(error.what())), u"Verification action failed"_qs);
        }
    }
}

} // namespace
} // namespace quorvane
