/*
 * Builds the table rows of the work-order list and answers a list query over them in memory. A row
 * comes from a Trip or from a decrypted list row, and both ways write their dates through
 * setListRowDates, so the two agree. A query first keeps the positions of rows that pass the
 * search and the column filters, then makes one sort entry per kept row, sorts the entries and
 * hands back positions. The texts of cellText serve filters, filter options and text sorts alike,
 * so a change there moves all three. The search over encrypted fields and the forms given out for
 * tokens must lower and normalise alike.
 */
#include "work_orders/api/TripTableRow.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/CivilTime.h"
#include "core/runtime/JsonReader.h"
#include "core/util/NumberText.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripListRowBuild.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace quorvane {

namespace {

// A number, or a decimal text as the list's numeric columns may hold one.
std::optional<double> looseReal(const JsonReader& row, const char* key)
{
    if (const std::optional<double> number = row.number(key))
        return number;
    // Reached when the column gave no number; a column that is missing altogether ends as no
    // value.
    if (const std::optional<QString> text = row.text(key))
        return parseDecimalText(*text);
    return std::nullopt;
}

// A list row held as a decrypted JSON object.
class JsonListRow {
public:
    // Keeps a reference, so the JSON object must outlive this reader; fromListRow uses it within a
    // single call.
    explicit JsonListRow(const Json& row) : m_row(row) {}
    bool has(ListColumn column) const { return m_row.contains(name(column)); }
    std::optional<QString> text(ListColumn column) const
    {
        return JsonReader(m_row).text(name(column), JsonReader::TextOf::anyValue);
    }
    std::optional<double> real(ListColumn column) const { return looseReal(JsonReader(m_row), name(column)); }
    std::int64_t looseInt(ListColumn column) const { return parseLooseInt(json(column)); }
    Json json(ListColumn column) const
    {
        // A missing column reads as JSON null, the same as a stored null; has() is what tells the
        // two apart.
        const auto it = m_row.find(name(column));
        return it == m_row.end() ? Json() : *it;
    }

private:
    // The enum value is the index into the name table, so the two must stay in the same order.
    // data() passes on no length, so the names must be null-terminated.
    static const char* name(ListColumn column) { return kListColumnNames[size_t(column)].data(); }
    const Json& m_row;
};

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A text as UTF-16 code units: the sorts compare by code units, as QString's own operators do.
std::u16string_view view(const QString& text)
{
    // Borrows the string's buffer: the view holds good while that QString lives and is not
    // changed.
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
}

} // namespace

TripTableRow TripTableRow::fromTrip(const std::optional<QString>& fallbackName, const Trip& trip)
{
    TripTableRow row;
    row.id = trip.id;
    row.tripNumber = trip.tripNumber;
    row.status = trip.status;
    row.truckPlate = trip.truckPlateNumber;
    row.trailerPlate = trip.trailerPlateNumber;
    row.createdAt = trip.createdAt;
    row.updatedAt = trip.updatedAt;
    row.driverId = trip.driverId;
    row.driverName = trip.driverName;
    row.additionalComments = trip.additionalComments;
    row.tags = trip.tags;
    const auto& stops = trip.activities;
    // The route shows the two ends alone: a trip with one stop at A reads "A → A", and stops in
    // between are found through stopSearchText instead.
    row.route = stops.isEmpty() ? u"-"_qs : stops.first().address + u" → "_qs + stops.last().address;
    std::optional<Instant> loading;
    std::optional<Instant> delivery;
    QStringList searchParts;
    for (const TripActivity& stop : stops) {
        // The first loading stop gives the loading date and the last unloading stop the delivery
        // date. Loadings on 1 and 2 May with unloadings on 3 and 4 May give 1 May and 4 May.
        if (!loading && isLoadingStop(stop))
            loading = stop.dateTime;
        if (isUnloadingStop(stop))
            delivery = stop.dateTime;
        if (stop.isCompleted)
            ++row.completedStops;
        searchParts.append(quorvane::stopSearchText(stop));
    }
    TripListRowContext context(fallbackName);
    setListRowDates(row, context, loading, delivery);
    row.totalStops = int(stops.size());
    row.distanceMeters = trip.totalDistance;
    row.totalDuration = trip.totalDuration;
    row.revenue = tripRevenue(trip);
    row.profit = tripProfit(trip);
    row.isForwarder = isForwardedTrip(trip);
    // Zero for a trip that is not forwarded, which formatTableMoney then shows as "-".
    row.carrierPrice = row.isForwarder ? tripCarrierCost(trip) : 0.0;
    row.currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency : u"EUR"_qs;
    row.hasPdf = trip.pdfUrl && !trip.pdfUrl->isEmpty();
    const TripCounterpartyLabels names = tripCounterpartyNames(trip, fallbackName);
    // The customer is the secondary name and the supplier the primary one; swapping them would
    // exchange the two columns in filters, search and sorting.
    row.customerName = names.secondaryName;
    row.supplierName = names.primaryName;
    row.stopSearchText = searchParts.join(u' ');
    return row;
}

