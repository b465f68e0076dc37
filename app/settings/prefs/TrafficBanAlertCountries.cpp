/*
 * A user's set of two-letter country codes is kept in step between the device's store and a server
 * record. Loading reads the device, asks the server, and either adopts the server's list or, where
 * no record exists, uploads the device's; the result is stored and then published. Changes run one
 * at a time by ticket, load first if needed, and reach the server, then the device, then the
 * published set. An await may outlast the object or its session, so a QPointer and isCurrent() are
 * tested again along the way.
 */
#include "settings/prefs/TrafficBanAlertCountries.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"
#include "core/runtime/TimeLimit.h"
#include "core/backend/BackendErrorClassification.h"

#include <QByteArray>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <typeinfo>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

// Needs a non-null exception. Only the name of its dynamic type is returned, which keeps the
// error's message out of the log.
const char* failureType(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return typeid(error).name();
    } catch (...) {
        return "unknown";
    }
}

// A QSet has no defined order; sorting makes equal sets give equal lists for the store and the
// server.
QStringList sorted(const QSet<QString>& codes)
{
    QStringList list(codes.begin(), codes.end());
    list.sort();
    return list;
}

// None and an empty list differ: missing or malformed text gives none, while "[]" means that no
// country is chosen. readStored() falls back to the plain key only for none.
std::optional<QStringList> codesOfJson(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // With exceptions switched off, bad JSON gives a discarded value, which the array test turns
    // into none.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_array())
        return std::nullopt;
    QStringList codes;
    for (const Json& entry : parsed)
        if (entry.is_string())
            codes.append(QString::fromStdString(entry.get<std::string>()));
    return codes;
}

// The arguments of set_erp_push_countries besides the account's: the codes, sorted.
Json countriesArguments(const QStringList& codes)
{
    Json arguments = Json::object();
    // Created before the loop so that an empty set is sent as [] and not left out.
    arguments["p_traffic_ban_countries"] = Json::array();
    for (const QString& code : codes)
        arguments["p_traffic_ban_countries"].push_back(code.toStdString());
    return arguments;
}

} // namespace

QString trafficBanAlertCountriesKey(const std::optional<QString>& userId, const std::optional<QString>& companyId)
{
    const QString plain = QString::fromLatin1(kTrafficBanAlertCountriesKey);
    if (!userId || userId->isEmpty() || !companyId || companyId->isEmpty())
        return plain;
    // User "u1" in company "c9" gives the plain key followed by ":u1:c9", so each pair has its own
    // entry.
    return plain + u':' + *userId + u':' + *companyId;
}

// Checks the form only, not whether such a country exists: " bg " becomes "BG", while "BGR" and
// "B1" give none.
std::optional<QString> normalizedCountryCode(const QString& code)
{
    static const QRegularExpression twoLetters(QStringLiteral("^[A-Z]{2}$"));
    const QString upper = code.trimmed().toUpper();
    if (!twoLetters.match(upper).hasMatch())
        return std::nullopt;
    return upper;
}

// Drops bad codes and merges duplicates: "de", "BG" and "bg" give "BG", "DE".
QStringList normalizedCountryCodes(const QStringList& codes)
{
    QSet<QString> set;
    for (const QString& code : codes)
        if (const auto accepted = normalizedCountryCode(code))
            set.insert(*accepted);
    return sorted(set);
}

