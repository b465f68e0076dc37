// The rules behind creating and e-mailing a tracking link: which backend GPS link a vehicle's
// link is made for, the row the backend receives, the readable reasons of a refused creation,
// the recipient rules, the expiry text (zone pinned) and the e-mail's texts and escaping.

#include "core/runtime/AppErrors.h"
#include "gps/sharing/SharedTrackingShares.h"
#include "gps/sharing/tests/SharingTestVehicle.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The username is "Fleet" while linkRow defaults to " FLEET ", so each match in these tests also
// depends on blanks and letter case being ignored.
GpsAccount account()
{
    GpsAccount a;
    a.id = u"local-1"_s;
    a.provider = GpsProvider::rangeGps;
    a.username = u"Fleet"_s;
    return a;
}

GpsVehicle vehicle()
{
    return testing::sharingTestVehicle();
}

// Builds one candidate row as the backend returns it, with the login and the truck as nested
// objects. The defaults match account() and vehicle(); a null identity makes the whole "trucks"
// value null, as for a row with no truck joined to it.
Json linkRow(const char* truck, const char* provider = "range_gps", const char* username = " FLEET ",
    const char* identity = "identity-1")
{
    return Json{{"provider_account_id", "login-1"}, {"provider_vehicle_id", "1001"}, {"truck_id", truck},
        {"gps_geofence_accounts", Json{{"provider", provider}, {"username", username}, {"is_active", true}}},
        {"trucks", identity ? Json{{"vehicle_identity_id", identity}} : Json()}};
}

// Returns the message of the StateError that run throws, or an empty text when it throws none, so
// a call that wrongly succeeds fails the comparison with the expected constant. Other exception
// types pass through.
std::string refusal(const std::function<void()>& run)
{
    try {
        run();
        return {};
    } catch (const StateError& error) {
        return error.message().toStdString();
    }
}

TEST(SharedTrackingShares, TheBackendGpsLinkOfAVehicle)
{
    // Both rows fit the same login and vehicle and differ only in the truck, so nothing but a work
    // order's truck can decide between them.
    const Json two = Json::array({linkRow("truck-1"), linkRow("truck-2")});
    // Each of these two copies differs from vehicle() in a single field, so a refusal can be
    // traced to that field.
    GpsVehicle otherAccount = vehicle();
    otherAccount.accountId = u"local-2"_s;
    GpsVehicle otherProvider = vehicle();
    otherProvider.provider = GpsProvider::eurowag;
    // The first two cases are refused for the vehicle itself although their row would match the
    // account. A row of another login or provider is not a candidate, so it ends like no rows at
    // all. Two candidates are refused without a truck, and truck-3 is refused because neither of
    // them has it.
    const struct {
        const char* name;
        GpsVehicle vehicle;
        std::optional<QString> truck;
        Json rows;
        const char* refused;
    } cases[] = {
        {"vehicle of another account", otherAccount, std::nullopt, Json::array({linkRow("truck-1")}), kShareAccountUnavailable},
        {"provider differs", otherProvider, std::nullopt, Json::array({linkRow("truck-1")}), kShareProviderMismatch},
        {"no rows", vehicle(), std::nullopt, Json::array(), kShareNoBackendLink},
        {"other login", vehicle(), std::nullopt, Json::array({linkRow("truck-1", "range_gps", "someone")}), kShareNoBackendLink},
        {"other provider's login", vehicle(), std::nullopt, Json::array({linkRow("truck-1", "eurowag")}), kShareNoBackendLink},
        {"two without a work order", vehicle(), std::nullopt, two, kShareDuplicateLinks},
        {"work order on a third truck", vehicle(), u"truck-3"_s, two, kShareWorkOrderMismatch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { selectSharedTrackingGpsLink(account(), c.truck, c.rows, c.vehicle); }), c.refused) << c.name;

    // The work order's truck picks one of two; blanks and letter case of the login do not count.
    EXPECT_EQ(selectSharedTrackingGpsLink(account(), u"truck-2"_s, two, vehicle()),
        (SharedTrackingGpsLink{u"login-1"_s, u"1001"_s, u"truck-2"_s, u"identity-1"_s}));
    // With no truck object in the row the link is still chosen, only without a vehicle identity.
    EXPECT_EQ(selectSharedTrackingGpsLink(account(), std::nullopt, Json::array({linkRow("truck-1", "range_gps", "fleet", nullptr)}),
                  vehicle()).vehicleIdentityId,
        std::nullopt);

    // The vehicle's account among the live ones.
    EXPECT_EQ(refusal([] { resolveShareGpsAccount(vehicle(), std::nullopt); }), kShareAccountUnavailable);
    // An account list that is not known yet gives "unavailable", as checked above. A known list
    // that lacks local-2 gives "inactive" instead.
    EXPECT_EQ(refusal([&] { resolveShareGpsAccount(otherAccount, QList<GpsAccount>{account()}); }), kShareAccountInactive);
    EXPECT_EQ(resolveShareGpsAccount(vehicle(), QList<GpsAccount>{account()}).id, u"local-1"_s);
}

