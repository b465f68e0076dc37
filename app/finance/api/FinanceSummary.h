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
#include <QMap>
#include <QString>

namespace quorvane {

// Payments are listed when due within 30 days from now (overdue ones too).
inline constexpr qint64 kUpcomingPaymentSeconds = 2592000;

// The moment a document falls due. A due date is a calendar day, kept as that day's midnight UTC:
// it falls due as Sofia's clock reaches that day (two or three hours before midnight UTC). A due
// time of another hour is its own moment.
Instant dueMomentOf(const Instant& dueDate);

// Amounts as a ranked list shows them, to the cent: two rows that read the same are equal,
// whatever order their documents were added up in.
qint64 rankedCents(double amount);
// The order of ranked rows whose amounts are equal, so a list reads the same on every opening
// whatever order its documents came in: by name ignoring case, then exactly.
bool rankedNameBefore(const QString& a, const QString& b);

// One supplier (or customer) of a ranked list, amount in the reporting currency.
struct CounterpartyTotal {
    QString name;
    double amount = 0;
    int documentCount = 0;
    friend bool operator==(const CounterpartyTotal&, const CounterpartyTotal&) = default;
};

// One line type of a side of the type breakdown: a line type, or "Income" / "Expense" for what
// names none; `count` documents contributed to it.
struct FinanceTypeTotal {
    QString label;
    double amount = 0;
    int count = 0;
    friend bool operator==(const FinanceTypeTotal&, const FinanceTypeTotal&) = default;
};

// The revenue and the expenses of a scope by line type, each side largest first (equal amounts by
// label).
struct FinanceTypeBreakdown {
    QList<FinanceTypeTotal> incomeTypes;
    QList<FinanceTypeTotal> expenseTypes;
    friend bool operator==(const FinanceTypeBreakdown&, const FinanceTypeBreakdown&) = default;
};

// The document's total times `part` over its net; with a net of 0 the total when `part` is 0
// too, else 0.
double grossShareOfNet(const FinanceAnalyticsDocument& document, double part);
// The document's gross by line type in `currency` (unsigned). Built line by line when the document
// needs it; otherwise each line takes its net's share of the total and what the lines' nets leave
// of the document's net goes under `fallbackLabel` (the whole total when the lines cover nothing).
// Lines without a type count under `fallbackLabel`.
QMap<QString, double> documentTypeAmounts(const FinanceAnalyticsDocument& document, const QString& currency,
    const QString& fallbackLabel);
// The type breakdown of whole documents (the relevant ones), a credit note taken off.
FinanceTypeBreakdown financeTypeBreakdownOf(const QList<FinanceAnalyticsDocument>& documents, const QString& currency);
// The same over one truck's shares: a share's own line types when it has them, else the whole
// document's types scaled by the share's part of the document's gross.
FinanceTypeBreakdown financeTypeBreakdownOfShares(const QList<VehicleReportRow>& allocated, const QString& currency);

// The documents not cancelled whose issue day (company calendar) lies from `first` to `last`.
QList<FinanceAnalyticsDocument> documentsIssuedWithin(const QList<FinanceAnalyticsDocument>& documents, QDate first, QDate last);

// A document due as a payment: its total in `currency` with its sign, negated for an expense;
// the whole days until it is due, cut toward zero.
UpcomingPayment buildUpcomingPayment(const FinanceAnalyticsDocument& document, const QString& currency, const Instant& now);
// The open documents (not cancelled, "draft", "sent" or "overdue", with a due date) due within
// 30 days, earliest first; those due at once by customer name, then by id.
QList<UpcomingPayment> upcomingPaymentsOf(const QList<FinanceAnalyticsDocument>& documents, const QString& currency,
    const Instant& now);

// The summary of whole documents; `upcoming` are the open documents due soon, whatever their issue.
FinanceSummary summarizeFinanceDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const QList<FinanceAnalyticsDocument>& upcoming, const QString& currency, const Instant& now);
// The same over one truck's share of each document (already in the reporting currency); its
// upcoming payments come from these documents alone.
FinanceSummary summarizeAllocatedDocuments(const QList<VehicleReportRow>& allocated, const Instant& now);

// The income documents' gross per customer name as stored ("Unknown" when blank), largest first
// (equal amounts by name), of whole documents or of one truck's shares of them.
QList<CounterpartyTotal> revenueByCustomer(const QList<FinanceAnalyticsDocument>& documents, const QString& currency);
QList<CounterpartyTotal> revenueByCustomerOfShares(const QList<VehicleReportRow>& allocated);

// The expense documents' gross per supplier name as stored, largest first (equal amounts by name).
QList<CounterpartyTotal> expensesBySupplier(const QList<FinanceAnalyticsDocument>& documents, const QString& currency);
// The same over one truck's shares of the documents (already in the reporting currency); a blank
// supplier name is "Unknown".
QList<CounterpartyTotal> expensesBySupplierOfShares(const QList<VehicleReportRow>& allocated);

} // namespace quorvane
