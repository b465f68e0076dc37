/*
 * Builds the button row once, in the constructor, and turns each click into one of the bar's
 * signals; the work behind a button is left to whoever listens. `outgoing` decides at construction
 * which buttons exist, and the two setters later only enable or disable the print and e-mail ones.
 */
#include "finance/ui/InvoiceEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QPushButton>

namespace quorvane {

namespace {

namespace barTexts {
constexpr TextPair generatePdf{"Generate & Save as PDF", "Генерирай и запази като PDF"};
constexpr TextPair save{"Save Invoice", "Запази фактура"};
} // namespace barTexts


} // namespace

InvoiceEditorActionBar::InvoiceEditorActionBar(bool outgoing, QWidget* parent)
    : EditorActionRow(parent)
{
    setObjectName(QStringLiteral("invoiceEditorActionBar"));
    addAction("invoiceCancelButton", commonTexts::cancel, materialIcon::close, false, [this] { emit cancelRequested(); });
    if (outgoing) {
        addAction("invoiceGeneratePdfButton", barTexts::generatePdf, materialIcon::pictureAsPdf, false, [this] { emit generatePdfRequested(); });
        m_print = addAction("invoicePrintButton", financeSharedTexts::print, materialIcon::print, false, [this] { emit printRequested(); });
        m_email = addAction("invoiceEmailButton", financeSharedTexts::emailInvoice, materialIcon::email, false, [this] { emit emailRequested(); });
    }
    addAction("invoiceSaveButton", barTexts::save, materialIcon::save, true, [this] { emit saveRequested(); });
    applyCompact(false);
}

void InvoiceEditorActionBar::setPrinting(bool printing)
{
    // Null on a bar built with `outgoing` false, where the call does nothing, so callers need not
    // know which kind of bar they hold. The same holds for m_email below.
    if (m_print)
        m_print->setEnabled(!printing);
}

void InvoiceEditorActionBar::setEmailValid(bool valid)
{
    if (m_email)
        m_email->setEnabled(valid);
}

} // namespace quorvane
