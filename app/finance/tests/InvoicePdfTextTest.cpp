// The invoice PDF's label table, date forms, description phrase, company address and the amount in
// words in both languages, each as a table of cases.

#include "finance/pdf/AmountInWords.h"
#include "finance/pdf/InvoicePdfText.h"
#include "partners/api/AddressText.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Every label of the PDF in both languages: a label changed in one language shows here.
TEST(InvoicePdfTextTest, EveryLabelInBothLanguages)
{
    // The fields are filled by position from the braces below, and all three are plain strings, so
    // swapped columns would still compile and show up only as failed comparisons. Keep the order
    // key, English, Bulgarian.
    struct Label {
        const char* key;
        const char* en;
        const char* bg;
    };
    // The table is written by hand and doesn't ask pdfText for its keys, so a newly added label is
    // checked only once it gets a row here. The pageOf row expects the raw {current} and {total}
    // placeholders, because pdfText returns the template and pageOfText gives the filled-in text.
    const Label labels[] = {
        {"invoice", "INVOICE", "ФАКТУРА"},
        {"proformaInvoice", "PROFORMA INVOICE", "ПРОФОРМА ФАКТУРА"},
        {"debitNote", "DEBIT NOTE", "ДЕБИТНО ИЗВЕСТИЕ"},
        {"creditNote", "CREDIT NOTE", "КРЕДИТНО ИЗВЕСТИЕ"},
        {"invoiceNo", "Invoice No.", "Фактура №"},
        {"proformaInvoiceNo", "Proforma Invoice No.", "Проформа фактура №"},
        {"debitNoteNo", "Debit Note No.", "Дебитно известие №"},
        {"creditNoteNo", "Credit Note No.", "Кредитно известие №"},
        {"issueDate", "Issue Date", "Дата на издаване"},
        {"dueDate", "Due Date", "Срок за плащане"},
        {"taxEventDate", "Tax Event Date", "Дата на данъчно събитие"},
        {"originalInvoice", "Original invoice", "Оригинална фактура"},
        {"billedTo", "BILLED TO:", "ПОЛУЧАТЕЛ:"},
        {"payTo", "PAY TO:", "ДОСТАВЧИК:"},
        {"mol", "MOL", "МОЛ"},
        {"address", "Address", "Адрес"},
        {"email", "Email", "Имейл"},
        {"vat", "VAT", "ДДС №"},
        {"eik", "EIK", "ЕИК"},
        {"phone", "Phone", "Телефон"},
        {"iban", "IBAN", "IBAN"},
        {"item", "Item", "Описание"},
        {"quantity", "Quantity", "К-во"},
        {"quantityTypeCount", "count", "бр."},
        {"quantityTypeTonnes", "tonnes", "тона"},
        {"quantityTypeHours", "hours", "часа"},
        {"quantityTypeLitres", "litres", "литра"},
        {"unitPrice", "Unit Price", "Ед. цена"},
        {"total", "Total", "Общо"},
        {"subtotal", "Subtotal", "Сума"},
        {"tax", "Tax", "ДДС"},
        {"amountInWords", "Amount in words", "Сума с думи"},
        {"notes", "Notes:", "Бележки:"},
        {"paymentInformation", "PAYMENT INFORMATION", "ИНФОРМАЦИЯ ЗА ПЛАЩАНЕ"},
        {"bank", "Bank", "Банка"},
        {"bicSwift", "BIC/SWIFT", "BIC/SWIFT"},
        {"currency", "Currency", "Валута"},
        {"accountName", "Account Name", "Име на сметката"},
        {"accountNo", "Account No.", "Сметка №"},
        {"payBy", "Pay by", "Плащане до"},
        {"pageOf", "Page {current} of {total}", "Страница {current} от {total}"},
        {"generatedWith", "Generated with quorvane.app", "Създадено с quorvane.app"},
        {"daysAfterInvoice", "Days after receipt of invoice", "дни след получаване на фактура"},
        {"copy", "COPY", "КОПИЕ"},
        {"original", "ORIGINAL", "ОРИГИНАЛ"},
        {"na", "N/A", "Н/Д"},
        {"paymentMethodLabel", "Payment method:", "Начин на плащане:"},
        {"paymentMethodCash", "Cash", "В брой"},
        {"paymentMethodBankTransfer", "Bank transfer", "Банков превод"},
    };
    // Both languages are checked for each row, and EXPECT lets the loop go on after a mismatch, so
    // one run lists every wrong label. A key that pdfText doesn't know comes back unchanged, and
    // no row expects text equal to its own key, so a lost key fails too.
    for (const Label& l : labels) {
        EXPECT_EQ(pdfText(QString::fromUtf8(l.key), u"en"_s), QString::fromUtf8(l.en)) << l.key;
        EXPECT_EQ(pdfText(QString::fromUtf8(l.key), u"bg"_s), QString::fromUtf8(l.bg)) << l.key;
    }
}

