#pragma once

// The invoice line categories every account starts with, and what a direction offers: an incoming
// document never takes "transport" (a carrier's transport bought in is spedition).

// moc cannot read the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QList>
#include <QString>

namespace quorvane {

// "Fuel", "Ad Blue", "Transport", "Spedition", "Road Taxes", "Service", "Full Service", "Other".
const QList<QString>& defaultInvoiceCategories();
// The categories offered for a direction, in their order: an incoming document never offers "transport".
QList<QString> categoriesForPaymentType(const QList<QString>& names, PaymentType paymentType);
// The stored value of a chosen category: trimmed; "transport" on an incoming document becomes
// "Spedition".
QString itemTypeForPaymentType(const QString& name, PaymentType paymentType);

} // namespace quorvane