TripTableRow TripTableRow::fromListRow(const std::optional<QString>& fallbackName, const Json& row)
{
    TripListRowContext context(fallbackName);
    return buildTripTableRow(JsonListRow(row), context);
}

TripListRowContext::TripListRowContext(std::optional<QString> fallbackName) : m_fallbackName(std::move(fallbackName)) {}

namespace {

// The day of the instant's own clock fields, as QDateTime reads them (local or UTC alike).
qint64 clockDay(Instant when)
{
    // Floor division matters before 1970: one microsecond before the epoch belongs to day -1, 31
    // December 1969, where plain division would give day 0.
    return civil::floorDiv(when.microsSinceEpoch(), civil::kMicrosPerDay);
}

QString dayMonthOf(qint64 day, const QLocale& locale)
{
    return locale.toString(QDate(1970, 1, 1).addDays(day), u"dd MMM"_qs);
}

} // namespace

QString TripListRowContext::dayMonth(Instant when)
{
    // The text depends on the day alone, so rows that share a context and a day share one locale
    // formatting. A context reused over a whole list saves the most.
    const qint64 day = clockDay(when);
    auto it = m_days.constFind(day);
    if (it == m_days.constEnd())
        it = m_days.insert(day, dayMonthOf(day, m_locale));
    return *it;
}

namespace {

// Two or more digits of `text` from `at` as a number; -1 when one is not a digit.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    // The caller must have checked that `at + count` lies within the text. -1 can stand for
    // failure because digits never give a negative number.
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

// "2024-05-06T07:08:09[.123456][Z|+03:00]", the form every row is written in; none for any other,
// which Instant::parseIso then reads (or refuses) itself.
std::optional<Instant> parseCommonIso(QStringView text)
{
    // The length is tested first, which makes the fixed positions read here and below valid. A
    // space is accepted in place of the "T".
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ') ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // The lower bounds also catch the -1 of digitsAt, so a non-digit and a number out of range are
    // refused together. The day is checked against its own month: 30 February is refused, 29
    // February passes in a leap year.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > civil::daysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    qsizetype at = 19;
    std::int64_t fraction = 0;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        int digits = 0;
        // isDigit() is also true for digits of other scripts, whose distance from '0' would be
        // meaningless; the bound of 128 keeps to ASCII.
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) {
            // Microseconds are the finest unit kept, so digits seven to nine are cut off, not
            // rounded: ".1234567" gives 123456.
            if (digits < 6)
                fraction = fraction * 10 + (text[at].unicode() - u'0');
            ++digits;
            ++at;
        }
        if (digits == 0 || digits > 9)
            return std::nullopt;
        // Scales a short fraction up to microseconds: ".5" arrives here as 5 with one digit and
        // leaves as 500000.
        for (; digits < 6; ++digits)
            fraction *= 10;
    }
    std::int64_t micros = ((civil::daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60 * civil::kMicrosPerSecond +
                          std::int64_t(second) * civil::kMicrosPerSecond + fraction;
    // Without a zone the clock fields are taken as local time; a "Z" or an offset makes a UTC
    // instant.
    if (at == text.size())
        return Instant::fromLocalMicros(micros);
    if (text[at] == u'Z' && at + 1 == text.size())
        return Instant::fromUtcMicros(micros);
    // The exact length check keeps the reads of the offset in bounds and refuses text after it.
    // Forms such as "+03" or "+0300" fall through to the general parser.
    if ((text[at] == u'+' || text[at] == u'-') && at + 6 == text.size() && text[at + 3] == u':') {
        const int hours = digitsAt(text, at + 1, 2);
        const int minutes = digitsAt(text, at + 4, 2);
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        const int sign = text[at] == u'-' ? -1 : 1;
        // The offset is taken away to reach UTC: "1970-01-02T01:00:00+03:00" is 25 hours after the
        // epoch by its clock, less 3, so 22:00 on 1 January UTC.
        micros -= sign * (std::int64_t(hours) * 3600 + minutes * 60) * civil::kMicrosPerSecond;
        return Instant::fromUtcMicros(micros);
    }
    return std::nullopt;
}

void appendPadded(QString& out, int value, int width)
{
    // Room for eight digits, so `width` must not exceed 8 and `value` must not be negative. 7 at
    // width 2 gives "07"; digits beyond the width are dropped from the left.
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(QLatin1StringView(digits, width));
}

} // namespace

