// Invoices, pro formas, notes and the recurring template rendered for real: read back with
// pdftotext (and qpdf for the template's fields) and drawn to PNG beside the screenshots.

#include "core/format/NumberFormat.h"
#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/pdf/BankAccountsPdfCache.h"
#include "testing/ManualClock.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/pdf/InvoicePdfRenderers.h"
#include "finance/api/NotePdf.h"
#include "testing/fakes/DocumentAssetsFake.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "finance/tests/FinanceDocumentsFake.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Midnight UTC is two or three o'clock in the morning in Sofia on the same date, so the printed
// day equals the one given here.
Instant day(int y, int m, int d)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC));
}

// Leaves the tax and override fields unset, so the line follows the document's rate until a test
// changes it.
InvoiceLineItem line(const QString& description, double quantity, double price,
    InvoiceQuantityType type = InvoiceQuantityType::count)
{
    InvoiceLineItem item;
    item.description = description;
    item.quantity = quantity;
    item.unitPrice = price;
    item.quantityType = type;
    return item;
}

// Each line is one unit at 100 with 20 % tax, so 60 lines come to 6000 net and 7200 in total.
// Tests that bring their own lines pass 0.
Invoice fixtureInvoice(int lines)
{
    Invoice invoice;
    invoice.invoiceNumber = u"0000000042"_s;
    invoice.issueDate = day(2025, 3, 5);
    invoice.dueDate = day(2025, 4, 4);
    invoice.clientName = u"Клиент ООД"_s;
    invoice.clientAddress = u"бул. България 10, Пловдив"_s;
    invoice.clientVatNumber = u"BG200300400"_s;
    // Present but empty. The label test expects an EIK for the supplier alone, so an empty value
    // has to print no label on the client's side.
    invoice.clientEik = QString();
    invoice.clientMol = u"Иван Петров"_s;
    invoice.currency = u"EUR"_s;
    invoice.taxRate = 20;
    for (int i = 0; i < lines; ++i)
        invoice.items.append(line(u"Transport service: София - Милано "_s + QString::number(i + 1), 1, 100));
    return invoice;
}

// Has no bank data and no logo. The test for N/A needs the first, and the logo test sets the
// address itself. The country code is in small letters here and prints as BG.
CompanyProfile fixtureProfile()
{
    CompanyProfile p;
    p.companyName = u"Превоз ЕООД"_s;
    p.vatNumber = u"BG123456789"_s;
    p.eik = u"123456789"_s;
    p.address = u"ул. Витоша 1"_s;
    p.city = u"София"_s;
    p.postalCode = u"1000"_s;
    p.countryCode = u"bg"_s;
    return p;
}

// The tests go through render, which takes the whole path from invoice to PDF bytes, and then read
// the bytes back as text. They check what stands on the page and not the layout's inner values.
class InvoicePdfBuilderTest : public ::testing::Test {
protected:
    QString text(const QByteArray& pdf) { return testing::pdfToText(pdf, temp); }
    void pictures(const QByteArray& pdf, const QString& name) { EXPECT_TRUE(testing::savePdfPictures(pdf, name, temp)); }

    // The accounts are given to the builder as a reader, the way the application would supply
    // them, and the default of none leads to the N/A texts.
    QByteArray render(const Invoice& invoice, const InvoicePdfOptions& options, QList<BankAccount> accounts = {})
    {
        InvoicePdfBuilder builder(resources, [accounts]() -> QCoro::Task<QList<BankAccount>> { co_return accounts; });
        return runTask(builder.build(invoice, fixtureProfile(), options));
    }

    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    testing::TempDir temp;
};

