/*
 * Reads the tariff catalogue from JSON into destinations with dated prices, and turns work orders
 * into the sorted rows of a customer's report. The parsing half is strict: a wrong shape throws,
 * so a caller gets the complete catalogue or none. The report half takes the loading day and
 * destination label from the route stops, the order numbers from the goods texts and the amount
 * from the pricing. Missing data there puts the trip number on a warning list instead of failing
 * the report. Apart from constant compiled patterns, nothing is kept between calls.
 */
#include "tariffs/logic/AustrotermTariffs.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/util/EcmaRegex.h"
#include "core/util/SofiaTime.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Callers go on after a failed check without a return of their own, for example to dereference the
// origin, so this must keep throwing.
[[noreturn]] void badCatalogue()
{
    throw FormatError(QStringLiteral("invalid-austroterm-catalogue"));
}

// A missing key ends as the catalogue's FormatError here, not as the JSON library's own exception.
// The returned reference points into `object`, which has to outlive it.
const Json& field(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        badCatalogue();
    return object.at(key);
}

QString textField(const Json& object, const char* key)
{
    return QString::fromStdString(detail::jsonText(field(object, key)));
}

// The position of a key is the index in AustrotermTariffVersion::prices, so reordering this list
// would swap prices without any error.
const char* const kPriceKeys[3] = {"price_40_cents", "price_80_cents", "price_two_cents"};

AustrotermTariffVersion parseVersion(const Json& object)
{
    AustrotermTariffVersion version;
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& price = field(object, kPriceKeys[i]);
        // An explicit null leaves the price unknown, while an absent key has already thrown in
        // field(). A number with a fraction, such as 12.5, is refused because prices are whole
        // cents.
        if (price.is_null())
            continue;
        if (!price.is_number_integer())
            badCatalogue();
        if (price.get<qint64>() < 0)
            throw FormatError(QStringLiteral("invalid-austroterm-price"));
        version.prices[i] = price.get<qint64>();
    }
    version.validFrom = QDate::fromString(textField(object, "valid_from"), Qt::ISODate);
    if (!version.validFrom.isValid())
        badCatalogue();
    return version;
}

// First means list order, not the earliest time.
std::optional<TariffRouteStop> firstOfType(const QList<TariffRouteStop>& stops, TripActivityType type)
{
    for (const TariffRouteStop& stop : stops) {
        if (stop.type == type)
            return stop;
    }
    return std::nullopt;
}

QString joinedNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

// The place of an address: its parts without country words, the last one when a country word
// was dropped, else the first of fewer than three parts, else the second-to-last; a leading
// number dropped.
QString placeOfAddress(const QString& address)
{
    QStringList parts;
    for (const QString& part : address.split(u',')) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    // "ул. Роза 5, 8000 Бургас, България" loses the country, so the last remaining part "8000
    // Бургас" is taken and becomes "Бургас". The loop also removes several country words in a row,
    // such as "България, BG".
    bool countryDropped = false;
    while (!parts.isEmpty()) {
        const QString last = parts.last().toLower();
        if (last != u"bulgaria" && last != u"българия" && last != u"bg")
            break;
        parts.removeLast();
        countryDropped = true;
    }
    if (parts.isEmpty())
        return {};
    QString place;
    if (countryDropped)
        place = parts.last();
    else if (parts.size() < 3)
        place = parts.first();
    else
        place = parts[parts.size() - 2];
    static const QRegularExpression leadingNumber = ecmaRegex(QStringLiteral("^\\d+\\s*"));
    return place.remove(leadingNumber).trimmed();
}

} // namespace

std::optional<AustrotermTariffVersion> AustrotermDestination::versionAt(const QDate& day) const
{
    std::optional<AustrotermTariffVersion> best;
    for (const AustrotermTariffVersion& version : versions) {
        // The versions need no sorting, since the latest start not after `day` wins. With starts
        // on 1 January and 1 July, 30 June gets the January version. When two versions share a
        // start, the strict comparison keeps the one listed first.
        if (version.validFrom <= day && (!best || version.validFrom > best->validFrom))
            best = version;
    }
    return best;
}

