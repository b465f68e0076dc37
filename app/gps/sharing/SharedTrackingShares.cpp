/*
 * Turns a GPS vehicle into a shared tracking link, emails that link to its recipient, and runs
 * creating and stopping links for the screens. A vehicle is matched first to its loaded account
 * and then to exactly one backend link row, whose ids go into the new session row. The email path
 * builds the texts, sets them into HTML, sends them and records the outcome on the session. The
 * controller hands both of its actions to the publisher and overwrites one shared state with each
 * result, as long as its lifetime ticket still holds.
 */
#include "gps/sharing/SharedTrackingShares.h"

#include "core/backend/BackendErrors.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/sharing/SharedTrackingSessions.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailService.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// These spellings are compared with the provider text in the backend's account rows, so they must
// stay equal to what is stored there. The session row carries gpsProviderDisplayName instead. The
// switch has no default, which lets a compiler point out a provider added later.
QString storedProviderName(GpsProvider provider)
{
    switch (provider) {
    case GpsProvider::rangeGps:
        return u"range_gps"_s;
    case GpsProvider::advanceGps:
        return u"advance_gps"_s;
    case GpsProvider::eurowag:
        return u"eurowag"_s;
    }
    return {};
}

// An empty id throws here with the key's name in the message, so a link is never built with a
// blank id.
QString requiredLinkText(const Json& row, const char* key)
{
    const QString text = JsonReader(row).textOr(key);
    if (text.isEmpty())
        throw FormatError(u"A backend GPS link without its %1."_s.arg(QString::fromLatin1(key)));
    return text;
}

// An absent value becomes a JSON null, so the column is still named in the row. A present but
// empty text stays an empty string.
Json optionalRowText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

// An empty account id and a list that is not there give the same "unavailable" error. A loaded
// list that lacks the id gives the "inactive" one, even when the list is empty.
GpsAccount resolveShareGpsAccount(const GpsVehicle& vehicle, const std::optional<QList<GpsAccount>>& accounts)
{
    const QString accountId = vehicle.accountId.value_or(QString());
    if (accountId.isEmpty() || !accounts)
        throw StateError(QString::fromLatin1(kShareAccountUnavailable));
    for (const GpsAccount& account : *accounts) {
        if (account.id == accountId)
            return account;
    }
    throw StateError(QString::fromLatin1(kShareAccountInactive));
}

// Narrows the backend rows to one link in two steps: first by provider and login, then by truck if
// the work order names one. It never picks the first of several; anything but a single remaining
// row throws, since a wrong choice would share another truck's position.
SharedTrackingGpsLink selectSharedTrackingGpsLink(const GpsAccount& account, const std::optional<QString>& truckId,
    const Json& rows, const GpsVehicle& vehicle)
{
    // The vehicle must belong to this very account and provider, because the rows below are
    // matched by the account's data alone.
    if (!vehicle.accountId || vehicle.accountId->isEmpty() || *vehicle.accountId != account.id)
        throw StateError(QString::fromLatin1(kShareAccountUnavailable));
    if (vehicle.provider != account.provider)
        throw StateError(QString::fromLatin1(kShareProviderMismatch));
    const QString provider = storedProviderName(account.provider);
    // Both sides of the login comparison are trimmed and lowercased, so " Fleet1 " matches a
    // stored "fleet1".
    const QString login = account.username.trimmed().toLower();
    QList<Json> candidates;
    // An answer that is not an array counts as no rows and ends in the "no backend link" error.
    for (const Json& row : rows.is_array() ? rows : Json::array()) {
        // The key is checked before it is read because indexing a const JSON object by a missing
        // key is undefined. A row without the embedded account is read as null.
        const Json& embedded = row.is_object() && row.contains("gps_geofence_accounts") ? row["gps_geofence_accounts"] : Json();
        const JsonReader stored(embedded);
        if (stored.textOr("provider") == provider && stored.textOr("username").trimmed().toLower() == login)
            candidates.append(row);
    }
    // Tested before the truck filter, so that a vehicle with no link at all is told apart from one
    // linked to a different truck.
    if (candidates.isEmpty())
        throw StateError(QString::fromLatin1(kShareNoBackendLink));
    // With matching rows for trucks A, A and B, a work order for B leaves one row and succeeds,
    // while one for A leaves two and throws the mismatch error. Without a truck the three rows
    // throw the duplicate error.
    if (truckId) {
        candidates.removeIf([&truckId](const Json& row) { return JsonReader(row).textOr("truck_id") != *truckId; });
        if (candidates.size() != 1)
            throw StateError(QString::fromLatin1(kShareWorkOrderMismatch));
    } else if (candidates.size() != 1) {
        throw StateError(QString::fromLatin1(kShareDuplicateLinks));
    }
    const Json& row = candidates.first();
    // All three ids are required and throw when empty; the vehicle identity is optional and starts
    // out absent.
    SharedTrackingGpsLink link{requiredLinkText(row, "provider_account_id"), requiredLinkText(row, "provider_vehicle_id"),
        requiredLinkText(row, "truck_id"), std::nullopt};
    // An empty identity is left absent, so that newSharedTrackingRow writes null for it and not an
    // empty string.
    if (const QString identity = JsonReader(row.contains("trucks") ? row["trucks"] : Json()).textOr("vehicle_identity_id");
        !identity.isEmpty())
        link.vehicleIdentityId = identity;
    return link;
}

