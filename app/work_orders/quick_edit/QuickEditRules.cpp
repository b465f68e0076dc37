/*
 * Turns the texts of the quick edits into a changed copy of a work order, with no state kept
 * between calls. Typed numbers pass through one strict parser, and cents are rounded on decimal
 * digits, so a price left as shown can be recognised and keeps its full value. The apply functions
 * return their input order unchanged when nothing was edited. For the vehicle section,
 * quickEditVehicleStart seeds the inputs, readVehicleSection settles them against the final texts,
 * and applyVehicleEdit writes the outcome.
 */
#include "work_orders/quick_edit/QuickEditRules.h"

#include "core/runtime/CivilTime.h"
#include "core/util/DateHelpers.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "partners/api/CustomerQueryMatch.h"
#include "work_orders/editor/VehiclePickerRules.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

namespace {

// Digits, then at most one separator: only digits and "." pass to the number parser, so that
// "1,234.5" (two separators) or "1e3" never reads as a number.
const QRegularExpression& plainDecimalPattern()
{
    // "5." and ".5" both pass; a lone "." and an empty text do not. There is no place for a sign,
    // so negative numbers stop here.
    static const QRegularExpression pattern(u"^(\\d+\\.?\\d*|\\.\\d+)$"_qs);
    return pattern;
}

// Half up on the decimal digits as typed: 7.125 is 7.13 although the double below 7.125 is nearer.
QString centsText(const QString& decimal)
{
    // Expects text that already passed the plain decimal pattern or was printed in fixed notation,
    // because the digits are handled as characters and not checked again.
    const qsizetype dot = decimal.indexOf(u'.');
    QString whole = dot < 0 ? decimal : decimal.left(dot);
    QString fraction = dot < 0 ? QString() : decimal.mid(dot + 1);
    if (whole.isEmpty())
        whole = u"0"_qs;
    // The third decimal alone decides the rounding; later digits cannot change a half-up result.
    // The test must come before the fraction is cut to two digits.
    bool up = fraction.size() > 2 && fraction.at(2) >= u'5';
    fraction = fraction.left(2).leftJustified(2, u'0');
    QString digits = whole + fraction;
    // Adds one cent by hand, carrying through the nines: "9.995" gives the digits 999, which
    // become 000 and then 1000, so the result is "10.00".
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == u'9')
            digits[i--] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    // Drops typed leading zeros but keeps at least three digits, so there is one before the point:
    // "007.5" becomes "7.50", while "0.05" stays as it is.
    while (digits.size() > 3 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.left(digits.size() - 2) + u'.' + digits.right(2);
}

QString normalizedNumberText(QStringView text)
{
    QString t = text.trimmed().toString();
    t.replace(u',', u'.');
    return t;
}

std::int64_t dayNumber(Instant value)
{
    // Rounds down rather than toward zero, so a moment just before day 0 falls on day -1 and the
    // time of day left over is not negative.
    return civil::floorDiv(value.microsSinceEpoch(), civil::kMicrosPerDay);
}

} // namespace