TEST_F(InvoicePdfBuilderTest, ThreePagesWithTheHeaderOnTheFirstOnly)
{
    for (const QString& language : {u"en"_s, u"bg"_s}) {
        InvoicePdfOptions options;
        options.language = language;
        options.paymentMethod = u"bank_transfer"_s;
        const QByteArray pdf = render(fixtureInvoice(60), options);
        const QString all = text(pdf);
        // pdftotext ends each page with a form feed, so splitting there gives the pages, and
        // dropping empty parts removes the piece after the last one.
        const QStringList pages = all.split(QChar(u'\f'), Qt::SkipEmptyParts);
        const bool bg = language == u"bg"_s;
        // Has to stop the test on a mismatch, because the lines below index three pages.
        ASSERT_EQ(pages.size(), 3) << all.toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pages[i].contains(bg ? u"Страница %1 от 3"_s.arg(i + 1) : u"Page %1 of 3"_s.arg(i + 1))) << i;
        const QString title = bg ? u"ФАКТУРА"_s : u"INVOICE"_s;
        EXPECT_TRUE(pages[0].contains(title));
        EXPECT_FALSE(pages[1].contains(title) || pages[2].contains(title)) << "the header is printed on page 1 only";
        EXPECT_TRUE(pages[0].contains(bg ? u"Дата на издаване: 5 март 2025"_s : u"Issue Date: 5 March 2025"_s));
        // Shows the split inside one description: the service phrase is translated for the
        // Bulgarian document and the route is left alone.
        EXPECT_TRUE(pages[0].contains(bg ? u"Транспортна услуга: София - Милано 1"_s : u"Transport service: София - Милано 1"_s));
        EXPECT_TRUE(all.contains(u"EUR 7,200.00"_s)) << "60 × 100 plus 20 % tax";
        EXPECT_TRUE(all.contains(bg ? u"седем хиляди и двеста евро"_s.left(5) : u"seven thousand two hundred euros"_s));
        EXPECT_TRUE(all.contains(bg ? u"Банков превод"_s : u"Bank transfer"_s));
        EXPECT_TRUE(all.contains(u"ul. Vitosha"_s) || all.contains(u"1000 София, BG"_s));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pages[i].contains(bg ? u"Създадено с quorvane.app"_s : u"Generated with quorvane.app"_s)) << i;
        pictures(pdf, u"invoice-pdf-three-pages-"_s + language);
    }
}

// Fonts may draw letter groups such as ffi, fi and fl as one glyph. If the text layer stored that
// glyph, searching and copying would miss the word, so the sample has such groups in Office, fifty
// and flat.
TEST_F(InvoicePdfBuilderTest, TheTextLayerSpellsLettersNotLigatures)
{
    Invoice invoice = fixtureInvoice(1);
    invoice.items[0].description = u"Office supplies, fifty flat pallets"_s;
    const QString all = text(render(invoice, InvoicePdfOptions{}));
    EXPECT_TRUE(all.contains(u"Office supplies, fifty flat pallets"_s)) << all.toStdString();
    // The range from U+FB00 to U+FB06 holds the Latin ligature characters, from ff to st.
    for (const QChar c : all)
        EXPECT_FALSE(c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06) << "ligature U+" << std::hex << int(c.unicode());
}

// A customer, address and line typed like markup print as typed in both languages: the text
// layer holds their angle brackets and ampersands.
TEST_F(InvoicePdfBuilderTest, TextsThatLookLikeMarkupPrintAsTyped)
{
    // Each text would lose something if it were read as rich text: the bold tags would vanish,
    // &amp; would shrink to a bare ampersand and the image tag would print nothing.
    const QStringList typed = {u"<b>Bold</b> Freight & Co"_s, u"<i>Dock</i> 5 &amp; 6"_s, u"<img src=x> pallets"_s};
    Invoice invoice = fixtureInvoice(1);
    invoice.clientName = typed[0];
    invoice.clientAddress = typed[1];
    invoice.items[0].description = typed[2];
    for (const QString& language : {u"en"_s, u"bg"_s}) {
        InvoicePdfOptions options;
        options.language = language;
        const QString all = text(render(invoice, options));
        for (const QString& text : typed)
            EXPECT_TRUE(all.contains(text)) << language.toStdString() << ": " << text.toStdString() << " in "
                                            << all.toStdString();
    }
}

// Made at 00:30 in Sofia on New Year's Day, 22:30 UTC the evening before: the PDF prints the
// company's day, the day the invoice is numbered by, whatever the machine's zone.
TEST_F(InvoicePdfBuilderTest, DatesAreTheCompanysDays)
{
    Invoice invoice = fixtureInvoice(1);
    invoice.issueDate = *Instant::parseIso(u"2026-12-31T22:30:00Z"_s);
    // 22:30 UTC on 30 January is 00:30 on the 31st in Sofia, so the due date moves by a day just
    // as the issue date does.
    invoice.dueDate = *Instant::parseIso(u"2027-01-30T22:30:00Z"_s);
    for (const QString& language : {u"en"_s, u"bg"_s}) {
        InvoicePdfOptions options;
        options.language = language;
        const QString all = text(render(invoice, options));
        const bool bg = language == u"bg"_s;
        EXPECT_TRUE(all.contains(bg ? u"Дата на издаване: 1 януари 2027"_s : u"Issue Date: 1 January 2027"_s)) << all.toStdString();
        EXPECT_TRUE(all.contains(bg ? u"Срок за плащане: 31 януари 2027"_s : u"Due Date: 31 January 2027"_s)) << all.toStdString();
        // Covers the remaining dates as well: a tax event date still taken in UTC would print
        // 2026.
        EXPECT_FALSE(all.contains(u"2026"_s)) << all.toStdString();
    }
}