// Builds the full row for a new session. Optional values are written as null, except the account
// id, which falls back to an empty string.
Json newSharedTrackingRow(const NewSharedTrackingLink& share, const QString& companyId, const std::optional<QString>& createdBy)
{
    Json row = Json::object();
    row["company_id"] = companyId.toStdString();
    row["vehicle_id"] = share.vehicle.id.toStdString();
    row["vehicle_name"] = share.vehicle.name.toStdString();
    row["plate_number"] = share.vehicle.plate.isEmpty() ? Json() : Json(share.vehicle.plate.toStdString());
    row["gps_provider"] = gpsProviderDisplayName(share.vehicle.provider).toStdString();
    row["gps_account_id"] = share.vehicle.accountId.value_or(QString()).toStdString();
    row["provider_account_id"] = share.link.providerAccountId.toStdString();
    row["provider_vehicle_id"] = share.link.providerVehicleId.toStdString();
    row["truck_id"] = share.link.truckId.toStdString();
    // An identity given with the share wins over the one found through the truck.
    row["vehicle_identity_id"] = optionalRowText(share.vehicleIdentityId ? share.vehicleIdentityId : share.link.vehicleIdentityId);
    row["recipient_name"] = optionalRowText(share.recipientName);
    row["recipient_email"] = optionalRowText(share.recipientEmail);
    row["recipient_email_source"] =
        share.recipientEmailSource ? Json(storedValue(*share.recipientEmailSource).toStdString()) : Json();
    row["share_documents"] = share.shareDocuments;
    // Upload notices need shared documents: with sharing off this is false whatever the caller
    // asked for.
    row["notify_on_document_upload"] = share.shareDocuments && share.notifyOnDocumentUpload;
    row["expiration_type"] = storedValue(share.expirationType).toStdString();
    row["expires_at"] = share.expiresAt ? Json(share.expiresAt->toIsoUtc().toStdString()) : Json();
    row["trip_id"] = optionalRowText(share.workOrderId);
    row["created_by"] = optionalRowText(createdBy);
    // Merged last, so a preference with the same key as a column above would replace its value.
    row.update(records::toJson(share.preferences));
    return row;
}

// Picks the text to show by looking for known fragments in the failure. The code test comes first
// and is case sensitive; the phrases after it are matched in lower case. Anything unrecognised, or
// no failure at all, gets the general "unavailable" text.
TextPair describeShareCreationError(const std::optional<QString>& failure)
{
    if (!failure)
        return commonTexts::unavailable;
    // PostgREST answers with this code when it cannot find the called function. It is found here
    // because the controller's create puts the backend's code in front of the message.
    if (failure->contains(u"PGRST202"_s))
        return gpsSharedTexts::backendUpdate;
    const QString lower = failure->toLower();
    if (lower.contains(u"canonical backend gps vehicle link"_s) || lower.contains(u"gps vehicle link does not belong"_s))
        return gpsSharedTexts::linkTruck;
    if (lower.contains(u"connect gmail"_s))
        return gpsSharedTexts::connectGmail;
    return commonTexts::unavailable;
}

