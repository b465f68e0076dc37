#pragma once

// The selected finance documents as one xlsx workbook: one sheet with a styled header and one row
// per document, English or Bulgarian headers, saved to the documents folder and opened.

#include "core/spreadsheet/SpreadsheetWorkbook.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/FinanceDocumentActions.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class FinanceDocumentExportKind { invoice, debitNote, creditNote };

struct FinanceDocumentExportRow {
    QString id;
    QString number;
    QDate issueDate;
    QDate dueDate;
    QString clientName;
    std::optional<QString> clientVatNumber;
    QString currency;
    QString status;
    double subtotal = 0;
    double taxAmount = 0;
    double total = 0;
    FinanceDocumentExportKind kind = FinanceDocumentExportKind::invoice;
    std::optional<QString> originalInvoiceNumber;
    friend bool operator==(const FinanceDocumentExportRow&, const FinanceDocumentExportRow&) = default;
};

FinanceDocumentExportRow toFinanceDocumentExportRow(const Invoice& document);
// In order; a later row of the same kind, id and number is left out.
QList<FinanceDocumentExportRow> collectFinanceDocumentExportRows(const QList<Invoice>& documents);

// The sheet of the rows, Bulgarian headers when the language code starts with "bg".
SpreadsheetWorkbook financeDocumentsWorkbook(const QList<Invoice>& documents, const QString& languageCode);
// Saved as "invoices_export_<yyyyMMdd_HHmmss>.xlsx"; answers the path.
QCoro::Task<QString> buildFinanceDocumentsWorkbook(QList<Invoice> documents, QString languageCode,
    WorkbookDestination destination);

// The selection bar's Export Excel: "Generating Excel file...", the resolved documents written,
// the selection emptied, "Exported <n> document(s) to Excel"; on failure the selection stays and
// "Failed to export Excel: <error>" is shown. Nothing happens for an empty selection.
QCoro::Task<bool> exportFinanceDocumentsToExcel(FinanceRowActionSurface surface,
    std::function<QCoro::Task<QList<Invoice>>()> resolveSelected, std::function<void()> clearSelection,
    QString languageCode, WorkbookDestination destination);

} // namespace quorvane