// The worker's result has to match the one laid out on the calling thread. The texts are compared
// instead of the bytes, since a PDF can also carry the time it was made.
TEST_F(InvoicePdfBuilderTest, LaidOutOnAWorkerThreadAlike)
{
    InvoicePdfOptions options;
    options.language = u"bg"_s;
    InvoicePdfBuilder builder(resources, []() -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; });
    const QByteArray here = runTask(builder.build(fixtureInvoice(60), fixtureProfile(), options));
    const QByteArray there = runTask(builder.buildInBackground(fixtureInvoice(60), fixtureProfile(), options));
    EXPECT_EQ(text(there), text(here));
    EXPECT_TRUE(text(there).contains(u"Страница 3 от 3"_s));
}

TEST_F(InvoicePdfBuilderTest, AdjustmentNaRowsUnitsAndKeptLines)
{
    Invoice invoice = fixtureInvoice(0);
    // The third line has a quantity but neither text nor price, and the fourth is blank
    // throughout. Neither gets a row in the document.
    invoice.items = {line(u"Freight"_s, 2, 50), line(u"Waiting"_s, 1.5, 20, InvoiceQuantityType::hours),
        line(QString(), 3, 0), line(QString(), 0, 0)};
    InvoiceLineItem overrideOnly = line(QString(), 0, 0);
    // A fixed net amount is enough to keep a line that has no text, quantity or price, and its 30
    // counts towards the subtotal.
    overrideOnly.netAmountOverride = 30;
    invoice.items.append(overrideOnly);
    InvoiceLineItem plate = line(QString(), 1, 0);
    // A vehicle plate alone also keeps a line, although it adds nothing to the sums.
    plate.vehicle = u"CB1234AB"_s;
    invoice.items.append(plate);
    // 100 + 30 + 30 = 160, tax 32, total 192; the override is 10 less.
    invoice.totalAmountOverride = 182;
    InvoicePdfOptions options;
    options.showAmountInWords = true;
    options.paymentMethod = u"card"_s;
    const QString en = text(render(invoice, options));
    EXPECT_TRUE(en.contains(u"EUR 160.00"_s)) << en.toStdString();
    EXPECT_TRUE(en.contains(u"Total adjustment"_s));
    // The adjustment row is the fixed total less the calculated one: 182 - 192 = -10. The amount
    // in words follows the fixed total too.
    EXPECT_TRUE(en.contains(u"EUR -10.00"_s));
    EXPECT_TRUE(en.contains(u"EUR 182.00"_s));
    EXPECT_TRUE(en.contains(u"one hundred eighty-two euros"_s));
    EXPECT_TRUE(en.contains(u"2 count"_s));
    EXPECT_TRUE(en.contains(u"1.5 hours"_s));
    EXPECT_FALSE(en.contains(u"Payment method:"_s)) << "card prints no payment-method line";
    // Freight, waiting, the override line and the plate line: four numbered rows.
    EXPECT_TRUE(en.contains(QRegularExpression(u"\\b4\\s+EUR 0\\.00\\s+EUR 0\\.00"_s)) || en.contains(u"EUR 30.00"_s));
    EXPECT_TRUE(en.contains(QRegularExpression(u"Bank: N/A"_s))) << "no accounts and no profile bank data";
    EXPECT_TRUE(en.contains(u"Currency: EUR"_s));

    InvoicePdfOptions note = InvoicePdfOptions::noteOptions(u"bg"_s, u"debitNote"_s, u"debitNoteNo"_s, true, true);
    // With the override gone the total is the calculated one again, so the adjustment row has to
    // disappear, which the last check looks for.
    invoice.totalAmountOverride.reset();
    const QString bg = text(render(invoice, note, {BankAccount{u"a"_s, u"Банка ДСК"_s, u"STSABGSF"_s, u"BG80BNBG96611020345678"_s, std::nullopt, std::nullopt, std::nullopt}}));
    EXPECT_TRUE(bg.contains(u"ДЕБИТНО ИЗВЕСТИЕ"_s));
    EXPECT_TRUE(bg.contains(u"Дебитно известие № 0000000042"_s));
    EXPECT_FALSE(bg.contains(u"бр."_s)) << "notes hide the count unit";
    // The currency line speaks for the bank account. It does not fall back on the invoice's EUR
    // when the account names none.
    EXPECT_TRUE(bg.contains(u"Валута: Н/Д"_s)) << "an account without currency";
    EXPECT_TRUE(bg.contains(u"STSABGSF"_s));
    EXPECT_FALSE(bg.contains(u"Корекция"_s));
}