std::optional<double> parseQuickEditNumber(QStringView text)
{
    const QString t = normalizedNumberText(text);
    if (!plainDecimalPattern().match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A run of several hundred digits fits the pattern but not a double, so the range is checked
    // after the conversion.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

bool isQuickEditMoneyText(QStringView text)
{
    // Looser than the parser, because it must accept half-typed text: an empty field or a lone ","
    // passes here, though parseQuickEditNumber refuses both. Nothing is trimmed, so a space fails.
    static const QRegularExpression pattern(u"^\\d*([.,]\\d{0,4})?$"_qs);
    return pattern.match(text).hasMatch();
}

std::optional<QString> quickEditMoneyOnBlur(QStringView text)
{
    // The parsed double serves only as a check; the rounding works on the text, where the typed
    // digits are still exact.
    if (!parseQuickEditNumber(text))
        return std::nullopt;
    return centsText(normalizedNumberText(text));
}

double roundToCents(double value)
{
    // Infinity and NaN have no digits for centsText to work on, so they go back as they came.
    if (!std::isfinite(value))
        return value;
    // Ten decimals drop the binary noise (1.005 is stored a little below), so the digits round
    // as a person reads them.
    const double rounded = centsText(QString::number(std::fabs(value), 'f', 10)).toDouble();
    // The sign is put back after rounding the magnitude, so halves move away from zero: -1.005
    // gives -1.01.
    return value < 0 ? -rounded : rounded;
}

bool quickEditNumberValid(QStringView text, bool optional, std::optional<double> kilometerProduct)
{
    if (text.trimmed().isEmpty() && optional)
        return true;
    const std::optional<double> value = parseQuickEditNumber(text);
    if (!value)
        return false;
    // applyDistanceEdit stores kilometres times 1000, so a number that is finite as typed can
    // still overflow when stored.
    if (optional)
        return std::isfinite(*value * 1000);
    return !kilometerProduct || std::isfinite(*kilometerProduct);
}

PricingConfiguration quickEditDefaultPricing()
{
    return PricingConfiguration{.pricingType = PricingType::rateBased, .currency = u"EUR"_qs};
}

PricingConfiguration quickEditPricing(const Trip& trip)
{
    return trip.pricingConfiguration.value_or(quickEditDefaultPricing());
}

bool usesKilometerRate(const Trip& trip)
{
    // A forwarded order never counts as per kilometre, even if its pricing says so, since its two
    // inputs are amounts and not a rate and a distance.
    return !isForwardedTrip(trip) && quickEditPricing(trip).pricingType == PricingType::kilometerBased;
}

double initialPrice(const Trip& trip)
{
    const PricingConfiguration pricing = quickEditPricing(trip);
    // The order's own supplier price comes before the one inside its pricing; with neither, the
    // input starts at 0.
    if (isForwardedTrip(trip))
        return trip.supplierPrice.value_or(trip.pricingConfiguration ? trip.pricingConfiguration->supplierPrice : 0.0);
    return usesKilometerRate(trip) ? pricing.pricePerKilometer : pricing.ratePrice;
}

double initialSecondValue(const Trip& trip)
{
    return isForwardedTrip(trip) ? tripCarrierCost(trip) : quickEditPricing(trip).totalKilometers;
}

QString quickEditPlainText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Infinity and NaN also lack a point, so the finite check keeps ".0" off them.
    if (!text.contains(u'.') && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

QString quickEditTwoDecimalText(double value)
{
    const double rounded = roundToCents(value);
    // -0.004 rounds to a negative zero: no sign for it.
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

double keepUnlessEdited(QStringView text, double reference)
{
    // With a reference of 1.23456 the field shows "1.23"; that text parses to the rounded
    // reference, so 1.23456 is returned. Typing "1.24" returns 1.24. A text that does not parse
    // counts as 0.
    const double parsed = parseQuickEditNumber(text).value_or(0.0);
    return parsed == roundToCents(reference) ? reference : parsed;
}

Trip applyDistanceEdit(const Trip& trip, QStringView distanceText)
{
    const std::optional<double> km = parseQuickEditNumber(distanceText);
    const std::optional<double> current =
        trip.totalDistance ? std::optional<double>(*trip.totalDistance / 1000.0) : std::nullopt;
    // Two missing values compare equal, so an empty field on an order without a distance changes
    // nothing. On an order that has one, a text that does not parse clears it, as an empty one
    // does.
    if (km == current)
        return trip;
    Trip changed = trip;
    changed.totalDistance = km ? std::optional<double>(*km * 1000.0) : std::nullopt;
    return changed;
}

Trip applyPriceEdit(const Trip& trip, const Trip& base, QStringView priceText, QStringView secondValueText)
{
    // Starting values and the kind of order are read from `trip`, while the changes go onto
    // `base`, so other edits already made to `base` survive.
    const bool forwarded = isForwardedTrip(trip);
    const bool perKilometer = usesKilometerRate(trip);
    const double startPrice = initialPrice(trip);
    const double startSecond = initialSecondValue(trip);
    const double first = keepUnlessEdited(priceText, startPrice);
    double second = startSecond;
    // Only amounts get the keep-as-shown treatment. Billing kilometres are taken as typed, or 0 if
    // they do not parse, and for a rate-based order the second text is ignored.
    if (forwarded)
        second = keepUnlessEdited(secondValueText, startSecond);
    else if (perKilometer)
        second = parseQuickEditNumber(secondValueText).value_or(0.0);
    // Exact comparison works because keepUnlessEdited hands back the very starting value.
    // Returning here also avoids recalculating the pricing of an order nobody touched.
    if (first == startPrice && second == startSecond)
        return base;
    PricingConfiguration pricing = quickEditPricing(trip);
    Trip changed = base;
    if (!forwarded) {
        if (perKilometer) {
            pricing.pricePerKilometer = first;
            pricing.totalKilometers = second;
        } else {
            pricing.ratePrice = first;
        }
        // The recalculation comes after the new inputs are set, so the stored pricing is worked
        // out from them.
        changed.pricingConfiguration = pricingRecalculated(pricing);
        return changed;
    }
    pricing.isForwarder = true;
    pricing.supplierPrice = first;
    pricing.clientPrice = second;
    // Must run before the profit is copied to the order below, or the order would keep the profit
    // of the old prices.
    pricing = pricingRecalculated(pricing);
    // Both prices are held on the order and in its pricing. They are written together, because
    // initialPrice reads the order's supplier price first and would otherwise start from a stale
    // one.
    changed.supplierPrice = first;
    changed.clientPrice = second;
    changed.forwarderProfit = pricing.profit;
    changed.pricingConfiguration = pricing;
    return changed;
}

Instant shiftToPickedDate(Instant value, Instant stopDateTime, QDate pickedDate)
{
    // For a stop on the 10th at 22:00 with a window end on the 11th at 02:00, the end has offset
    // 1. Picking the 15th moves it to the 16th, still at 02:00.
    const std::int64_t offset = dayNumber(value) - dayNumber(stopDateTime);
    const std::int64_t timeOfDay = value.microsSinceEpoch() - dayNumber(value) * civil::kMicrosPerDay;
    const std::int64_t day = civil::daysFromCivil(pickedDate.year(), pickedDate.month(), pickedDate.day()) + offset;
    const std::int64_t micros = day * civil::kMicrosPerDay + timeOfDay;
    // The result stays UTC or local as the input was, so the same count of microseconds keeps its
    // meaning.
    return value.isUtc() ? Instant::fromUtcMicros(micros) : Instant::fromLocalMicros(micros);
}

Trip applyAppointmentEdit(const Trip& trip, int activityIndex, std::optional<QDate> pickedDate)
{
    // A missing or invalid date, or an index outside the activities, leaves the order as it is.
    if (!pickedDate || !pickedDate->isValid() || activityIndex < 0 || activityIndex >= trip.activities.size())
        return trip;
    const TripActivity& stop = trip.activities.at(activityIndex);
    const civil::Date stopDay = civil::civilFromDays(dayNumber(stop.dateTime));
    // Picking the day the stop already has is no edit, so the order comes back untouched.
    if (QDate(int(stopDay.year), int(stopDay.month), int(stopDay.day)) == *pickedDate)
        return trip;
    TripActivity moved = stop;
    moved.dateTime = shiftToPickedDate(stop.dateTime, stop.dateTime, *pickedDate);
    // The window end is measured from the old stop time, not the moved one; otherwise the distance
    // between the days would be counted wrongly.
    if (stop.slotEndTime)
        moved.slotEndTime = shiftToPickedDate(*stop.slotEndTime, stop.dateTime, *pickedDate);
    Trip changed = trip;
    changed.activities[activityIndex] = moved;
    return changed;
}

Trip applyCarrierChange(const Trip& trip, const std::optional<Customer>& carrier)
{
    // Choosing the customer the order already has must not run the clearing below, which would
    // lose its vehicle and driver.
    if (!carrier || (trip.customerId && *trip.customerId == carrier->id))
        return trip;
    Trip changed = trip;
    changed.customerId = carrier->id;
    changed.customerName = carrier->name;
    // An existing supplier name and payment term are kept; only a missing one is filled from the
    // contractor fields. Both read from `trip`, so clearing those fields in the copy cannot affect
    // them.
    changed.supplierName = trip.supplierName ? trip.supplierName : trip.contractorName;
    changed.supplierPaymentTermDays = trip.supplierPaymentTermDays ? trip.supplierPaymentTermDays : trip.paymentTermDays;
    changed.clientPaymentTermDays.reset();
    changed.contractorId.reset();
    changed.contractorName.reset();
    changed.contractorPhone.reset();
    changed.contractorEmail.reset();
    // The vehicle and driver were set under the previous carrier, so their ids and texts go
    // together; an id left behind would contradict the emptied text.
    changed.truckId.reset();
    changed.trailerId.reset();
    changed.trailerPlateNumber.reset();
    changed.driverId.reset();
    changed.driverName.reset();
    changed.driverPhone.reset();
    changed.paymentTermDays.reset();
    changed.truckPlateNumber = QString();
    return changed;
}

Trip applyVehicleEdit(const Trip& trip, const QuickEditVehicleInputs& in)
{
    // A text that is present wins even when blank, so the user can empty a field. The chosen
    // record supplies the plate only when there is no text at all; trailer and driver name follow
    // the same rule.
    const QString truckPlate =
        (in.truckPlateText ? *in.truckPlateText : in.selectedTruck ? in.selectedTruck->plateNumber : QString()).trimmed();
    std::optional<QString> trailerPlate = trimToNull(in.trailerPlateText);
    if (!in.trailerPlateText && in.selectedTrailer)
        trailerPlate = trimToNull(in.selectedTrailer->plateNumber);
    std::optional<QString> driverName = trimToNull(in.driverNameText);
    if (!in.driverNameText && in.selectedDriver)
        driverName = trimToNull(in.selectedDriver->name);
    const std::optional<QString> driverPhone = trimToNull(in.driverPhoneText);

    Trip changed = trip;
    // Without a chosen truck, the old id survives only while the plate is still the same, so an
    // order keeps its link even if the truck list was not loaded. A different plate drops the id,
    // which would name another truck.
    if (in.selectedTruck)
        changed.truckId = in.selectedTruck->id;
    else if (!platesEqual(truckPlate, trip.truckPlateNumber))
        changed.truckId.reset();
    if (in.selectedTrailer)
        changed.trailerId = in.selectedTrailer->id;
    else if (trailerPlate != trimToNull(trip.trailerPlateNumber))
        changed.trailerId.reset();
    // A carrier's saved driver is not a worker, so choosing one removes the worker id even if the
    // name did not change.
    if (in.selectedDriver)
        changed.driverId = in.selectedDriver->id;
    else if (in.carrierDriver || driverName != trimToNull(trip.driverName))
        changed.driverId.reset();
    // The texts are written whether or not a record was chosen, so a vehicle or driver outside the
    // lists is still kept by plate or name.
    changed.truckPlateNumber = truckPlate;
    changed.trailerPlateNumber = trailerPlate;
    changed.driverName = driverName;
    changed.driverPhone = driverPhone;
    return changed;
}

QuickEditVehicleInputs quickEditVehicleStart(const Trip& trip, const QList<Truck>* trucks, const QList<Truck>* trailers,
    const QList<Worker>* workers)
{
    QuickEditVehicleInputs start;
    const auto byId = [](const auto* list, const std::optional<QString>& id) {
        using Item = typename std::remove_cvref_t<decltype(*list)>::value_type;
        std::optional<Item> found;
        // A list that is not loaded arrives as null and simply finds nothing.
        if (list && id) {
            for (const Item& item : *list) {
                if (item.id == *id)
                    found = item;
            }
        }
        return found;
    };
    start.selectedTruck = byId(trucks, trip.truckId);
    start.selectedTrailer = byId(trailers, trip.trailerId);
    start.selectedDriver = byId(workers, trip.driverId);
    // The texts come from the order and not from the records found, because readVehicleSection
    // later compares against them to see what the user changed.
    start.truckPlateText = trip.truckPlateNumber;
    start.trailerPlateText = trip.trailerPlateNumber;
    start.driverNameText = trip.driverName;
    start.driverPhoneText = trip.driverPhone;
    return start;
}

QuickEditVehicleInputs quickEditVehicleTyped(const QString& truckPlate, const QString& trailerPlate, const QString& driverName,
    const QString& driverPhone, const QList<Truck>& trucks, const QList<Truck>& trailers, const QList<Worker>& workers)
{
    const auto byPlate = [](const QList<Truck>& list, const QString& plate) -> std::optional<Truck> {
        // A blank plate chooses nothing, so an empty field cannot match a vehicle recorded without
        // a plate.
        if (plate.trimmed().isEmpty())
            return std::nullopt;
        for (const Truck& truck : list) {
            if (platesEqual(truck.plateNumber, plate))
                return truck;
        }
        return std::nullopt;
    };
    QuickEditVehicleInputs typed;
    typed.selectedTruck = byPlate(trucks, truckPlate);
    typed.selectedTrailer = byPlate(trailers, trailerPlate);
    const QString name = driverName.trimmed();
    std::optional<Worker> driver;
    // The matches are counted because a name is not unique: with two workers of the same name the
    // count is 2 and neither is chosen, rather than linking the wrong person.
    int named = 0;
    for (const Worker& worker : workers) {
        if (!name.isEmpty() && worker.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            driver = worker;
            ++named;
        }
    }
    if (named == 1)
        typed.selectedDriver = driver;
    typed.truckPlateText = truckPlate;
    typed.trailerPlateText = trailerPlate;
    typed.driverNameText = driverName;
    typed.driverPhoneText = driverPhone;
    return typed;
}

QList<Customer> quickEditCarrierCandidates(const QList<Customer>& customers, const Trip& trip, QStringView query)
{
    QList<Customer> out;
    for (const Customer& customer : customers) {
        if (customer.isDeleted || (trip.customerId && *trip.customerId == customer.id))
            continue;
        if (customerMatchesQuery(customer, query))
            out.append(customer);
    }
    return out;
}

std::optional<QString> quickEditCarrierCustomerId(const Trip& trip)
{
    // A blank id counts as no carrier, so it cannot be matched against saved drivers.
    if (!isForwardedTrip(trip) || !trip.customerId || trip.customerId->trimmed().isEmpty())
        return std::nullopt;
    return trip.customerId;
}

QList<DriverOption> quickEditDriverOptions(const Trip& trip, const QList<Worker>& workers, const QList<CustomerDriver>& saved)
{
    return buildDriverOptions(workers, saved, quickEditCarrierCustomerId(trip));
}

std::optional<CustomerDriver> savedCarrierDriverFor(const std::optional<QString>& carrier, const QList<CustomerDriver>& saved,
    const std::optional<QString>& pickedId, const QString& name, const QString& phone)
{
    if (!carrier)
        return std::nullopt;
    if (pickedId) {
        for (const CustomerDriver& driver : saved) {
            // Rows linked to a worker are passed over, since that person is chosen through the
            // worker list.
            if (driver.id != *pickedId || driver.customerId != *carrier || (driver.driverId && !driver.driverId->isEmpty()))
                continue;
            // A picked row stays chosen only while the texts are still its own.
            if (driver.name.trimmed() == name.trimmed() && driver.phone.value_or(QString()).trimmed() == phone.trimmed())
                return driver;
        }
    }
    // Reached with no pick, or when the picked row no longer fits the typed texts; the texts alone
    // then decide.
    return matchSavedDriver(saved, carrier, name, phone);
}

PickedDriver pickDriverOption(const DriverOption& option, const QString& phone)
{
    // The saved row's phone replaces the field even when the row has none, so the previous
    // driver's number does not stay beside the new name.
    if (option.isCustomerSaved() && !option.isFleet())
        return PickedDriver{option.customerDriverId, option.phone.value_or(QString())};
    // A worker's phone fills only a blank field; a number already typed is kept by the return
    // below.
    if (option.phone && phone.trimmed().isEmpty())
        return PickedDriver{std::nullopt, *option.phone};
    return PickedDriver{std::nullopt, phone};
}

QString VehicleSectionChoices::pickDriver(int index, const QString& phone)
{
    // Cleared before the index is checked, so a worker or an entry out of range also cancels an
    // earlier pick.
    pickedSavedDriver.reset();
    if (index < 0 || index >= driverOptions.size())
        return phone;
    const PickedDriver picked = pickDriverOption(driverOptions[index], phone);
    pickedSavedDriver = picked.savedDriverId;
    return picked.phone;
}

QuickEditVehicleInputs readVehicleSection(const VehicleSectionTexts& in, const QuickEditVehicleInputs& seeded,
    const QList<Truck>& trucks, const QList<Truck>& trailers, const QList<Worker>& workers,
    const std::optional<QString>& carrierCustomerId, const QList<CustomerDriver>& saved, const std::optional<QString>& pickedSavedDriver)
{
    QuickEditVehicleInputs typed = quickEditVehicleTyped(in.truckPlate, in.trailerPlate, in.driverName, in.driverPhone, trucks, trailers, workers);
    // Restores what the text search can miss: a truck whose recorded plate differs from the
    // order's, or, below, a driver whose name two workers share. It needs an unchanged text and a
    // seeded record.
    if (in.truckPlate == seeded.truckPlateText.value_or(QString()) && seeded.selectedTruck)
        typed.selectedTruck = seeded.selectedTruck;
    if (in.trailerPlate == seeded.trailerPlateText.value_or(QString()) && seeded.selectedTrailer)
        typed.selectedTrailer = seeded.selectedTrailer;
    if (in.driverName == seeded.driverNameText.value_or(QString()) && seeded.selectedDriver)
        typed.selectedDriver = seeded.selectedDriver;
    // Comes after the seeded worker is restored, because the choice below must weigh the final
    // worker against the saved driver.
    typed.carrierDriver = savedCarrierDriverFor(carrierCustomerId, saved, pickedSavedDriver, in.driverName, in.driverPhone);
    // At most one of the two remains. If a typed name fits both a worker and a saved driver, the
    // worker stays; with a picked saved driver the worker is dropped, and applyVehicleEdit then
    // clears the worker id.
    if (typed.carrierDriver && typed.selectedDriver && !pickedSavedDriver)
        typed.carrierDriver.reset();
    else if (typed.carrierDriver)
        typed.selectedDriver.reset();
    return typed;
}

} // namespace quorvane
