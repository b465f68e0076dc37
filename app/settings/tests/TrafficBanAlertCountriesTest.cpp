// The traffic-ban alert countries against the real local backend: the first load's reconciliation
// with the server, single changes in order, a server refusal storing nothing, a refused device
// write, the account guard of the procedures, and the device-only set without an account.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "settings/prefs/TrafficBanAlertCountries.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

class TrafficBanAlertCountriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Alpine Haulage"_qs);
        userId = signIn(*client, companyId, u"member"_qs);
        key = trafficBanAlertCountriesKey(userId, companyId);
    }

    QString signIn(BackendClient& c, const QString& company, const QString& role)
    {
        return seed.signInUser(c, company, u"alerts"_qs, role);
    }

    TrafficBanAlertCountries::Account account(BackendClient& c, const QString& user, const QString& company)
    {
        return {&c, user, company, sessionIdFromAccessToken(c.auth().currentSession()->accessToken)};
    }

    std::unique_ptr<TrafficBanAlertCountries> make()
    {
        return std::make_unique<TrafficBanAlertCountries>(preferences.factory(), account(*client, userId, companyId),
            testing::systemClock());
    }

    // The server's set as text ("AT,DE"), or "<none>" without a record.
    QString serverSet()
    {
        return seed.value(u"select coalesce((select array_to_string(traffic_ban_countries, ',') from public.erp_push_preferences "
                          "where user_id = $1 and company_id = $2), '<none>')"_qs,
            nlohmann::json::array({userId.toStdString(), companyId.toStdString()}))
            .value_or(QString());
    }

    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
    QString key;
};

TEST_F(TrafficBanAlertCountriesTest, FirstLoadSendsTheDevicesListAndChangesGoToTheServerFirst)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Traffic notification preference save failed"));
    EXPECT_EQ(key, u"traffic_ban_alert_country_codes:"_qs + userId + u':' + companyId);
    preferences.values.insert(key, u"[\"de\", \" at \", \"XYZ\", \"A1\"]"_qs);
    auto countries = make();
    ASSERT_TRUE(countries->isCurrent());
    runTask(countries->reload());
    ASSERT_TRUE(countries->isLoaded());
    EXPECT_EQ(countries->codes(), QStringList({u"AT"_qs, u"DE"_qs}));
    EXPECT_EQ(serverSet(), u"AT,DE"_qs) << "without a server record the device's list is sent";
    EXPECT_EQ(preferences.values.value(key).toString(), u"[\"AT\",\"DE\"]"_qs);

    // A code is trimmed and upper-cased; codes of another form change nothing, on either side.
    runTask(countries->setCountryEnabled(u" fr "_qs, true));
    EXPECT_EQ(countries->codes(), QStringList({u"AT"_qs, u"DE"_qs, u"FR"_qs}));
    EXPECT_EQ(serverSet(), u"AT,DE,FR"_qs);
    const int writes = preferences.writes;
    runTask(countries->setCountryEnabled(u"FRA"_qs, true));
    runTask(countries->setCountryEnabled(u"F1"_qs, true));
    EXPECT_EQ(preferences.writes, writes);
    EXPECT_EQ(serverSet(), u"AT,DE,FR"_qs);

    // Two quick changes both arrive, in the order asked.
    auto first = countries->setCountryEnabled(u"AT"_qs, false);
    auto second = countries->setCountryEnabled(u"IT"_qs, true);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(countries->codes(), QStringList({u"DE"_qs, u"FR"_qs, u"IT"_qs}));
    EXPECT_EQ(serverSet(), u"DE,FR,IT"_qs);
    EXPECT_EQ(preferences.values.value(key).toString(), u"[\"DE\",\"FR\",\"IT\"]"_qs);

    // The server refuses: nothing is stored and the set stays; the next change still runs.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_erp_push_countries"}, {"status", 500},
        {"code", "XX000"}, {"message", "push down"}, {"times", 1}});
    auto refused = countries->setCountryEnabled(u"ES"_qs, true);
    auto after = countries->setCountryEnabled(u"DE"_qs, false);
    EXPECT_THROW(runTask(std::move(refused)), BackendException);
    EXPECT_EQ(preferences.values.value(key).toString(), u"[\"DE\",\"FR\",\"IT\"]"_qs);
    runTask(std::move(after));
    EXPECT_EQ(countries->codes(), QStringList({u"FR"_qs, u"IT"_qs}));
    EXPECT_EQ(serverSet(), u"FR,IT"_qs);

    // The device refuses after the server took the change: reported, and the set shown stays.
    preferences.failWrites = true;
    try {
        runTask(countries->setCountryEnabled(u"PL"_qs, true));
        ADD_FAILURE() << "a refused device write passed";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Traffic notification preferences not saved"_qs);
    }
    EXPECT_EQ(countries->codes(), QStringList({u"FR"_qs, u"IT"_qs}));
    EXPECT_EQ(serverSet(), u"FR,IT,PL"_qs);
}

