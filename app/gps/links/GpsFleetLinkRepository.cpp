/*
 * Reads the two GPS link tables straight through the query builder and sends writes of logins to
 * server functions. Rows turn into records on the way back, and an answer of an unexpected shape
 * becomes a FormatError where a record has to come out of it. Two helper coroutines decide how a
 * refused call fails: one raises a BackendException under the caller's prefix, the other the
 * Eurowag function error. Link writes go to their table directly and carry the signed-in user. The
 * client reference is the only state, so the client must outlive the repository and its running
 * calls.
 */
#include "gps/links/GpsFleetLinkRepository.h"

#include "gps/links/FleetGpsLinkResolver.h"

#include "core/encryption/AccountScope.h"
#include "gps/providers/eurowag/EurowagErrors.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

// The nested trucks(...) and gps_geofence_accounts(...) parts bring the joined truck and login
// along with each link. Reads and saves both select this list, so GpsTruckProviderLinkRow meets
// the same shape in both.
const QString kLinkColumns = QStringLiteral(
    "id,company_id,truck_id,provider_account_id,provider_vehicle_id,provider_vehicle_name,is_active,created_at,updated_at,"
    "trucks(plate_number,make,model),gps_geofence_accounts(label,provider)");
// No password column is asked for; the username is the only credential part a read returns.
const QString kAccountColumns = QStringLiteral("id,company_id,provider,label,username,is_active,created_at,updated_at");
const QString kAccountFunction = QStringLiteral("manage-geofence-account");

// A string body is taken as it stands, because dump() would put it in quotes and escape it: the
// JSON string "denied" reads denied in the message. Other bodies appear as their JSON text.
QString answerText(const Json& body)
{
    return body.is_string() ? QString::fromStdString(body.get<std::string>()) : QString::fromStdString(body.dump());
}

// The function's answer; an answer outside 200-299 fails with `prefix` and the answer's body.
QCoro::Task<Json> callFunction(BackendClient& client, QString name, Json body, QString prefix)
{
    // Only a refusal by the function is translated here; any other exception passes through to the
    // caller unchanged.
    try {
        auto calling = client.functions().invoke(name, std::move(body));
        const FunctionResponse response = co_await std::move(calling);
        co_return response.data;
    } catch (const FunctionException& refused) {
        // The status goes in as text and as a number, and the body stays attached for callers that
        // inspect it. With the prefix "Failed to save account: ", a body of "denied" gives "Failed
        // to save account: denied".
        throw BackendException(QString::number(refused.httpStatus()), prefix + answerText(refused.body()), refused.body(),
            std::nullopt, refused.httpStatus());
    }
}

// The account function's answer for a Eurowag login: a refused call, a status outside 200-299 or
// an answer without "success": true fails as the Eurowag function error of its body.
QCoro::Task<Json> callEurowagAccountFunction(BackendClient& client, Json body)
{
    // Declared outside the try block so that the answer can be checked after it. The catch always
    // throws, so the optional holds a value from there on.
    std::optional<FunctionResponse> response;
    try {
        auto invoking = client.functions().invoke(kAccountFunction, std::move(body));
        response = co_await std::move(invoking);
    } catch (const FunctionException& refused) {
        throw parseEurowagFunctionError(decodeFunctionErrorDetails(refused.body()), refused.httpStatus());
    }
    const Json& answer = response->data;
    // The object check has to come first, since value() throws on any other kind of JSON. A
    // missing "success" counts as false, so a 200 with an empty object still fails.
    const bool success = answer.is_object() && answer.value("success", false) == true;
    if (response->status < 200 || response->status > 299 || !success)
        throw parseEurowagFunctionError(decodeFunctionErrorDetails(answer), response->status);
    co_return answer;
}

} // namespace

// An empty id is treated like no user, so the link writes below leave their user columns out
// instead of storing an empty text.
std::optional<QString> BackendGpsFleetLinkRepository::signedInUserId() const
{
    // The namespace must be spelled out: the bare name would find this member function instead of
    // the free one.
    const std::optional<QString> userId = quorvane::signedInUserId(m_client);
    if (!userId || userId->isEmpty())
        return std::nullopt;
    return userId;
}

QCoro::Task<QList<GpsTruckProviderLink>> BackendGpsFleetLinkRepository::fetchTruckProviderLinks()
{
    auto fetching = fetchTruckProviderLinksOf(std::nullopt);
    co_return co_await std::move(fetching);
}

