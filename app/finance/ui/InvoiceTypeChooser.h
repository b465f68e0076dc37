#pragma once

// "New Invoice" asks two things in two dialogs: the direction (outgoing debit or incoming credit)
// and how to create it (import a document or type it in). Cancel in the second dialog returns to
// the first; Cancel in the first, or closing it, ends with nothing.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QWidget>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct InvoiceTypeChoice {
    PaymentType paymentType = PaymentType::debit;
    InvoiceCreationType creation = InvoiceCreationType::manual;
    friend bool operator==(const InvoiceTypeChoice&, const InvoiceTypeChoice&) = default;
};

QCoro::Task<std::optional<InvoiceTypeChoice>> showInvoiceTypeChooser(QWidget* context);

} // namespace quorvane