std::optional<Instant> parseListInstant(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // A shortcut ahead of the general parser. It must give what parseIso would give for the same
    // text, or the result would depend on which of them took it.
    if (const auto common = parseCommonIso(*text))
        return common;
    return Instant::parseIso(*text);
}

QString listSortText(Instant value)
{
    const civil::Fields f = civil::fieldsFromMicros(value.microsSinceEpoch());
    // The padded form below has four places for the year. Within these years its fixed width makes
    // comparing texts the same as comparing clock fields, which the date sorts rely on.
    if (f.date.year < 1 || f.date.year > 9999)
        return recordIsoDateTime(value);
    QString out;
    // The longest text is 27 units: 19 up to the seconds, a point, six digits and the "Z".
    out.reserve(27);
    appendPadded(out, f.date.year, 4);
    out.append(u'-');
    appendPadded(out, f.date.month, 2);
    out.append(u'-');
    appendPadded(out, f.date.day, 2);
    out.append(u'T');
    appendPadded(out, f.hour, 2);
    out.append(u':');
    appendPadded(out, f.minute, 2);
    out.append(u':');
    appendPadded(out, f.second, 2);
    out.append(u'.');
    appendPadded(out, f.microsecond / 1000, 3);
    // The last three digits are written when they are not zero: 120000 microseconds end in ".120",
    // 120045 in ".120045".
    if (f.microsecond % 1000 != 0)
        appendPadded(out, f.microsecond % 1000, 3);
    if (value.isUtc())
        out.append(u'Z');
    return out;
}

void setListRowDates(TripTableRow& row, TripListRowContext& context, std::optional<Instant> loading,
    std::optional<Instant> delivery)
{
    // A missing date shows "-" but has an empty sort text, which comes before dated rows in
    // ascending order and reads back as no date in parseListInstant.
    row.loadingDateText = loading ? context.dayMonth(*loading) : u"-"_qs;
    row.loadingDateSort = loading ? listSortText(*loading) : QString();
    row.deliveryDateText = delivery ? context.dayMonth(*delivery) : u"-"_qs;
    row.deliveryDateSort = delivery ? listSortText(*delivery) : QString();
}

void setListRowStopsFromJson(TripTableRow& row, TripListRowContext& context, const Json* stops)
{
    std::optional<Instant> loading;
    std::optional<Instant> delivery;
    // Counts afresh, so filling the same row again does not add to an earlier count. totalStops is
    // left as it is.
    row.completedStops = 0;
    if (stops) {
        for (const Json& stop : *stops) {
            if (!stop.is_object())
                continue;
            // The presence of "isCompleted" decides, whatever its value: a null there does not
            // fall back to "is_completed". The two branches give a temporary, which the const
            // reference keeps alive.
            const Json& completed = stop.contains("isCompleted") ? stop["isCompleted"] : stop.value("is_completed", Json());
            if (completed.is_boolean() && completed.get<bool>())
                ++row.completedStops;
            const JsonReader fields(stop);
            auto time = parseListInstant(fields.text("dateTime", JsonReader::TextOf::anyValue));
            // Unlike the completed flag, the date falls back to the other spelling also when the
            // first is there but cannot be read.
            if (!time)
                time = parseListInstant(fields.text("date_time", JsonReader::TextOf::anyValue));
            // A stop without a readable date has already been counted above if completed; it just
            // cannot supply a loading or delivery date.
            if (!time)
                continue;
            const QString type = fields.textOr("type", QString(), JsonReader::TextOf::anyValue);
            if (type == u"loading"_qs && !loading)
                loading = time;
            if (type == u"unloading"_qs)
                delivery = time;
        }
    }
    setListRowDates(row, context, loading, delivery);
}

QString routeFromStops(const Json* stops)
{
    // No list and an empty list both read "-"; this also guards front() and back(), which need at
    // least one element.
    if (!stops || stops->empty())
        return u"-"_qs;
    const auto address = [](const Json& stop) {
        return JsonReader(stop).textOr("address", u"-"_qs, JsonReader::TextOf::anyValue);
    };
    return address(stops->front()) + u" → "_qs + address(stops->back());
}