// Inactive links are returned too, as only the truck is filtered on; whoever uses the list checks
// isActive.
QCoro::Task<QList<GpsTruckProviderLink>> BackendGpsFleetLinkRepository::fetchTruckProviderLinksOf(std::optional<QString> truckId)
{
    RestQuery query = m_client.from(QStringLiteral("gps_truck_provider_links")).select(kLinkColumns);
    if (truckId)
        query.eq(QStringLiteral("truck_id"), *truckId);
    // The order carries meaning: fleetTruckGpsLinks keeps the first active link it meets for a
    // truck, which is thereby the newest. Rows without a creation time go last so they cannot pass
    // for the newest.
    query.order(QStringLiteral("created_at"), RestOrder::desc().nullsLast());
    const Json rows = co_await query.execute();
    QList<GpsTruckProviderLink> links;
    // An answer that is no array gives an empty list, not a failure.
    if (rows.is_array()) {
        links.reserve(qsizetype(rows.size()));
        for (const Json& row : rows)
            links.append(truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(row)));
    }
    co_return links;
}

// The logins are read from the backend on each call, not taken from geofenceAccountsProvider, so
// one stored a moment ago is already mapped.
QCoro::Task<QHash<QString, QString>> BackendGpsFleetLinkRepository::storedLoginIdsOf(QList<GpsAccount> enabledAccounts)
{
    auto reading = fetchGeofenceAccounts();
    const QList<GeofenceAccount> logins = co_await std::move(reading);
    co_return mapGpsAccountsToBackendAccounts(logins, enabledAccounts);
}

QCoro::Task<QList<GeofenceAccount>> BackendGpsFleetLinkRepository::fetchGeofenceAccounts()
{
    const Json rows = co_await m_client.from(QStringLiteral("gps_geofence_accounts"))
                          .select(kAccountColumns)
                          .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
                          .execute();
    co_return records::listFromJsonOrNone<GeofenceAccount>(rows);
}

QCoro::Task<GeofenceAccount> BackendGpsFleetLinkRepository::saveGeofenceAccount(bool isActive, QString label,
    GpsProvider provider, QString username, std::optional<QString> accountId, std::optional<QString> password)
{
    Json body = Json::object();
    body["action"] = "upsert";
    // For a new login the key is left out altogether, not sent as null.
    if (accountId)
        body["account_id"] = accountId->toStdString();
    body["provider"] = gpsProviderToBackend(provider).toStdString();
    body["label"] = label.toStdString();
    body["username"] = username.toStdString();
    body["is_active"] = isActive;
    // A blank password field counts as no password: the key is omitted, so no empty password ever
    // reaches the server from here.
    if (password && !password->isEmpty())
        body["password"] = password->toStdString();
    auto calling = callFunction(m_client, kAccountFunction, std::move(body), QStringLiteral("Failed to save account: "));
    const Json answer = co_await std::move(calling);
    // A successful status does not prove that an account came back. The checks run in this order
    // because reading a missing key of a const JSON object with [] is undefined.
    if (!answer.is_object() || !answer.contains("account") || !answer["account"].is_object())
        throw FormatError(QStringLiteral("Failed to save account: the answer carries no account"));
    co_return records::fromJson<GeofenceAccount>(answer["account"]);
}

// No account id is sent, so the server decides between creating and updating and reports the
// choice in "was_created".
QCoro::Task<std::pair<GpsAccount, bool>> BackendGpsFleetLinkRepository::provisionEurowagAccount(QString apiKey,
    QString label, QString password, QString username)
{
    // Label, username and key lose their outer blanks; the password goes out exactly as given,
    // since blanks can belong to it.
    const Json body{{"action", "upsert"}, {"provider", "eurowag"}, {"label", label.trimmed().toStdString()},
        {"username", username.trimmed().toStdString()}, {"password", password.toStdString()},
        {"api_key", apiKey.trimmed().toStdString()}, {"is_active", true}};
    auto calling = callEurowagAccountFunction(m_client, body);
    const Json answer = co_await std::move(calling);
    // The helper has already made sure that the answer is an object.
    const auto account = answer.find("account");
    if (account == answer.end() || !account->is_object())
        throw FormatError(QStringLiteral("Eurowag connection did not return an account"));
    const JsonReader columns(*account);
    const auto text = [&columns](const char* key) { return columns.textOr(key).trimmed(); };
    GpsAccount made;
    made.id = text("id");
    // deleteEurowagGeofenceAccount later demands such an id, so an account without one is refused
    // here, before anyone can keep it.
    if (!isPersistedAccountId(made.id))
        throw FormatError(QStringLiteral("Eurowag connection did not return a persisted UUID"));
    made.provider = GpsProvider::eurowag;
    // The server's username and label win, and the trimmed input fills in for a blank one: a typed
    // " Main " with no label in the answer becomes "Main".
    made.username = text("username").isEmpty() ? username.trimmed() : text("username");
    made.label = text("label").isEmpty() ? label.trimmed() : text("label");
    made.isEnabled = true;
    made.createdAt = Instant::parseIso(text("created_at"));
    co_return std::pair<GpsAccount, bool>{made, answer.value("was_created", false) == true};
}

