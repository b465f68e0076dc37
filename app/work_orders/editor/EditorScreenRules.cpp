/*
 * Holds the decisions behind the editor's screens: which sections and hints appear, how amounts,
 * durations and traffic are worded, what the route rows add up to, and which customers or trips
 * match. Nearly all of it computes a result from its arguments alone, so the order of calls does
 * not matter. The exception is applyVehicleAxleCount, which writes the combined axle count of
 * truck and trailer into the shared vehicle profile.
 */
#include "work_orders/api/EditorScreenRules.h"

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/RoutingEnums.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/RouteDraftController.h"

#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace quorvane {

// A width that is not a number counts as wide; otherwise 600 is already wide and 599.9 is not.
bool isWideEditorWidth(double width)
{
    return std::isnan(width) || width >= 600.0;
}

// The order of the keys is the order of the result. "basics" leads for a forwarder, and also in
// import mode until a payload is there; in the other cases it is left out and "customer" comes
// first.
QStringList editorSectionKeys(bool isForwarder, bool importMode, bool hasImportPayload)
{
    QStringList keys;
    if (isForwarder || (importMode && !hasImportPayload))
        keys.append(u"basics"_qs);
    keys << u"customer"_qs << u"vehicle"_qs << u"goods"_qs << u"route"_qs << u"pricing"_qs << u"arrival-notifications"_qs;
    return keys;
}

QStringList editorStepKeys()
{
    return {u"basics"_qs, u"customer"_qs, u"vehicle"_qs, u"route"_qs, u"pricing"_qs};
}

// The first obstacle wins, so an inactive driver without a user account gets the hint about
// activity, not the invitation. A user id of blanks counts as none.
std::optional<TextPair> driverAppHint(const std::optional<Worker>& driver)
{
    if (!driver)
        return kSelectDriverForApp;
    if (!driver->isActive)
        return kChooseActiveDriverForApp;
    if (!driver->userId || driver->userId->trimmed().isEmpty())
        return kInviteDriverForApp;
    return std::nullopt;
}

// A missing amount gives a dash, while zero is formatted as a real amount. The locale sets the
// separators and the place of the sign: 1234.5 in English becomes €1,234.50.
QString formatEuro(std::optional<double> amount, Language language)
{
    if (!amount)
        return u"—"_qs;
    const QLocale locale(language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                                                         : QLocale(QLocale::English, QLocale::UnitedStates));
    return locale.toCurrencyString(*amount, u"€"_qs, 2);
}

namespace {

struct CountryName {
    const char* code;
    TextPair name;
};

constexpr CountryName kCountryNames[] = {
    {"AT", {"Austria", "Австрия"}},
    {"BE", {"Belgium", "Белгия"}},
    {"BG", {"Bulgaria", "България"}},
    {"CH", {"Switzerland", "Швейцария"}},
    {"CZ", {"Czech Republic", "Чехия"}},
    {"DE", {"Germany", "Германия"}},
    {"DK", {"Denmark", "Дания"}},
    {"ES", {"Spain", "Испания"}},
    {"FR", {"France", "Франция"}},
    {"GB", {"United Kingdom", "Обединеното кралство"}},
    {"GR", {"Greece", "Гърция"}},
    {"HR", {"Croatia", "Хърватия"}},
    {"HU", {"Hungary", "Унгария"}},
    {"IE", {"Ireland", "Ирландия"}},
    {"IT", {"Italy", "Италия"}},
    {"LU", {"Luxembourg", "Люксембург"}},
    {"NL", {"Netherlands", "Нидерландия"}},
    {"PL", {"Poland", "Полша"}},
    {"PT", {"Portugal", "Португалия"}},
    {"RO", {"Romania", "Румъния"}},
    {"SE", {"Sweden", "Швеция"}},
    {"SI", {"Slovenia", "Словения"}},
    {"SK", {"Slovakia", "Словакия"}},
};

} // namespace

// The comparison is case-sensitive, so "DE" gives the country's name but "de" comes back
// unchanged, as does a code the table lacks.
QString tollCountryLabel(const QString& code, Language language)
{
    for (const CountryName& country : kCountryNames) {
        if (code == QLatin1String(country.code))
            return country.name.pick(language);
    }
    return code;
}