TEST_F(TrafficBanAlertCountriesTest, AServerRecordWinsAndTheOlderPlainListIsUsedOnlyWithoutOne)
{
    // The server's empty set replaces the device's list.
    seed.exec(u"insert into public.erp_push_preferences (user_id, company_id, traffic_ban_countries) values ($1, $2, '{}')"_qs,
        nlohmann::json::array({userId.toStdString(), companyId.toStdString()}));
    preferences.values.insert(key, u"[\"DE\"]"_qs);
    auto countries = make();
    runTask(countries->reload());
    EXPECT_TRUE(countries->codes().isEmpty());
    EXPECT_EQ(preferences.values.value(key).toString(), u"[]"_qs);

    // Another user of the company with nothing under their own key: the plain key's list is sent.
    auto other = testing::newBackendClient();
    const QString otherId = signIn(*other, companyId, u"admin"_qs);
    preferences.values.insert(QString::fromLatin1(kTrafficBanAlertCountriesKey), u"[\"hu\",\"SK\"]"_qs);
    TrafficBanAlertCountries theirs(preferences.factory(), account(*other, otherId, companyId), testing::systemClock());
    runTask(theirs.reload());
    EXPECT_EQ(theirs.codes(), QStringList({u"HU"_qs, u"SK"_qs}));
    EXPECT_EQ(seed.value(u"select array_to_string(traffic_ban_countries, ',') from public.erp_push_preferences where user_id = $1"_qs,
                  nlohmann::json::array({otherId.toStdString()})),
        u"HU,SK"_qs);
}

// The procedures act only for the signed-in user, in their sign-in session, in a company of theirs.
TEST_F(TrafficBanAlertCountriesTest, TheProceduresRefuseAnotherUserSessionOrCompany)
{
    const QString session = *sessionIdFromAccessToken(client->auth().currentSession()->accessToken);
    const auto call = [&](const QString& user, const QString& sessionId, const QString& company) {
        nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
        arguments["p_company_id"] = company.toStdString();
        arguments["p_expected_user_id"] = user.toStdString();
        arguments["p_expected_session_id"] = sessionId.toStdString();
        arguments["p_traffic_ban_countries"] = nlohmann::ordered_json::array({"DE"});
        runTask(client->rpc(u"set_erp_push_countries"_qs, std::move(arguments)).execute());
    };
    const QString otherCompany = seed.createCompany(u"Other Haulage"_qs);
    auto stranger = testing::newBackendClient();
    const QString strangerId = signIn(*stranger, otherCompany, u"owner"_qs);
    EXPECT_THROW(call(strangerId, session, companyId), BackendException) << "another user";
    EXPECT_THROW(call(userId, u"00000000-0000-0000-0000-000000000000"_qs, companyId), BackendException) << "another session";
    EXPECT_THROW(call(userId, session, otherCompany), BackendException) << "a company not theirs";
    EXPECT_EQ(serverSet(), u"<none>"_qs);
    call(userId, session, companyId);
    EXPECT_EQ(serverSet(), u"DE"_qs);

    // Codes of another form are refused by the server too.
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_expected_user_id"] = userId.toStdString();
    arguments["p_expected_session_id"] = session.toStdString();
    arguments["p_traffic_ban_countries"] = nlohmann::ordered_json::array({"de"});
    EXPECT_THROW(runTask(client->rpc(u"set_erp_push_countries"_qs, std::move(arguments)).execute()), BackendException);
    // Nobody reads another user's record.
    EXPECT_TRUE(runTask(stranger->from(u"erp_push_preferences"_qs).select(u"user_id"_qs).execute()).empty());

    // Signed out, the notifier is no longer current and changes nothing.
    auto countries = make();
    runTask(client->auth().signOut());
    EXPECT_FALSE(countries->isCurrent());
    runTask(countries->setCountryEnabled(u"AT"_qs, true));
    EXPECT_FALSE(countries->isLoaded());
    EXPECT_EQ(serverSet(), u"DE"_qs);
}

