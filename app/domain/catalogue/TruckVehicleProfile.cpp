/*
 * Builds the default truck profile and prints any profile as text. The header's jsonDefaults and
 * jsonNotAnObject both return standard(), so a value changed here alters the editor's starting
 * profile and also what gaps in stored route plans read as. ownTextForm() only reads the members.
 */
#include "domain/catalogue/TruckVehicleProfile.h"

#include <QStringList>

namespace quorvane {

TruckVehicleProfile TruckVehicleProfile::standard()
{
    // Members not assigned below, such as emptyWeight, trailerCount and the lists, keep the
    // record's own initial values.
    TruckVehicleProfile p;
    p.axles = AxleCount::five;
    p.weight = 40;
    p.maxAxleWeight = 11;
    // Whole centimetres, like the other dimensions: 400 is 4.00 m, 1650 is 16.50 m, 255 is 2.55 m.
    p.maxHeight = 400;
    p.euroNorm = EmissionClass::euro6;
    p.co2Class = QStringLiteral("1");
    p.routingMode = RoutingMode::fastest;
    p.considerTraffic = true;
    p.avoidTolls = false;
    p.fuelType = FuelType::diesel;
    p.fuelConsumption = 30.0;
    p.length = 1650;
    p.width = 255;
    p.heightAboveFrontAxle = 400;
    p.profile = QStringLiteral("EUR_TRUCK_40T");
    p.tunnelRestrictionCode = TunnelRestrictionCode::none;
    return p;
}

QString TruckVehicleProfile::ownTextForm() const
{
    // The codes follow the order of the stored list; nothing is sorted or de-duplicated.
    QStringList approvals;
    approvals.reserve(lowEmissionZoneApprovals.size());
    for (const auto approval : lowEmissionZoneApprovals)
        approvals.append(lowEmissionZoneApprovalCode(approval));
    const QString tunnelCode = tunnelRestrictionCodeText(tunnelRestrictionCode);
    // Joining an empty list gives an empty text, so this one check covers lists and the tunnel
    // code alike.
    const auto orNone = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("None") : text;
    };

    // The QString element type turns each concatenation into a finished string, whatever type
    // operator+ yields.
    const QString lines[] = {
        QStringLiteral("Vehicle Configuration:"),
        QLatin1String("Euro Norm: ") + emissionClassCode(euroNorm),
        QLatin1String("Axles: ") + QString::number(axleCountNumber(axles)),
        QLatin1String("Weight: ") + QString::number(weight) + QLatin1String(" tons"),
        QLatin1String("Max Height: ") + QString::number(maxHeight) + QLatin1String(" meters"),
        QLatin1String("Length: ") + QString::number(length) + QLatin1String(" meters"),
        QLatin1String("Width: ") + QString::number(width) + QLatin1String(" meters"),
        QLatin1String("Height Above Front Axle: ") + QString::number(heightAboveFrontAxle)
            + QLatin1String(" meters"),
        QLatin1String("Empty Weight: ") + QString::number(emptyWeight) + QLatin1String(" tons"),
        QLatin1String("Total Permitted Weight: ") + QString::number(totalPermittedWeight)
            + QLatin1String(" tons"),
        QLatin1String("Routing Mode: ") + enumTextForm(routingMode),
        QLatin1String("Fuel Type: ") + enumTextForm(fuelType),
        QLatin1String("Excluded Countries: ") + orNone(excludeCountries.join(QLatin1String(", "))),
        QLatin1String("Low Emission Zone Approvals: ") + orNone(approvals.join(QLatin1String(", "))),
        QLatin1String("Tunnel Restriction Code: ") + orNone(tunnelCode),
    };
    QString out;
    for (const QString& line : lines) {
        // The text is still empty before the heading, so the heading alone gets no dash.
        if (!out.isEmpty())
            out += QLatin1String("  - ");
        out += line;
        out += u'\n';
    }
    return out;
}

} // namespace quorvane
