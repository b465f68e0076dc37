#pragma once

// The comparison of an invoice's lines with the prices agreed in its linked work orders: shown as
// a notice while editing and asked about before a save.

#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

struct WorkOrderAmountDifference {
    QString label;
    double agreedAmount = 0;
    double invoicedAmount = 0;
    friend bool operator==(const WorkOrderAmountDifference&, const WorkOrderAmountDifference&) = default;
};

struct WorkOrderAmountMismatch {
    QList<QString> tripIds;
    QList<QString> tripLabels;
    double workOrdersTotal = 0;
    double invoiceSubtotal = 0;
    QList<WorkOrderAmountDifference> differences;
    // Some line with an amount names no linked work order (only with two or more of them).
    bool hasUnassignedLines = false;
};

// Empty, or one mismatch when the lines' net sum and the work orders' agreed sum (both in
// `invoiceCurrency`) differ by more than 0.01.
QList<WorkOrderAmountMismatch> findWorkOrderAmountMismatches(const QList<LineItemDraft>& lines,
    PaymentType paymentType, const QList<Trip>& linkedWorkOrders, const QString& invoiceCurrency);

} // namespace quorvane
