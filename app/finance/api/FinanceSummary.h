#pragma once

// The finance figures of a period in the reporting currency: revenue, expenses, VAT, what is
// outstanding and overdue, the months, the top customers, the payments due within 30 days and the
// expenses per supplier. A credit note counts negative; a document is revenue when its direction
// is debit and an expense otherwise. Cancelled documents are never counted.

#include "core/runtime/Instant.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/VehicleReportRows.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorvane {

// Payments are listed when due within 30 days from now (overdue ones too).
inline constexpr qint64 kUpcomingPaymentSeconds = 2592000;

// One supplier (or customer) of a ranked list, amount in the reporting currency.
struct CounterpartyTotal {
    QString name;
    double amount = 0;
    int documentCount = 0;
    friend bool operator==(const CounterpartyTotal&, const CounterpartyTotal&) = default;
};

// The documents not cancelled whose issue day (company calendar) lies from `first` to `last`.
QList<FinanceAnalyticsDocument> documentsIssuedWithin(const QList<FinanceAnalyticsDocument>& documents, QDate first, QDate last);

// A document due as a payment: its total in `currency` with its sign, negated for an expense;
// the whole days until it is due, cut toward zero.
UpcomingPayment buildUpcomingPayment(const FinanceAnalyticsDocument& document, const QString& currency, const Instant& now);
// The open documents (not cancelled, "draft", "sent" or "overdue", with a due date) due within
// 30 days, earliest first.
QList<UpcomingPayment> upcomingPaymentsOf(const QList<FinanceAnalyticsDocument>& documents, const QString& currency,
    const Instant& now);

// The summary of whole documents; `upcoming` are the open documents due soon, whatever their issue.
FinanceSummary summarizeFinanceDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const QList<FinanceAnalyticsDocument>& upcoming, const QString& currency, const Instant& now);
// The same over one truck's share of each document (already in the reporting currency); its
// upcoming payments come from these documents alone.
FinanceSummary summarizeAllocatedDocuments(const QList<VehicleReportRow>& allocated, const Instant& now);

// The expense documents' gross per supplier name as stored, largest first.
QList<CounterpartyTotal> expensesBySupplier(const QList<FinanceAnalyticsDocument>& documents, const QString& currency);
// The same over one truck's shares of the documents (already in the reporting currency); a blank
// supplier name is "Unknown".
QList<CounterpartyTotal> expensesBySupplierOfShares(const QList<VehicleReportRow>& allocated);

} // namespace quorvane