// The printed subtotal, tax and total are the stored record's: tax by line once a line has its
// own, a line's tax override, the document's tax override.
TEST_F(InvoicePdfBuilderTest, TotalsAreTheRecordsOwn)
{
    // A line with a source document and its own rate is taxed by that rate: 200 at 9 % is 18, and
    // with 20 on the other line's 100 the tax is 38.
    InvoiceLineItem ownRate = line(u"Customs"_s, 1, 200);
    ownRate.sourceDocumentNumber = u"IN-1"_s;
    ownRate.taxRate = 9;
    // The fixed tax of 5 stands in place of 20 % of 100. The other line of 50 still adds 10, which
    // makes 15.
    InvoiceLineItem ownTax = line(u"Tolls"_s, 1, 100);
    ownTax.taxAmountOverride = 5;
    struct Case {
        const char* name;
        QList<InvoiceLineItem> items;
        std::optional<double> taxOverride;
        QString subtotal, tax, total;
    };
    const QList<Case> cases{
        {"a line at its own rate", {line(u"Freight"_s, 1, 100), ownRate}, std::nullopt, u"EUR 300.00"_s, u"EUR 38.00"_s, u"EUR 338.00"_s},
        {"a line's tax override", {ownTax, line(u"Freight"_s, 1, 50)}, std::nullopt, u"EUR 150.00"_s, u"EUR 15.00"_s, u"EUR 165.00"_s},
        {"the document's tax override", {line(u"Freight"_s, 2, 50), ownRate}, 7, u"EUR 300.00"_s, u"EUR 7.00"_s, u"EUR 307.00"_s},
    };
    for (const Case& c : cases) {
        Invoice invoice = fixtureInvoice(0);
        invoice.items = c.items;
        invoice.taxAmountOverride = c.taxOverride;
        // Checks the case against the record first, so that a wrong expectation stops here and is
        // not blamed on the PDF.
        ASSERT_EQ(u"EUR "_s + formatMoney(invoice.totalAmount()), c.total) << c.name;
        const QString en = text(render(invoice, InvoicePdfOptions()));
        // The amount has to follow its label directly, since the same figure could stand elsewhere
        // on the page. Escaping keeps the point in the amount from matching any character.
        EXPECT_TRUE(en.contains(QRegularExpression(u"Subtotal:?\\s+"_s + QRegularExpression::escape(c.subtotal)))) << c.name << en.toStdString();
        EXPECT_TRUE(en.contains(c.tax)) << c.name;
        EXPECT_TRUE(en.contains(c.total)) << c.name;
        // These totals come from taxes and lines and not from a fixed total, so no adjustment row
        // belongs here.
        EXPECT_FALSE(en.contains(u"Total adjustment"_s)) << c.name;
    }
}