// Rows not in use are dropped first, so that the last used stop can be told apart. A linear search
// keeps the countries in the order they are first met: legs with DE 12, AT 5 and DE 3 give DE 15,
// then AT 5.
QList<QPair<QString, double>> tollsByCountryTotals(const QList<ActivityFormRow>& rows)
{
    QList<ActivityFormRow> used;
    for (const ActivityFormRow& row : rows) {
        if (isStopRowInUse(row))
            used.append(row);
    }
    QList<QPair<QString, double>> totals;
    // A leg belongs to the stop it starts from, so the last used stop has none and a toll still
    // stored on it is not counted. Writing i + 1 < size also covers an empty list.
    for (qsizetype i = 0; i + 1 < used.size(); ++i) {
        const ActivityFormRow& leg = used[i];
        // A leg counts only with a cost, a split by country and no error; a failed estimate adds
        // nothing even if older figures remain on the row.
        if (leg.tollErrorToNext || !leg.tollCostToNext || !leg.tollsByCountry)
            continue;
        for (auto it = leg.tollsByCountry->cbegin(); it != leg.tollsByCountry->cend(); ++it) {
            auto found = std::find_if(totals.begin(), totals.end(), [&](const auto& entry) { return entry.first == it.key(); });
            if (found == totals.end())
                totals.append({it.key(), it.value()});
            else
                found->second += it.value();
        }
    }
    return totals;
}

qint64 totalTravelSeconds(const QList<ActivityFormRow>& rows)
{
    qint64 total = 0;
    for (const ActivityFormRow& row : rows)
        total += row.timeToNext.value_or(0);
    return total;
}

qint64 totalTrafficDelaySeconds(const QList<ActivityFormRow>& rows)
{
    qint64 total = 0;
    for (const ActivityFormRow& row : rows)
        total += row.trafficDelayToNext.value_or(0);
    return total;
}

int trafficLevelFor(qint64 delaySeconds, qint64 travelSeconds)
{
    if (delaySeconds == 0 || travelSeconds == 0)
        return 0;
    const double percent = static_cast<double>(delaySeconds) / static_cast<double>(travelSeconds) * 100.0;
    if (percent < 5.0)
        return 1;
    if (percent >= 15.0)
        return 3;
    return 2;
}

QString trafficLevelLabel(int level, Language language)
{
    switch (level) {
    case 0:
        return TextPair{"No delays", "Няма закъснения"}.pick(language);
    case 1:
        return TextPair{"Light traffic", "Лек трафик"}.pick(language);
    case 2:
        return TextPair{"Moderate traffic", "Умерен трафик"}.pick(language);
    case 3:
        return TextPair{"Heavy traffic", "Натоварен трафик"}.pick(language);
    default:
        return TextPair{"Unknown", "Неизвестно"}.pick(language);
    }
}

// Whole units only, with the remainder cut off: 3599 seconds read "59 min", 3600 read "1h" and
// 5430 read "1h 30m". Any language but English gets the Bulgarian units.
QString formatDurationShort(qint64 seconds, Language language)
{
    const bool english = language == Language::english;
    if (seconds < 60)
        return QString::number(seconds) + (english ? u" sec"_qs : u" сек"_qs);
    if (seconds < 3600)
        return QString::number(seconds / 60) + (english ? u" min"_qs : u" мин"_qs);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (minutes == 0)
        return QString::number(hours) + (english ? u"h"_qs : u" ч"_qs);
    return english ? QString::number(hours) + u"h "_qs + QString::number(minutes) + u'm'
                   : QString::number(hours) + u" ч "_qs + QString::number(minutes) + u" мин"_qs;
}

bool anyTollEstimateFailed(const QList<ActivityFormRow>& rows)
{
    return std::any_of(rows.cbegin(), rows.cend(), [](const ActivityFormRow& row) { return row.tollErrorToNext.has_value(); });
}

int axleCountForProfile(const std::optional<QString>& profileKey)
{
    if (profileKey && (*profileKey == u"EUR_TRUCK_40T" || *profileKey == u"EUR_TRAILER_TRUCK"))
        return 5;
    return 2;
}