QList<AustrotermDestination> parseAustrotermTariffCatalogue(const Json& document, const QString& tariffCompanyId)
{
    // The company is compared before any destination is read, so a catalogue of another company
    // fails without being parsed further.
    if (!document.is_object() || !document.contains("company_id") || !document.at("company_id").is_string()
        || textField(document, "company_id") != tariffCompanyId)
        badCatalogue();
    const Json& destinations = field(document, "destinations");
    if (!destinations.is_array())
        badCatalogue();
    QList<AustrotermDestination> catalogue;
    for (const Json& element : destinations) {
        AustrotermDestination destination;
        destination.id = textField(element, "id");
        const std::optional<AustrotermOrigin> origin = enumFromStored<AustrotermOrigin>(textField(element, "origin"));
        if (!origin)
            badCatalogue();
        destination.origin = *origin;
        destination.name = textField(element, "name");
        const Json& revision = field(element, "revision");
        if (!revision.is_number_integer())
            badCatalogue();
        destination.revision = revision.get<qint64>();
        const Json& versions = field(element, "versions");
        if (!versions.is_array())
            badCatalogue();
        for (const Json& version : versions)
            destination.versions.append(parseVersion(version));
        catalogue.append(std::move(destination));
    }
    return catalogue;
}

std::optional<double> parseNonNegativeAmount(const QString& text)
{
    QString cleaned = text;
    // Spaces and no-break spaces go wherever they stand, then a comma becomes the decimal point.
    // Text with both separators, such as "1,234.5", turns into "1.234.5" and gives none, as does
    // empty text.
    cleaned.remove(QChar(0x00A0)).remove(u' ').replace(u',', u'.');
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

QList<TariffRouteStop> collectTariffRouteStops(const Trip& workOrder)
{
    return workOrderRouteStops(workOrder);
}

// Makes two spellings of one number comparable: "0045" becomes "45", and "000" becomes "0" because
// the last digit is kept. A number with any other character is only trimmed, so its leading zeros
// stay.
QString normalizeOrderNumber(const QString& number)
{
    const QString trimmed = number.trimmed();
    const bool digitsOnly = !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (!digitsOnly)
        return trimmed;
    qsizetype first = 0;
    while (first + 1 < trimmed.size() && trimmed[first] == u'0')
        ++first;
    return trimmed.mid(first);
}

QStringList austrotermOrderNumbers(const QString& text)
{
    static const QRegularExpression label = ecmaRegex(
        QStringLiteral("^(?:ref|reference|№|no\\.?|поръчка)\\s*[:#-]?\\s*"), RegexCase::insensitive);
    static const QRegularExpression numbers = ecmaRegex(QStringLiteral("^\\d+(?:\\s*[/,;]\\s*\\d+)*$"));
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("\\s*[/,;]\\s*"));
    QString body = text;
    // The first line of a text starting with "Goods:" is dropped whole; if there is no second
    // line, no numbers are found.
    if (body.startsWith(u"Goods:")) {
        const qsizetype lineEnd = body.indexOf(u'\n');
        body = lineEnd < 0 ? QString() : body.mid(lineEnd + 1);
    }
    QStringList found;
    for (QString line : body.trimmed().split(u'\n')) {
        line = line.trimmed().remove(label).trimmed();
        // A line counts only when nothing but numbers and separators remains after the label. "№
        // 0045/46" gives "45" and "46", while "45 pallets" gives nothing, so quantities in free
        // text are not taken for order numbers.
        if (!numbers.match(line).hasMatch())
            continue;
        for (const QString& part : line.split(separators)) {
            const QString number = normalizeOrderNumber(part);
            if (!found.contains(number))
                found.append(number);
        }
    }
    return found;
}

// The goods texts come first, and numbers repeated across goods are listed once. The supplier
// order number is read only when no goods line gave a number; it does not add to those found.
QStringList tripAustrotermOrderNumbers(const Trip& workOrder)
{
    QStringList found;
    for (const Goods& goods : workOrder.goods.value_or(QList<Goods>())) {
        for (const QString& number : austrotermOrderNumbers(goods.additionalInfo.value_or(QString()))) {
            if (!found.contains(number))
                found.append(number);
        }
    }
    if (found.isEmpty())
        found = austrotermOrderNumbers(workOrder.supplierOrderNumber.value_or(QString()));
    return found;
}

QString austrotermPlaceName(const QString& address)
{
    static const QRegularExpression street =
        ecmaRegex(QStringLiteral("^(?:ул|ул\\.|улица|бул|бул\\.|булевард|street)\\s"), RegexCase::insensitive);
    // The abbreviations with a dot may touch the name, but a bare "гр" or "с" needs a space after
    // it. Without that rule "София" would lose its first letter.
    static const QRegularExpression settlement =
        ecmaRegex(QStringLiteral("^(?:(?:гр\\.|с\\.)\\s*|(?:град|село|гр|с)\\s+)"), RegexCase::insensitive);
    QString first = address.split(u',').first().trimmed();
    // When the address opens with a street, its first part is no place, so the place is looked for
    // among the other parts by placeOfAddress.
    if (street.match(first).hasMatch())
        first = placeOfAddress(address);
    const QRegularExpressionMatch prefix = settlement.match(first);
    if (prefix.hasMatch())
        first = first.mid(prefix.capturedEnd());
    return first.trimmed();
}

