/*
 * Compares truck plates regardless of their punctuation and keeps the dates of the copied invoices
 * consistent.
 */
#include "finance/editor/DuplicateInvoices.h"

namespace quorvane {

QString normalizedTruckPlate(const QString& plate)
{
    QString kept;
    for (const QChar c : plate) {
        if (c.isSpace() || c == u'-' || c == u'.')
            continue;
        kept.append(c);
    }
    return kept.toUpper();
}

QList<QString> truckPlateSuggestions(const QString& typed, const QList<QString>& plates)
{
    // Example: "ca 12" becomes "CA12" and finds "CA-123.AB". Empty text is contained in every
    // plate, so it offers them all.
    const QString wanted = normalizedTruckPlate(typed.trimmed());
    QList<QString> offered;
    for (const QString& plate : plates) {
        if (normalizedTruckPlate(plate).contains(wanted))
            offered.append(plate);
    }
    return offered;
}

void DuplicateInvoicesForm::pickIssueDate(QDate day)
{
    issueDate = day;
    // An earlier issue date leaves the due date alone.
    if (dueDate < issueDate)
        dueDate = issueDate;
}

DuplicateInvoicesRequest DuplicateInvoicesForm::request() const
{
    DuplicateInvoicesRequest result{issueDate, dueDate, std::nullopt};
    // With the switch off, a plate still typed in the form is ignored.
    if (useAnotherTruck)
        result.replacementTruckPlate = plate.trimmed().toUpper();
    return result;
}

} // namespace quorvane