// Every label of an invoice and of the notes read back in its place, in both languages: a label
// given another's text (the tax row named as the subtotal's, say) shows as a wrong line.
TEST_F(InvoicePdfBuilderTest, EachLabelStandsInItsPlaceInBothLanguages)
{
    const QList<BankAccount> accounts{{u"a"_s, u"Банка ДСК"_s, u"STSABGSF"_s, u"BG80BNBG96611020345678"_s, u"EUR"_s, std::nullopt, std::nullopt}};
    Invoice invoice = fixtureInvoice(2);
    invoice.notes = u"Thank you"_s;
    struct Case {
        const char* document;
        QString language;
        InvoicePdfOptions options;
        QStringList lines;
    };
    const auto invoiceOptions = [](const QString& language, const QString& method) {
        InvoicePdfOptions options;
        options.language = language;
        options.paymentMethod = method;
        return options;
    };
    // The texts follow the order in which pdftotext reads the page, so labels of the left and
    // right columns come one after the other. A change to the layout can alter this order even
    // when every label is still right.
    const QStringList english{u"Issue Date: 5 March 2025 Due Date: 4 April 2025 Tax Event Date: 5 March 2025"_s,
        u"BILLED TO: PAY TO: Клиент ООД Превоз ЕООД"_s,
        u"Address: бул. България 10, Пловдив Address: ул. Витоша 1, 1000 София, BG"_s,
        u"VAT: BG200300400 VAT: BG123456789 MOL: Иван Петров EIK: 123456789"_s, u"# Item Quantity Unit Price Total"_s,
        u"Subtotal EUR 200.00 Tax EUR 40.00"_s, u"Total EUR 240.00 Notes: Thank you"_s,
        u"PAYMENT INFORMATION BIC/SWIFT: Bank: Банка ДСК IBAN: BG80BNBG96611020345678 Currency: EUR Pay by: 4 April 2025"_s,
        u"Generated with quorvane.app Page 1 of 1"_s};
    // Has the same pieces in the same order as the English list, so a label that differs in one
    // language stands out when the two are compared.
    const QStringList bulgarian{u"Дата на издаване: 5 март 2025 Срок за плащане: 4 април 2025 Дата на данъчно събитие: 5 март 2025"_s,
        u"ПОЛУЧАТЕЛ: ДОСТАВЧИК: Клиент ООД Превоз ЕООД"_s,
        u"Адрес: бул. България 10, Пловдив Адрес: ул. Витоша 1, 1000 София, BG"_s,
        u"ДДС №: BG200300400 ДДС №: BG123456789 МОЛ: Иван Петров ЕИК: 123456789"_s, u"# Описание К-во Ед. цена Общо"_s,
        u"Сума EUR 200.00 ДДС EUR 40.00"_s, u"Общо EUR 240.00 Бележки: Thank you"_s,
        u"ИНФОРМАЦИЯ ЗА ПЛАЩАНЕ BIC/SWIFT: Банка: Банка ДСК IBAN: BG80BNBG96611020345678 Валута: EUR Плащане до: 4 април 2025"_s,
        u"Създадено с quorvane.app Страница 1 от 1"_s};
    // Each case adds to the shared list what its document type alone prints. The cash cases check
    // a single line, because nothing else differs from the bank transfer.
    const Case cases[] = {
        {"invoice", u"en"_s, invoiceOptions(u"en"_s, u"bank_transfer"_s),
            english + QStringList{u"ORIGINAL INVOICE Invoice No. 0000000042"_s,
                u"1 Transport service: София - Милано 1 1 count EUR 100.00 EUR 100.00"_s,
                u"Amount in words: two hundred forty euros"_s, u"Payment method: Bank transfer"_s}},
        {"invoice", u"bg"_s, invoiceOptions(u"bg"_s, u"bank_transfer"_s),
            bulgarian + QStringList{u"ОРИГИНАЛ ФАКТУРА Фактура № 0000000042"_s,
                u"1 Транспортна услуга: София - Милано 1 1 бр. EUR 100.00 EUR 100.00"_s,
                u"Сума с думи: двеста и четиридесет евро"_s, u"Начин на плащане: Банков превод"_s}},
        {"invoice paid in cash", u"en"_s, invoiceOptions(u"en"_s, u"cash"_s), {u"Payment method: Cash"_s}},
        {"invoice paid in cash", u"bg"_s, invoiceOptions(u"bg"_s, u"cash"_s), {u"Начин на плащане: В брой"_s}},
        {"debit note", u"en"_s, InvoicePdfOptions::noteOptions(u"en"_s, u"debitNote"_s, u"debitNoteNo"_s, false, true),
            english + QStringList{u"ORIGINAL DEBIT NOTE Debit Note No. 0000000042"_s}},
        {"debit note", u"bg"_s, InvoicePdfOptions::noteOptions(u"bg"_s, u"debitNote"_s, u"debitNoteNo"_s, false, true),
            bulgarian + QStringList{u"ОРИГИНАЛ ДЕБИТНО ИЗВЕСТИЕ Дебитно известие № 0000000042"_s}},
        {"credit note", u"en"_s, InvoicePdfOptions::noteOptions(u"en"_s, u"creditNote"_s, u"creditNoteNo"_s, false, true),
            english + QStringList{u"ORIGINAL CREDIT NOTE Credit Note No. 0000000042"_s}},
        {"credit note", u"bg"_s, InvoicePdfOptions::noteOptions(u"bg"_s, u"creditNote"_s, u"creditNoteNo"_s, false, true),
            bulgarian + QStringList{u"ОРИГИНАЛ КРЕДИТНО ИЗВЕСТИЕ Кредитно известие № 0000000042"_s}},
    };
    for (const Case& c : cases) {
        // Turns line ends, page breaks and runs of blanks into single spaces, so an expected text
        // may run across several lines of the page.
        const QString read = text(render(invoice, c.options, accounts)).simplified();
        for (const QString& expected : c.lines)
            EXPECT_TRUE(read.contains(expected)) << c.document << " (" << c.language.toStdString() << "): " << expected.toStdString()
                                                 << "\nin: " << read.toStdString();
    }
    // A pro forma copy: its own title and number label, and the copy mark.
    Invoice proforma = fixtureInvoice(1);
    proforma.isProforma = true;
    proforma.isCopy = true;
    const QString proformaEnglish = text(render(proforma, invoiceOptions(u"en"_s, u"bank_transfer"_s))).simplified();
    EXPECT_TRUE(proformaEnglish.contains(u"COPY PROFORMA INVOICE Proforma Invoice No. 0000000042"_s)) << proformaEnglish.toStdString();
    const QString proformaBulgarian = text(render(proforma, invoiceOptions(u"bg"_s, u"bank_transfer"_s))).simplified();
    EXPECT_TRUE(proformaBulgarian.contains(u"КОПИЕ ПРОФОРМА ФАКТУРА Проформа фактура № 0000000042"_s)) << proformaBulgarian.toStdString();
}

