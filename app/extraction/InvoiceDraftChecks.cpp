/*
 * Lists, in the chosen language, what an invoice draft still lacks. The checks on the invoice as a
 * whole come first, then the lines in their order. All problems are collected rather than only the
 * first, and an empty list means that none was found.
 */
#include "extraction/api/InvoiceDraftChecks.h"

#include "core/shell/CommonTexts.h"

using namespace Qt::StringLiterals;

namespace quorvane {

QStringList validateInvoiceDraft(const Invoice& invoice, Language language)
{
    // "%1" is the line's number, from 1.
    static constexpr TextPair description{"Line item %1: Description is required", "Ред %1: Описанието е задължително"};
    static constexpr TextPair quantity{"Line item %1: Quantity must be greater than zero",
        "Ред %1: Количеството трябва да е по-голямо от нула"};
    QStringList problems;
    if (invoice.invoiceNumber.isEmpty())
        problems << commonTexts::invoiceNumberIsRequired.pick(language);
    if (invoice.clientName.isEmpty())
        problems << commonTexts::clientNameIsRequired.pick(language);
    if (invoice.items.isEmpty())
        problems << commonTexts::invoiceMustContainAtLeast.pick(language);
    // i starts at 0 and the message shows i + 1. A line without description and with quantity 0
    // adds two messages under the same number.
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        const InvoiceLineItem& line = invoice.items[i];
        if (line.description.isEmpty())
            problems << description.pick(language).arg(i + 1);
        // A quantity that is not a number raises nothing.
        if (line.quantity <= 0)
            problems << quantity.pick(language).arg(i + 1);
    }
    return problems;
}

} // namespace quorvane
