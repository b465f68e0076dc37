/*
 * Splits an address text into street, postal code and city, and turns a check result into a JSON
 * record. Both work on the values given and contact no service.
 */
#include "partners/api/VatCheckResult.h"

#include <QRegularExpression>

namespace quorvane {

ViesAddressParts parseViesAddress(const QString& address)
{
    QStringList lines;
    for (const QString& line : address.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString trimmed = line.trimmed();
        // Blank lines are dropped, so "A", an empty line and "B" count as two lines.
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    ViesAddressParts parts;
    if (lines.isEmpty())
        return parts;
    // A lone line is taken as the street, leaving postal code and city unset.
    if (lines.size() == 1) {
        parts.street = lines.first();
        return parts;
    }
    // The last line is kept for the city; the lines before it form the street, with their breaks.
    const QString last = lines.takeLast();
    parts.street = lines.join(u'\n');
    static const QRegularExpression postal(QStringLiteral("\\b[A-Z0-9]{4,10}\\b"));
    const QRegularExpressionMatch match = postal.match(last);
    if (match.hasMatch()) {
        parts.postalCode = match.captured();
        QString city = last;
        city.remove(parts.postalCode);
        parts.city = city.simplified();
    } else {
        parts.city = last;
    }
    return parts;
}

bool VatCheckResult::hasCompanyDetails() const
{
    // Name and street must both be present; a postal code or city alone doesn't count.
    return companyName && !companyName->isEmpty() && street && !street->isEmpty();
}

Json VatCheckResult::toAuditJson() const
{
    Json json;
    json["provider"] = "EU VIES REST";
    json["valid"] = valid;
    json["country_code"] = countryCode.toStdString();
    json["vat_number"] = vatNumber.toStdString();
    // An absent date is written as null, so the key is still there.
    json["request_date"] = requestDate ? Json(requestDate->toUtc().toIsoUtc().toStdString()) : Json(nullptr);
    json["checked_at"] = checkedAt.toUtc().toIsoUtc().toStdString();
    json["request_identifier"] = Json(requestIdentifier);
    json["requester_country_code"] = Json(requesterCountryCode);
    json["requester_vat_number"] = Json(requesterVatNumber);
    json["company_details_available"] = hasCompanyDetails();
    return json;
}

} // namespace quorvane
