/*
 * Builds the short text forms of the customer register's records and turns a match's similarity
 * into a whole percentage. Each form names the record and then adds chosen fields in a fixed
 * order; the match form also relies on the percentage method, but only for finite values.
 */
#include "domain/catalogue/CustomerRecords.h"

#include <cmath>

namespace quorvane {

// Needs a finite similarity, since converting a NaN or an infinity to an integer is undefined. The
// result is not clamped: 0.874 gives 87, and 1.2 would give 120.
qint64 CompanyMatchResult::similarityPercent() const
{
    return qint64(std::round(similarity * 100)); // std::round takes halves away from zero
}

QString CompanyMatchResult::ownTextForm() const
{
    // A similarity that is not a number cannot be rounded; it prints as what it is.
    const QString percent = std::isfinite(similarity) ? QString::number(similarityPercent())
                                                      : records::realText(similarity * 100);
    // The percentage is already text with its sign here, so 0.5 prints as 50%.
    return records::TextFormBuilder(recordName)
        .add("name", customer.name)
        .addText("similarity", percent + u'%')
        .add("source", source)
        .finish();
}

QString CustomerContractor::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("contractorName", contractorName)
        .add("email", email)
        .finish();
}

QString CustomerDriver::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("name", name)
        .add("phone", phone)
        .add("usageCount", usageCount)
        .finish();
}

QString CustomerTrailer::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("plateNumber", plateNumber)
        .add("trailerType", trailerType)
        .add("usageCount", usageCount)
        .finish();
}

QString CustomerTruck::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("plateNumber", plateNumber)
        .add("make", make)
        .add("model", model)
        .add("usageCount", usageCount)
        .finish();
}

QString CustomerVehicle::ownTextForm() const
{
    // The labels truckPlate, trailerPlate and driver are shorter than the field names, and the
    // driver's phone is left out.
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("truckPlate", truckPlateNumber)
        .add("trailerPlate", trailerPlateNumber)
        .add("driver", driverName)
        .add("usageCount", usageCount)
        .finish();
}

} // namespace quorvane
