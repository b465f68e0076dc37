#include "finance/ui/InvoiceEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/CommonTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QPushButton>

namespace quorvane {

namespace {

namespace barTexts {
constexpr TextPair generatePdf{"Generate & Save as PDF", "Генерирай и запази като PDF"};
constexpr TextPair save{"Save Invoice", "Запази фактура"};
} // namespace barTexts

constexpr char16_t barCloseIcon = 0xe5cd;
constexpr char16_t barPdfIcon = 0xe415;
constexpr char16_t barPrintIcon = 0xe8ad;
constexpr char16_t barEmailIcon = 0xe0be;
constexpr char16_t barSaveIcon = 0xe161;

} // namespace

InvoiceEditorActionBar::InvoiceEditorActionBar(bool outgoing, QWidget* parent)
    : EditorActionRow(parent)
{
    setObjectName(QStringLiteral("invoiceEditorActionBar"));
    addAction("invoiceCancelButton", commonTexts::cancel, barCloseIcon, false, [this] { emit cancelRequested(); });
    if (outgoing) {
        addAction("invoiceGeneratePdfButton", barTexts::generatePdf, barPdfIcon, false, [this] { emit generatePdfRequested(); });
        m_print = addAction("invoicePrintButton", financeSharedTexts::print, barPrintIcon, false, [this] { emit printRequested(); });
        m_email = addAction("invoiceEmailButton", financeSharedTexts::emailInvoice, barEmailIcon, false, [this] { emit emailRequested(); });
    }
    addAction("invoiceSaveButton", barTexts::save, barSaveIcon, true, [this] { emit saveRequested(); });
    applyCompact(false);
}

void InvoiceEditorActionBar::setPrinting(bool printing)
{
    if (m_print)
        m_print->setEnabled(!printing);
}

void InvoiceEditorActionBar::setEmailValid(bool valid)
{
    if (m_email)
        m_email->setEnabled(valid);
}

} // namespace quorvane