// Reads the session_id claim from the middle part of a three-part JWT; a failure at any step gives
// none.
std::optional<QString> sessionIdFromAccessToken(const QString& token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    // Without the abort option, invalid characters would be skipped and a damaged part decoded to
    // something else.
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const Json claims = Json::parse(decoded.decoded.toStdString(), nullptr, false);
    if (!claims.is_object())
        return std::nullopt;
    const auto it = claims.find("session_id");
    if (it == claims.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// m_key is derived from the member m_account because the parameter has been moved from, so
// m_account must be declared ahead of m_key.
TrafficBanAlertCountries::TrafficBanAlertCountries(PreferenceStoreFactory store, std::optional<Account> account, Clock& clock,
    QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_account(std::move(account)), m_clock(clock),
      m_key(trafficBanAlertCountriesKey(m_account ? std::optional(m_account->userId) : std::nullopt,
          m_account ? std::optional(m_account->companyId) : std::nullopt))
{
}

TrafficBanAlertCountries::~TrafficBanAlertCountries() = default;

QStringList TrafficBanAlertCountries::codes() const
{
    return sorted(m_codes);
}

bool TrafficBanAlertCountries::isCurrent() const
{
    // A list without an account lives on the device alone and has no session to lose.
    if (!m_account)
        return true;
    if (!m_account->client || !m_account->sessionId)
        return false;
    const auto& session = m_account->client->auth().currentSession();
    // Session ids are compared, not tokens, so a renewed token with the same id still counts as
    // current.
    return session && session->user.id == m_account->userId && sessionIdFromAccessToken(session->accessToken) == m_account->sessionId;
}

QCoro::Task<void> TrafficBanAlertCountries::reload()
{
    if (m_loaded || !isCurrent())
        co_return;
    if (m_loading) {
        // A second caller waits for the running load instead of starting another. It returns
        // normally however that load ended.
        co_await qCoro(this, &TrafficBanAlertCountries::loadEnded);
        co_return;
    }
    m_loading = true;
    QPointer<TrafficBanAlertCountries> self(this);
    std::exception_ptr failure;
    try {
        auto loading = load();
        co_await std::move(loading);
    } catch (...) {
        // Held back until the flag is cleared and loadEnded is emitted; leaving earlier would keep
        // waiting callers suspended.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    emit loadEnded();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QStringList> TrafficBanAlertCountries::readStored(bool fallBackToPlainKey)
{
    // The list may end with its account while the store opens: only the frame's key is read after.
    const QString key = m_key;
    auto opening = m_store();
    const std::shared_ptr<PreferenceStore> store = co_await std::move(opening);
    std::optional<QStringList> codes = codesOfJson(store->readString(key).value_or(QString()));
    // The second read is skipped when the own key already is the plain one.
    if (!codes && fallBackToPlainKey && key != QLatin1String(kTrafficBanAlertCountriesKey))
        codes = codesOfJson(store->readString(QString::fromLatin1(kTrafficBanAlertCountriesKey)).value_or(QString()));
    co_return normalizedCountryCodes(codes.value_or(QStringList()));
}

QCoro::Task<void> TrafficBanAlertCountries::store(const QStringList& codes)
{
    const QString key = m_key;
    auto opening = m_store();
    const std::shared_ptr<PreferenceStore> store = co_await std::move(opening);
    Json list = Json::array();
    for (const QString& code : codes)
        list.push_back(code.toStdString());
    // applyChange() relies on a refusal arriving as StateError to decide on its second attempt.
    if (!store->writeString(key, QString::fromStdString(list.dump())))
        throw StateError(QStringLiteral("Traffic notification preferences not saved"));
}

QCoro::Task<Json> TrafficBanAlertCountries::callServer(QString procedure, Json arguments)
{
    // isCurrent() is also true without an account, so callers must test m_account first. With one,
    // it ensures the client and session id used below are present.
    if (!isCurrent())
        throw StateError(QStringLiteral("Push account changed"));
    arguments["p_company_id"] = m_account->companyId.toStdString();
    arguments["p_expected_user_id"] = m_account->userId.toStdString();
    arguments["p_expected_session_id"] = m_account->sessionId->toStdString();
    // Shared with the request, so the target stays valid even if the answer comes after this frame
    // has given up waiting.
    auto answer = std::make_shared<Json>();
    // Everything is passed as a parameter because a coroutine copies its parameters into its
    // frame, whereas captures would die with the temporary lambda.
    auto call = [](BackendClient* client, QString name, Json args, std::shared_ptr<Json> into) -> QCoro::Task<void> {
        auto request = client->rpc(name, std::move(args)).execute();
        *into = co_await std::move(request);
    }(m_account->client, std::move(procedure), std::move(arguments), answer);
    QPointer<TrafficBanAlertCountries> self(this);
    const bool inTime = co_await waitWithin(std::move(call), m_clock, kServerTimeLimit);
    if (!inTime)
        throw StateError(QStringLiteral("Push preferences timed out"));
    // An answer that arrives after the session changed is dropped, so it cannot reach another
    // account's list.
    if (!self || !isCurrent())
        throw StateError(QStringLiteral("Push account changed"));
    co_return *answer;
}

void TrafficBanAlertCountries::publish(const QStringList& codes)
{
    const QSet<QString> next(codes.begin(), codes.end());
    // Compared as sets, so order and duplicates cause no signal.
    if (next == m_codes)
        return;
    m_codes = next;
    emit changed();
}

QCoro::Task<void> TrafficBanAlertCountries::load()
{
    QPointer<TrafficBanAlertCountries> self(this);
    try {
        auto reading = readStored(false);
        QStringList codes = co_await std::move(reading);
        if (!self)
            co_return;
        if (m_account && isCurrent()) {
            // The list to keep if the server fails: first the device's own, later the one found
            // through the plain key, which thus survives a failed upload.
            QStringList chosen = codes;
            try {
                auto fetching = callServer(QStringLiteral("get_erp_push_preferences"), Json::object());
                const Json answer = co_await std::move(fetching);
                if (!self)
                    co_return;
                // Thrown to the handler just below, so a malformed answer is treated like an
                // unreachable server.
                if (!answer.is_object() || !answer.contains("company_id") || !answer["company_id"].is_string())
                    throw StateError(QStringLiteral("Malformed push preferences"));
                const auto exists = answer.find("exists");
                // Only a boolean true counts as a record; a record without a list gives an empty
                // set.
                if (exists != answer.end() && exists->is_boolean() && exists->get<bool>()) {
                    QStringList server;
                    if (const auto list = answer.find("traffic_ban_countries"); list != answer.end() && list->is_array())
                        for (const Json& entry : *list)
                            if (entry.is_string())
                                server.append(QString::fromStdString(entry.get<std::string>()));
                    // The server's set as it sent it; codes the device would not accept are not kept.
                    codes = normalizedCountryCodes(server);
                } else {
                    // No record yet: the device's list (or the older unscoped one) becomes the server's.
                    auto older = readStored(true);
                    chosen = co_await std::move(older);
                    if (!self)
                        co_return;
                    codes = chosen;
                    auto pushing = callServer(QStringLiteral("set_erp_push_countries"), countriesArguments(chosen));
                    co_await std::move(pushing);
                }
            } catch (...) {
                // A read cut short on purpose (the account's end aborted it) failed nothing anyone sees.
                if (!isAbortedRequestError(std::current_exception()))
                    qWarning().noquote() << QStringLiteral("Traffic notification preferences unavailable (%1)")
                                                .arg(QString::fromLatin1(failureType(std::current_exception())));
                // Loading goes on with the device's list, so a server failure still ends in a
                // stored and published set.
                codes = chosen;
            }
            if (!self)
                co_return;
        }
        if (!isCurrent())
            co_return;
        auto storing = store(codes);
        co_await std::move(storing);
        if (!self || !isCurrent())
            co_return;
        // Reached only after the store took the list. After a refused write the flag stays false,
        // and a later reload() tries again.
        m_loaded = true;
        publish(codes);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Traffic notification preferences failed (%1)")
                                    .arg(QString::fromLatin1(failureType(std::current_exception())));
    }
}

QCoro::Task<void> TrafficBanAlertCountries::setCountryEnabled(QString code, bool enabled)
{
    QPointer<TrafficBanAlertCountries> self(this);
    // With m_serving at 4, two quick calls draw 4 and 5: the first runs at once, the second waits
    // until the counter reaches 5.
    const std::uint64_t ticket = m_nextTicket++;
    // A loop, because changeEnded wakes all the waiting calls and only one of them has its turn.
    while (self && m_serving != ticket)
        co_await qCoro(this, &TrafficBanAlertCountries::changeEnded);
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        auto change = applyChange(std::move(code), enabled);
        co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
        qWarning().noquote() << QStringLiteral("Traffic notification preference save failed (%1)")
                                    .arg(QString::fromLatin1(failureType(failure)));
    }
    if (self) {
        // Advanced after a failure too, or the later tickets would wait forever, and before the
        // signal, so the next call finds its number.
        ++m_serving;
        emit changeEnded();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TrafficBanAlertCountries::applyChange(QString code, bool enabled)
{
    QPointer<TrafficBanAlertCountries> self(this);
    // The server is sent the whole set and not a difference, so the change has to build on the
    // loaded codes or the others would be dropped.
    auto loading = reload();
    co_await std::move(loading);
    if (!self || !isCurrent())
        co_return;
    const std::optional<QString> accepted = normalizedCountryCode(code);
    // A code of the wrong form ends here without an error, a write or a signal.
    if (!accepted)
        co_return;
    // Works on a copy, so a failed server call leaves the published set as it was.
    QSet<QString> next = m_codes;
    if (enabled)
        next.insert(*accepted);
    else
        next.remove(*accepted);
    const QStringList codes = sorted(next);
    if (m_account) {
        auto pushing = callServer(QStringLiteral("set_erp_push_countries"), countriesArguments(codes));
        co_await std::move(pushing);
        if (!self)
            co_return;
    }
    if (!isCurrent())
        co_return;
    // The server took the set: a device that refuses is written again once before it is reported,
    // so a passing refusal does not leave the device behind the server.
    bool refused = false;
    try {
        auto storing = store(codes);
        co_await std::move(storing);
    } catch (const StateError&) {
        refused = true;
    }
    // The second attempt stands outside the handler because C++ does not allow co_await inside a
    // catch block. If it fails too, the error goes on to setCountryEnabled(), which logs and
    // rethrows it.
    if (refused) {
        if (!self)
            co_return;
        auto again = store(codes);
        co_await std::move(again);
    }
    if (!self || !isCurrent())
        co_return;
    publish(codes);
}

} // namespace quorvane
