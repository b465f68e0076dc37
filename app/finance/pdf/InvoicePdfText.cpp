/*
 * Supplies the wording of the PDF: labels found by key and language, dates, page numbers, item
 * descriptions and the company's address line. Labels come from one constant table, and nothing
 * here changes between calls, so a layout can ask for texts in any order. The address is built
 * part by part, with containsWholeWord deciding whether the city or country is already there.
 */
#include "finance/pdf/InvoicePdfText.h"

#include "core/util/RoutingCountries.h"
#include "partners/api/AddressText.h"

#include <QHash>
#include <QRegularExpression>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

struct LabelPair {
    QString en;
    QString bg;
};

// Built on the first call and only read afterwards. C++ makes the initialisation of a local static
// thread-safe, which matters because a layout may run on a worker thread.
const QHash<QString, LabelPair>& labels()
{
    static const QHash<QString, LabelPair> table{
        {u"invoice"_s, {u"INVOICE"_s, u"ФАКТУРА"_s}},
        {u"proformaInvoice"_s, {u"PROFORMA INVOICE"_s, u"ПРОФОРМА ФАКТУРА"_s}},
        {u"debitNote"_s, {u"DEBIT NOTE"_s, u"ДЕБИТНО ИЗВЕСТИЕ"_s}},
        {u"creditNote"_s, {u"CREDIT NOTE"_s, u"КРЕДИТНО ИЗВЕСТИЕ"_s}},
        {u"invoiceNo"_s, {u"Invoice No."_s, u"Фактура №"_s}},
        {u"proformaInvoiceNo"_s, {u"Proforma Invoice No."_s, u"Проформа фактура №"_s}},
        {u"debitNoteNo"_s, {u"Debit Note No."_s, u"Дебитно известие №"_s}},
        {u"creditNoteNo"_s, {u"Credit Note No."_s, u"Кредитно известие №"_s}},
        {u"issueDate"_s, {u"Issue Date"_s, u"Дата на издаване"_s}},
        {u"dueDate"_s, {u"Due Date"_s, u"Срок за плащане"_s}},
        {u"taxEventDate"_s, {u"Tax Event Date"_s, u"Дата на данъчно събитие"_s}},
        {u"originalInvoice"_s, {u"Original invoice"_s, u"Оригинална фактура"_s}},
        {u"billedTo"_s, {u"BILLED TO:"_s, u"ПОЛУЧАТЕЛ:"_s}},
        {u"payTo"_s, {u"PAY TO:"_s, u"ДОСТАВЧИК:"_s}},
        {u"mol"_s, {u"MOL"_s, u"МОЛ"_s}},
        {u"address"_s, {u"Address"_s, u"Адрес"_s}},
        {u"email"_s, {u"Email"_s, u"Имейл"_s}},
        {u"vat"_s, {u"VAT"_s, u"ДДС №"_s}},
        {u"eik"_s, {u"EIK"_s, u"ЕИК"_s}},
        {u"phone"_s, {u"Phone"_s, u"Телефон"_s}},
        {u"iban"_s, {u"IBAN"_s, u"IBAN"_s}},
        {u"item"_s, {u"Item"_s, u"Описание"_s}},
        {u"quantity"_s, {u"Quantity"_s, u"К-во"_s}},
        {u"quantityTypeCount"_s, {u"count"_s, u"бр."_s}},
        {u"quantityTypeTonnes"_s, {u"tonnes"_s, u"тона"_s}},
        {u"quantityTypeHours"_s, {u"hours"_s, u"часа"_s}},
        {u"quantityTypeLitres"_s, {u"litres"_s, u"литра"_s}},
        {u"unitPrice"_s, {u"Unit Price"_s, u"Ед. цена"_s}},
        {u"total"_s, {u"Total"_s, u"Общо"_s}},
        {u"subtotal"_s, {u"Subtotal"_s, u"Сума"_s}},
        {u"tax"_s, {u"Tax"_s, u"ДДС"_s}},
        {u"amountInWords"_s, {u"Amount in words"_s, u"Сума с думи"_s}},
        {u"notes"_s, {u"Notes:"_s, u"Бележки:"_s}},
        {u"paymentInformation"_s, {u"PAYMENT INFORMATION"_s, u"ИНФОРМАЦИЯ ЗА ПЛАЩАНЕ"_s}},
        {u"bank"_s, {u"Bank"_s, u"Банка"_s}},
        {u"bicSwift"_s, {u"BIC/SWIFT"_s, u"BIC/SWIFT"_s}},
        {u"currency"_s, {u"Currency"_s, u"Валута"_s}},
        {u"accountName"_s, {u"Account Name"_s, u"Име на сметката"_s}},
        {u"accountNo"_s, {u"Account No."_s, u"Сметка №"_s}},
        {u"payBy"_s, {u"Pay by"_s, u"Плащане до"_s}},
        {u"pageOf"_s, {u"Page {current} of {total}"_s, u"Страница {current} от {total}"_s}},
        {u"generatedWith"_s, {u"Generated with quorvane.app"_s, u"Създадено с quorvane.app"_s}},
        {u"daysAfterInvoice"_s, {u"Days after receipt of invoice"_s, u"дни след получаване на фактура"_s}},
        {u"copy"_s, {u"COPY"_s, u"КОПИЕ"_s}},
        {u"original"_s, {u"ORIGINAL"_s, u"ОРИГИНАЛ"_s}},
        {u"na"_s, {u"N/A"_s, u"Н/Д"_s}},
        {u"paymentMethodLabel"_s, {u"Payment method:"_s, u"Начин на плащане:"_s}},
        {u"paymentMethodCash"_s, {u"Cash"_s, u"В брой"_s}},
        {u"paymentMethodBankTransfer"_s, {u"Bank transfer"_s, u"Банков превод"_s}},
    };
    return table;
}