std::optional<QString> TripTableRow::cellText(const QString& column) const
{
    if (column == u"tripNumber"_qs) return tripNumber;
    if (column == u"status"_qs) return status;
    if (column == u"customer"_qs) return customerName;
    if (column == u"supplier"_qs) return supplierName;
    if (column == u"truck"_qs) return truckPlate;
    // A missing trailer becomes the text "-", so it appears among the filter's options and can be
    // picked there.
    if (column == u"trailer"_qs) return trailerPlate.value_or(u"-"_qs);
    if (column == u"route"_qs) return route;
    if (column == u"loadingDate"_qs) return loadingDateText;
    if (column == u"deliveryDate"_qs) return deliveryDateText;
    if (column == u"progress"_qs) return QString::number(completedStops) + u'/' + QString::number(totalStops);
    // Whole kilometres, rounded: 12,600 m shows "13 km". A distance of 0 shows "0 km", while an
    // unknown one shows "-".
    if (column == u"distance"_qs)
        return distanceMeters ? QString::number(*distanceMeters / 1000.0, 'f', 0) + u" km"_qs : u"-"_qs;
    if (column == u"price"_qs) return formatTableMoney(currency, revenue);
    if (column == u"carrierPrice"_qs) return formatTableMoney(currency, carrierPrice);
    // No text for a column this table does not know; the filters skip such a column and the text
    // sort takes it as empty.
    return std::nullopt;
}

QString TripTableRow::dayMonthIn(const QString& column, const QLocale& locale) const
{
    const bool loading = column == u"loadingDate"_qs;
    // Goes back to the sort text because the shown text is already in another locale's words. A
    // column other than loadingDate is read as the delivery date.
    const std::optional<Instant> when = parseListInstant(loading ? loadingDateSort : deliveryDateSort);
    if (!when)
        return loading ? loadingDateText : deliveryDateText;
    return dayMonthOf(clockDay(*when), locale);
}

std::optional<QString> TripTableRow::sortText(const QString& column) const
{
    // The shown text starts with the day of the month, so sorting by it would put "02 Jun" before
    // "06 May"; the ISO text keeps time order.
    if (column == u"loadingDate"_qs)
        return loadingDateSort;
    if (column == u"deliveryDate"_qs)
        return deliveryDateSort;
    return cellText(column);
}

QString formatTableMoney(const QString& currency, double amount)
{
    // Just an exact zero becomes "-". 12.5 in EUR gives "€12.50" and in PLN "12.50 PLN"; filters
    // compare these very texts, so a new format would stop older filter values from matching.
    if (amount == 0)
        return u"-"_qs;
    if (currency.trimmed().toUpper() == u"EUR"_qs)
        return u"€"_qs + QString::number(amount, 'f', 2);
    return QString::number(amount, 'f', 2) + u' ' + currency;
}

namespace {

// The date columns are absent, so they get no option lists. The result follows this order.
const QStringList kColumnFilterOptionColumns{u"carrierPrice"_qs, u"customer"_qs, u"distance"_qs, u"price"_qs,
    u"progress"_qs, u"route"_qs, u"status"_qs, u"supplier"_qs, u"trailer"_qs, u"tripNumber"_qs, u"truck"_qs};

// Whether `field` in lower case contains `lowered`, without building the lower-case copy: code
// unit by code unit, which is what toLower() does except for surrogate pairs and the few letters
// whose lower case is longer (İ); a field with those takes toLower() itself.
bool lowerContains(QStringView field, QStringView lowered)
{
    // `lowered` must be in lower case already; just the field's side is folded here.
    const qsizetype n = field.size();
    const qsizetype m = lowered.size();
    if (m == 0)
        return true;
    for (const QChar c : field) {
        if (c.isSurrogate() || c.unicode() == 0x0130)
            return field.toString().toLower().contains(lowered);
    }
    // Written as a sum so that a needle longer than the field ends the loop at once instead of
    // giving a negative limit.
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && QChar::toLower(field[i + j].unicode()) == lowered[j].unicode())
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

bool lowerContains(const std::optional<QString>& field, const QString& lowered)
{
    // A missing field does not match even an empty needle, whereas an empty field does.
    return field && lowerContains(QStringView(*field), QStringView(lowered));
}

bool lowerContains(const QString& field, const QString& lowered)
{
    return lowerContains(QStringView(field), QStringView(lowered));
}

// The search of one evaluation: its texts worked out once, not once per row.
struct RowSearch {
    QString text;
    QString lowered;
    QString plate; // the text as a plate, for the plate comparison

    explicit RowSearch(const QString& trimmed) : text(trimmed), lowered(trimmed.toLower()), plate(normalizePlateNumber(trimmed)) {}

    bool matches(const TripTableRow& row) const { return matchesPlainText(row) || matchesEncryptedFields(row); }

