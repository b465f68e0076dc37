#pragma once

// The line items of an invoice the model answered with: each printed row read, unpriced rows
// folded into the priced charge they describe, each line's truck settled, at most one misread
// number repaired so that the lines add up to the printed net amount, and one line for the whole
// amount when nothing priced is left. What cannot be settled safely is an issue to review.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

enum class LineItemIssueKind {
    ambiguousNoPriceContext,
    conflictingVehicleAttribution,
    localizedNumberNormalization,
    unresolvedNoPriceContext,
};

struct LineItemIssue {
    LineItemIssueKind kind;
    QString text;
    friend bool operator==(const LineItemIssue&, const LineItemIssue&) = default;
};

struct NormalizedLineItems {
    QList<InvoiceLineItem> lines;
    QList<LineItemIssue> issues;
};

// Throws FormatError when "items" is present but not a list of objects.
NormalizedLineItems normalizeExtractedLineItems(const Json& reply, double net, double total);
// The fixed lead-in of the issue's kind followed by its text.
QString lineIssueWarning(const LineItemIssue& issue);
// The first plate in a text (two letters, four digits, two letters; then looser forms), not one
// that begins with a document word (INV, PO, REF, ...); none without one.
std::optional<QString> extractVehiclePlate(const QString& text);

} // namespace quorvane
