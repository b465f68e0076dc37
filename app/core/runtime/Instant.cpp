#include "core/runtime/Instant.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorvane {

namespace {
constexpr std::int64_t kMicrosPerMilli = 1000;
constexpr std::int64_t kMicrosPerSecond = 1000000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

Instant Instant::fromDateTime(const QDateTime& dt)
{
    if (dt.timeSpec() == Qt::LocalTime) {
        // Keep the wall-clock reading; tag it as local.
        QDateTime asUtc(dt.date(), dt.time(), Qt::UTC);
        return fromLocalMicros(asUtc.toMSecsSinceEpoch() * kMicrosPerMilli);
    }
    return fromUtcMicros(dt.toMSecsSinceEpoch() * kMicrosPerMilli);
}

Instant Instant::nowUtc()
{
    return fromUtcMicros(QDateTime::currentMSecsSinceEpoch() * kMicrosPerMilli);
}

std::optional<Instant> Instant::parseIso(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.capturedView(4).isEmpty() ? 0 : m.capturedView(4).toInt();
    const int minute = m.capturedView(5).isEmpty() ? 0 : m.capturedView(5).toInt();
    const int second = m.capturedView(6).isEmpty() ? 0 : m.capturedView(6).toInt();
    if (hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (const auto frac = m.capturedView(7); !frac.isEmpty()) {
        QString digits = frac.left(6).toString();
        while (digits.size() < 6)
            digits.append(u'0');
        fraction = digits.toLongLong();
    }
    const std::int64_t days = QDate(1970, 1, 1).daysTo(date);
    std::int64_t micros = ((days * 24 + hour) * 60 + minute) * 60 * kMicrosPerSecond
        + std::int64_t(second) * kMicrosPerSecond + fraction;
    const auto zone = m.capturedView(8);
    if (zone.isEmpty() && !m.capturedView(4).isEmpty())
        return fromLocalMicros(micros);
    if (!zone.isEmpty() && zone != u"Z" && zone != u"z") {
        const int sign = zone.front() == u'-' ? -1 : 1;
        const auto rest = zone.mid(1);
        const int oh = rest.left(2).toInt();
        const int om = rest.size() > 2 ? rest.right(2).toInt() : 0;
        micros -= sign * (std::int64_t(oh) * 3600 + om * 60) * kMicrosPerSecond;
    }
    return fromUtcMicros(micros);
}

Instant Instant::toUtc() const
{
    if (m_utc)
        return *this;
    return fromDateTime(toDateTime().toUTC()).addMicros(m_micros % kMicrosPerMilli);
}

Instant Instant::toLocal() const
{
    if (!m_utc)
        return *this;
    return fromDateTime(toDateTime().toLocalTime()).addMicros(m_micros % kMicrosPerMilli);
}

QDateTime Instant::toDateTime() const
{
    const std::int64_t ms = floorDiv(m_micros, kMicrosPerMilli);
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (m_utc)
        return utc;
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

namespace {
QString formatMicros(std::int64_t micros, QChar dateTimeSeparator, bool alwaysMicros)
{
    const std::int64_t secs = floorDiv(micros, kMicrosPerSecond);
    const std::int64_t frac = micros - secs * kMicrosPerSecond;
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    QString out = dt.toString(QStringLiteral("yyyy-MM-dd")) + dateTimeSeparator
        + dt.toString(QStringLiteral("HH:mm:ss"));
    out += u'.';
    out += QString::number(frac / kMicrosPerMilli).rightJustified(3, u'0');
    if (alwaysMicros || frac % kMicrosPerMilli != 0)
        out += QString::number(frac % kMicrosPerMilli).rightJustified(3, u'0');
    return out;
}
} // namespace

QString Instant::toIsoUtc() const
{
    return formatMicros(toUtc().m_micros, u'T', true) + u'Z';
}

QString Instant::toTextForm() const
{
    QString out = formatMicros(m_micros, u' ', false);
    if (m_utc)
        out += u'Z';
    return out;
}

std::size_t qHash(const Instant& i, std::size_t seed) noexcept
{
    return ::qHash(i.microsSinceEpoch(), seed) ^ (i.isUtc() ? 0x9e3779b9u : 0u);
}

} // namespace quorvane