    // The fields stored as they are: the database evaluates these the same way.
    bool matchesPlainText(const TripTableRow& row) const
    {
        if (lowerContains(row.tripNumber, lowered) || lowerContains(row.driverId, lowered))
            return true;
        for (const QString& tag : row.tags) {
            if (lowerContains(tag, lowered))
                return true;
        }
        return lowerContains(row.route, lowered) || lowerContains(row.stopSearchText, lowered) ||
               lowerContains(row.status, lowered);
    }

    // The fields stored encrypted, and the party names made of them: only the client reads these.
    bool matchesEncryptedFields(const TripTableRow& row) const
    {
        // Both sides go through normalizePlateNumber, so spelling differences it removes do not
        // keep a plate from being found.
        if (row.truckPlate && normalizePlateNumber(*row.truckPlate).contains(plate))
            return true;
        if (row.trailerPlate && normalizePlateNumber(*row.trailerPlate).contains(plate))
            return true;
        return lowerContains(row.customerName, lowered) || lowerContains(row.supplierName, lowered) ||
               lowerContains(row.driverName, lowered) || lowerContains(row.additionalComments, lowered);
    }
};

} // namespace

QString searchLoweredForm(QStringView field)
{
    // Kept in step with lowerContains: the fields it hands to toLower() are lowered so here too.
    for (const QChar c : field) {
        if (c.isSurrogate() || c.unicode() == 0x0130)
            return field.toString().toLower();
    }
    // The buffer starts uninitialised, which is fine because the loop writes one unit for each
    // unit of the field and so fills it exactly.
    QString out(field.size(), Qt::Uninitialized);
    QChar* at = out.data();
    for (const QChar c : field)
        *at++ = QChar(char16_t(QChar::toLower(c.unicode())));
    return out;
}

EncryptedSearchForms encryptedFieldSearchForms(const TripTableRow& row)
{
    // The same fields, in the same form, as RowSearch::matchesEncryptedFields compares.
    EncryptedSearchForms forms;
    // A field added to matchesEncryptedFields has to be added here too: otherwise its text gets no
    // tokens, and rows that match by it could be left out before the search sees them.
    if (row.truckPlate)
        forms.plates.append(normalizePlateNumber(*row.truckPlate));
    if (row.trailerPlate)
        forms.plates.append(normalizePlateNumber(*row.trailerPlate));
    forms.lowered.append(searchLoweredForm(row.customerName));
    forms.lowered.append(searchLoweredForm(row.supplierName));
    if (row.driverName)
        forms.lowered.append(searchLoweredForm(*row.driverName));
    if (row.additionalComments)
        forms.lowered.append(searchLoweredForm(*row.additionalComments));
    return forms;
}

bool rowMatchesSearch(const TripTableRow& row, const QString& text, const QString& lowered)
{
    // `text` should come trimmed. The caller's `lowered` replaces the one worked out here, while
    // the plate form still comes from `text`.
    RowSearch search(text);
    search.lowered = lowered;
    return search.matches(row);
}

std::vector<bool> rowsMatchingSearchInEncryptedFields(const QList<TripTableRow>& rows, const QString& trimmedQuery)
{
    // The plain-text fields are left out of this test. Result i belongs to rows[i], so the two
    // lists stay parallel.
    const RowSearch search(trimmedQuery);
    std::vector<bool> out;
    out.reserve(size_t(rows.size()));
    for (const TripTableRow& row : rows)
        out.push_back(search.matchesEncryptedFields(row));
    return out;
}

bool rangeValueAccepts(const QString& value, Instant date)
{
    // The form is "range:from:to" with either end left empty for open: "range::2024-05-31" takes
    // everything up to that day. A value that does not split into three parts accepts every date.
    const QStringList parts = value.split(u':');
    if (parts.size() != 3)
        return true;
    // Whole days are compared, so both ends are included: 18:30 on the last day still lies within
    // the range.
    const QDate day = date.toDateTime().date();
    QDate from; // invalid: open
    QDate to;
    for (int i = 1; i <= 2; ++i) {
        if (parts[i].isEmpty())
            continue;
        const auto parsed = Instant::parseIso(parts[i]);
        // A bound that cannot be read lifts the whole filter value, the other bound included.
        if (!parsed)
            return true;
        (i == 1 ? from : to) = parsed->toDateTime().date();
    }
    return !(from.isValid() && day < from) && !(to.isValid() && day > to);
}