TEST(SharedTrackingShares, TheRowSentOnCreation)
{
    NewSharedTrackingLink share;
    share.vehicle = vehicle();
    // Carries the truck's own identity, which is used only while share.vehicleIdentityId is unset.
    share.link = {u"login-1"_s, u"1001"_s, u"truck-1"_s, u"identity-of-truck"_s};
    share.expirationType = ShareExpirationType::workOrder;
    // Given with a +02:00 offset on purpose: 10:00 there is 08:00 in UTC, the form the row must
    // hold.
    share.expiresAt = Instant::parseIso(u"2099-01-01T10:00:00+02:00"_s);
    // Upload notices are asked for while documents are off. The row must send the notice as false,
    // and as true once documents are switched on further down.
    share.shareDocuments = false;
    share.notifyOnDocumentUpload = true;
    share.recipientEmailSource = SharedTrackingRecipientEmailSource::supplier;
    share.preferences.sharingPreset = SharedTrackingPreset::locationEta;
    share.preferences.audienceName = u"Customer"_s;
    Json row = newSharedTrackingRow(share, u"company-1"_s, u"user-1"_s);
    EXPECT_EQ(row["expiration_type"], "work_order");
    // Written in UTC with its zone: read anywhere it is the chosen instant.
    EXPECT_EQ(row["expires_at"], "2099-01-01T08:00:00.000000Z");
    EXPECT_EQ(row["notify_on_document_upload"], false) << "no upload e-mails without documents";
    EXPECT_EQ(row["vehicle_identity_id"], "identity-of-truck") << "a work order without an identity takes the truck's";
    // The sent row spells the provider "RangeGPS", whereas the candidate rows above use
    // "range_gps". The two forms are not interchangeable.
    EXPECT_EQ(row["gps_provider"], "RangeGPS");
    EXPECT_EQ(row["recipient_email_source"], "supplier");
    EXPECT_EQ(row["sharing_preset"], "location_eta");
    EXPECT_EQ(row["created_by"], "user-1");
    EXPECT_TRUE(row["trip_id"].is_null());
    // An identity set on the share itself outranks the one from the link.
    share.vehicleIdentityId = u"identity-of-order"_s;
    share.shareDocuments = true;
    // Without a user, created_by is still present in the row and holds null, as trip_id does
    // above.
    row = newSharedTrackingRow(share, u"company-1"_s, std::nullopt);
    EXPECT_EQ(row["vehicle_identity_id"], "identity-of-order");
    EXPECT_EQ(row["notify_on_document_upload"], true);
    EXPECT_TRUE(row["created_by"].is_null());
}

