/*
 * Holds the rules of the customer form: checks that give an error text or nullopt, a formatter
 * applied while the user types, and the search and sort of the customer list. Name and email are
 * required; phone, IBAN and VAT number pass when empty.
 */
#include "partners/customers/CustomerFormRules.h"

#include "core/shell/CommonTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace customerFormRulesTexts {
constexpr TextPair nameRequired{"Please enter customer name", "Моля, въведете име на клиент"};
constexpr TextPair ibanLength{"IBAN must be 15-34 characters", "IBAN трябва да е 15-34 символа"};
constexpr TextPair ibanCountry{"IBAN must start with country code (e.g., BG)",
                                      "IBAN трябва да започва с код на държава (напр. BG)"};
constexpr TextPair vatShort{"VAT number is too short", "ДДС номерът е твърде кратък"};
constexpr TextPair vatCountry{"VAT must start with country code", "ДДС номерът трябва да започва с код на държава"};
} // namespace customerFormRulesTexts

std::optional<TextPair> customerNameError(const QString& text)
{
    if (text.isEmpty())
        return customerFormRulesTexts::nameRequired;
    return std::nullopt;
}

std::optional<TextPair> customerEmailError(const QString& text)
{
    if (text.isEmpty())
        return commonTexts::pleaseEnterEmail;
    // The last label is 2 to 63 characters: top-level domains run longer than four letters
    // (".logistics", ".company"), and a customer's real address must be accepted.
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,63}$"));
    if (!email.match(text).hasMatch())
        return commonTexts::emailInvalid;
    return std::nullopt;
}

// Only digits count towards the limits, so "+359 (88) 123-4567" has 12 and passes.
std::optional<TextPair> customerPhoneError(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype digits = 0;
    for (const QChar c : text)
        digits += (c >= u'0' && c <= u'9') ? 1 : 0;
    if (digits < 7 || digits > 15)
        return commonTexts::phoneDigits;
    return std::nullopt;
}

std::optional<TextPair> customerIbanError(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Spaces are removed before measuring, so an IBAN typed in groups of four is not counted as
    // longer than it is. Length is tested first: "BG80 1234" has 8 characters and gets the length
    // text, although its prefix is right.
    QString compact = text;
    compact.remove(u' ');
    if (compact.size() < 15 || compact.size() > 34)
        return customerFormRulesTexts::ibanLength;
    static const QRegularExpression country(QStringLiteral("^[A-Z]{2}[0-9]{2}"));
    if (!country.match(compact).hasMatch())
        return customerFormRulesTexts::ibanCountry;
    return std::nullopt;
}

std::optional<TextPair> customerVatError(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() < 4)
        return customerFormRulesTexts::vatShort;
    // Two letters and 2 to 13 more characters give 4 to 15 in all, which agrees with the check
    // above and with customerFieldMaxLength; change them together.
    static const QRegularExpression vat(QStringLiteral("^[A-Z]{2}[A-Z0-9]{2,13}$"));
    if (!vat.match(text).hasMatch())
        return customerFormRulesTexts::vatCountry;
    return std::nullopt;
}

int customerFieldMaxLength(CustomerFieldInput field)
{
    switch (field) {
    case CustomerFieldInput::phone:
        return 20;
    case CustomerFieldInput::iban:
        return 34;
    case CustomerFieldInput::vat:
        return 15;
    }
    return 0;
}

// Drops characters the field does not take, uppercases the rest except in a phone, and moves the
// cursor to match. For an IBAN, "bg80 12" with the cursor at 7 becomes "BG8012" with the cursor at
// 6.
TextFieldValue formatCustomerFieldInput(CustomerFieldInput field, const TextFieldValue& oldValue,
                                        const TextFieldValue& newValue)
{
    const auto keeps = [field](QChar c) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        if (field == CustomerFieldInput::phone)
            return digit || c.isSpace() || u == u'+' || u == u'-' || u == u'(' || u == u')';
        return digit || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    };
    // A negative selection end is read as the end of the text.
    const int cursorIn = std::clamp(newValue.selection.end < 0 ? int(newValue.text.size()) : newValue.selection.end, 0,
                                    int(newValue.text.size()));
    QString text;
    int cursor = 0;
    for (int i = 0; i < newValue.text.size(); ++i) {
        if (!keeps(newValue.text[i]))
            continue;
        text += field == CustomerFieldInput::phone ? newValue.text[i] : newValue.text[i].toUpper();
        // Only kept characters before the old cursor move the new one, so it stays behind the same
        // character.
        if (i < cursorIn)
            ++cursor;
    }
    const int max = customerFieldMaxLength(field);
    // A field that was already full keeps its old value, cursor included, so typing in the middle
    // does not push out the last character. Otherwise the end is cut: a phone of 18 characters
    // plus 5 pasted gives 23, cut to 20.
    if (text.size() > max) {
        if (oldValue.text.size() >= max)
            return oldValue;
        text.truncate(max);
        cursor = std::min(cursor, max);
    }
    return TextFieldValue{text, TextRange{cursor, cursor}, TextRange{}};
}

QList<Customer> filterCustomersBySearch(const QList<Customer>& customers, const QString& query)
{
    // Trimming serves only this test; the query is passed on to the matching as typed.
    if (query.trimmed().isEmpty())
        return customers;
    QList<Customer> shown;
    for (const Customer& customer : customers) {
        if (customerMatchesSearch(customer, query))
            shown.append(customer);
    }
    return shown;
}

// The comparison is case-sensitive by character code, so "Zed" comes before "alpha". Customers
// with equal names keep their order, and the caller's list is untouched because the parameter is a
// copy.
QList<Customer> sortCustomersByName(QList<Customer> customers)
{
    std::stable_sort(customers.begin(), customers.end(),
                     [](const Customer& a, const Customer& b) { return QStringView(a.name).compare(b.name) < 0; });
    return customers;
}

} // namespace quorvane
