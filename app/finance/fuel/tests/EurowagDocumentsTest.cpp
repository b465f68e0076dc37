// The document templates over their texts: which reader a text goes to, every template read into
// cost lines to the cent, each check's exact message when one printed figure is off, the VAT
// shares by largest remainder, and the review line of a document the strict readers refuse.

#include "finance/fuel/EurowagDocumentParser.h"
#include "finance/fuel/EurowagText.h"
#include "finance/fuel/tests/EurowagFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fx = fuelfixtures;

// The document number and country are handed in, not read from the text, so a test can tell a
// value the reader found from the one it was given. The reader receives the raw text together with
// the lines from splitSourceLines, so the line normalisation is exercised as well.
ParsedEurowagDocument parse(const QStringList& printed, const QString& doc = u"D1"_s, const QString& country = u"BG"_s)
{
    const QString text = printed.join(u'\n');
    return parseEurowagDocument({u"doc.pdf"_s, text}, splitSourceLines(text), doc, country);
}

// Returns "(read)" when the document is accepted, so a case that should have been refused shows up
// as a plain mismatch of messages. Exceptions of other types are not caught here and fail the test
// by themselves.
QString documentFailureOf(const QStringList& printed, const QString& doc = u"D1"_s)
{
    try {
        parse(printed, doc);
    } catch (const EurowagImportError& error) {
        return error.message();
    }
    return u"(read)"_s;
}

// The lines with the first line that contains `from` replaced (or removed, for an empty `to`).
QStringList changed(QStringList lines, const QString& from, const QString& to)
{
    // The whole line is replaced, not just the text searched for, so `to` has to be a complete
    // printed line. Later lines with the same text stay as they are.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(from))
            continue;
        if (to.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = to;
        return lines;
    }
    // Without this failure, a fixture whose wording changed would be returned untouched, and its
    // case would no longer test the figure it names.
    ADD_FAILURE() << "no line with " << from.toStdString();
    return lines;
}

// Comparing the whole list also checks the number of rows, so a lost or an extra row fails
// together with a wrong share.
QList<qint64> vatOf(const ParsedEurowagDocument& parsed)
{
    QList<qint64> vat;
    for (const EurowagCostLine& line : parsed.lines)
        vat << line.vatCents;
    return vat;
}

TEST(EurowagDocumentsTest, TemplatesAreRecognisedInTheirOrder)
{
    // An empty `type` means that the document must be refused.
    struct Case {
        const char* what;
        QStringList text;
        std::optional<EurowagDocumentType> type;
    };
    // Markers appended to a complete fixture test precedence: the text then satisfies two
    // templates, and the expected type tells which one is tried first. The cases built with
    // changed() take away one marker, to show that the rest of the text is not enough to select
    // the reader.
    const QList<Case> cases = {
        {"fuel invoice", fx::fuelInvoice(), EurowagDocumentType::fuelInvoice},
        {"SAP toll invoice", fx::sapTollInvoice(), EurowagDocumentType::tollInvoice},
        {"SAP statement by its word", fx::sapTollInvoice() << u"Statement of tolls"_s, EurowagDocumentType::tollStatement},
        {"NAV4 statement", fx::nav4Statement(), EurowagDocumentType::tollStatement},
        {"Austrian toll", fx::austrianToll(), EurowagDocumentType::tollInvoice},
        {"payment request", fx::paymentRequest(), EurowagDocumentType::paymentRequest},
        {"fee invoice", fx::feeInvoice(), EurowagDocumentType::feeInvoice},
        {"VAT financing", fx::vatFinancing(), EurowagDocumentType::vatFinancing},
        // A toll marker beside NET_INVOICE: financing wins, and the toll rows are never read.
        {"NET_INVOICE before a toll marker", fx::vatFinancing() << u"TOLL_INVOICE"_s, EurowagDocumentType::vatFinancing},
        {"fuel without its transaction list", changed(fx::fuelInvoice(), u"FUEL_TRANSACTION_LIST"_s, {}), std::nullopt},
        // Without "ATU" the Austrian annex does not select the toll reader; the fee rules read it.
        {"Anlage without ATU", changed(fx::feeInvoice(), u"Attachment to"_s, u"Anlage - EETS OBU"_s), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type) {
            EXPECT_EQ(parse(c.text).source.type, *c.type);
        } else {
            const QString failure = documentFailureOf(c.text);
            // The loop accepts either refusal, since the two cases without a type fail at
            // different points. The checks after the loop pin the message of each: one text finds
            // no reader, while the other reaches a reader that finds no rows.
            EXPECT_TRUE(failure == u"doc.pdf: unsupported or scanned Eurowag document."_s
                || failure == u"D1: no complete supported transaction rows found."_s)
                << failure.toStdString();
        }
    }
    EXPECT_EQ(documentFailureOf(changed(fx::fuelInvoice(), u"FUEL_TRANSACTION_LIST"_s, {})),
        u"doc.pdf: unsupported or scanned Eurowag document."_s);
    EXPECT_EQ(documentFailureOf(changed(fx::feeInvoice(), u"Attachment to"_s, u"Anlage - EETS OBU"_s)),
        u"D1: no complete supported transaction rows found."_s);
}

