#pragma once

// The small rules the invoice editor's screen decides by: which e-mail address the mail actions
// accept, how a VAT number is sent and which currency its country implies, the amounts in whole
// hundredths that the imported-total check compares, the attachment tiles' size and kind, the
// page title and the lines' currency choices.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The trimmed text is one or more characters that are neither blank nor "@", one "@", then a part
// without blanks or a further "@" holding a dot that is neither its first nor its last character.
bool isValidInvoiceEmail(const QString& email);

// The currency implied by the first two letters of a VAT number; "EUR" for any other code.
QString vatCountryCurrency(QStringView code);

// The currencies the line settings offer, in their order (not the home "BGN").
const QList<QString>& invoiceLineCurrencies();
// What the editor's currency picker offers: the company's own currency and the document's, each
// first when the list above lacks it, then that list. A lev company can always bill in leva again.
QList<QString> invoiceEditorCurrencies(const QString& homeCurrency, const QString& documentCurrency);

// `value` in hundredths, halves away from zero.
qint64 amountCents(double value);
// Hundredths as units with exactly two decimals and a point, no grouping, "-" when negative.
QString centsText(qint64 cents);

// What the imported-total check shows under the final amount, when it shows anything.
struct ImportedTotalComparisonView {
    QString message;
    // The text "Use PDF total" writes into the final amount.
    QString pdfTotalText;
    bool usePdfTotalEnabled = false;
    bool useCalculatedTotalEnabled = false;
};

// Nothing while there is no finite source total or it agrees with the calculated one to the cent.
std::optional<ImportedTotalComparisonView> importedTotalComparison(std::optional<double> sourceTotal,
    double calculatedTotal, const QString& finalAmountText, const QString& currency, Language language);

// "<currency> <amount>" with exactly two decimals, halves away from zero (1.005 is "1.01").
QString formatEditorMoney(const QString& currency, double amount);

enum class AttachmentFileKind { pdf, image, other };
AttachmentFileKind fileTypeIcon(const QString& fileName);
// "" below one byte, then "512 B", "1.5 KB", "2.0 MB".
QString formatFileSize(qint64 bytes);

// "Edit Invoice" once saved; before that the title follows the payment type.
TextPair invoiceEditorTitle(bool isSaved, PaymentType paymentType);

} // namespace quorvane
