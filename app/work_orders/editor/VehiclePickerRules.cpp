/*
 * Holds the rules behind the truck and driver fields, working only on the data passed in. The
 * build functions merge company records and customers' saved entries into one list in which the
 * first of several duplicates wins, so the order of adding is the order of priority. The offered
 * functions narrow such a list to the typed text, and commitTypedName() and matchSavedDriver()
 * turn a typed driver back into a known one only when the match is unambiguous.
 * TruckSelectionTracker::begin() decides when a truck change undoes earlier fills. The rest words
 * a driver's tachograph status for display.
 */
#include "work_orders/editor/VehiclePickerRules.h"

#include "core/format/DateTimeFormat.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include <set>

namespace quorvane {

namespace {

// The permitted weight stays unset, so a search by weight does not find this option.
TruckOption truckOptionFromSaved(const CustomerTruck& saved, bool prioritized)
{
    TruckOption o;
    o.truckId = saved.truckId;
    o.customerTruckId = saved.id;
    o.plateNumber = saved.plateNumber;
    o.make = saved.make;
    o.model = saved.model;
    o.prioritized = prioritized;
    return o;
}

// The saved driver's worker id, where there is one, is carried over; buildDriverOptions() relies
// on it to refresh the entry from the worker's record.
DriverOption driverOptionFromSaved(const CustomerDriver& saved, bool prioritized)
{
    DriverOption o;
    o.workerId = saved.driverId;
    o.customerDriverId = saved.id;
    o.customerId = saved.customerId;
    o.name = saved.name;
    o.phone = saved.phone;
    o.usageCount = saved.usageCount;
    o.prioritized = prioritized;
    return o;
}

// Makes a missing, empty and blank text equal, so two drivers without a phone compare as having
// the same one.
QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

TruckOption truckOptionFromTruck(const Truck& truck)
{
    TruckOption o;
    o.truckId = truck.id;
    o.plateNumber = truck.plateNumber;
    o.make = truck.make;
    o.model = truck.model;
    // An unknown weight stays unset instead of becoming 0, which a weight search for "0" would
    // otherwise find.
    if (truck.totalPermittedWeightKg)
        o.totalPermittedWeightKg = double(*truck.totalPermittedWeightKg);
    o.prioritized = false;
    return o;
}

// Plate "CA1234AB" with make "Volvo" and model "FH" gives "CA1234AB (Volvo FH)"; without make and
// model it is the plate alone. TruckPickController::leave() compares the field's text with this
// label, so a change of format also changes which texts count as listed.
QString truckOptionLabel(const TruckOption& option)
{
    QStringList parts;
    for (const auto* part : {&option.make, &option.model})
        if (*part && !(*part)->isEmpty())
            parts.append(**part);
    const QString joined = parts.join(u' ');
    return joined.isEmpty() ? option.plateNumber : option.plateNumber + u" ("_qs + joined + u')';
}

// Adds the given customer's saved trucks, then the company's vehicles, then the saved trucks
// again. Without a customer nothing is prioritized.
QList<TruckOption> buildTruckOptions(const QList<CustomerTruck>& saved, const QList<Truck>& fleet,
    const std::optional<QString>& customerId)
{
    QList<TruckOption> options;
    QSet<QString> plates;
    auto add = [&](TruckOption option) {
        // Compared by normalized plate, so two spellings of one plate give one entry. The first
        // stays whole and nothing is merged: a customer's saved truck keeps its priority over the
        // same company vehicle, but also lacks that vehicle's weight.
        const QString key = normalizePlateNumber(option.plateNumber);
        if (plates.contains(key))
            return;
        plates.insert(key);
        options.append(std::move(option));
    };
    if (customerId)
        for (const CustomerTruck& s : saved)
            if (s.customerId == *customerId)
                add(truckOptionFromSaved(s, true));
    // The list may hold trailers too. Only the type "trailer", in any letter case, is left out; a
    // vehicle without a type is offered as a truck.
    for (const Truck& truck : fleet)
        if (truck.vehicleType.value_or(QString()).compare(u"trailer"_qs, Qt::CaseInsensitive) != 0)
            add(truckOptionFromTruck(truck));
    // Goes through all saved trucks; those of the given customer were added above and fall out
    // here as duplicates.
    for (const CustomerTruck& s : saved)
        add(truckOptionFromSaved(s, false));
    return options;
}

// Keeps the order of the options, so prioritized entries stay on top. Empty text offers the whole
// list.
QList<TruckOption> offeredTruckOptions(const QList<TruckOption>& options, const QString& text)
{
    if (text.isEmpty())
        return options;
    const QString lower = text.toLower();
    QList<TruckOption> shown;
    for (const TruckOption& o : options) {
        // Searches the digits of the whole kilograms: a truck of 18000 kg is found by "18" or
        // "800", and a fraction is cut off first.
        const bool weight = o.totalPermittedWeightKg && QString::number(qint64(*o.totalPermittedWeightKg)).contains(text);
        if (plateMatchesSearch(o.plateNumber, text) || (o.make && o.make->toLower().contains(lower))
            || (o.model && o.model->toLower().contains(lower)) || weight)
            shown.append(o);
    }
    return shown;
}

// Tells the caller what to clear for a new truck. The same plate again changes nothing and keeps
// the token, so fills under way stay valid.
TruckSelectionTracker::Begun TruckSelectionTracker::begin(const QString& plate)
{
    Begun begun;
    if (m_lastPlate && platesEqual(*m_lastPlate, plate))
        return begun;
    begun.changed = true;
    // A fill is undone only if nothing was edited since it was marked. Marked at edit count 3 and
    // still at 3, the driver is cleared; one edit by hand makes it 4, and the driver stays with
    // the next truck.
    begun.clearDriver = m_driverFilledAt && *m_driverFilledAt == m_driverEdits;
    begun.clearTrailer = m_trailerFilledAt && *m_trailerFilledAt == m_trailerEdits;
    // Each mark serves one change of truck; what is in the fields from now on counts as the user's
    // until a new fill marks it.
    m_driverFilledAt.reset();
    m_trailerFilledAt.reset();
    m_lastPlate = plate;
    // Makes the tokens held by running fills out of date, so their late results are dropped.
    ++m_token;
    return begun;
}

// Collects the customer's saved drivers, the active workers and the remaining saved drivers, then
// drops duplicates and refreshes the entries that stand for a worker. Inactive workers are not
// offered from the worker list.
QList<DriverOption> buildDriverOptions(const QList<Worker>& workers, const QList<CustomerDriver>& saved,
    const std::optional<QString>& customerId)
{
    QList<DriverOption> all;
    if (customerId)
        for (const CustomerDriver& s : saved)
            if (s.customerId == *customerId)
                all.append(driverOptionFromSaved(s, true));
    for (const Worker& w : workers) {
        if (!w.isActive)
            continue;
        DriverOption o;
        o.workerId = w.id;
        o.name = w.name;
        o.phone = w.phone;
        o.jobTitle = w.jobTitle;
        o.prioritized = false;
        o.usageCount = 0;
        all.append(std::move(o));
    }
    // Without a customer every saved driver is added here, none of them prioritized.
    for (const CustomerDriver& s : saved)
        if (!customerId || s.customerId != *customerId)
            all.append(driverOptionFromSaved(s, false));

    std::set<DriverOption::IdentityKey> seen;
    QList<DriverOption> kept;
    for (DriverOption& o : all) {
        // The first entry of an identity stays. As the customer's saved drivers come first, they
        // keep their priority and usage count over a later entry with the same key.
        if (!seen.insert(o.identityKey()).second)
            continue;
        // A saved copy may carry an old name, so the active worker's current name replaces it. The
        // phone works the other way round: the entry's own number wins, trimmed, and the worker's
        // fills in only when it is blank. An entry whose worker is inactive or absent from the
        // list is kept as saved.
        if (o.isFleet()) {
            for (const Worker& w : workers) {
                if (!w.isActive || w.id != *o.workerId)
                    continue;
                o.name = w.name;
                const QString own = trimmedOrEmpty(o.phone);
                if (!own.isEmpty())
                    o.phone = own;
                else if (w.phone)
                    o.phone = w.phone;
                break;
            }
        }
        kept.append(std::move(o));
    }
    return kept;
}

// Spacing and letter case of a name do not matter, so "ivan  PET" finds "Ivan Petrov". Phone and
// job title are only lowercased, so a number stored with spaces is not found by its digits typed
// without them.
QList<DriverOption> offeredDriverOptions(const QList<DriverOption>& options, const QString& text)
{
    if (text.isEmpty())
        return options;
    const QString n = collapseWhitespaceLower(text);
    QList<DriverOption> shown;
    for (const DriverOption& o : options)
        if (collapseWhitespaceLower(o.name).contains(n) || (o.phone && o.phone->toLower().contains(n))
            || (o.jobTitle && o.jobTitle->toLower().contains(n)))
            shown.append(o);
    return shown;
}

// The name must match in full, not in part. A single driver of that name is taken if no phone was
// typed or the phones agree; with several, the phone must pick out exactly one. With two entries
// "Ivan Petrov", phones 111 and 222, typing 222 gives the second, while no phone gives none.
std::optional<DriverOption> commitTypedName(const QList<DriverOption>& options, const QString& text, const QString& phone)
{
    const QString name = collapseWhitespaceLower(text);
    if (name.isEmpty())
        return std::nullopt;
    const QString typedPhone = phone.trimmed();
    QList<DriverOption> candidates;
    QList<DriverOption> phoneMatches;
    for (const DriverOption& o : options) {
        if (collapseWhitespaceLower(o.name) != name)
            continue;
        candidates.append(o);
        if (trimmedOrEmpty(o.phone) == typedPhone)
            phoneMatches.append(o);
    }
    // One driver of that name with a different phone is not taken: the typed number may belong to
    // a namesake.
    if (candidates.size() == 1 && (typedPhone.isEmpty() || trimmedOrEmpty(candidates[0].phone) == typedPhone))
        return candidates[0];
    if (!typedPhone.isEmpty() && phoneMatches.size() == 1)
        return phoneMatches[0];
    return std::nullopt;
}

// Finds the customer's own saved driver behind a typed name and phone. Entries linked to a worker
// are passed over. Here the name is compared with its letter case, unlike in commitTypedName(),
// and a blank phone matches only a blank one.
std::optional<CustomerDriver> matchSavedDriver(const QList<CustomerDriver>& saved, const std::optional<QString>& customerId,
    const QString& name, const QString& phone)
{
    if (!customerId || name.trimmed().isEmpty())
        return std::nullopt;
    std::optional<CustomerDriver> found;
    int count = 0;
    for (const CustomerDriver& s : saved) {
        if (s.customerId != *customerId || (s.driverId && !s.driverId->isEmpty()))
            continue;
        if (s.name.trimmed() == name.trimmed() && trimmedOrEmpty(s.phone) == phone.trimmed()) {
            found = s;
            ++count;
        }
    }
    // `found` holds the last match, so it is returned only when it was the sole one; two equal
    // entries give nothing.
    return count == 1 ? found : std::nullopt;
}

QString vehicleSheetSecondLine(const Truck& vehicle)
{
    // Trimming removes the space left over when make or model is missing; with neither, the line
    // is empty.
    return (vehicle.make.value_or(QString()) + u' ' + vehicle.model.value_or(QString())).trimmed();
}

// restRequired stands for the missing 45-minute break and unavailable for a reached driving limit,
// in step with the texts of drivingTimeNote(). A status not listed is shown as a matter of missing
// data, not as available.
QString drivingStatusLabel(TachoAvailabilityStatus status, Language language)
{
    switch (status) {
    case TachoAvailabilityStatus::available:
        return TextPair{"AVAILABLE", "НАЛИЧЕН"}.pick(language);
    case TachoAvailabilityStatus::breakDueSoon:
        return TextPair{"BREAK SOON", "ПОЧИВКА СКОРО"}.pick(language);
    case TachoAvailabilityStatus::restRequired:
        return TextPair{"BREAK REQUIRED", "ИЗИСКВА СЕ ПОЧИВКА"}.pick(language);
    case TachoAvailabilityStatus::unavailable:
        return TextPair{"REST REQUIRED", "ИЗИСКВА СЕ ОТДИХ"}.pick(language);
    default:
        return TextPair{"CHECK DATA", "ПРОВЕРЕТЕ ДАННИТЕ"}.pick(language);
    }
}

// The tightest limit decides: with 150 minutes until the break but 60 left for the day, 60 are
// usable, however much the week and fortnight still allow.
int usableDrivingMinutes(const DriverDrivingStatus& status)
{
    return std::min({status.minutesUntilBreak, status.dailyMinutesLeft, status.weeklyMinutesLeft, status.fortnightMinutesLeft});
}

QHash<QString, DriverDrivingStatus> drivingStatusesByWorker(const QList<DriverDrivingStatus>& statuses)
{
    QHash<QString, DriverDrivingStatus> byWorker;
    // A status without a worker cannot be looked up and is left out; of two for one worker the
    // later replaces the earlier.
    for (const DriverDrivingStatus& status : statuses)
        if (status.workerId)
            byWorker.insert(*status.workerId, status);
    return byWorker;
}

QString driverOptionSubtitle(const DriverOption& option, const std::optional<DriverDrivingStatus>& status, Language language)
{
    QStringList parts;
    if (option.jobTitle && !option.jobTitle->isEmpty())
        parts.append(*option.jobTitle);
    // A known status takes the place of both the phone and the saved mark, which appear only when
    // there is no tachograph data.
    if (status) {
        parts.append(drivingStatusLabel(status->status, language) + u" • "_qs + durationHmText(usableDrivingMinutes(*status), language)
            + TextPair{" usable", " налично"}.pick(language));
    } else {
        if (option.phone && !option.phone->isEmpty())
            parts.append(*option.phone);
        if (option.isCustomerSaved() && !option.isFleet())
            parts.append(TextPair{"Customer saved", "Клиентът е запазен"}.pick(language));
    }
    return parts.join(u" · "_qs);
}

DrivingTimeNote drivingTimeNote(const std::optional<DriverDrivingStatus>& status, Language language)
{
    // No data is neither good nor bad, so the tone is neutral; a status that exists but is
    // incomplete falls to the warning at the end.
    if (!status)
        return {DrivingTimeNote::Tone::neutral,
            TextPair{"No linked tachograph coverage. Verify availability manually.",
                "Няма свързано покритие от тахографа. Проверете наличността ръчно."}
                .pick(language)};
    switch (status->status) {
    case TachoAvailabilityStatus::available:
    // A break due soon still permits driving, so it shares the fine tone. The usable time can be
    // shorter than the time until the break, never longer, as the break is one of the limits it is
    // taken from.
    case TachoAvailabilityStatus::breakDueSoon: {
        const QString usable = durationHmText(usableDrivingMinutes(*status), language);
        const QString untilBreak = durationHmText(status->minutesUntilBreak, language);
        const QString text = language == Language::bulgarian
            ? u"Налично време за шофиране: "_qs + usable + u"; до почивката: "_qs + untilBreak + u"."_qs
            : usable + u" usable driving time; break in "_qs + untilBreak + u"."_qs;
        return {DrivingTimeNote::Tone::fine, text};
    }
    case TachoAvailabilityStatus::restRequired:
        return {DrivingTimeNote::Tone::warning,
            TextPair{"Assignment warning: a 45-minute break is required before driving.",
                "Предупреждение при назначаване: преди шофиране е необходима почивка от 45 минути."}
                .pick(language)};
    case TachoAvailabilityStatus::unavailable:
        return {DrivingTimeNote::Tone::warning,
            TextPair{"Assignment warning: a driving limit has been reached.",
                "Предупреждение при назначаване: достигнат е лимитът за шофиране."}
                .pick(language)};
    // A status not handled above gives a warning, so an unknown state does not pass as available.
    default:
        return {DrivingTimeNote::Tone::warning,
            TextPair{"Assignment warning: recent tachograph coverage is incomplete.",
                "Предупреждение при назначаване: последното покритие от тахографа е непълно."}
                .pick(language)};
    }
}

} // namespace quorvane