bool rowMatchesColumnFilters(const TripTableRow& row, const QList<std::pair<QString, QSet<QString>>>& filters)
{
    for (const auto& [column, values] : filters) {
        // An empty set means no filter on that column. Filled sets must all accept the row, while
        // within one set a single matching value is enough.
        if (values.isEmpty())
            continue;
        const std::optional<QString> cell = row.cellText(column);
        if (!cell)
            continue;
        if (column == u"loadingDate"_qs || column == u"deliveryDate"_qs) {
            QStringList ranges;
            for (const QString& value : values) {
                if (value.startsWith(u"range:"_qs))
                    ranges.append(value);
            }
            // Once a set holds a range, its plain day texts are no longer looked at; without a
            // range they are compared with the shown text.
            if (ranges.isEmpty()) {
                if (!values.contains(*cell))
                    return false;
                continue;
            }
            // sortText has a value for both date columns, so reading through it is valid here.
            const auto date = Instant::parseIso(*row.sortText(column));
            if (!date)
                return false;
            // Several ranges add up: the date has to lie in just one of them.
            if (std::none_of(ranges.begin(), ranges.end(), [&](const QString& r) { return rangeValueAccepts(r, *date); }))
                return false;
            continue;
        }
        if (!values.contains(*cell))
            return false;
    }
    return true;
}

int statusSortRank(const QString& status)
{
    switch (parseTripStatus(status)) {
    case TripStatusEnum::active: return 0;
    case TripStatusEnum::inProgress: return 1;
    case TripStatusEnum::completed: return 2;
    case TripStatusEnum::cancelled: return 3;
    case TripStatusEnum::draft: return 4;
    }
    return 0;
}

namespace {

// The order of one query, decided once: which value of a row it compares and in which direction.
class RowOrder {
public:
    enum class Key { created, updated, loadingDate, deliveryDate, revenue, carrierPrice, distance, duration, number, status, progress, text };

    explicit RowOrder(const WorkOrderListQuery& query)
    {
        const QString& column = query.table.sortColumn;
        // A column chosen in the table takes precedence over the sort option of the search, which
        // is then not read at all.
        if (!column.isEmpty()) {
            m_negate = !query.table.sortAscending;
            m_column = column;
            // These columns compare their numbers because their texts would mislead: "€100.00"
            // comes before "€9.00". The date columns take the text key, which sortText turns into
            // ISO form.
            if (column == u"distance"_qs)
                m_key = Key::distance;
            else if (column == u"price"_qs)
                m_key = Key::revenue;
            else if (column == u"carrierPrice"_qs)
                m_key = Key::carrierPrice;
            else if (column == u"progress"_qs)
                m_key = Key::progress;
            else
                m_key = Key::text;
            return;
        }
        // Both directions of an option share one key here; the direction is settled after the
        // switch.
        switch (query.search.sortOption) {
        case TripSortOption::newestFirst:
        case TripSortOption::oldestFirst: m_key = Key::created; break;
        case TripSortOption::modifiedNewestFirst:
        case TripSortOption::modifiedOldestFirst: m_key = Key::updated; break;
        case TripSortOption::issueDateNewestFirst:
        case TripSortOption::issueDateOldestFirst: m_key = Key::loadingDate; break;
        case TripSortOption::dueDateNewestFirst:
        case TripSortOption::dueDateOldestFirst: m_key = Key::deliveryDate; break;
        case TripSortOption::highestRevenue:
        case TripSortOption::lowestRevenue: m_key = Key::revenue; break;
        case TripSortOption::longestDistance:
        case TripSortOption::shortestDistance: m_key = Key::distance; break;
        case TripSortOption::longestDuration:
        case TripSortOption::shortestDuration: m_key = Key::duration; break;
        case TripSortOption::tripNumberAsc:
        case TripSortOption::tripNumberDesc: m_key = Key::number; break;
        case TripSortOption::statusPriority: m_key = Key::status; break;
        }
        // The status order is fixed, active first and draft last, so it is not reversed.
        m_negate = m_key != Key::status && !query.backendSortAscending();
    }

    bool comparesText() const { return m_key == Key::text; }

    // A kept row with the values this order compares, side by side: the sort reads these rather
    // than rows scattered over memory (at 100,000 rows the misses cost more than the comparisons).
    struct Entry {
        qsizetype position = 0;
        qint64 integer = 0;
        double number = 0;
        std::u16string_view text;
        qint64 created = 0;
        std::u16string_view id;
    };