QString austrotermDestinationLabel(const Trip& workOrder)
{
    QStringList names;
    QStringList distinct;
    for (const TariffRouteStop& stop : collectTariffRouteStops(workOrder)) {
        if (stop.type != TripActivityType::unloading)
            continue;
        const QString name = austrotermPlaceName(stop.address);
        if (name.isEmpty())
            continue;
        names.append(name);
        if (!distinct.contains(name))
            distinct.append(name);
    }
    // `names` keeps repeats and `distinct` does not. Two stops in София give "София - 2 адреса",
    // while София and Пловдив give "София и Пловдив", where the number of addresses is not shown.
    if (distinct.size() == 1 && names.size() >= 2)
        return distinct.first() + QStringLiteral(" - ") + QString::number(names.size()) + QStringLiteral(" адреса");
    return distinct.join(QStringLiteral(" и "));
}

AustrotermReport buildAustrotermReport(const QString& customerId, const QString& userId, const QDate& startDay,
    const QDate& endDay, const QList<Trip>& workOrders)
{
    if (endDay < startDay)
        throw ArgumentError(QStringLiteral("invalid-report-period"));
    AustrotermReport report{userId, startDay, endDay, {}, {}};
    QSet<QString> seen;
    for (const Trip& workOrder : workOrders) {
        // A repeated id is reported once, even when its first copy only led to a warning.
        if (seen.contains(workOrder.id) || workOrder.status == u"cancelled")
            continue;
        seen.insert(workOrder.id);
        const std::optional<TariffRouteStop> loading = firstOfType(collectTariffRouteStops(workOrder), TripActivityType::loading);
        // Without a loading time the period cannot be checked, so the order gets a warning and no
        // row. An order loaded outside the period is left out without a warning; both end days
        // belong to the period.
        if (!loading || !loading->dateTime) {
            report.warnings.append(workOrder.tripNumber);
            continue;
        }
        const QDate day = sofiaCalendarDay(Instant::fromDateTime(*loading->dateTime));
        if (day < startDay || day > endDay)
            continue;
        const std::optional<PricingConfiguration>& pricing = workOrder.pricingConfiguration;
        std::optional<double> price;
        // When the customer is the supplier, the order's own supplierPrice goes before the one in
        // the pricing. Otherwise own transport is priced by kilometres or by rate, and forwarding
        // by the supplier price of the pricing.
        if (workOrder.supplierId == customerId) {
            if (workOrder.supplierPrice)
                price = workOrder.supplierPrice;
            else if (pricing)
                price = pricing->supplierPrice;
        } else if (pricing && !pricing->isForwarder) {
            price = pricing->pricingType == PricingType::kilometerBased ? pricing->totalKilometers * pricing->pricePerKilometer
                                                                        : pricing->ratePrice;
        } else if (pricing) {
            price = pricing->supplierPrice;
        }
        // An order without a pricing configuration counts as euro, which lets its own
        // supplierPrice through. An amount in another currency is not converted: the price stays
        // empty and causes a warning.
        const bool euro = !pricing || pricing->currency.trimmed().toUpper() == u"EUR";
        AustrotermReportRow row;
        row.tripNumber = workOrder.tripNumber;
        row.loadingDay = day;
        if (euro && price && std::isfinite(*price) && *price >= 0)
            row.priceCents = qint64(std::round(*price * 100));
        row.orderNumbers = tripAustrotermOrderNumbers(workOrder).join(u'/');
        row.destination = austrotermDestinationLabel(workOrder);
        row.vehicles = joinedNonEmpty({workOrder.truckPlateNumber.trimmed(), workOrder.trailerPlateNumber.value_or(QString()).trimmed()},
            QStringLiteral("/"));
        // Unlike an order without a loading time, one lacking any of these values is both warned
        // about and kept as a row.
        if (row.orderNumbers.isEmpty() || row.destination.isEmpty() || row.vehicles.isEmpty() || !row.priceCents)
            report.warnings.append(workOrder.tripNumber);
        report.rows.append(std::move(row));
    }
    // Order numbers compare as text, so "10" comes before "9" on the same day. Rows equal in all
    // three values keep their input order.
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const AustrotermReportRow& a, const AustrotermReportRow& b) {
        if (a.loadingDay != b.loadingDay)
            return a.loadingDay < b.loadingDay;
        if (a.orderNumbers != b.orderNumbers)
            return a.orderNumbers < b.orderNumbers;
        return a.tripNumber < b.tripNumber;
    });
    return report;
}

} // namespace quorvane