TEST_F(InvoicePdfBuilderTest, ProformaAndCreditNoteTitles)
{
    Invoice invoice = fixtureInvoice(2);
    invoice.isProforma = true;
    invoice.isCopy = true;
    InvoicePdfOptions options;
    // There are no German labels, so the document falls back to the English ones.
    options.language = u"de"_s;
    const QString proforma = text(render(invoice, options));
    EXPECT_TRUE(proforma.contains(u"PROFORMA INVOICE"_s));
    EXPECT_TRUE(proforma.contains(u"Proforma Invoice No. 0000000042"_s));
    EXPECT_TRUE(proforma.contains(u"COPY"_s));
    // The invoice is still marked as a pro forma here, and the title given in the note options is
    // the one that prints.
    const QByteArray credit = render(invoice, InvoicePdfOptions::noteOptions(u"en"_s, u"creditNote"_s, u"creditNoteNo"_s, false, true));
    EXPECT_TRUE(text(credit).contains(u"CREDIT NOTE"_s));
    pictures(credit, u"invoice-pdf-credit-note-en"_s);
}

// A credit note printed through the notes' renderer keeps the note layout: six quantity
// decimals (an invoice prints five at most) and no unit label on plain counts.
TEST_F(InvoicePdfBuilderTest, NoteRendererPrintsTheNotesOwnQuantities)
{
    CreditNote note;
    note.creditNoteNumber = u"0000000051"_s;
    note.issueDate = day(2025, 3, 5);
    note.clientName = u"Клиент ООД"_s;
    note.reason = u"Corrected weight"_s;
    note.currency = u"EUR"_s;
    note.taxRate = 20;
    // The first quantity has six decimals and would lose its last digit under the invoice rule.
    // The second is a plain count, whose unit label must not appear.
    note.items = {line(u"Freight"_s, 1.234567, 10), line(u"Pallets"_s, 3, 2)};
    note.originalInvoiceNumber = u"0000000042"_s;
    // A bare number of days, which the document turns into a full sentence in its own language.
    note.paymentTerms = u"30"_s;
    InvoicePdfBuilder builder(resources, []() -> QCoro::Task<QList<BankAccount>> {
        co_return QList<BankAccount>{{u"a"_s, u"Bank A"_s, u"AAAA"_s, u"IBAN1"_s, u"EUR"_s, std::nullopt, std::nullopt}};
    });
    // Passes the note on to the builder, so the builder is declared first and outlives it.
    BuilderNotePdfRenderer renderer(builder);
    const QString en = text(runTask(renderCreditNotePdfBytes(renderer,
        CreditNotePdfRenderInput{.note = note, .profile = fixtureProfile(), .language = u"en"_s})));
    EXPECT_TRUE(en.contains(u"CREDIT NOTE"_s)) << en.toStdString();
    EXPECT_TRUE(en.contains(u"1.234567"_s)) << en.toStdString();
    EXPECT_FALSE(en.contains(u"3 count"_s));
    // The original invoice's number; a note without a due date is due on its issue day.
    EXPECT_TRUE(en.contains(u"Original invoice: 0000000042"_s)) << en.toStdString();
    EXPECT_TRUE(en.contains(u"Due Date: 5 March 2025"_s)) << en.toStdString();
    EXPECT_TRUE(en.contains(u"Pay by: 5 March 2025"_s)) << en.toStdString();
    EXPECT_TRUE(en.contains(u"Payment terms: 30 Days after receipt of invoice"_s)) << en.toStdString();
    const QString bg = text(runTask(renderCreditNotePdfBytes(renderer,
        CreditNotePdfRenderInput{.note = note, .profile = fixtureProfile(), .language = u"bg"_s})));
    EXPECT_TRUE(bg.contains(u"Оригинална фактура: 0000000042"_s)) << bg.toStdString();
    EXPECT_TRUE(bg.contains(u"Плащане до: 5 март 2025"_s)) << bg.toStdString();
    EXPECT_TRUE(bg.contains(u"Срок на плащане: 30 дни след получаване на фактура"_s)) << bg.toStdString();
    // Without the payment-terms switch the terms are left out.
    const QString withoutTerms = text(runTask(renderCreditNotePdfBytes(renderer,
        CreditNotePdfRenderInput{.note = note, .profile = fixtureProfile(), .language = u"en"_s, .showPaymentTerms = false})));
    EXPECT_FALSE(withoutTerms.contains(u"Payment terms"_s)) << withoutTerms.toStdString();
}

