#pragma once

// The texts of a small made-up Eurowag package, a document a list of printed lines: the cover
// sheet and one document of every template, each reconciling to the cent with its cover row.
// Tests parse them as they are, break one line of them, or write them into PDFs and ZIPs.

#include <QString>
#include <QStringList>

namespace quorvane::fuelfixtures {

using namespace Qt::Literals::StringLiterals;

// Diesel fill-ups of 1,00 litre at 2,0000 each: net 2,00, VAT 0,40, gross 2,40; `rows` of them
// after two larger ones, so that any row count keeps the totals exact.
inline QStringList fuelInvoice(int extraRows = 0)
{
    const qint64 net = 30000 + extraRows * 200;
    const qint64 vat = 6000 + extraRows * 40;
    const qint64 litres = 15000 + extraRows * 100;
    const auto cents = [](qint64 c) {
        return QString::number(c / 100) + u',' + QString::number(c % 100).rightJustified(2, u'0');
    };
    QStringList lines = {u"FUEL_INVOICE"_s, u"Invoice Document Number 1000000001"_s, u"Date of Issue 29.02.2024"_s,
        u"10003 Diesel "_s + cents(litres) + u" litres "_s + cents(net) + u" EUR"_s,
        u"Total Sum "_s + cents(net) + u' ' + cents(vat) + u' ' + cents(net + vat) + u" EUR"_s,
        u"20 "_s + cents(net) + u' ' + cents(vat) + u' ' + cents(net + vat) + u" EUR"_s,
        u"FUEL_TRANSACTION_LIST"_s, u"Attachment to the Document No. 1000000001"_s, u"License Plate CA1234BX"_s,
        u"01.02.2024 08:15 123456789012 10003 EW-BG-S1A 100,00 20 2,000 200,00 40,00 240,00"_s,
        u"02.02.2024 09:30 123456789012 10003 EW-BG-S2B 50,00 20 2,0000 100,00 20,00 120,00"_s};
    for (int i = 0; i < extraRows; ++i)
        lines << u"03.02.2024 10:%1 123456789012 10003 EW-BG-S3C 1,00 20 2,0000 2,00 0,40 2,40"_s.arg(i % 60, 2, 10, QChar(u'0'));
    return lines;
}

// SAP toll invoice in Germany, 1,00 EUR net at 19 % over three rows (33,33 + 33,33 + 33,34), or
// over `rows` rows of 0,50 when given.
inline QStringList sapTollInvoice(int rows = 0)
{
    QStringList lines = {u"SAP_EETS_TEMPLATE"_s, u"Invoice"_s, u"Document Number 1000000002"_s,
        u"Date of Issue 01.03.2024"_s, u"EETS DE toll service"_s};
    const qint64 net = rows > 0 ? rows * 50 : 10000;
    const qint64 vat = net * 19 / 100;
    const auto cents = [](qint64 c) {
        return QString::number(c / 100) + u',' + QString::number(c % 100).rightJustified(2, u'0');
    };
    lines << u"Total Sum "_s + cents(net) + u' ' + cents(vat) + u' ' + cents(net + vat) + u" EUR"_s
          << u"19 "_s + cents(net) + u' ' + cents(vat) + u' ' + cents(net + vat) + u" EUR"_s
          << u"SAP_EETS_TRANSACTION_LIST"_s << u"Attachment to the Document No. 1000000002"_s
          << u"License Plate CA1234BX"_s;
    if (rows == 0) {
        lines << u"01.02.2024 A3 Munich 33,33"_s << u"02.02.2024 A8 Stuttgart 33,33"_s << u"03.02.2024 A9 Berlin 33,34"_s;
    } else {
        for (int i = 0; i < rows; ++i)
            lines << u"04.02.2024 A%1 section 0,50"_s.arg(i);
    }
    return lines;
}

inline QStringList nav4Statement()
{
    return {u"NAV4_EETS_STATEMENT"_s, u"Statement"_s, u"Document Number 1000000003"_s, u"Date of Issue 01.03.2024"_s,
        u"Обща сума 50,00"_s, u"Attachment to the Document No. 1000000003"_s, u"СВ1234АК"_s,
        u"1 01.02.2024 M1 section 20,00"_s, u"2 02.02.2024 M3 section 30,00"_s, u"Техническо приложение"_s,
        u"3 03.02.2024 M5 section 99,00"_s};
}

inline QStringList austrianToll()
{
    return {u"Rechnung ATU12345678"_s, u"Document Number 1000000004"_s, u"Date of Issue 01.03.2024"_s,
        u"Total Sum 50,00 10,00 60,00 EUR"_s, u"20 50,00 10,00 60,00 EUR"_s, u"Anlage - EETS OBU"_s, u"CA1234BX"_s,
        u"02/13/24 10:30 A1 Wien 25,00 EUR 30,00 EUR"_s, u"02/14/24 23:59 A2 Graz 25,00 EUR 30,00 EUR"_s};
}

inline QStringList paymentRequest()
{
    return {u"TOLL_REQUEST_FOR_PAYMENT"_s, u"Request for Payment"_s, u"Document Number 1000000005"_s,
        u"Date of Issue 01.03.2024"_s, u"Total to Pay: 30,02 EUR"_s,
        u"Individual amounts in the annexes may be rounded."_s, u"Attachment to the Document No. 1000000005"_s,
        u"Invoicing Amount in EUR"_s, u"05.02.2024 CA1234BX PL REF-1 PLN 43,21 10,00"_s,
        u"06.02.2024 CA1234BX PL REF-2 PLN 43,21 10,00"_s, u"07.02.2024 PL REF-3 PLN 43,21 10,00"_s};
}

inline QStringList feeInvoice()
{
    return {u"SAP_COMMISSION_INVOICE"_s, u"Document Number 1000000006"_s, u"Date of Issue 01.03.2024"_s,
        u"Total Sum 10,00 2,00 12,00 EUR"_s, u"20 10,00 2,00 12,00 EUR"_s, u"SAP_COM_TRANSACTION_LIST"_s,
        u"Attachment to the Document No. 1000000006"_s, u"License Plate CA1234BX"_s, u"1 Card fee EETS RO 4,00"_s,
        u"2 Card fee 6,00"_s};
}

inline QStringList vatFinancing()
{
    return {u"NET_INVOICE"_s, u"Document Number 1000000007"_s, u"Date of Issue 01.03.2024"_s,
        u"0 0 -1000,00 0 -1000,00 EUR"_s, u"Комисионна/Provize CZ RCH"_s, u"RCH 0 15,00 0 15,00 EUR"_s,
        u"Total Sum -985,00 0 -985,00 EUR"_s, u"Taxed under reverse charge"_s};
}

// The rows of the cover sheet for the documents above, the financing row with nothing payable.
inline QStringList coverSheet(const QString& fuelAmount = u"360,00"_s, const QString& sapAmount = u"119,00"_s,
    const QString& total = u"631,02"_s)
{
    return {u"COVER_LETTER"_s, u"PAYMENT REFERENCE: BG1234567890"_s, u"DATE OF ISSUE: 05.03.2024"_s,
        u"DUE DATE: 20.03.2024"_s, u"SELLER"_s, u"W.A.G. Issuing Services, a.s."_s, u"TIN: CZ05021910"_s,
        u"Buyer"_s, u"Quorvane Freight Ltd TIN: BG123456789"_s, u"Document Country Invoiced amount Balance Total to Pay"_s,
        u"1000000001 BG Fuel "_s + fuelAmount + u' ' + fuelAmount + u' ' + fuelAmount + u" EUR"_s,
        u"1000000002 DE Toll "_s + sapAmount + u' ' + sapAmount + u' ' + sapAmount + u" EUR"_s,
        u"1000000003 HU Toll 50,00 50,00 50,00 EUR"_s, u"1000000004 AT Toll 60,00 60,00 60,00 EUR"_s,
        u"1000000005 PL Toll 30,02 30,02 30,02 EUR"_s, u"1000000006 BG Fees 12,00 12,00 12,00 EUR"_s,
        u"1000000007 CZ Financing -1000,00 0,00 0,00 EUR"_s, u"Общо плащане / Total payment "_s + total + u" EUR"_s};
}

} // namespace quorvane::fuelfixtures