const QString kEnglishPhrase = u"Transport service"_s;
const QString kBulgarianPhrase = u"Транспортна услуга"_s;

// Accepts the phrase only as whole leading words: "transport service" and "Transport service:
// Sofia" pass, while "Transport services" fails because an "s" follows the phrase.
bool startsWithPhrase(const QString& description, const QString& phrase)
{
    if (description.size() < phrase.size())
        return false;
    if (QStringView(description).left(phrase.size()).compare(phrase, Qt::CaseInsensitive) != 0)
        return false;
    // Returning here keeps the at() below from reading past the end when the description is just
    // the phrase.
    if (description.size() == phrase.size())
        return true;
    const QChar next = description.at(phrase.size());
    return next == u':' || next.isSpace();
}

} // namespace

QString pdfText(const QString& key, const QString& language)
{
    const auto it = labels().constFind(key);
    if (it == labels().constEnd())
        return key;
    // Only the exact string "bg" selects Bulgarian; a row with an empty Bulgarian text falls back
    // to English.
    if (language == u"bg"_s && !it->bg.isEmpty())
        return it->bg;
    return it->en;
}

QString formatPdfLongDate(QDate date, const QString& language)
{
    static const QStringList english{u"January"_s, u"February"_s, u"March"_s, u"April"_s, u"May"_s, u"June"_s,
        u"July"_s, u"August"_s, u"September"_s, u"October"_s, u"November"_s, u"December"_s};
    // Bulgarian writes its month names in lower case.
    static const QStringList bulgarian{u"януари"_s, u"февруари"_s, u"март"_s, u"април"_s, u"май"_s, u"юни"_s,
        u"юли"_s, u"август"_s, u"септември"_s, u"октомври"_s, u"ноември"_s, u"декември"_s};
    const QStringList& months = language == u"bg"_s ? bulgarian : english;
    // month() counts from 1, so March is entry 2. The date must be valid: an invalid QDate gives
    // month 0, which would index before the list.
    return QString::number(date.day()) + u' ' + months.at(date.month() - 1) + u' ' + QString::number(date.year());
}

QString formatPdfNumericDate(QDate date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

QString pageOfText(int current, int total, const QString& language)
{
    // pdfText returns its own QString, so the replacements leave the table's pattern intact.
    return pdfText(u"pageOf"_s, language)
        .replace(u"{current}"_s, QString::number(current))
        .replace(u"{total}"_s, QString::number(total));
}

QString localizedItemDescription(const QString& description, const QString& language)
{
    // Here a language that begins with "bg" in either case counts as Bulgarian, so "bg-BG" does
    // too, unlike in pdfText.
    const QString& target = language.toLower().startsWith(u"bg"_s) ? kBulgarianPhrase : kEnglishPhrase;
    // Both phrases are tried, so a description typed in one language is also recognised when the
    // document prints in the other.
    for (const QString& phrase : {kEnglishPhrase, kBulgarianPhrase}) {
        if (!startsWithPhrase(description, phrase))
            continue;
        // This comparison is case-sensitive and returns text that already has the right wording.
        // Otherwise only the phrase is swapped: for "bg", "TRANSPORT SERVICE: Sofia" keeps its ":
        // Sofia" and becomes "Транспортна услуга: Sofia".
        if (description.left(phrase.size()) == target)
            return description;
        return target + description.mid(phrase.size());
    }
    return description;
}

bool containsWholeWord(const QString& text, const QString& term)
{
    // Without this, an empty term would be found in an empty text or in one that ends with
    // punctuation.
    if (term.isEmpty())
        return false;
    // escape() makes dots and brackets in the term plain characters. The letter and digit classes
    // cover Cyrillic too, so "Русе" is not found inside "Русенски".
    const QRegularExpression pattern(u"(?:^|[^\\p{L}\\p{N}])"_s + QRegularExpression::escape(term) + u"(?:$|[^\\p{L}\\p{N}])"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

QString appendAddressPart(const QString& address, const QString& part)
{
    return address.isEmpty() ? part : address + u", "_s + part;
}

QString composeCompanyAddress(const CompanyProfile& profile)
{
    QString address = profile.address.value_or(QString()).trimmed();
    const QString city = profile.city.value_or(QString()).trimmed();
    // With the address "ul. Rila 5, Sofia" and the city "sofia" nothing is added; with "ul. Rila
    // 5" the line becomes "ul. Rila 5, sofia".
    if (!city.isEmpty() && !containsWholeWord(address, city))
        address = appendAddressPart(address, city);
    // The postal code is merged before the country is looked at, so an appended country code comes
    // last.
    address = mergePostalCodeIntoAddress(address, city, profile.postalCode.value_or(QString()).trimmed());
    // Upper case is needed because the comparisons with iso2 and iso3 below are case-sensitive.
    const QString code = profile.countryCode.trimmed().toUpper();
    if (code.isEmpty())
        return address;
    bool named = false;
    for (const RoutingCountry& country : routingCountries()) {
        if (country.iso2 != code && country.iso3 != code)
            continue;
        // The address may name the country in another form than the profile does: for an entry
        // with the codes BG and BGR, the profile code "BGR" adds nothing to an address that ends
        // in "BG".
        if (containsWholeWord(address, country.name) || containsWholeWord(address, country.iso2)
            || containsWholeWord(address, country.iso3)) {
            named = true;
            break;
        }
    }
    // This also serves a code that matches no entry: it is appended in capitals unless the address
    // already has it.
    if (!named && !containsWholeWord(address, code))
        address = appendAddressPart(address, code);
    return address;
}

} // namespace quorvane
