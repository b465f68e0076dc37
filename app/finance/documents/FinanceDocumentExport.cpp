/*
 * Turns finance documents into a one-sheet workbook, saves it, and runs the export from the
 * selection to the closing message. Each document is flattened into a plain row, repeats are
 * dropped, and the rows are written under a header in the chosen language. Building the workbook
 * is synchronous; the coroutines around it resolve the documents, save the file and report. The
 * outermost one turns an exception from resolving or saving into a message, after the busy dialog
 * is closed.
 */
#include "finance/documents/FinanceDocumentExport.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/FailureText.h"
#include "core/util/NumberText.h"
#include "finance/api/FinanceDocuments.h"

#include <QSet>

namespace quorvane {

namespace {

struct ExportColumn {
    TextPair header;
    double width;
};

// The position in this table is the column number: the rows below are written with the fixed
// indexes 0 to 12, so an entry moved or added here needs the matching change there.
const ExportColumn kColumns[] = {
    {{"Document Type", "Вид документ"}, 14},
    {{"Invoice Number", "Номер на фактура"}, 18},
    {{"Original Invoice Number", "Номер на оригинална фактура"}, 24},
    {{"Client Name", "Име на клиента"}, 25},
    {{"Client VAT Number", "ДДС номер на клиента"}, 18},
    {{"Issue Date", "Дата на издаване"}, 12},
    {{"Due Date", "Падеж"}, 12},
    {{"Status", "Статус"}, 12},
    {{"Currency", "Валута"}, 10},
    {{"Subtotal (excl. VAT)", "Междинна сума (без ДДС)"}, 20},
    {{"VAT Rate (%)", "Ставка на ДДС (%)"}, 15},
    {{"VAT Amount", "Сума на ДДС"}, 15},
    {{"Total (incl. VAT)", "Общо (с ДДС)"}, 20},
};

// A part of the duplicate key; the wording shown in the sheet comes from kindLabel and can change
// without touching the key.
QString kindName(FinanceDocumentExportKind kind)
{
    switch (kind) {
    case FinanceDocumentExportKind::debitNote: return u"debitNote"_qs;
    case FinanceDocumentExportKind::creditNote: return u"creditNote"_qs;
    case FinanceDocumentExportKind::invoice: break;
    }
    return u"invoice"_qs;
}

QString kindLabel(FinanceDocumentExportKind kind)
{
    switch (kind) {
    case FinanceDocumentExportKind::debitNote: return u"Debit Note"_qs;
    case FinanceDocumentExportKind::creditNote: return u"Credit Note"_qs;
    case FinanceDocumentExportKind::invoice: break;
    }
    return u"Invoice"_qs;
}

QDate documentDay(const Instant& instant)
{
    return instant.toDateTime().date();
}

} // namespace

FinanceDocumentExportRow toFinanceDocumentExportRow(const Invoice& document)
{
    FinanceDocumentExportRow row;
    // A document without an id gets an empty one, so in the duplicate check it is told apart by
    // kind and number alone.
    row.id = document.id.value_or(QString());
    row.number = document.invoiceNumber;
    row.issueDate = documentDay(document.issueDate);
    row.dueDate = documentDay(document.dueDate);
    row.clientName = document.clientName;
    row.clientVatNumber = document.clientVatNumber;
    row.currency = document.currency;
    row.status = enumName(document.status);
    row.subtotal = document.subtotal();
    row.taxAmount = document.taxAmount();
    row.total = document.payableTotal();
    switch (documentKind(document)) {
    case FinanceDocumentTableType::debitNote: row.kind = FinanceDocumentExportKind::debitNote; break;
    case FinanceDocumentTableType::creditNote: row.kind = FinanceDocumentExportKind::creditNote; break;
    case FinanceDocumentTableType::invoice: row.kind = FinanceDocumentExportKind::invoice; break;
    }
    // An invoice keeps none, which the sheet shows as a blank cell.
    if (row.kind != FinanceDocumentExportKind::invoice)
        row.originalInvoiceNumber = noteOriginalInvoiceNumber(document);
    return row;
}

QList<FinanceDocumentExportRow> collectFinanceDocumentExportRows(const QList<Invoice>& documents)
{
    QList<FinanceDocumentExportRow> rows;
    QSet<QString> seen;
    for (const Invoice& document : documents) {
        FinanceDocumentExportRow row = toFinanceDocumentExportRow(document);
        // The kind is part of the key so that an invoice and a credit note with equal id and
        // number both stay. With id a1 and number 17 an invoice gives invoice:a1:17, and a second
        // document with that key is skipped.
        const QString key = kindName(row.kind) + u':' + row.id + u':' + row.number;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        rows.append(std::move(row));
    }
    return rows;
}

SpreadsheetWorkbook financeDocumentsWorkbook(const QList<Invoice>& documents, const QString& languageCode)
{
    // Codes such as bg, BG and bg-BG match; all others, the empty one included, give English.
    const bool bulgarian = languageCode.toLower().startsWith(u"bg"_qs);
    const Language language = bulgarian ? Language::bulgarian : Language::english;
    SpreadsheetWorkbook workbook;
    SpreadsheetSheet sheet = workbook.addSheet(bulgarian ? u"Фактури"_qs : u"Invoices"_qs);
    SpreadsheetCellStyle header;
    header.bold = true;
    header.fillColour = u"#4472C4"_qs;
    header.fontColour = u"#FFFFFF"_qs;
    header.horizontal = SpreadsheetCellStyle::Alignment::Centre;
    const int headerStyle = workbook.addStyle(u"InvoiceHeaderStyle"_qs, header);
    SpreadsheetCellStyle money;
    money.numberFormat = u"#,##0.00"_qs;
    const int moneyStyle = workbook.addStyle(u"money"_qs, money);
    SpreadsheetCellStyle rate;
    rate.numberFormat = u"0.00"_qs;
    const int rateStyle = workbook.addStyle(u"rate"_qs, rate);

    for (int c = 0; c < int(std::size(kColumns)); ++c)
        sheet.setText(0, c, kColumns[c].header.pick(language), headerStyle);
    int r = 1;
    for (const FinanceDocumentExportRow& row : collectFinanceDocumentExportRows(documents)) {
        // Every text goes in as a text cell, never as a formula.
        sheet.setText(r, 0, kindLabel(row.kind));
        sheet.setText(r, 1, row.number);
        sheet.setText(r, 2, row.originalInvoiceNumber.value_or(QString()));
        sheet.setText(r, 3, row.clientName);
        sheet.setText(r, 4, row.clientVatNumber.value_or(QString()));
        sheet.setText(r, 5, row.issueDate.toString(u"dd.MM.yyyy"_qs));
        sheet.setText(r, 6, row.dueDate.toString(u"dd.MM.yyyy"_qs));
        sheet.setText(r, 7, row.status.toUpper());
        sheet.setText(r, 8, row.currency);
        // The rate is worked out from the amounts: tax 40 on a subtotal of 200 gives 20. A zero
        // subtotal gives 0 instead of a division by zero.
        const double vatRate = row.subtotal == 0 ? 0 : row.taxAmount / row.subtotal * 100;
        sheet.setNumber(r, 9, truncateDecimals(row.subtotal), moneyStyle);
        sheet.setNumber(r, 10, truncateDecimals(vatRate), rateStyle);
        sheet.setNumber(r, 11, truncateDecimals(row.taxAmount), moneyStyle);
        sheet.setNumber(r, 12, truncateDecimals(row.total), moneyStyle);
        ++r;
    }
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        sheet.setColumnWidth(c, kColumns[c].width);
    return workbook;
}

QCoro::Task<QString> buildFinanceDocumentsWorkbook(QList<Invoice> documents, QString languageCode,
    WorkbookDestination destination)
{
    // The workbook is complete before the first wait, so the save no longer depends on the
    // document list.
    auto saving = saveWorkbookToDocuments(financeDocumentsWorkbook(documents, languageCode), u"invoices_export"_qs,
        destination);
    co_return co_await std::move(saving);
}

QCoro::Task<bool> exportFinanceDocumentsToExcel(FinanceRowActionSurface surface,
    std::function<QCoro::Task<QList<Invoice>>()> resolveSelected, std::function<void()> clearSelection,
    QString languageCode, WorkbookDestination destination)
{
    const Language language = surface.language;
    std::function<void()> closeBusy;
    if (surface.showBusy)
        closeBusy = surface.showBusy(TextPair{"Generating Excel file...", "Генериране на Excel файл..."}.pick(language));
    // Runs on each way out once the dialog may be open. The closer is called while the screen is
    // there and dropped either way, so a second call does nothing.
    const auto close = [&] {
        if (closeBusy && surface.mounted())
            closeBusy();
        closeBusy = {};
    };
    // The error is carried out of the catch block so that success and failure share the one
    // close() below, and the dialog is closed before a message appears.
    std::exception_ptr failure;
    qsizetype count = 0;
    try {
        auto resolving = resolveSelected();
        const QList<Invoice> documents = co_await std::move(resolving);
        if (documents.isEmpty()) {
            // This return skips the shared close() further down, so the dialog has to be closed
            // here.
            close();
            co_return false;
        }
        count = documents.size();
        // Only workbooks reach the system's opener from here.
        WorkbookDestination checked = destination;
        // The wrapper holds a copy of the given opener, so it does not call itself, and with no
        // opener set it does nothing.
        checked.openFile = [open = destination.openFile](const QString& path) {
            if (open && path.endsWith(u".xlsx"_qs, Qt::CaseInsensitive))
                open(path);
        };
        auto building = buildFinanceDocumentsWorkbook(documents, languageCode, checked);
        co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    close();
    if (failure) {
        showFinanceMessage(surface,
            TextPair{"Failed to export Excel: ", "Неуспешен експорт в Excel: "}.pick(language) + failureText(failure),
            FinanceRowActionSurface::Tone::error);
        co_return false;
    }
    // Reached after a finished save, so a failed export leaves the selection for another try.
    if (clearSelection)
        clearSelection();
    showFinanceMessage(surface,
        (language == Language::english ? u"Exported %1 document(s) to Excel"_qs : u"Експортирани %1 документ(а) в Excel"_qs)
            .arg(count),
        FinanceRowActionSurface::Tone::success);
    co_return true;
}

} // namespace quorvane