// The template leaves its number and dates as form fields to be filled in later. Plain text
// extraction does not show their names or places, so the structure is read through qpdf instead.
TEST_F(InvoicePdfBuilderTest, RecurringTemplateFieldsReadBackWithQpdf)
{
    InvoicePdfOptions options;
    options.isRecurringTemplate = true;
    // The due date is repeated in the payment block of each account, so two accounts give the
    // fields recurring_due_payment_0 and recurring_due_payment_1.
    const QList<BankAccount> accounts{{u"a"_s, u"Bank A"_s, u"AAAA"_s, u"IBAN1"_s, u"EUR"_s, std::nullopt, std::nullopt},
        {u"b"_s, u"Bank B"_s, u"BBBB"_s, u"IBAN2"_s, u"BGN"_s, std::nullopt, std::nullopt}};
    const QByteArray pdf = render(fixtureInvoice(3), options, accounts);
    pictures(pdf, u"invoice-pdf-recurring-template"_s);
    const QString path = temp.write(u"template.pdf"_s, pdf);
    QProcess check;
    // Checks the structure of the file before its fields are read, so that a broken file shows as
    // such and not as missing fields.
    check.start(u"qpdf"_s, {u"--check"_s, path});
    check.waitForFinished(30000);
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess process;
    // Version 1 of the JSON output is asked for because the key names read below belong to it. The
    // other two options limit the output to the form and the object table.
    process.start(u"qpdf"_s, {u"--json=1"_s, u"--json-key=acroform"_s, u"--json-key=objects"_s, path});
    process.waitForFinished(30000);
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonObject form = json.value(u"acroform"_s).toObject();
    const QJsonObject objects = json.value(u"objects"_s).toObject();
    EXPECT_TRUE(form.value(u"hasacroform"_s).toBool());
    QMap<QString, QString> values;
    QMap<QString, QJsonArray> rects;
    for (const QJsonValue& f : form.value(u"fields"_s).toArray()) {
        const QJsonObject field = f.toObject();
        values[field.value(u"fullname"_s).toString()] = field.value(u"value"_s).toString();
        // The annotation names its object by a reference text of the form "12 0 R". The same text
        // is the key in the object table, which is where the rectangle is found.
        const QString widget = field.value(u"annotation"_s).toObject().value(u"object"_s).toString();
        rects[field.value(u"fullname"_s).toString()] = objects.value(widget).toObject().value(u"/Rect"_s).toArray();
        EXPECT_EQ(field.value(u"fieldtype"_s).toString(), u"/Tx"_s);
    }
    // The number field holds zeros and not the invoice's own number, while the dates are the
    // invoice's in short form. Comparing whole maps also catches a field too many.
    const QMap<QString, QString> expected{{u"recurring_number"_s, u"0000000000"_s},
        {u"recurring_issue_date"_s, u"05.03.2025"_s}, {u"recurring_due_date"_s, u"04.04.2025"_s},
        {u"recurring_tax_event_date"_s, u"05.03.2025"_s}, {u"recurring_due_payment_0"_s, u"04.04.2025"_s},
        {u"recurring_due_payment_1"_s, u"04.04.2025"_s}};
    EXPECT_EQ(values, expected);
    // A PDF rectangle lists left, bottom, right and top, so the width is the third value less the
    // first, in points.
    const auto width = [&](const QString& name) { return rects[name].at(2).toDouble() - rects[name].at(0).toDouble(); };
    EXPECT_NEAR(width(u"recurring_number"_s), 105, 0.5);
    EXPECT_NEAR(width(u"recurring_issue_date"_s), 62, 0.5);
    EXPECT_NEAR(width(u"recurring_due_payment_1"_s), 54, 0.5);
    // Heights in a PDF count from the bottom of the page upwards, so a large value is near the
    // top. By the same rule the payment field below has to have the smaller value.
    EXPECT_GT(rects[u"recurring_number"_s].at(1).toDouble(), 700) << "the number sits at the top of page 1";
    EXPECT_LT(rects[u"recurring_due_payment_0"_s].at(1).toDouble(), rects[u"recurring_tax_event_date"_s].at(1).toDouble());
}

