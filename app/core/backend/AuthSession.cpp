/*
 * Converts the backend's user and session JSON to AuthUser and AuthSession and back, with one form
 * per kind of field. readAuthSession and readAuthUser turn the record reader's exception into an
 * empty result, so callers test a value instead of catching. While a session is read, its lifetime
 * becomes an absolute expiry, which expiresWithin later compares with the given time.
 */
#include "core/backend/AuthSession.h"

#include "core/models/RecordJson.h"
#include "core/runtime/JsonReader.h"

namespace quorvane::records {

// A throw here refuses the whole record for the id and the tokens; the token type is marked
// lenient and falls back to its default.
template <typename Dependent>
struct JsonForm<AuthUser::NonEmptyTextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    static void read(const Json& value, QString& out)
    {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            throw RecordJsonException({}, "is no text that is not empty");
        out = QString::fromStdString(value.get_ref<const std::string&>());
    }
};

template <typename Dependent>
struct JsonForm<AuthUser::ObjectForm, Dependent> {
    static Json write(const Json& object) { return object; }
    static void read(const Json& value, Json& out)
    {
        if (!value.is_object())
            detail::throwJsonType(value, "an object");
        out = value;
    }
};

template <typename Dependent>
struct JsonForm<AuthUser::AsReceivedForm, Dependent> {
    static void read(const Json& row, Json& out) { out = row; }
};

template <typename Dependent>
struct JsonForm<AuthSession::WholeSecondsForm, Dependent> {
    static Json write(qint64 seconds) { return seconds; }
    static Json write(const std::optional<qint64>& seconds) { return seconds ? Json(*seconds) : Json(); }
    static void read(const Json& value, qint64& out) { out = seconds(value); }
    static void read(const Json& value, std::optional<qint64>& out) { out = seconds(value); }
    // Both read overloads end here, so lifetime and expiry are cut alike: 3599.9 gives 3599.
    static qint64 seconds(const Json& value)
    {
        const std::optional<qint64> whole = JsonReader::integerOf(value, JsonReader::IntegerOf::wholePartOfAnyNumber);
        if (!whole)
            detail::throwJsonType(value, "a number");
        return *whole;
    }
};

template <typename Dependent>
struct JsonForm<AuthSession::UserAsReceivedForm, Dependent> {
    // Only raw is written, so a user built in code needs it filled: an empty object has no id and
    // would not read back.
    static Json write(const AuthUser& user) { return user.raw; }
    static void read(const Json& value, AuthUser& out) { out = records::fromJson<AuthUser>(value); }
};

} // namespace quorvane::records

// Stays below the forms: a specialization must be declared before the first use that instantiates
// it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AuthUser)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AuthSession)

namespace quorvane {

QString AuthUser::metadataText(const char* key) const
{
    return JsonReader(userMetadata).textOr(key);
}

void AuthSession::jsonAfterRead(AuthSession& session, const records::JsonReadContext& context)
{
    // An expiry already present wins, so reading a stored session again does not extend it. Read
    // at 1700000000 with a lifetime of 3600, a session expires at 1700003600.
    if (!session.expiresAt && session.expiresIn > 0 && context.now)
        session.expiresAt = context.now->toUtc().microsSinceEpoch() / 1000000 + session.expiresIn;
}

std::optional<AuthSession> readAuthSession(const Json& json, Instant now)
{
    try {
        return records::fromJsonAt<AuthSession>(json, now);
    } catch (const records::RecordJsonException&) {
        return std::nullopt;
    }
}

std::optional<AuthUser> readAuthUser(const Json& json)
{
    try {
        return records::fromJson<AuthUser>(json);
    } catch (const records::RecordJsonException&) {
        return std::nullopt;
    }
}

bool AuthSession::expiresWithin(Instant now, std::chrono::seconds margin) const
{
    if (!expiresAt)
        return false;
    const qint64 nowSeconds = now.toUtc().microsSinceEpoch() / 1000000;
    // Inclusive, and a past expiry gives a negative difference: with expiry 1000 and margin 30
    // this is false at 969 and true from 970 on.
    return *expiresAt - nowSeconds <= margin.count();
}

} // namespace quorvane