// A shape check only: one @ with text before it, a dot with text on both sides after it, and no
// spaces inside. Outer spaces are trimmed, and the trimmed form is what callers get back. Absent
// text is treated as empty and fails.
std::optional<QString> validEmailOrNull(const std::optional<QString>& text)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
    const QString trimmed = text.value_or(QString()).trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> firstValidEmail(const std::optional<QString>& first, const std::optional<QString>& second)
{
    if (std::optional<QString> valid = validEmailOrNull(first))
        return valid;
    return validEmailOrNull(second);
}

// The source is worked out from the address itself, ignoring case. The client is tested first, so
// an address shared by client and supplier counts as the client's. A recipient without a valid
// address has no source.
std::optional<SharedTrackingRecipientEmailSource> recipientEmailSourceFor(const std::optional<QString>& clientEmail,
    const std::optional<QString>& recipient, const std::optional<QString>& supplierEmail)
{
    const std::optional<QString> address = validEmailOrNull(recipient);
    if (!address)
        return std::nullopt;
    // The other address is validated too, so a missing or malformed one never matches.
    const auto same = [&address](const std::optional<QString>& other) {
        const std::optional<QString> valid = validEmailOrNull(other);
        return valid && valid->compare(*address, Qt::CaseInsensitive) == 0;
    };
    if (same(clientEmail))
        return SharedTrackingRecipientEmailSource::client;
    if (same(supplierEmail))
        return SharedTrackingRecipientEmailSource::supplier;
    return SharedTrackingRecipientEmailSource::custom;
}

// Shows Sofia wall time whatever the device's zone. The other form drops leading zeros from day
// and month only, giving 7/3/2026 09:05 for the instant in the example below.
QString formatShareExpiry(const Instant& instant, Language language)
{
    // A Bulgarian reader writes the day and month with points (07.03.2026 09:05).
    return sofiaWallDateTime(instant).toString(language == Language::bulgarian ? u"dd.MM.yyyy HH:mm"_s : u"d/M/yyyy HH:mm"_s);
}

// The page address must come without a query of its own, since the token is appended after a new
// question mark.
QString sharedTrackingPublicUrl(const QUrl& pageAddress, const SharedTrackingSession& session, Language language)
{
    return pageAddress.toString() + u"?token="_s + session.shareToken + u"&lang="_s
        + (language == Language::bulgarian ? u"bg"_s : u"en"_s);
}

// The texts are filled in by position, so both languages must list them in the same order:
// subject, greeting, introduction, button, note, footer. A name of spaces only gets the greeting
// without a name.
TrackingShareEmail trackingShareEmailTexts(Language language, const QString& vehicleName, const QString& workOrderNumber,
    const QString& recipientName)
{
    const QString name = recipientName.trimmed();
    if (language == Language::english) {
        return {u"Live location for "_s + vehicleName + u" \u2013 work order "_s + workOrderNumber,
            name.isEmpty() ? u"Hello,"_s : u"Hello "_s + name + u',',
            u"A live location link has been shared with you for "_s + vehicleName + u", work order "_s + workOrderNumber + u'.',
            u"Open live tracking"_s, u"This link remains available until the work order is completed."_s,
            u"This message was sent from Quorvane."_s};
    }
    return {u"Местоположение на "_s + vehicleName + u" \u2013 заявка "_s + workOrderNumber,
        name.isEmpty() ? u"Здравейте,"_s : u"Здравейте, "_s + name + u',',
        u"Споделена е връзка за проследяване на живо на "_s + vehicleName + u" по заявка "_s + workOrderNumber + u'.',
        u"Отвори проследяването"_s, u"Връзката остава достъпна до приключване на заявката."_s,
        u"Съобщението е изпратено от Quorvane."_s};
}