TEST(EurowagDocumentsTest, EveryTemplateReadsIntoCostLinesToTheCent)
{
    // The row key is the document number and the row's position, as in "1000000001:1". The first
    // fill-up is 100.00 litres at 2.00, so 200.00 net with 40.00 VAT at 20 percent, and the
    // document totals of 300.00 and 60.00 leave 100.00 and 20.00 for the second.
    const ParsedEurowagDocument fuel = parse(fx::fuelInvoice(), u"1000000001"_s);
    // An assertion, not an expectation, because the rows are indexed right after it.
    ASSERT_EQ(fuel.lines.size(), 2);
    const EurowagCostLine& fill = fuel.lines[0];
    EXPECT_EQ(fill.key, u"1000000001:1"_s);
    EXPECT_EQ(fill.plate, u"CA1234BX"_s);
    EXPECT_EQ(fill.category, EurowagImportCategory::fuel);
    EXPECT_EQ(fill.netCents, 20000);
    EXPECT_EQ(fill.vatCents, 4000);
    EXPECT_EQ(fill.quantity, 100.0);
    EXPECT_EQ(fill.unit, u"litres"_s);
    EXPECT_EQ(fill.unitPrice, 2.0);
    EXPECT_EQ(fill.vatRatePercent, 20.0);
    EXPECT_EQ(fill.date, QDateTime(QDate(2024, 2, 1), QTime(8, 15), Qt::LocalTime));
    EXPECT_EQ(fill.country, u"BG"_s);
    EXPECT_EQ(fill.reviewNote, u"Source unit price is rounded; the printed net amount is authoritative."_s);
    EXPECT_EQ(fuel.source.netCents, 30000);
    EXPECT_EQ(fuel.source.vatCents, 6000);
    EXPECT_TRUE(fuel.source.vatEstablished);

    // "XX" is passed as the country and DE is expected back, so the country found in the document
    // wins over the caller's. The shares 633, 633 and 634 add up to 1900 cents, with no cent lost
    // to rounding.
    const ParsedEurowagDocument sap = parse(fx::sapTollInvoice(), u"1000000002"_s, u"XX"_s);
    EXPECT_EQ(vatOf(sap), (QList<qint64>{633, 633, 634}));
    EXPECT_EQ(sap.lines[0].description, u"DE toll"_s);
    EXPECT_EQ(sap.lines[0].vatRatePercent, 19.0);
    EXPECT_EQ(sap.source.country, u"DE"_s);

    // A statement without VAT yields zero cents, and vatKnown is what separates this from a real
    // zero rate; the rate itself stays unset. The plate, printed with Cyrillic letters, is
    // expected in Latin ones.
    const ParsedEurowagDocument nav4 = parse(fx::nav4Statement(), u"1000000003"_s, u"HU"_s);
    ASSERT_EQ(nav4.lines.size(), 2); // the row after the technical annex is never read
    EXPECT_EQ(nav4.lines[0].plate, u"CB1234AK"_s);
    EXPECT_EQ(nav4.lines[1].netCents, 3000);
    EXPECT_EQ(vatOf(nav4), (QList<qint64>{0, 0}));
    EXPECT_FALSE(nav4.lines[0].vatKnown);
    EXPECT_EQ(nav4.lines[0].vatRatePercent, std::nullopt);
    EXPECT_EQ(nav4.lines[0].reviewNote, u"VAT not stated on source statement; no tax treatment inferred."_s);
    EXPECT_FALSE(nav4.source.vatEstablished);

    // Dates in this template are month/day/year with two digits for the year: 02/13/24 is 13
    // February 2024. The two rows of 25.00 split the 10.00 of VAT evenly.
    const ParsedEurowagDocument austrian = parse(fx::austrianToll(), u"1000000004"_s, u"AT"_s);
    ASSERT_EQ(austrian.lines.size(), 2);
    EXPECT_EQ(austrian.lines[0].date, QDateTime(QDate(2024, 2, 13), QTime(10, 30), Qt::LocalTime));
    EXPECT_EQ(austrian.lines[0].netCents, 2500); // the figure after the first EUR is never read
    EXPECT_EQ(vatOf(austrian), (QList<qint64>{500, 500}));
    EXPECT_EQ(austrian.lines[1].description, u"AT toll"_s);
    EXPECT_EQ(austrian.lines[1].reviewNote, u"Printed source totals and transaction dates retained."_s);

    // Three printed rows add up to 30.00 while the total to pay is 30.02, so a fourth line carries
    // the two cents. It belongs to the category other, which keeps the rounding out of the toll
    // costs.
    const ParsedEurowagDocument payment = parse(fx::paymentRequest(), u"1000000005"_s, u"PL"_s);
    ASSERT_EQ(payment.lines.size(), 4);
    EXPECT_EQ(payment.lines[2].plate, QString());
    EXPECT_EQ(payment.lines[0].description, u"PL toll payment request"_s);
    EXPECT_EQ(payment.lines[3].description, u"Source document rounding adjustment"_s);
    EXPECT_EQ(payment.lines[3].netCents, 2);
    EXPECT_EQ(payment.lines[3].category, EurowagImportCategory::other);
    EXPECT_EQ(payment.lines[3].date, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_FALSE(payment.lines[0].vatKnown);
    EXPECT_EQ(payment.source.vatCents, 0);
    EXPECT_FALSE(payment.source.vatEstablished);

    // The fees of 4.00 and 6.00 share 2.00 of VAT in proportion: 200 * 4 / 10 = 80 and 200 * 6 /
    // 10 = 120 cents.
    const ParsedEurowagDocument fees = parse(fx::feeInvoice(), u"1000000006"_s);
    EXPECT_EQ(vatOf(fees), (QList<qint64>{80, 120}));
    EXPECT_EQ(fees.lines[0].country, u"RO"_s);
    EXPECT_EQ(fees.lines[1].description, u"Eurowag service fee"_s);
    // The added line stands after the fee rows, and still it decides the first fee's description.
    EXPECT_EQ(parse(fx::feeInvoice() << u"Monthly unused cards"_s).lines[0].description, u"Monthly unused card fee"_s);

    // Only the commission of 15.00 becomes a cost line. The printed total is -985.00, made of the
    // principal of -1000.00 and the commission; the cover amount is the principal alone, and the
    // package net is the commission alone.
    const ParsedEurowagDocument financing = parse(fx::vatFinancing(), u"1000000007"_s, u"SK"_s);
    ASSERT_EQ(financing.lines.size(), 1);
    EXPECT_EQ(financing.lines[0].key, u"1000000007:commission"_s);
    EXPECT_EQ(financing.lines[0].netCents, 1500);
    EXPECT_EQ(financing.lines[0].vatCents, 0);
    EXPECT_EQ(financing.source.netCents, -98500);
    EXPECT_EQ(financing.source.coverAmountCents(), -100000);
    EXPECT_EQ(financing.source.packageNetCents(), 1500);
    EXPECT_EQ(financing.source.country, u"CZ"_s);
}

TEST(EurowagDocumentsTest, EachPrintedFigureOffEndsTheReadingWithItsMessage)
{
    // Messages of the template readers begin with the document number. Those raised while a single
    // amount is parsed do not, because parseSourceCents knows nothing of the document, so the
    // three-decimal case is expected without the prefix.
    const QString d = u"D1: "_s;
    struct Case {
        const char* what;
        QStringList text;
        QString message;
    };
    // Each case spoils one figure or line and leaves the rest consistent, so that the named check
    // is the one that fails. Where two printed places must agree, both are changed: the credit
    // case sets the total and the rate line to zero, and the fuel VAT case prints 61.00 in both
    // while the rows still give 40.00 + 20.00 = 60.00. Many are off by the smallest step: 4.00 +
    // 5.99 against 10.00, 25.00 + 24.99 against 50.00, and 149.99 litres against 150.00.
    const QList<Case> cases = {
        // The shared flow.
        {"no total", changed(fx::feeInvoice(), u"Total Sum"_s, {}), d + u"no EUR VAT specification total found."_s},
        {"total not adding up", changed(fx::feeInvoice(), u"Total Sum"_s, u"Total Sum 10,00 2,00 12,01 EUR"_s),
            d + u"invalid VAT specification."_s},
        {"repeated total differs", fx::feeInvoice() << u"Total Sum 10,00 2,01 12,01 EUR"_s,
            d + u"inconsistent repeated VAT totals."_s},
        {"mixed rates, toll", fx::sapTollInvoice() << u"10 100,00 10,00 110,00 EUR"_s,
            d + u"mixed or missing VAT rates require manual review."_s},
        {"credit document", changed(changed(fx::feeInvoice(), u"Total Sum"_s, u"Total Sum 0,00 0,00 0,00 EUR"_s),
                                u"20 10,00"_s, u"20 0,00 0,00 0,00 EUR"_s),
            d + u"credit or non-positive documents require manual review."_s},
        {"heading without plate", changed(fx::feeInvoice(), u"License Plate"_s, u"License Plate unknown"_s),
            d + u"unrecognized vehicle registration."_s},
        {"plate on an unknown line", fx::feeInvoice() << u"Vehicle CA 9999 XX"_s,
            d + u"an unrecognized vehicle heading requires manual review."_s},
        {"rows one cent short", changed(fx::feeInvoice(), u"2 Card fee"_s, u"2 Card fee 5,99"_s),
            d + u"transaction net amounts do not reconcile to the document."_s},
        // Fuel rows.
        {"three-decimal litres", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                                     u"01.02.2024 08:15 123456789012 10003 EW-BG-S1A 100,000 20 2,000 200,00 40,00 240,00"_s),
            u"A monetary value has unsupported precision."_s},
        {"unknown product", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                                u"01.02.2024 08:15 123456789012 10004 EW-BG-S1A 100,00 20 2,000 200,00 40,00 240,00"_s),
            d + u"unsupported fuel transaction or product."_s},
        {"fill-up before any heading", changed(fx::fuelInvoice(), u"License Plate"_s, {}),
            d + u"unsupported fuel transaction or product."_s},
        {"gross off", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                          u"01.02.2024 08:15 123456789012 10003 EW-BG-S1A 100,00 20 2,000 200,00 40,00 240,01"_s),
            d + u"fuel transaction amounts do not reconcile."_s},
        {"no rate", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                        u"01.02.2024 08:15 123456789012 10003 EW-BG-S1A 100,00 2,000 200,00 40,00 240,00"_s),
            d + u"fuel VAT percentage is missing."_s},
        {"24:00", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                      u"01.02.2024 24:00 123456789012 10003 EW-BG-S1A 100,00 20 2,000 200,00 40,00 240,00"_s),
            d + u"invalid fuel VAT rate or transaction time."_s},
        {"no station", changed(fx::fuelInvoice(), u"01.02.2024"_s,
                           u"01.02.2024 08:15 123456789012 10003 STATION 100,00 20 2,000 200,00 40,00 240,00"_s),
            d + u"fuel country could not be read."_s},
        {"summary twice", changed(fx::fuelInvoice(), u"Date of Issue"_s, u"10003 Diesel 1,00 EUR"_s),
            d + u"invalid fuel product summary."_s},
        {"summary a hundredth of a litre off", changed(fx::fuelInvoice(), u"10003 Diesel"_s, u"10003 Diesel 149,99 litres 300,00 EUR"_s),
            d + u"fuel quantities do not reconcile to the product summary."_s},
        {"AdBlue in the summary without rows", fx::fuelInvoice().mid(0, 4) << u"10006 AdBlue 1,00 litres 1,00 EUR"_s
                                                   << fx::fuelInvoice().mid(4),
            d + u"fuel quantities do not reconcile to the product summary."_s},
        {"fuel VAT off", changed(changed(fx::fuelInvoice(), u"Total Sum"_s, u"Total Sum 300,00 61,00 361,00 EUR"_s),
                             u"20 300,00"_s, u"20 300,00 61,00 361,00 EUR"_s),
            d + u"fuel VAT does not reconcile to the document."_s},
        // Toll rows of both families.
        {"SAP row with gross beside net", changed(fx::sapTollInvoice(), u"01.02.2024"_s, u"01.02.2024 A3 Munich 33,33 39,66"_s),
            d + u"unrecognized toll transaction."_s},
        {"toll total twice", fx::austrianToll() << u"Total Sum 50,00 10,00 60,00 EUR"_s, d + u"toll VAT total is ambiguous."_s},
        {"toll total not adding up", changed(fx::austrianToll(), u"Total Sum"_s, u"Total Sum 50,00 10,00 61,00 EUR"_s),
            d + u"invalid toll VAT total."_s},
        {"no toll rate line", changed(fx::austrianToll(), u"20 50,00"_s, {}), d + u"toll VAT rate is ambiguous."_s},
        {"statement total twice", fx::nav4Statement() << u"Обща сума 1,00"_s, d + u"statement total is ambiguous."_s},
        {"Austrian day/month swapped", changed(fx::austrianToll(), u"02/13/24"_s, u"13/02/24 10:30 A1 Wien 25,00 EUR"_s),
            d + u"invalid Austrian transaction date."_s},
        {"toll row before any plate", changed(fx::nav4Statement(), u"СВ1234АК"_s, {}), d + u"toll vehicle is missing."_s},
        {"toll rows short", changed(fx::austrianToll(), u"02/14/24"_s, u"02/14/24 23:59 A2 Graz 24,99 EUR"_s),
            d + u"toll transactions do not reconcile to the document."_s},
        // Payment requests.
        {"payment 4 cents off", changed(fx::paymentRequest(), u"Total to Pay"_s, u"Total to Pay: 30,04 EUR"_s),
            d + u"transaction net amounts do not reconcile to the document."_s},
        {"payment without the rounding remark", changed(changed(fx::paymentRequest(), u"Individual"_s, u"Individual amounts"_s),
                                                    u"Total to Pay"_s, u"Total to Pay: 30,01 EUR"_s),
            d + u"transaction net amounts do not reconcile to the document."_s},
        {"two currencies", changed(fx::paymentRequest(), u"Invoicing Amount"_s, u"Invoicing Amount in EUR in EUR"_s),
            d + u"unsupported or missing invoicing currency in the payment request."_s},
        {"payment total missing", changed(fx::paymentRequest(), u"Total to Pay"_s, u"Total to Pay: 30,02"_s),
            d + u"payment request total is missing."_s},
        {"payment row with one amount", changed(fx::paymentRequest(), u"07.02.2024"_s, u"07.02.2024 PL REF-3 PLN 10,00"_s),
            d + u"unrecognized payment request transaction."_s},
        // Fees and financing.
        {"fee before any heading", changed(fx::feeInvoice(), u"License Plate"_s, {}), d + u"unrecognized service fee transaction."_s},
        {"financing total twice", fx::vatFinancing() << u"Total Sum -985,00 0 -985,00 EUR"_s,
            d + u"unsupported financing specification; review the original."_s},
        {"financing not adding up", changed(fx::vatFinancing(), u"RCH 0"_s, u"RCH 0 16,00 0 16,00 EUR"_s),
            d + u"financing principal, commission and printed total do not reconcile."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is compared in full, so rewording one in the readers means changing it here
        // too.
        EXPECT_EQ(documentFailureOf(c.text), c.message);
    }
}