TEST_F(TrafficBanAlertCountriesTest, WithoutAnAccountTheSetLivesOnTheDeviceUnderThePlainKey)
{
    TrafficBanAlertCountries countries(preferences.factory(), std::nullopt, testing::systemClock());
    EXPECT_EQ(countries.storageKey(), u"traffic_ban_alert_country_codes"_qs);
    runTask(countries.setCountryEnabled(u"ro"_qs, true));
    EXPECT_EQ(countries.codes(), QStringList({u"RO"_qs}));
    EXPECT_EQ(preferences.values.value(u"traffic_ban_alert_country_codes"_qs).toString(), u"[\"RO\"]"_qs);
    EXPECT_EQ(serverSet(), u"<none>"_qs);
}

TEST_F(TrafficBanAlertCountriesTest, TheOlderPlainListIsNormalisedAndKeptUnderTheAccountsKeyOrOnTheDevice)
{
    const QString plain = QString::fromLatin1(kTrafficBanAlertCountriesKey);
    const QString older = u"[\" at\", \"AT\", \"AUT\"]"_qs;

    // First use of the account on the server: the older list is sent, then kept under its own key.
    preferences.values.insert(plain, older);
    auto countries = make();
    runTask(countries->reload());
    EXPECT_EQ(countries->codes(), QStringList({u"AT"_qs}));
    EXPECT_EQ(serverSet(), u"AT"_qs);
    EXPECT_EQ(preferences.values.value(key).toString(), u"[\"AT\"]"_qs);

    // Without a company nothing goes to the server: the plain list is normalised and stored again.
    preferences.values.insert(plain, older);
    TrafficBanAlertCountries deviceOnly(preferences.factory(), std::nullopt, testing::systemClock());
    runTask(deviceOnly.reload());
    EXPECT_EQ(deviceOnly.codes(), QStringList({u"AT"_qs}));
    EXPECT_EQ(preferences.values.value(plain).toString(), u"[\"AT\"]"_qs);
}

TEST(TrafficBanAlertCodes, SessionClaimOfAnAccessToken)
{
    const auto token = [](const QByteArray& payload) {
        return u"e30."_qs + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
            u".sig"_qs;
    };
    EXPECT_EQ(sessionIdFromAccessToken(token(R"({"sub":"u","session_id":"s-1"})")), std::optional<QString>(u"s-1"_qs));
    EXPECT_EQ(sessionIdFromAccessToken(token(R"({"sub":"u"})")), std::nullopt);
    EXPECT_EQ(sessionIdFromAccessToken(token(R"({"session_id":7})")), std::nullopt);
    EXPECT_EQ(sessionIdFromAccessToken(token("not json")), std::nullopt);
    EXPECT_EQ(sessionIdFromAccessToken(u"only.two"_qs), std::nullopt);
    EXPECT_EQ(sessionIdFromAccessToken(QString()), std::nullopt);
}

} // namespace
} // namespace quorvane