// The truck's own axle count goes before the guess from its profile, and a trailer without a count
// adds nothing. A 40-tonne profile without a count gives 5, and a trailer of 3 makes 8, which is
// cut to 5.
int combinedAxleCount(const Truck& truck, const std::optional<Truck>& trailer)
{
    int count = truck.axleCount ? axleCountNumber(*truck.axleCount) : axleCountForProfile(truck.vehicleProfile);
    if (trailer && trailer->axleCount)
        count += axleCountNumber(*trailer->axleCount);
    return std::clamp(count, 2, 5);
}

void applyVehicleAxleCount(ProviderContainer& container, const Truck& truck, const std::optional<Truck>& trailer)
{
    static constexpr AxleCount kByNumber[] = {AxleCount::two, AxleCount::three, AxleCount::four, AxleCount::five};
    // The index relies on the clamp to 2 to 5 in combinedAxleCount, which keeps it within 0 to 3;
    // widening that range means extending this table too. A temporary notifier is enough, since
    // the profile lives in the container.
    EditorVehicleProfileNotifier(container).setVehicleAxles(kByNumber[combinedAxleCount(truck, trailer) - 2]);
}

// Sizes, weights and emission class are not compared. Excluded countries are compared in order, so
// the same countries in another order count as a change; the setter for zone approvals puts those
// in a fixed order beforehand.
bool vehicleProfileChangesRoute(const TruckVehicleProfile& before, const TruckVehicleProfile& after)
{
    return before.routingMode != after.routingMode || before.avoidTolls != after.avoidTolls || before.axles != after.axles
        || before.excludeCountries != after.excludeCountries || before.tunnelRestrictionCode != after.tunnelRestrictionCode
        || before.lowEmissionZoneApprovals != after.lowEmissionZoneApprovals;
}

// Requiring a host turns down plain words and relative paths, which can parse as valid URLs, and
// the scheme test then leaves only web links.
bool isOpenableLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// The results are positions in the given list, so they hold only while that list is unchanged. An
// empty or blank text suggests everyone.
QList<int> partyNameSuggestions(const QList<Customer>& customers, const QString& text)
{
    // Compared without lower-case copies of every name: this runs on each pause in typing.
    const QString query = text.trimmed();
    QList<int> found;
    for (int i = 0; i < customers.size(); ++i)
        if (query.isEmpty() || customers[i].name.contains(query, Qt::CaseInsensitive))
            found.append(i);
    return found;
}

// An empty query matches everyone; otherwise a hit in the name or the VAT number is enough, and a
// customer without a VAT number is judged by name alone.
bool shipperSheetMatch(const Customer& customer, const QString& query)
{
    const QString q = query.toLower();
    return q.isEmpty() || customer.name.toLower().contains(q) || (customer.vatNumber && customer.vatNumber->toLower().contains(q));
}

QList<int> shipperSheetMatches(const QList<Customer>& customers, const QString& query)
{
    QList<int> found;
    for (int i = 0; i < customers.size(); ++i)
        if (shipperSheetMatch(customers[i], query))
            found.append(i);
    return found;
}

QString shipperAvatarLetter(const Customer& customer)
{
    return customer.name.isEmpty() ? QStringLiteral("?") : customer.name.left(1).toUpper();
}

// The given trip's id goes before the separate id, and the list page is searched before the
// company list. If neither holds the trip, the given one is returned, which is none when only an
// id was passed.
std::optional<Trip> documentsPanelTrip(const std::optional<Trip>& given, const std::optional<QString>& id,
    const QList<Trip>& listPage, const QList<Trip>& companyList)
{
    const std::optional<QString> wanted = given ? std::optional<QString>(given->id) : id;
    if (!wanted || wanted->isEmpty())
        return given;
    // The lists' copies carry the latest generated PDF and attachments.
    for (const QList<Trip>* list : {&listPage, &companyList})
        for (const Trip& trip : *list)
            if (trip.id == *wanted)
                return trip;
    return given;
}

} // namespace quorvane
