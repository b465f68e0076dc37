#pragma once

// What the duplicate-invoices dialog decides: the dates of the copies and, optionally, another
// truck plate for their lines.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct DuplicateInvoicesRequest {
    QDate issueDate;
    QDate dueDate;
    std::optional<QString> replacementTruckPlate;
    friend bool operator==(const DuplicateInvoicesRequest&, const DuplicateInvoicesRequest&) = default;
};

// Blanks, "-" and "." removed, upper-cased: how typed text and known plates are compared.
QString normalizedTruckPlate(const QString& plate);
// The known plates whose normal form holds the typed text's (trimmed) normal form, in order.
QList<QString> truckPlateSuggestions(const QString& typed, const QList<QString>& plates);

// The dialog's state with its rules.
struct DuplicateInvoicesForm {
    QDate issueDate;
    QDate dueDate;
    bool useAnotherTruck = false;
    QString plate;

    // A later issue date pulls the due date along.
    void pickIssueDate(QDate day);
    bool dueBeforeIssue() const { return dueDate < issueDate; }
    bool canConfirm() const { return !dueBeforeIssue() && !(useAnotherTruck && plate.trimmed().isEmpty()); }
    // The plate trimmed and upper-cased (inner blanks, "-" and "." kept) only with the switch on.
    DuplicateInvoicesRequest request() const;
};

} // namespace quorvane