TEST(InvoicePdfTextTest, LabelsInBothLanguagesAndFallbacks)
{
    struct Case {
        const char* key;
        const char* language;
        const char* expected;
    };
    // The last three rows hold the fallbacks. The language code is matched exactly, so "BG" gets
    // the English text just as the unsupported "de" does. An unknown key such as "foo" is returned
    // as it is, not as an empty string.
    const Case cases[] = {
        {"invoice", "en", "INVOICE"},
        {"invoice", "bg", "ФАКТУРА"},
        {"proformaInvoiceNo", "bg", "Проформа фактура №"},
        {"vat", "bg", "ДДС №"},
        {"quantityTypeCount", "bg", "бр."},
        {"iban", "bg", "IBAN"},
        {"daysAfterInvoice", "bg", "дни след получаване на фактура"},
        {"paymentMethodBankTransfer", "en", "Bank transfer"},
        {"na", "bg", "Н/Д"},
        {"copy", "BG", "COPY"},
        {"copy", "de", "COPY"},
        {"foo", "bg", "foo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdfText(QString::fromUtf8(c.key), QString::fromUtf8(c.language)), QString::fromUtf8(c.expected))
            << c.key << " " << c.language;
}

TEST(InvoicePdfTextTest, DatesAndPageText)
{
    // The long form writes the day without a leading zero and the Bulgarian month name in lower
    // case.
    EXPECT_EQ(formatPdfLongDate(QDate(2025, 1, 1), u"bg"_s), u"1 януари 2025"_s);
    EXPECT_EQ(formatPdfLongDate(QDate(2026, 12, 29), u"bg"_s), u"29 декември 2026"_s);
    EXPECT_EQ(formatPdfLongDate(QDate(2025, 3, 5), u"en"_s), u"5 March 2025"_s);
    // A language without month names of its own falls back to English, as the labels do.
    EXPECT_EQ(formatPdfLongDate(QDate(2025, 12, 31), u"fr"_s), u"31 December 2025"_s);
    // The numeric form takes no language and pads day and month to two digits, so 1 January gives
    // 01.01.
    EXPECT_EQ(formatPdfNumericDate(QDate(2025, 1, 1)), u"01.01.2025"_s);
    EXPECT_EQ(pageOfText(1, 3, u"en"_s), u"Page 1 of 3"_s);
    EXPECT_EQ(pageOfText(2, 3, u"bg"_s), u"Страница 2 от 3"_s);
}

TEST(InvoicePdfTextTest, TransportPhraseFollowsTheDocumentLanguage)
{
    struct Case {
        const char* description;
        const char* language;
        const char* expected;
    };
    // The phrase is recognised in either language and in any letter case, then replaced by the
    // document language's wording, while the text after it, such as ": Sofia - Milano", is kept.
    // It must end at a word boundary, so "Transport services" and "Transportation" stay untouched.
    // Unlike pdfText, this function takes "bg-BG" as Bulgarian.
    const Case cases[] = {
        {"Transport service: Sofia - Milano", "bg", "Транспортна услуга: Sofia - Milano"},
        {"transport service", "en", "Transport service"},
        {"Транспортна услуга", "en", "Transport service"},
        {"транспортна услуга Sofia", "bg-BG", "Транспортна услуга Sofia"},
        {"Transport service", "en", "Transport service"},
        {"Transport services", "bg", "Transport services"},
        {"Transportation", "bg", "Transportation"},
        {"Transportation", "en", "Transportation"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedItemDescription(QString::fromUtf8(c.description), QString::fromUtf8(c.language)),
            QString::fromUtf8(c.expected))
            << c.description;
}

TEST(InvoicePdfTextTest, WholeWordsAndAddressParts)
{
    // Letter case is ignored, and the comma, the space and the end of the text all count as word
    // edges.
    EXPECT_TRUE(containsWholeWord(u"ul. Vitosha 1, Sofia"_s, u"sofia"_s));
    EXPECT_FALSE(containsWholeWord(u"Sofiastr. 3"_s, u"Sofia"_s));
    EXPECT_FALSE(containsWholeWord(u"ул. София2"_s, u"София"_s)) << "digits bound a word too";
    // The term itself begins and ends with punctuation, so its edges are judged by the
    // neighbouring characters. A regex \b would find no boundary between a space and a parenthesis
    // and would miss it.
    EXPECT_TRUE(containsWholeWord(u"a.b (x) c"_s, u"(x)"_s)) << "the term is taken literally";
    // An empty address takes the part alone, without a leading comma.
    EXPECT_EQ(appendAddressPart(QString(), u"BG"_s), u"BG"_s);
    EXPECT_EQ(appendAddressPart(u"a"_s, u"b"_s), u"a, b"_s);
}

TEST(InvoicePdfTextTest, PostalCodeMergedIntoAddress)
{
    struct Case {
        const char* address;
        const char* city;
        const char* code;
        const char* expected;
    };
    // The code goes directly before the city when the address names it, otherwise at the end after
    // a comma; the missing city itself is not added here. A code already present is not repeated,
    // and that comparison ignores case and separators, so "sw1a 1aa" matches "SW1A-1AA". It must
    // match as a whole, so 1000 is not found inside 10001. A code of blanks only changes nothing.
    const Case cases[] = {
        {"ul. Vitosha 1, Sofia", "Sofia", "1000", "ul. Vitosha 1, 1000 Sofia"},
        {"ul. Vitosha 1, 1000 Sofia", "Sofia", "1000", "ul. Vitosha 1, 1000 Sofia"},
        {"Main St 5, SW1A-1AA London", "London", "sw1a 1aa", "Main St 5, SW1A-1AA London"},
        {"ul. Vitosha 1", "Sofia", "1000", "ul. Vitosha 1, 1000"},
        {"", "", "1000", "1000"},
        {"ul. Vitosha 10001", "", "1000", "ul. Vitosha 10001, 1000"},
        {"ul. Vitosha 1", "Sofia", "  ", "ul. Vitosha 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergePostalCodeIntoAddress(QString::fromUtf8(c.address), QString::fromUtf8(c.city), QString::fromUtf8(c.code)),
            QString::fromUtf8(c.expected))
            << c.address;
}

TEST(InvoicePdfTextTest, CompanyAddressNamesEachPartOnce)
{
    struct Case {
        const char* address;
        const char* city;
        const char* postal;
        const char* country;
        const char* expected;
    };
    // City, postal code and country are each added only if the address lacks them. In the first
    // row the city has to be in place before the code is merged: the other order would give "ul.
    // Vitosha 1, 1000, Sofia". "Sofiastr." doesn't count as naming Sofia. A country counts as
    // present by its English name, its three-letter code or the given code, so "Greece" and "GRC"
    // both stop GR from being added. An added code is upper-cased, and an unknown one like XX is
    // used as it stands.
    const Case cases[] = {
        {"ul. Vitosha 1", "Sofia", "1000", "bg", "ul. Vitosha 1, 1000 Sofia, BG"},
        {"ul. Vitosha 1, Sofia, Bulgaria", "Sofia", "1000", "bg", "ul. Vitosha 1, 1000 Sofia, Bulgaria"},
        {"Sofiastr. 3", "Sofia", "", "", "Sofiastr. 3, Sofia"},
        {"Odos 5, Athens, Greece", "Athens", "", "GR", "Odos 5, Athens, Greece"},
        {"Odos 5, Athens, GRC", "Athens", "", "gr", "Odos 5, Athens, GRC"},
        {"Somewhere 1", "", "", "XX", "Somewhere 1, XX"},
        {"Somewhere 1, XX", "", "", "XX", "Somewhere 1, XX"},
        {"", "", "", "de", "DE"},
    };
    for (const Case& c : cases) {
        // A fresh profile for each row keeps one row's values out of the next; fields not set here
        // keep their defaults.
        CompanyProfile p;
        p.address = QString::fromUtf8(c.address);
        p.city = QString::fromUtf8(c.city);
        p.postalCode = QString::fromUtf8(c.postal);
        p.countryCode = QString::fromUtf8(c.country);
        EXPECT_EQ(composeCompanyAddress(p), QString::fromUtf8(c.expected)) << c.address;
    }
}

TEST(AmountInWordsTest, English)
{
    struct Case {
        double amount;
        const char* currency;
        const char* expected;
    };
    // "and" joins only the units to the cents, never the words inside a number: 115 is "one
    // hundred fifteen". Exactly one takes the singular, zero the plural, and zero cents are left
    // out. The amount is rounded to cents before it is split, so 2.999 carries over to three euros
    // while 2.994 keeps ninety-nine cents. The currency is trimmed and matched in any case; an
    // unknown one such as CHF stands as its own noun. From a million million upwards, grouped
    // digits replace the words.
    const Case cases[] = {
        {0, "EUR", "zero euros"},
        {1, "EUR", "one euro"},
        {1.01, "EUR", "one euro and one cent"},
        {0.5, "EUR", "zero euros and fifty cents"},
        {12.5, "BGN", "twelve leva and fifty stotinki"},
        {1.01, "GBP", "one pound and one penny"},
        {0.99, "GBP", "zero pounds and ninety-nine pence"},
        {15, "USD", "fifteen dollars"},
        {-5, "USD", "minus five dollars"},
        {7.25, "CHF", "seven CHF and twenty-five cents"},
        {3, " eur ", "three euros"},
        {11, "EUR", "eleven euros"},
        {20, "EUR", "twenty euros"},
        {100, "EUR", "one hundred euros"},
        {115, "EUR", "one hundred fifteen euros"},
        {999, "EUR", "nine hundred ninety-nine euros"},
        {1000, "EUR", "one thousand euros"},
        {1001, "EUR", "one thousand one euros"},
        {1000000, "EUR", "one million euros"},
        {1234567, "EUR", "one million two hundred thirty-four thousand five hundred sixty-seven euros"},
        {2000000000, "EUR", "two billion euros"},
        {2.999, "EUR", "three euros"},
        {2.994, "EUR", "two euros and ninety-nine cents"},
        {0.995, "EUR", "one euro"},
        {999999999999.99, "EUR", "nine hundred ninety-nine billion nine hundred ninety-nine million nine hundred "
                                 "ninety-nine thousand nine hundred ninety-nine euros and ninety-nine cents"},
        {1000000000000, "EUR", "1,000,000,000,000 euros"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountInWordsEnglish(QString::fromUtf8(c.currency), c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(AmountInWordsTest, BulgarianAgreesWithItsNouns)
{
    struct Case {
        double amount;
        const char* currency;
        const char* expected;
    };
    // One and two agree in gender with what they count: "едно евро" but "един цент", "две евро"
    // but "два цента", "една стотинка", and in larger numbers "една хиляди" but "един милион". "и"
    // comes before the last number word: 121 is "сто двадесет и едно", 120 is "сто и двадесет". A
    // last group of one number word is joined by "и", as in 1500, "хиляда и петстотин"; a longer
    // one has its own "и" inside, as in 1120000, "един милион сто и двадесет хиляди". A lone
    // thousand is "хиляда", without a one.
    const Case cases[] = {
        {0, "EUR", "нула евро"},
        {1, "EUR", "едно евро"},
        {2.5, "EUR", "две евро и петдесет цента"},
        {1.01, "EUR", "едно евро и един цент"},
        {1.02, "EUR", "едно евро и два цента"},
        {1.21, "EUR", "едно евро и двадесет и един цента"},
        {-3, "EUR", "минус три евро"},
        {123.45, "BGN", "сто двадесет и три и четиридесет и пет стотинки BGN"},
        {1000, "BGN", "хиляда BGN"},
        {7.25, "USD", "седем и двадесет и пет стотинки USD"},
        {5.01, "BGN", "пет и една стотинка BGN"},
        {5.02, "BGN", "пет и две стотинки BGN"},
        {2, "EUR", "две евро"},
        {12, "EUR", "дванадесет евро"},
        {21, "EUR", "двадесет и едно евро"},
        {101, "EUR", "сто и едно евро"},
        {1001, "EUR", "хиляда и едно евро"},
        {120, "EUR", "сто и двадесет евро"},
        {121, "EUR", "сто двадесет и едно евро"},
        {1221, "EUR", "хиляда двеста двадесет и едно евро"},
        {1500, "EUR", "хиляда и петстотин евро"},
        {2001, "EUR", "две хиляди и едно евро"},
        {2100, "EUR", "две хиляди и сто евро"},
        {1000200, "EUR", "един милион и двеста евро"},
        {2500000, "EUR", "два милиона и петстотин хиляди евро"},
        {1120000, "EUR", "един милион сто и двадесет хиляди евро"},
        {1001000, "EUR", "един милион и хиляда евро"},
        {3015, "BGN", "три хиляди и петнадесет BGN"},
        {1.2, "EUR", "едно евро и двадесет цента"},
        {2000, "EUR", "две хиляди евро"},
        {21000, "EUR", "двадесет и една хиляди евро"},
        {1000000, "EUR", "един милион евро"},
        {2000000, "EUR", "два милиона евро"},
        {1234567, "EUR", "един милион двеста тридесет и четири хиляди петстотин шестдесет и седем евро"},
        {1000000000, "EUR", "един милиард евро"},
        {2.999, "EUR", "три евро"},
        {0.995, "EUR", "едно евро"},
        {999999999999.99, "EUR", "деветстотин деветдесет и девет милиарда деветстотин деветдесет и девет милиона "
                                 "деветстотин деветдесет и девет хиляди деветстотин деветдесет и девет евро и "
                                 "деветдесет и девет цента"},
        {1000000000000, "EUR", "1,000,000,000,000 евро"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountInWordsBulgarian(QString::fromUtf8(c.currency), c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

} // namespace
} // namespace quorvane