TEST(SharedTrackingShares, DescribeShareCreationError)
{
    // The reason is recognised from part of the failure text, and several failures can lead to the
    // same advice. Whatever is not recognised, including the duplicate link message and no failure
    // at all, gives the general "temporarily unavailable" text.
    const struct {
        std::optional<QString> failure;
        const char* english;
    } cases[] = {
        {u"PGRST202 Could not find the function"_s, "The new sharing controls need the backend update before a link can be created."},
        {u"P0001 No Canonical Backend GPS Vehicle Link for the work order"_s, "Link this vehicle to a Fleet truck first"},
        {u"42501 gps vehicle link does not belong to the company"_s, "Link this vehicle to a Fleet truck first"},
        {u"22023 Connect Gmail before e-mailing customers"_s,
            "Connect Gmail to send email or email alerts. A link-only share needs no Gmail connection."},
        {QString::fromLatin1(kShareDuplicateLinks), "Share Location is temporarily unavailable. Please try again in a moment."},
        {u"User has no company"_s, "Share Location is temporarily unavailable. Please try again in a moment."},
        {std::nullopt, "Share Location is temporarily unavailable. Please try again in a moment."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeShareCreationError(c.failure).english(), QString::fromLatin1(c.english)) << c.english;
    // The code PGRST202 is enough by itself, without the backend's sentence after it.
    EXPECT_EQ(describeShareCreationError(u"PGRST202"_s).bulgarian(),
        u"Новите настройки за споделяне изискват обновяване на сървъра преди създаване на връзка."_s);
}

TEST(SharedTrackingShares, RecipientAddresses)
{
    // Blanks around an address are trimmed, but a blank inside it, a domain without a dot or
    // nothing before the @ makes it invalid. The result is then no value, not an empty text.
    const struct {
        std::optional<QString> text;
        std::optional<QString> valid;
    } addresses[] = {{u"  ivan@acme.bg "_s, u"ivan@acme.bg"_s}, {u"ivan@acme"_s, std::nullopt}, {u"iv an@acme.bg"_s, std::nullopt},
        {u"@acme.bg"_s, std::nullopt}, {std::nullopt, std::nullopt}, {u""_s, std::nullopt}};
    for (const auto& a : addresses)
        EXPECT_EQ(validEmailOrNull(a.text), a.valid) << a.text.value_or(u"(none)"_s).toStdString();
    // A malformed first address is passed over, not returned; when both are valid the first one
    // wins.
    EXPECT_EQ(firstValidEmail(u"broken"_s, u"sup@acme.bg"_s), u"sup@acme.bg"_s);
    EXPECT_EQ(firstValidEmail(u"cli@acme.bg"_s, u"sup@acme.bg"_s), u"cli@acme.bg"_s);

    using Source = SharedTrackingRecipientEmailSource;
    // The recipient is compared with the client before the supplier, ignoring letter case and
    // outer blanks, so an address shared by all three counts as the client's. A valid address that
    // matches neither is custom, and an invalid one has no source.
    const struct {
        std::optional<QString> client, recipient, supplier;
        std::optional<Source> source;
    } sources[] = {
        {u"Cli@Acme.bg"_s, u" cli@acme.BG "_s, u"sup@acme.bg"_s, Source::client},
        {u"same@acme.bg"_s, u"same@acme.bg"_s, u"same@acme.bg"_s, Source::client},
        {u"cli@acme.bg"_s, u"SUP@acme.bg"_s, u"sup@acme.bg"_s, Source::supplier},
        {u"cli@acme.bg"_s, u"other@acme.bg"_s, u"sup@acme.bg"_s, Source::custom},
        {u"cli@acme.bg"_s, u"not an address"_s, u"sup@acme.bg"_s, std::nullopt},
    };
    // The failure text dereferences the recipient, so every row added to the table needs one.
    for (const auto& s : sources)
        EXPECT_EQ(recipientEmailSourceFor(s.client, s.recipient, s.supplier), s.source) << s.recipient->toStdString();
}

TEST(SharedTrackingShares, ExpiryTextAndPublicAddress)
{
    // The Sofia wall clock, whatever the computer's zone.
    std::optional<testing::LocalTimeZone> elsewhere(std::in_place, "America/New_York");
    // Sofia is two hours ahead of UTC in winter and three in summer: 21:30 on 10 July becomes
    // 00:30 on the 11th, so the date has to be taken after the conversion. English leaves day and
    // month unpadded, Bulgarian pads both to two digits.
    const struct {
        const char* at;
        const char* english;
        const char* bulgarian;
    } expiries[] = {{"2026-03-07T07:05:00Z", "7/3/2026 09:05", "07.03.2026 09:05"},
        {"2026-12-24T21:30:00Z", "24/12/2026 23:30", "24.12.2026 23:30"},
        {"2027-01-04T23:30:00Z", "5/1/2027 01:30", "05.01.2027 01:30"},
        {"2026-07-10T21:30:00Z", "11/7/2026 00:30", "11.07.2026 00:30"}};
    for (const auto& c : expiries) {
        const Instant at = *Instant::parseIso(QString::fromLatin1(c.at));
        EXPECT_EQ(formatShareExpiry(at), QString::fromLatin1(c.english)) << c.at;
        EXPECT_EQ(formatShareExpiry(at, Language::bulgarian), QString::fromLatin1(c.bulgarian)) << c.at;
    }
    // The optional exists so that the zone object can be destroyed here, before the test ends. The
    // address checks below do not depend on a zone.
    elsewhere.reset();
    SharedTrackingSession session;
    session.shareToken = u"abc-_123"_s;
    // The hyphen and underscore of the token stay as they are in the query, and the language
    // follows as a short code.
    EXPECT_EQ(sharedTrackingPublicUrl(QUrl(u"http://127.0.0.1:5400/track"_s), session, Language::english),
        u"http://127.0.0.1:5400/track?token=abc-_123&lang=en"_s);
    EXPECT_EQ(sharedTrackingPublicUrl(QUrl(u"http://127.0.0.1:5400/track"_s), session, Language::bulgarian),
        u"http://127.0.0.1:5400/track?token=abc-_123&lang=bg"_s);
}

TEST(SharedTrackingShares, TheTrackingEmail)
{
    const TrackingShareEmail english = trackingShareEmailTexts(Language::english, u"Volvo <12> & Co"_s, u"WO-7"_s, u"  "_s);
    EXPECT_EQ(english.subject, u"Live location for Volvo <12> & Co \u2013 work order WO-7"_s) << "the subject is not escaped";
    EXPECT_EQ(english.greeting, u"Hello,"_s) << "a blank name gives the greeting without one";
    // The name " Иван " is trimmed before it goes into the greeting, which otherwise would show a
    // blank before the comma.
    const TrackingShareEmail bulgarian = trackingShareEmailTexts(Language::bulgarian, u"Volvo"_s, u"WO-7"_s, u" Иван "_s);
    EXPECT_EQ(bulgarian.subject, u"Местоположение на Volvo \u2013 заявка WO-7"_s);
    EXPECT_EQ(bulgarian.greeting, u"Здравейте, Иван,"_s);
    EXPECT_EQ(bulgarian.introduction, u"Споделена е връзка за проследяване на живо на Volvo по заявка WO-7."_s);

    // The quote in the token would end the href attribute early if it went in as it is, so it must
    // become &quot;. Slashes are written as &#47; too, and the vehicle name is escaped here though
    // not in the subject.
    const QString html = buildTrackingShareEmailHtml(english, u"http://127.0.0.1/track?token=a\"b"_s);
    EXPECT_TRUE(html.contains(u"Volvo &lt;12&gt; &amp; Co"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"href=\"http:&#47;&#47;127.0.0.1&#47;track?token=a&quot;b\""_s)) << html.toStdString();
    EXPECT_FALSE(html.contains(u"<12>"_s));
    for (const char* style : {"#f4f6f8", "max-width:600px", "#dce2ea", "border-radius:12px", "#1d4ed8", "#5d6878", "#788395"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(style))) << style;
    // Comparing positions fixes the reading order: greeting, then the link to the live page, then
    // the closing line.
    EXPECT_LT(html.indexOf(u"Hello,"_s), html.indexOf(u"Open live tracking"_s));
    EXPECT_LT(html.indexOf(u"Open live tracking"_s), html.indexOf(u"This message was sent from Quorvane."_s));
}

} // namespace
} // namespace quorvane