    // `textKey` is the row's text key when the order compares text; it must outlive the entry.
    Entry entryOf(qsizetype position, const TripTableRow& row, const QString* textKey) const
    {
        Entry e;
        e.position = position;
        e.created = row.createdAt.microsSinceEpoch();
        e.id = view(row.id);
        switch (m_key) {
        case Key::created: e.integer = e.created; break;
        case Key::updated: e.integer = row.updatedAt.microsSinceEpoch(); break;
        // The views point into the row, so the list of rows must stay unchanged while entries are
        // in use.
        case Key::loadingDate: e.text = view(row.loadingDateSort); break;
        case Key::deliveryDate: e.text = view(row.deliveryDateSort); break;
        case Key::revenue: e.number = row.revenue; break;
        case Key::carrierPrice: e.number = row.carrierPrice; break;
        // An unknown distance sorts as 0, together with a real zero; an unknown duration does the
        // same.
        case Key::distance: e.number = row.distanceMeters.value_or(0); break;
        case Key::duration: e.integer = row.totalDuration.value_or(0); break;
        case Key::number: e.text = view(row.tripNumber); break;
        case Key::status: e.integer = statusSortRank(row.status); break;
        // The share of stops done, not their count: 1 of 2 ties with 2 of 4. A row without stops
        // counts as 0, which also avoids dividing by zero.
        case Key::progress: e.number = row.totalStops ? double(row.completedStops) / row.totalStops : 0.0; break;
        case Key::text: e.text = textKey ? view(*textKey) : std::u16string_view(); break;
        }
        return e;
    }

    // The same order as compare() of the entries' rows.
    int compareEntries(const Entry& a, const Entry& b) const
    {
        int result = 0;
        switch (m_key) {
        case Key::created:
        case Key::updated:
        case Key::duration:
        case Key::status: result = a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0); break;
        case Key::revenue:
        case Key::carrierPrice:
        case Key::distance:
        case Key::progress: result = compareNumbers(a.number, b.number); break;
        case Key::loadingDate:
        case Key::deliveryDate:
        case Key::number:
        case Key::text: result = a.text.compare(b.text); break;
        }
        // compare() promises just the sign of its result, so it is brought to -1, 0 or 1 before it
        // is negated.
        result = result < 0 ? -1 : (result > 0 ? 1 : 0);
        if (m_negate)
            result = -result;
        if (result != 0)
            return result;
        // Ties are broken outside the chosen direction: the newer row comes first in ascending and
        // descending sorts alike, then the smaller id. This keeps the order steady between
        // evaluations.
        if (a.created != b.created)
            return a.created > b.created ? -1 : 1;
        const int byId = a.id.compare(b.id);
        return byId < 0 ? -1 : (byId > 0 ? 1 : 0);
    }
    // The lower-case sort text of a text column: worked out once per row, not per comparison.
    QString textKey(const TripTableRow& row) const { return row.sortText(m_column).value_or(QString()).toLower(); }

    int compare(const TripTableRow& a, const TripTableRow& b) const
    {
        // The keys are held in locals because the entries just point to them; they must last until
        // compareEntries has returned.
        const QString keyA = comparesText() ? textKey(a) : QString();
        const QString keyB = comparesText() ? textKey(b) : QString();
        return compareEntries(entryOf(0, a, &keyA), entryOf(0, b, &keyB));
    }

private:
    Key m_key = Key::created;
    bool m_negate = false;
    QString m_column;
};

} // namespace

int compareTripTableRows(const TripTableRow& a, const TripTableRow& b, const WorkOrderListQuery& query)
{
    return RowOrder(query).compare(a, b);
}

std::vector<qsizetype> evaluateWorkOrderRowPositions(const QList<TripTableRow>& rows, const WorkOrderListQuery& query)
{
    const QString text = query.search.searchQuery.trimmed();
    // A query of blanks alone makes no search, so each row passes this step.
    const std::optional<RowSearch> search = text.isEmpty() ? std::nullopt : std::optional<RowSearch>(std::in_place, text);
    const auto& filters = query.table.columnFilters;
    const bool filtered = std::any_of(filters.begin(), filters.end(), [](const auto& f) { return !f.second.isEmpty(); });
    // Positions are sorted, not rows: a row is copied only when the caller takes it.
    std::vector<qsizetype> kept;
    kept.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TripTableRow& row = rows[i];
        if ((!search || search->matches(row)) && (!filtered || rowMatchesColumnFilters(row, filters)))
            kept.push_back(i);
    }
    const RowOrder order(query);
    // Each row's lower-case text once, not twice per comparison.
    std::vector<QString> keys;
    if (order.comparesText()) {
        // Built after filtering and in the order of `kept`, so keys[k] belongs to kept[k]. The
        // keys must be complete before the entries take views of them.
        keys.reserve(kept.size());
        for (const qsizetype i : kept)
            keys.push_back(order.textKey(rows[i]));
    }
    std::vector<RowOrder::Entry> entries;
    entries.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        entries.push_back(order.entryOf(kept[k], rows[kept[k]], keys.empty() ? nullptr : &keys[k]));
    // Rows that tie even on creation time and id keep their input order.
    std::stable_sort(entries.begin(), entries.end(),
        [&](const RowOrder::Entry& a, const RowOrder::Entry& b) { return order.compareEntries(a, b) < 0; });
    // The entries carry their own positions, so `kept` can be overwritten and reused for the
    // result.
    for (size_t k = 0; k < entries.size(); ++k)
        kept[k] = entries[k].position;
    return kept;
}