TEST(EurowagDocumentsTest, RulesThatAcceptWhatLooksWrong)
{
    // A total repeated on three pages, rows before the annex never read, a fuel invoice with two
    // rates in two countries (no document rate), a 1-cent payment rounding with both remarks.
    QStringList repeated = fx::feeInvoice();
    // Inserting at the same index reverses the order, so the stray fee ends up before the two
    // repeated totals, all ahead of the annex. Had the 99.00 been read, there would be three lines
    // and the rows would no longer match the net of 10.00.
    repeated.insert(4, u"Total Sum 10,00 2,00 12,00 EUR"_s);
    repeated.insert(4, u"Total Sum 10,00 2,00 12,00 EUR"_s);
    repeated.insert(4, u"1 Card fee 99,00"_s);
    EXPECT_EQ(parse(repeated).lines.size(), 2);

    // The second fill-up moves to a Romanian station and prints rate 19, but keeps 100.00 + 20.00
    // = 120.00, so the rows still add up to the totals of 300.00 and 60.00. The rates are
    // therefore expected per row, and the document's country is RO although both the caller and
    // the first row say BG.
    const QStringList mixed = changed(changed(fx::fuelInvoice(), u"02.02.2024"_s,
                                          u"02.02.2024 09:30 123456789012 10003 EW-RO-S2B 50,00 19 2,0000 100,00 20,00 120,00"_s),
        u"Total Sum"_s, u"Total Sum 300,00 60,00 360,00 EUR"_s)
        << u"19 100,00 19,00 119,00 EUR"_s;
    const ParsedEurowagDocument fuel = parse(mixed);
    EXPECT_EQ(fuel.lines[0].vatRatePercent, 20.0);
    EXPECT_EQ(fuel.lines[1].vatRatePercent, 19.0);
    EXPECT_EQ(fuel.source.country, u"RO"_s);

    // Rounding also works downwards: rows of 30.00 against a printed 29.99 give an adjustment of
    // -1 cent.
    const QStringList oneCent = changed(fx::paymentRequest(), u"Total to Pay"_s, u"Total to Pay: 29,99 EUR"_s);
    EXPECT_EQ(parse(oneCent).lines.last().netCents, -1);
    // A fuel invoice written out in full instead of derived from the fixture, with a single
    // product: 20.00 litres at 1.0000 are 20.00 net, 4.00 VAT and 24.00 gross, matching both the
    // product summary and the total. It has no date of issue and no separate rate line, and is
    // read all the same.
    const QStringList adBlueOnly = {u"FUEL_INVOICE"_s, u"Document Number 1000000001"_s, u"10006 AdBlue 20,00 litres 20,00 EUR"_s,
        u"Total Sum 20,00 4,00 24,00 EUR"_s, u"FUEL_TRANSACTION_LIST"_s, u"Attachment to the Document No. 1000000001"_s,
        u"Регистрационен номер CA1234BX"_s,
        u"01.02.2024 08:15 123456789012 10006 EW-BG-S1A 20,00 20 1,0000 20,00 4,00 24,00"_s};
    const ParsedEurowagDocument adBlue = parse(adBlueOnly);
    EXPECT_EQ(adBlue.lines[0].category, EurowagImportCategory::adBlue);
    EXPECT_EQ(adBlue.lines[0].description, u"AdBlue"_s);
    EXPECT_EQ(adBlue.lines[0].unitPrice, 1.0);
    EXPECT_EQ(adBlue.lines[0].date->date(), QDate(2024, 2, 1));

    // A toll plate switched by a row that names another registration, for the rows after it.
    QStringList switched = fx::nav4Statement();
    // The row is addressed by its index, so adding a line above it in the fixture would make this
    // overwrite another one. The net stays at 20.00 to keep the statement's total reconciled. The
    // second row names no plate and is expected to inherit the new one.
    switched[7] = u"1 01.02.2024 PB 7777 AA section 20,00"_s;
    const ParsedEurowagDocument nav4 = parse(switched);
    EXPECT_EQ(nav4.lines[0].plate, u"PB7777AA"_s);
    EXPECT_EQ(nav4.lines[1].plate, u"PB7777AA"_s);
    // A service-fee row in a toll document takes its share of the VAT.
    QStringList austrianFee = fx::austrianToll();
    // Also addressed by index, with the net kept at 25.00. The row is half of the 50.00 total, so
    // it gets 500 of the 1000 cents of VAT even though it is not a toll.
    austrianFee[8] = u"02/14/24 23:59 Frais de service 25,00 EUR"_s;
    const ParsedEurowagDocument withFee = parse(austrianFee);
    EXPECT_EQ(withFee.lines[1].category, EurowagImportCategory::other);
    EXPECT_EQ(withFee.lines[1].description, u"Eurowag service fee"_s);
    EXPECT_EQ(withFee.lines[1].vatCents, 500);
}