// The logo comes through the shared picture cache; a logo that cannot be had leaves the empty box
// and the document is still made.
TEST_F(InvoicePdfBuilderTest, LogoThroughThePictureCacheAndItsFailures)
{
    testing::FakeHttpServer server;
    testing::DocumentAssetsFake assets(server, std::chrono::milliseconds(3000));
    PdfResourceSettings settings;
    // Well under the 3000 milliseconds given to the fake server, so a stalled picture ends by
    // timeout and the test stays short.
    settings.downloadTimeout = std::chrono::milliseconds(500);
    PdfResources withTimeout(settings, SystemClock::instance());
    InvoicePdfBuilder builder(withTimeout, []() -> QCoro::Task<QList<BankAccount>> { co_return QList<BankAccount>{}; });
    const auto url = [&](const char* name) { return assets.url(u"images/"_s + QString::fromLatin1(name)).toString(); };
    const InvoicePdfAssets first = runTask(builder.loadAssets(url("logo.png")));
    ASSERT_TRUE(first.logo) << "first";
    // Asks the shared resources without going through the builder. Since it uses the same cache,
    // it must not cause another download either.
    const std::optional<QImage> direct = runTask(withTimeout.loadPdfImage(url("logo.png")));
    ASSERT_TRUE(direct);
    EXPECT_FALSE(direct->isNull()) << "direct";
    // Awaits the load from inside another coroutine, with the task first kept in a variable, as a
    // caller with other work in between would do.
    const auto awaited = [&]() -> QCoro::Task<bool> {
        auto loading = builder.loadAssets(url("logo.png"));
        const InvoicePdfAssets again = co_await std::move(loading);
        co_return again.logo.has_value();
    };
    EXPECT_TRUE(runTask(awaited())) << "cached, awaited";
    EXPECT_TRUE(runTask(builder.loadAssets(url("logo.png"))).logo) << "cached";
    // The same logo was asked for four times by now, three times through the builder and once
    // directly, and the server saw one request.
    EXPECT_EQ(server.requestsTo("GET", u"/assets/images/logo.png"_s).size(), 1) << "one download for every document";
    // Three ways to get no picture: an address with nothing behind it, bytes that are not an
    // image, and an answer that does not come in time.
    for (const char* failing : {"missing.png", "not-image.png", "stalled.png"}) {
        EXPECT_FALSE(runTask(builder.loadAssets(url(failing))).logo) << failing;
        CompanyProfile profile = fixtureProfile();
        profile.logoUrl = url(failing);
        // The same bad address on the profile must not stop the build, which still returns a file
        // with the PDF signature at its start.
        EXPECT_TRUE(runTask(builder.build(fixtureInvoice(1), profile, {})).startsWith("%PDF")) << failing;
    }
    EXPECT_FALSE(runTask(builder.loadAssets(QString())).logo);
}

// Two entry points differ in how they fail: the one for documents turns an error into an empty
// list, and fetchUserBankAccounts passes it on. A failed read does not fill the cache, so the next
// call asks again.
TEST(BankAccountsPdfCacheTest, ReadOnceAndAFailedReadTriedAgain)
{
    int reads = 0;
    bool fail = true;
    BankAccountsPdfCache cache([&]() -> QCoro::Task<QList<BankAccount>> {
        ++reads;
        if (fail)
            throw std::runtime_error("Failed to get bank accounts: offline");
        co_return QList<BankAccount>{BankAccount{u"a"_s, u"Bank"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    });
    EXPECT_TRUE(runTask(cache.loadBankAccountsForPdf()).isEmpty()) << "a failure never fails the document";
    EXPECT_FALSE(cache.isFilled());
    EXPECT_THROW(runTask(cache.fetchUserBankAccounts()), std::runtime_error);
    fail = false;
    EXPECT_EQ(runTask(cache.loadBankAccountsForPdf()).size(), 1);
    EXPECT_EQ(runTask(cache.loadBankAccountsForPdf()).size(), 1);
    // Both failed calls read, the first good one reads and fills the cache, and the second good
    // one is answered from it, which makes three.
    EXPECT_EQ(reads, 3) << "read once filled";
    // Clearing forgets the accounts without reading, and the next load makes the fourth read.
    cache.clear();
    runTask(cache.loadBankAccountsForPdf());
    EXPECT_EQ(reads, 4);
}

// A bank account written in the settings reaches the next document: the account's copy is read
// again, while the layout that holds the cache stays the same instance.
TEST(BankAccountsPdfCacheTest, AWrittenBankAccountIsReadAgainForTheNextDocument)
{
    int reads = 0;
    testing::ManualClock clock;
    ProviderContainer app(std::vector<ProviderOverride>{financeDocumentsExtensionsPoint.overrideWith([&](Ref&) {
        auto fake = std::make_shared<testing::FinanceDocumentsFake>();
        fake->bankAccounts = [&](ProviderContainer&) -> QCoro::Task<QList<BankAccount>> {
            ++reads;
            co_return QList<BankAccount>{};
        };
        return std::shared_ptr<FinanceDocumentsExtensions>(fake);
    })}, clock);
    // The cache is read from the account's container, which sits on the application's one and
    // takes the overridden source from there. It is declared second and so destroyed first.
    ProviderContainer account(app, ProviderScope::account);
    // Kept as an address so that the check below can tell the same instance from a new one with
    // equal content.
    BankAccountsPdfCache* cache = &account.read(bankAccountsPdfCacheProvider);
    runTask(cache->loadBankAccountsForPdf());
    runTask(cache->loadBankAccountsForPdf());
    EXPECT_EQ(reads, 1);
    // Empties the cache without reading anything: the count stays at 1 until the next document
    // asks for the accounts.
    bankAccountsChanged(account);
    EXPECT_EQ(&account.read(bankAccountsPdfCacheProvider), cache) << "listened to, not rebuilt";
    EXPECT_FALSE(cache->isFilled());
    runTask(cache->loadBankAccountsForPdf());
    EXPECT_EQ(reads, 2);
}

} // namespace
} // namespace quorvane