namespace {

// Asks the system to back the untouched memory of a large buffer with huge pages where it lends
// them on request (Linux). The rows of a 100,000-row result are some 56 MB of fresh memory, and
// taking it in 4 KB page faults cost more than copying the rows: the default-sort evaluation of
// 100,000 read work orders took 526 ms, 232 ms in huge pages (benchmark machine under load).
void adviseHugePages(const void* begin, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // The start is rounded up and the end down to 2 MiB, so just whole huge pages inside the
    // buffer are named. A buffer from 3 to 9 MiB gives 4 to 8 MiB.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(kHugePage - 1);
    // A buffer that spans no whole huge page is left alone. The result of madvise is not needed:
    // the call is a hint, and the memory works the same without it.
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(bytes);
#endif
}

} // namespace

QList<TripTableRow> evaluateWorkOrderRows(const QList<TripTableRow>& rows, const WorkOrderListQuery& query)
{
    const std::vector<qsizetype> positions = evaluateWorkOrderRowPositions(rows, query);
    QList<TripTableRow> out;
    out.reserve(qsizetype(positions.size()));
    // Has to come between reserve and the first append: the buffer must exist, and its pages must
    // still be untouched. The reserved size also keeps it from moving while rows are added.
    adviseHugePages(out.constData(), positions.size() * sizeof(TripTableRow));
    for (const qsizetype position : positions)
        out.append(rows[position]);
    return out;
}

QSet<QString> collectInvoicedTripIds(const QString& companyId, const Json& invoiceRows)
{
    QSet<QString> ids;
    if (!invoiceRows.is_array())
        return ids;
    // Lets ids stored as numbers match their text: 42 becomes "42". A missing value becomes the
    // text "null".
    const auto textOf = [](const Json& value) {
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    };
    for (const Json& row : invoiceRows) {
        if (!row.is_object() || textOf(row.value("company_id", Json())) != companyId ||
            textOf(row.value("payment_type", Json())) != u"debit"_qs)
            continue;
        // The const lookup row["status"] needs the key to exist, which the string test before it
        // ensures. A status that is not a string counts as not cancelled.
        const QString status = row.value("status", Json()).is_string() ? textOf(row["status"]).trimmed().toLower() : QString();
        if (status == u"cancelled"_qs || status == u"canceled"_qs)
            continue;
        const auto add = [&](const Json& value) {
            if (value.is_null())
                return;
            // An id of blanks is dropped, so the set holds no empty id.
            const QString id = textOf(value).trimmed();
            if (!id.isEmpty())
                ids.insert(id);
        };
        // Trips may be named on the invoice itself or on its lines; both are read, and the set
        // merges an id found in both.
        if (const auto it = row.find("trip_ids"); it != row.end() && it->is_array()) {
            for (const Json& id : *it)
                add(id);
        }
        if (const auto it = row.find("invoice_line_items"); it != row.end() && it->is_array()) {
            for (const Json& line : *it) {
                if (line.is_object())
                    add(line.value("trip_id", Json()));
            }
        }
    }
    return ids;
}

QList<std::pair<QString, QStringList>> columnFilterOptions(const QList<TripTableRow>& rows)
{
    QHash<QString, QSet<QString>> cells;
    for (const QString& column : kColumnFilterOptionColumns) {
        QSet<QString>& seen = cells[column];
        for (const TripTableRow& row : rows) {
            // A row without a text for the column adds no option, so a missing truck plate does
            // not become an empty entry.
            if (const auto cell = row.cellText(column))
                seen.insert(*cell);
        }
    }
    return columnFilterOptions(cells);
}

QList<std::pair<QString, QStringList>> columnFilterOptions(const QHash<QString, QSet<QString>>& cells)
{
    QList<std::pair<QString, QStringList>> out;
    for (const QString& column : kColumnFilterOptionColumns) {
        // A column missing from `cells` gives an empty set and still gets its entry, so the result
        // has the same columns in the same order.
        const QSet<QString> seen = cells.value(column);
        QStringList values(seen.begin(), seen.end());
        std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
            const QString la = a.toLower();
            const QString lb = b.toLower();
            // Case is set aside first, then the texts as they are decide, so "abc" and "ABC" have
            // a fixed order although the set hands them over in no particular one.
            return la != lb ? la < lb : a < b;
        });
        out.append({column, values});
    }
    return out;
}

} // namespace quorvane