TEST(EurowagDocumentsTest, VatIsSharedByLargestRemainder)
{
    struct Case {
        QList<qint64> nets;
        qint64 vat;
        QList<qint64> shares;
    };
    // Two of these add up to 8e18, which still fits a signed 64-bit integer, so only the products
    // inside the allocation exceed that range.
    const qint64 big = 4'000'000'000'000'000'000LL;
    // Each share is rounded down first, and the cents left over go to the largest remainders, the
    // earlier row winning a tie. For {1, 1, 1} and 10, every share is 3.33, so 3 + 3 + 3 leaves
    // one cent for the first row. For {3333, 3333, 3334} and 1900, the shares are 633.27, 633.27
    // and 633.46, so the last row takes it. A zero net in between gets nothing: 3 over {5, 0, 5}
    // becomes 2, 0, 1.
    const QList<Case> cases = {
        {{1, 1, 1}, 10, {4, 3, 3}},
        {{1, 1, 1}, 0, {0, 0, 0}},
        {{3333, 3333, 3334}, 1900, {633, 633, 634}},
        {{1, 2}, 1, {0, 1}},
        {{5, 0, 5}, 3, {2, 0, 1}},
        // Products beyond 64 bits: 4e18 x 9e18 is exact only in 128 bits.
        {{big, big}, 9'000'000'000'000'000'001LL, {4'500'000'000'000'000'001LL, 4'500'000'000'000'000'000LL}},
    };
    for (const Case& c : cases) {
        QList<EurowagTransactionRow> rows;
        qint64 net = 0;
        for (const qint64 n : c.nets) {
            rows.append(EurowagTransactionRow{.netCents = n});
            net += n;
        }
        // Fills vatCents of the rows in place; the net passed along is the sum of the rows' own
        // nets.
        allocateVatByLargestRemainder(rows, c.vat, net);
        QList<qint64> shares;
        for (const EurowagTransactionRow& row : rows)
            shares << row.vatCents;
        EXPECT_EQ(shares, c.shares);
    }
}

