/*
 * Holds the invoice editor's decisions as functions of their arguments, with no state beyond
 * constant tables. Amounts are compared as whole hundredths: amountCents turns a double into them
 * and centsText writes them out, and importedTotalComparison uses both, so two totals that print
 * alike also count as equal.
 */
#include "finance/editor/InvoiceEditorRules.h"

#include "core/format/NumberFormat.h"
#include "core/util/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

bool isValidInvoiceEmail(const QString& email)
{
    // Outer blanks are dropped for the test only; the caller's text keeps them, so whoever sends
    // to the address must trim it too.
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(email.trimmed()).hasMatch();
}

QString vatCountryCurrency(QStringView code)
{
    struct Entry {
        const char16_t* country;
        const char16_t* currency;
    };
    static constexpr Entry table[] = {
        {u"CZ", u"CZK"}, {u"DK", u"DKK"}, {u"HU", u"HUF"}, {u"PL", u"PLN"}, {u"RO", u"RON"},
        {u"SE", u"SEK"}, {u"GB", u"GBP"}, {u"CH", u"CHF"}, {u"NO", u"NOK"},
    };
    // The euro countries (AT, BE, BG, HR, CY, EE, FI, FR, DE, GR, EL, IE, IT, LV, LT, LU, MT, NL,
    // PT, SK, SI, ES) and every unknown code alike give "EUR".
    const QString upper = code.toString().toUpper();
    // The comparison needs the bare two letters: "cz" gives "CZK", but a whole number such as
    // "CZ123" matches no entry and falls through to the euro.
    for (const Entry& entry : table) {
        if (upper == QStringView(entry.country))
            return QString::fromUtf16(entry.currency);
    }
    return u"EUR"_s;
}

const QList<QString>& invoiceLineCurrencies()
{
    static const QList<QString> codes{u"EUR"_s, u"GBP"_s, u"CHF"_s, u"CZK"_s, u"DKK"_s, u"HUF"_s,
        u"NOK"_s, u"PLN"_s, u"RON"_s, u"SEK"_s, u"USD"_s};
    return codes;
}

QList<QString> invoiceEditorCurrencies(const QString& homeCurrency, const QString& documentCurrency)
{
    QList<QString> offered;
    // Home comes before document, and a code is added once. Home "bgn" with document "BGN" puts a
    // single "BGN" in front; "EUR" with "USD" adds nothing, as the fixed list has both.
    for (const QString& code : {homeCurrency.trimmed().toUpper(), documentCurrency.trimmed().toUpper()}) {
        if (!code.isEmpty() && !offered.contains(code) && !invoiceLineCurrencies().contains(code))
            offered.append(code);
    }
    offered.append(invoiceLineCurrencies());
    return offered;
}

qint64 amountCents(double value)
{
    // std::round rounds halves away from zero; the product is rounded again first so that
    // 1.005 × 100 = 100.49999… still counts as the half it was typed as.
    const double hundredths = value * 100.0;
    // For 1.005 this turns 100.49999… into 100500000 millionths and back into 100.5, which the
    // last step rounds to 101; -1.005 gives -101. The value must be finite and fit a qint64 in
    // hundredths, or the cast is undefined.
    const double tidied = std::round(hundredths * 1e6) / 1e6;
    return static_cast<qint64>(std::round(tidied));
}

QString centsText(qint64 cents)
{
    // The sign is set apart because -5 / 100 is 0 and would lose it: -5 becomes "-" with "0" and
    // "05", so "-0.05".
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    return (negative ? u"-"_s : QString()) + QString::number(magnitude / 100) + u'.'
        + QString::number(magnitude % 100).rightJustified(2, u'0');
}

std::optional<ImportedTotalComparisonView> importedTotalComparison(std::optional<double> sourceTotal,
    double calculatedTotal, const QString& finalAmountText, const QString& currency, Language language)
{
    if (!sourceTotal || !std::isfinite(*sourceTotal))
        return std::nullopt;
    const qint64 pdfCents = amountCents(*sourceTotal);
    const qint64 calculatedCents = amountCents(calculatedTotal);
    // Compared after rounding, so 10.001 against 10.00 is no difference worth showing.
    if (pdfCents == calculatedCents)
        return std::nullopt;
    const auto money = [&](qint64 cents) { return currency + u' ' + centsText(cents); };
    ImportedTotalComparisonView view;
    if (language == Language::bulgarian) {
        view.message = u"Сума в PDF: "_s + money(pdfCents) + u". Изчислена: "_s + money(calculatedCents)
            + u". Разлика: "_s + money(pdfCents - calculatedCents)
            + u". Използва се сумата от PDF, освен ако изберете друга."_s;
    } else {
        view.message = u"PDF total: "_s + money(pdfCents) + u". Calculated: "_s + money(calculatedCents)
            + u". Difference: "_s + money(pdfCents - calculatedCents)
            + u". The PDF total is used unless you choose another amount."_s;
    }
    view.pdfTotalText = centsText(pdfCents);
    const std::optional<double> typed = parseDecimalText(finalAmountText);
    // Disabled only when the field already holds the PDF amount: "100.5" against 10050 hundredths.
    // A blank or unreadable text leaves it enabled.
    view.usePdfTotalEnabled = !(typed && std::isfinite(*typed) && amountCents(*typed) == pdfCents);
    view.useCalculatedTotalEnabled = !finalAmountText.isEmpty();
    return view;
}

QString formatEditorMoney(const QString& currency, double amount)
{
    return currency + u' ' + formatFixed(amount, 2);
}

AttachmentFileKind fileTypeIcon(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(u".pdf"_s))
        return AttachmentFileKind::pdf;
    // The dot belongs to each suffix, so a file named just "png" counts as other.
    for (const QString& extension : {u".png"_s, u".jpg"_s, u".jpeg"_s, u".gif"_s, u".webp"_s}) {
        if (lower.endsWith(extension))
            return AttachmentFileKind::image;
    }
    return AttachmentFileKind::other;
}

QString formatFileSize(qint64 bytes)
{
    if (bytes < 1)
        return {};
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + u" KB"_s;
    // Megabytes are the largest unit, so 3 GB reads "3072.0 MB".
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + u" MB"_s;
}

TextPair invoiceEditorTitle(bool isSaved, PaymentType paymentType)
{
    if (isSaved)
        return {"Edit Invoice", "Редактирай фактура"};
    if (paymentType == PaymentType::credit)
        return {"Create Credit Invoice", "Създай кредитна фактура"};
    return {"Create Debit Invoice", "Създай дебитна фактура"};
}

} // namespace quorvane
