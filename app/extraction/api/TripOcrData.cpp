/*
 * Builds changed copies of the parts of a read work order and decides whether a reading holds
 * anything to go on with. The copying helpers leave their argument as it was, and a missing
 * vehicle or trailer starts from an empty one. The usable-fields test goes member by member and
 * stops at the first value found, with whitespace-only text counting as missing.
 */
#include "extraction/api/TripOcrData.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

bool blankOrMissing(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

TripOcrVehicle TripOcrVehicle::withPlate(const std::optional<TripOcrVehicle>& vehicle, const QString& plate)
{
    TripOcrVehicle copy = vehicle.value_or(TripOcrVehicle{});
    copy.plateNumber = plate;
    return copy;
}

TripOcrTrailer TripOcrTrailer::withPlate(const std::optional<TripOcrTrailer>& trailer, const QString& plate)
{
    return TripOcrTrailer{plate, trailer ? trailer->type : std::nullopt};
}

TripOcrActivity TripOcrActivity::failed(int position, const QString& error)
{
    TripOcrActivity stop;
    stop.type = ActivityType::custom;
    stop.address = u"[Activity #%1 failed to parse]"_s.arg(position);
    stop.timeType = ActivityTimeType::fixed;
    stop.comment = u"Parse error: "_s + error;
    stop.parseFailed = true;
    stop.parseError = error;
    return stop;
}

TripOcrActivity TripOcrActivity::withType(ActivityType kind) const
{
    TripOcrActivity copy = *this;
    copy.type = kind;
    return copy;
}

bool TripOcrData::hasUsableFields() const
{
    const auto partyHasValue = [](const std::optional<TripOcrParty>& party) {
        return party
            && (!blankOrMissing(party->name) || !blankOrMissing(party->contactPerson) || !blankOrMissing(party->email)
                || !blankOrMissing(party->phone) || !blankOrMissing(party->address));
    };
    if (!blankOrMissing(tripNumber) || partyHasValue(supplierIssuerParty) || partyHasValue(shipperRecipientParty))
        return true;
    // Presence counts, not size: payment in 0 days is a value.
    if (paymentTerms && (paymentTerms->days || !blankOrMissing(paymentTerms->description)))
        return true;
    // Year, weight and type alone do not make a vehicle usable.
    if (vehicle && (!blankOrMissing(vehicle->plateNumber) || !blankOrMissing(vehicle->make) || !blankOrMissing(vehicle->model)))
        return true;
    if (driver && (!blankOrMissing(driver->name) || !blankOrMissing(driver->phone) || !blankOrMissing(driver->licenseNumber)))
        return true;
    if (trailer && (!blankOrMissing(trailer->plateNumber) || !blankOrMissing(trailer->type)))
        return true;
    // Length, width, height and the two flags do not count: goods with only `hazardous` set are
    // not enough.
    if (goods && (!blankOrMissing(goods->description) || goods->weight || goods->volume || goods->loadingMeters
                     || goods->quantity))
        return true;
    if (!activities.isEmpty())
        return true;
    // A currency without an amount or rate is not enough.
    if (pricing.totalAmount || pricing.ratePerHour || pricing.kilometerRate)
        return true;
    return !blankOrMissing(additionalComments);
}

} // namespace quorvane