TEST(EurowagDocumentsTest, TheReviewFallbackKeepsTheExactTotalsItCanEstablish)
{
    const QStringList printed = {u"Unknown layout Statement"_s, u"Date of Issue 02.03.2024"_s, u"Total Sum 100,00 20,00 120,00 EUR"_s};
    const QString text = printed.join(u'\n');
    // Only the cover amount varies between the two reviews, so every difference in the result
    // comes from comparing it with the printed total.
    const auto review = [&](qint64 cover) {
        return parseReviewFallbackDocument({u"x.pdf"_s, text}, splitSourceLines(text), u"D9"_s, u"BG"_s, cover);
    };
    // The cover's 120.00 equals the printed gross of 100.00 + 20.00, so the net and VAT split is
    // kept and marked as known. The single line still asks for a review, because it stands for the
    // whole document and not for its transactions.
    const ParsedEurowagDocument exact = review(12000);
    EXPECT_EQ(exact.source.type, EurowagDocumentType::tollStatement);
    EXPECT_EQ(exact.lines[0].key, u"D9:review"_s);
    EXPECT_EQ(exact.lines[0].netCents, 10000);
    EXPECT_EQ(exact.lines[0].vatCents, 2000);
    EXPECT_TRUE(exact.lines[0].vatKnown);
    EXPECT_EQ(exact.lines[0].description, u"Source document D9 — review allocation"_s);
    EXPECT_EQ(exact.lines[0].reviewNote, u"Exact source totals; transaction allocation requires review."_s);
    EXPECT_EQ(exact.lines[0].date->date(), QDate(2024, 3, 2));

    // With 121.00 on the cover the printed total no longer agrees, so the split is given up: the
    // cover amount becomes the net and VAT is left at zero and not established. The package still
    // adds up to the cover, and no VAT is claimed from figures that contradict it.
    const ParsedEurowagDocument other = review(12100);
    EXPECT_EQ(other.lines[0].netCents, 12100);
    EXPECT_EQ(other.lines[0].vatCents, 0);
    EXPECT_FALSE(other.source.vatEstablished);
    EXPECT_EQ(other.lines[0].reviewNote,
        u"VAT could not be established from this template. Review the original before claiming VAT."_s);
}

} // namespace
} // namespace quorvane
