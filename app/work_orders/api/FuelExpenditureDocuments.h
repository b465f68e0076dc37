#pragma once

// A finance document as the transport hub's fuel figures read it; the finance area hands them in
// (TransportHubFinance::fuelExpenditureDocuments).

#include "core/runtime/Instant.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// A finance document as the fuel figures read it.
struct FuelExpenditureDocument {
    // The document's kind ("invoice", "creditNote", "debitNote") and id, ":" between them.
    QString key;
    bool creditNote = false;
    PaymentType paymentType = PaymentType::debit;
    // Counts in dashboards and reports (not cancelled).
    bool analyticsRelevant = true;
    Instant issueDate;
    QString currency;
    std::optional<Json> exchangeRates;
    QList<InvoiceLineItem> lines;
};

} // namespace quorvane