// All six values go into one arg call, which replaces the markers in a single pass. With chained
// calls, a vehicle name containing "%4" would itself be filled in by a later value. Every value is
// escaped, the link included, because it stands inside an attribute.
QString buildTrackingShareEmailHtml(const TrackingShareEmail& texts, const QString& publicUrl)
{
    return u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
           u"<body style=\"margin:0;padding:24px 12px;background:#f4f6f8;font-family:Arial,sans-serif;color:#172033;\">"
           u"<div style=\"max-width:600px;margin:0 auto;\">"
           u"<div style=\"background:#ffffff;border:1px solid #dce2ea;border-radius:12px;padding:24px;\">"
           u"<p style=\"font-size:16px;margin:0 0 12px;\">%1</p>"
           u"<p style=\"font-size:15px;line-height:1.6;margin:0 0 20px;\">%2</p>"
           u"<p style=\"margin:0 0 20px;\"><a href=\"%3\" style=\"display:inline-block;background:#1d4ed8;color:#ffffff;"
           u"font-weight:bold;text-decoration:none;padding:12px 20px;border-radius:8px;\">%4</a></p>"
           u"<p style=\"font-size:13px;color:#5d6878;margin:0;\">%5</p>"
           u"</div>"
           u"<p style=\"font-size:12px;color:#788395;text-align:center;margin:16px 0 0;\">%6</p>"
           u"</div></body></html>"_s.arg(escapeHtml(texts.greeting), escapeHtml(texts.introduction), escapeHtml(publicUrl),
               escapeHtml(texts.buttonLabel), escapeHtml(texts.note), escapeHtml(texts.footer));
}

// Returns whether the mail was sent, not whether that was recorded. The arguments are taken by
// value because they must outlive the suspensions; gmail is a reference and has to live until the
// task ends.
QCoro::Task<bool> sendTrackingShareEmail(GmailService& gmail, std::shared_ptr<BackendSharedTrackingRepository> repository,
    QUrl pageAddress, QString address, SharedTrackingSession session, QString workOrderNumber, QString vehicleName,
    QString recipientName, Language language)
{
    const TrackingShareEmail texts = trackingShareEmailTexts(language, vehicleName, workOrderNumber, recipientName);
    const QString html = buildTrackingShareEmailHtml(texts, sharedTrackingPublicUrl(pageAddress, session, language));
    auto sending = gmail.sendEmail({}, {}, html, texts.subject, address);
    const bool sent = co_await std::move(sending);
    // A failed status write is only logged: the mail has already gone or failed by now, and
    // throwing here would hide that result from the caller. An exception from sending itself is
    // outside this block and reaches the caller with no status written.
    try {
        auto recording = repository->recordNotificationResult(session.id, sent ? u"sent"_s : u"failed"_s,
            sent ? std::nullopt : std::optional<QString>(QString::fromLatin1(kTrackingEmailFailed)));
        co_await std::move(recording);
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Failed to persist tracking-share email status ("_s + QString::fromLatin1(typeid(error).name()) + u')';
    }
    co_return sent;
}

// Failures do not reach the caller as exceptions: they give an empty result, with the reason in
// the state's lastError. A previous session stays in the state until the outcome replaces it.
QCoro::Task<std::optional<SharedTrackingSession>> SharedTrackingSessionsController::create(NewSharedTrackingLink share)
{
    // The state is the controller's, which ends with the account: what is answered after that
    // goes to the caller alone.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_state.lastError.reset();
    // The local copy keeps the publisher alive across the wait, even if the controller goes away
    // meanwhile.
    std::shared_ptr<SharedTrackingPublisher> publisher = m_publisher;
    try {
        auto creating = publisher->createSession(std::move(share));
        SharedTrackingSession created = co_await std::move(creating);
        if (alive)
            m_state = {created, std::nullopt};
        co_return created;
    } catch (const BackendException& error) {
        // The backend's code too: a missing procedure is told by it alone.
        if (alive)
            m_state = {std::nullopt, error.code() + u' ' + error.message()};
    } catch (const std::exception& error) {
        if (alive)
            m_state = {std::nullopt, QString::fromUtf8(error.what())};
    }
    co_return std::nullopt;
}

// Either outcome leaves the state without a session; lastError and the returned bool tell success
// from failure. As in create, the state is touched after the wait only while the ticket holds, but
// the caller gets the answer regardless.
QCoro::Task<bool> SharedTrackingSessionsController::stop(QString sessionId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_state.lastError.reset();
    std::shared_ptr<SharedTrackingPublisher> publisher = m_publisher;
    try {
        auto stopping = publisher->stopSession(sessionId);
        co_await std::move(stopping);
        if (alive)
            m_state = {};
        co_return true;
    } catch (const std::exception& error) {
        if (alive)
            m_state = {std::nullopt, QString::fromUtf8(error.what())};
    }
    co_return false;
}

} // namespace quorvane