QCoro::Task<void> BackendGpsFleetLinkRepository::deleteGeofenceAccount(QString accountId)
{
    auto calling = callFunction(m_client, kAccountFunction, Json{{"action", "delete"}, {"account_id", accountId.toStdString()}},
        QStringLiteral("Failed to delete account: "));
    co_await std::move(calling);
}

QCoro::Task<void> BackendGpsFleetLinkRepository::deleteEurowagGeofenceAccount(QString accountId)
{
    // This throws before the request is built, and the id it returns is the one sent.
    const QString id = requirePersistedEurowagAccountId(accountId);
    auto calling = callEurowagAccountFunction(m_client, Json{{"action", "delete"}, {"account_id", id.toStdString()}});
    co_await std::move(calling);
}

QCoro::Task<void> deleteProviderGeofenceAccount(BackendGpsFleetLinkRepository& repository, GpsAccount account)
{
    // For other providers the task finishes without any request.
    if (account.provider != GpsProvider::eurowag)
        co_return;
    auto deleting = repository.deleteEurowagGeofenceAccount(account.id);
    co_await std::move(deleting);
}

QCoro::Task<QList<ProviderVehicleOption>> BackendGpsFleetLinkRepository::fetchProviderVehicles(QString accountId)
{
    auto calling = callFunction(m_client, QStringLiteral("geofence-provider-vehicles"), Json{{"account_id", accountId.toStdString()}},
        QStringLiteral("Failed to fetch provider vehicles: "));
    const Json answer = co_await std::move(calling);
    if (!answer.is_object())
        throw FormatError(QStringLiteral("Failed to fetch provider vehicles: the answer is not an object"));
    QList<ProviderVehicleOption> options;
    const auto vehicles = answer.find("vehicles");
    // A missing or null list means no vehicles; any other value that is not an array is a failure.
    if (vehicles == answer.end() || vehicles->is_null())
        co_return options;
    if (!vehicles->is_array())
        throw FormatError(QStringLiteral("Failed to fetch provider vehicles: the vehicles are not a list"));
    for (const Json& vehicle : *vehicles) {
        // One malformed entry fails the whole read, so callers never get a partial list.
        if (!vehicle.is_object())
            throw FormatError(QStringLiteral("Failed to fetch provider vehicles: a vehicle is not an object"));
        const JsonReader columns(vehicle);
        options.append({columns.textOr("providerVehicleId"), columns.textOr("providerVehicleName")});
    }
    co_return options;
}

QCoro::Task<GpsTruckProviderLink> BackendGpsFleetLinkRepository::saveTruckProviderLink(bool isActive,
    std::optional<QString> id, QString providerAccountId, QString providerVehicleId, QString providerVehicleName, QString truckId)
{
    Json row = Json::object();
    // On an update the row repeats the id it is filtered by, which leaves that column unchanged.
    if (id)
        row["id"] = id->toStdString();
    row["truck_id"] = truckId.toStdString();
    row["provider_account_id"] = providerAccountId.toStdString();
    row["provider_vehicle_id"] = providerVehicleId.toStdString();
    row["provider_vehicle_name"] = providerVehicleName.toStdString();
    row["is_active"] = isActive;
    const std::optional<QString> user = signedInUserId();
    if (user)
        row["updated_by"] = user->toStdString();
    // The creator is set on insert only, so a later edit by someone else changes updated_by and
    // keeps created_by.
    if (user && !id)
        row["created_by"] = user->toStdString();
    RestQuery query = m_client.from(QStringLiteral("gps_truck_provider_links"));
    if (id)
        query.update(std::move(row)).eq(QStringLiteral("id"), *id);
    else
        query.insert(std::move(row));
    // The saved row is asked for in the same request, as a single object, so the caller gets the
    // joined truck and login without a second read.
    const Json saved = co_await query.select(kLinkColumns).single().execute();
    co_return truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(saved));
}

QCoro::Task<void> BackendGpsFleetLinkRepository::deactivateTruckProviderLink(QString id)
{
    // Only these columns are sent; truck, login and vehicle stay on the row, so
    // saveTruckProviderLink can switch the same link on again.
    Json values{{"is_active", false}};
    if (const std::optional<QString> user = signedInUserId())
        values["updated_by"] = user->toStdString();
    co_await m_client.from(QStringLiteral("gps_truck_provider_links")).update(std::move(values)).eq(QStringLiteral("id"), id).execute();
}

} // namespace quorvane
