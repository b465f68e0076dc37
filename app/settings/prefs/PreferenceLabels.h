#pragma once

// The shown texts of the stored preference values.

#include "core/enums/AuthEnums.h"

#include <QString>

namespace quorvane {

// The unit of an invoice quantity type ("count", "tonnes", "hours", "litres", "none"): "count" /
// "бр." (empty when `omitCountUnit`), "tonnes" / "тона", "hours" / "часа", "litres" / "литра";
// empty for "none" and for anything else.
QString quantityUnitLabel(Language language, const QString& type, bool omitCountUnit = false);
// "Cash", "Bank Transfer" or "None" for "cash", "bank_transfer" and anything else.
QString invoicePaymentMethodLabel(Language language, const QString& method);
// "Monthly auto" or "Consecutive".
QString invoiceNumberingModeLabel(Language language, const QString& mode);
// "Normal" or "Satellite", and their descriptions.
QString gpsMapModeLabel(Language language, const QString& mode);
QString gpsMapModeDescription(Language language, const QString& mode);

} // namespace quorvane
