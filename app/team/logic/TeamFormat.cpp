/*
 * Turns team data into the texts shown for it and cleans up typed VAT numbers. The functions keep
 * no state and read no clock: time and language are passed in, so equal arguments give equal
 * texts. Unknown roles and statuses get a fallback text instead of an error.
 */
#include "team/logic/TeamFormat.h"

#include "partners/api/VatCheckResult.h"

#include <QDateTime>
#include <QStringList>

namespace quorvane {

namespace {
// A day is 86,400,000,000 microseconds, too much for 32 bits.
constexpr std::int64_t kMicrosPerHour = 3'600'000'000LL;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;
} // namespace

QString formatInvitationExpiry(Instant expiresAt, Instant now, Language language)
{
    const std::int64_t remaining = expiresAt.microsSinceEpoch() - now.microsSinceEpoch();
    // Exactly zero left is not yet expired; it falls through to "soon".
    if (remaining < 0)
        return TextPair{"Expired", "Изтекла"}.pick(language);
    // The division drops the remainder, so 47 hours left read "in 1d".
    const std::int64_t days = remaining / kMicrosPerDay;
    const bool english = language == Language::english;
    if (days >= 1)
        return english ? QStringLiteral("in %1d").arg(days) : QStringLiteral("след %1 дни").arg(days);
    // Less than a day is left here, so the hours run from 0 to 23: 90 minutes give "in 1h" and 59
    // minutes "soon".
    const std::int64_t hours = remaining / kMicrosPerHour;
    if (hours == 0)
        return TextPair{"soon", "скоро"}.pick(language);
    return english ? QStringLiteral("in %1h").arg(hours) : QStringLiteral("след %1 ч.").arg(hours);
}

QString formatJoinedDate(Instant joinedAt, Language language)
{
    // Microseconds are cut to the milliseconds Qt expects. The day is taken in UTC, so it does not
    // depend on the machine's time zone.
    const QDate day = QDateTime::fromMSecsSinceEpoch(joinedAt.microsSinceEpoch() / 1000, Qt::UTC).date();
    // A Bulgarian reader's dates as the rest of the Bulgarian interface writes them.
    if (language == Language::bulgarian)
        return day.toString(QStringLiteral("dd.MM.yyyy"));
    // Day before month and no padding: 5 March 2024 gives "5/3/2024", where the Bulgarian form is
    // "05.03.2024".
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString normalizeVatInput(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Only ASCII letters and digits are kept, so "bg 123-456" becomes "BG123456". Cyrillic
        // letters are dropped, even those that look like Latin ones.
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            result.append(c);
        else if (u >= u'a' && u <= u'z')
            result.append(QChar(u - (u'a' - u'A')));
    }
    return result;
}

std::optional<QString> formatViesAddress(const VatCheckResult& result)
{
    QStringList lines;
    // A missing street goes in as an empty line, to be removed with the other empty ones below.
    lines << result.street.value_or(QString()).trimmed();
    QStringList cityLine;
    for (const QString& part : {result.postalCode.value_or(QString()).trimmed(), result.city.value_or(QString()).trimmed()})
        if (!part.isEmpty())
            cityLine << part;
    lines << cityLine.join(u' ');
    lines << result.countryCode.trimmed().toUpper();
    // Without a street, postal code "1000", city "Sofia" and country "bg" give "1000 Sofia" and
    // "BG" on two lines. A null string equals an empty one here, so both kinds go.
    lines.removeAll(QString());
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

QString joinedRoleLabel(const QString& role, Language language)
{
    // The case of the role does not matter, and each role but admin, "owner" included, reads as
    // Member.
    return role.toLower() == u"admin" ? TextPair{"Admin", "Администратор"}.pick(language)
                                      : TextPair{"Member", "Член"}.pick(language);
}

RoleBadgeKind roleBadgeKind(const QString& role)
{
    // Compared exactly as spelled, so "Admin" with a capital gets the member badge.
    if (role == u"owner")
        return RoleBadgeKind::owner;
    if (role == u"admin")
        return RoleBadgeKind::admin;
    if (role == u"driver")
        return RoleBadgeKind::driver;
    return RoleBadgeKind::member;
}

QString roleBadgeText(RoleBadgeKind kind, Language language)
{
    // There is no default case, so compilers can warn when a new kind is not handled. The return
    // below serves the member kind.
    switch (kind) {
    case RoleBadgeKind::owner:
        return TextPair{"Owner", "Собственик"}.pick(language);
    case RoleBadgeKind::admin:
        return TextPair{"Admin", "Администратор"}.pick(language);
    case RoleBadgeKind::driver:
        return TextPair{"Driver", "Шофьор"}.pick(language);
    case RoleBadgeKind::member:
        break;
    }
    return TextPair{"Member", "Член"}.pick(language);
}

QString claimStatusText(const QString& status, Language language)
{
    const QString lower = status.toLower();
    if (lower == u"pending")
        return TextPair{"Pending", "Чакаща"}.pick(language);
    if (lower == u"approved")
        return TextPair{"Approved", "Одобрена"}.pick(language);
    if (lower == u"rejected")
        return TextPair{"Rejected", "Отхвърлена"}.pick(language);
    // The status a company created from its VAT number waits in.
    if (lower == u"pending_vat_verification")
        return TextPair{"Pending VAT verification", "Чака проверка на ДДС"}.pick(language);
    // An unknown status keeps its own case, since the lower-cased copy serves only the
    // comparisons: "On_Hold" reads "On Hold". The copy is needed because `replace` changes the
    // string in place.
    return QString(status).replace(u'_', u' ');
}

QString withoutExceptionPrefix(QString text)
{
    // Cuts the first occurrence wherever it stands and keeps the text before it. The 11 is the
    // length of the searched text with its space, so both must change together.
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

} // namespace quorvane
