/*
 * Builds import drafts in memory, so that tests get one without parsing a PDF. sampleDraft is the
 * base, and the other drafts start from a fresh copy of it. settledDraft and largeDraft pick
 * entries by position, so they depend on the order in which the base fills its statements,
 * documents and attachments. Amounts are whole cents, and in the base the cost lines, documents
 * and statement rows add up to the same totals, so an amount changed in one has to be changed in
 * the others.
 */
#pragma once

// A small read package as its draft, made directly: two trucks' fuel and AdBlue, a toll of a
// third plate, and a fee without a plate whose VAT is not stated; every document with its PDF
// and the cover sheet. Its statement rows are fully payable unless a test changes them.

#include "finance/fuel/EurowagRecords.h"

#include <QDateTime>

namespace quorvane::fueldrafts {

using namespace Qt::Literals::StringLiterals;

// Only a PDF header and end marker, with no pages in between. The name goes into the bytes so that
// files of different names also differ in content.
inline QByteArray pdfBytes(const QString& name)
{
    return "%PDF-1.4\n% " + name.toUtf8() + "\n%%EOF\n";
}

// Sets just the fields common to the lines here; quantity, unit, price, VAT rate and date keep
// their defaults until the caller fills them.
inline EurowagCostLine costLine(const QString& key, const QString& plate, EurowagImportCategory category, qint64 net,
    qint64 vat, const QString& document, const QString& country, const QString& description)
{
    EurowagCostLine line;
    line.key = key;
    line.plate = plate;
    line.category = category;
    line.netCents = net;
    line.vatCents = vat;
    line.documentNumber = document;
    line.country = country;
    line.description = description;
    return line;
}

inline EurowagImportDraft sampleDraft()
{
    EurowagImportDraft draft;
    draft.coverReference = u"BG1234567890"_s;
    draft.issueDate = QDate(2024, 3, 5);
    draft.dueDate = QDate(2024, 3, 20);
    draft.supplierName = u"W.A.G. Issuing Services, a.s."_s;
    draft.supplierTaxId = u"CZ05021910"_s;
    draft.currency = u"EUR"_s;

    // 100 litres at 2.00 give the net 200.00, and 20 % of that the VAT of 40.00. The lines write
    // their country as bg, BG, cz or CZE while the documents use BG and CZ, so the two do not
    // match as plain text.
    EurowagCostLine diesel = costLine(u"1000000001:1"_s, u"CA1234BX"_s, EurowagImportCategory::fuel, 20000, 4000,
        u"1000000001"_s, u"bg"_s, u"Diesel"_s);
    diesel.quantity = 100.0;
    diesel.unit = u"litres"_s;
    diesel.unitPrice = 2.0;
    diesel.vatRatePercent = 20.0;
    diesel.date = QDateTime(QDate(2024, 2, 1), QTime(8, 15));
    EurowagCostLine adBlue = costLine(u"1000000001:2"_s, u"CA1234BX"_s, EurowagImportCategory::adBlue, 1000, 200,
        u"1000000001"_s, u"BG"_s, u"AdBlue"_s);
    adBlue.quantity = 10.0;
    adBlue.unit = u"litres"_s;
    adBlue.unitPrice = 1.0;
    EurowagCostLine toll = costLine(u"1000000002:1"_s, u"PB7777AA"_s, EurowagImportCategory::toll, 5000, 1050,
        u"1000000002"_s, u"cz"_s, u"D1 Praha"_s);
    EurowagCostLine fee = costLine(u"1000000006:1"_s, QString(), EurowagImportCategory::other, 400, 0,
        u"1000000006"_s, u"CZE"_s, u"Card fee"_s);
    // The zero VAT of this line means not stated, not a rate of zero; its document below says the
    // same with vatEstablished false.
    fee.vatKnown = false;
    fee.reviewNote = u"Fee without VAT line."_s;
    draft.costLines = {diesel, adBlue, toll, fee};
    // Summed from the lines instead of written out: net 20000 + 1000 + 5000 + 400 = 26400, VAT
    // 4000 + 200 + 1050 = 5250.
    for (const EurowagCostLine& line : draft.costLines) {
        draft.netCents += line.netCents;
        draft.vatCents += line.vatCents;
    }

    const auto document = [](const QString& number, const QString& file, EurowagDocumentType type, const QString& country,
                              qint64 net, qint64 vat, bool vatEstablished) {
        EurowagSourceDocument d;
        d.number = number;
        d.fileName = file;
        d.type = type;
        d.country = country;
        d.netCents = net;
        d.vatCents = vat;
        d.vatEstablished = vatEstablished;
        return d;
    };
    draft.documents = {document(u"1000000001"_s, u"fuel_1000000001.pdf"_s, EurowagDocumentType::fuelInvoice, u"BG"_s, 21000, 4200, true),
        document(u"1000000002"_s, u"toll_1000000002.pdf"_s, EurowagDocumentType::tollInvoice, u"CZ"_s, 5000, 1050, true),
        document(u"1000000006"_s, u"fees_1000000006.pdf"_s, EurowagDocumentType::feeInvoice, u"CZ"_s, 400, 0, false)};
    // The cover comes first and the fuel invoice second; largeDraft keeps exactly these two by
    // position. The other names repeat the fileName of their documents.
    for (const QString& name : {u"cover_BG1234567890.pdf"_s, u"fuel_1000000001.pdf"_s, u"toll_1000000002.pdf"_s,
             u"fees_1000000006.pdf"_s})
        draft.attachments.append({name, pdfBytes(name), {}, {}});
    // Gross per document: 21000 + 4200 = 25200, 5000 + 1050 = 6050, and 400 for the fee.
    draft.statements = {{u"1000000001"_s, 25200, 25200, 25200}, {u"1000000002"_s, 6050, 6050, 6050},
        {u"1000000006"_s, 400, 400, 400}};
    draft.coverColumnsConfirmed = true;
    return draft;
}

// The same package after the provider offset part of the fuel invoice: 52.00 invoiced but not
// open any more.
inline EurowagImportDraft settledDraft()
{
    EurowagImportDraft draft = sampleDraft();
    // Only the cover's row changes: 25200 - 20000 = 5200 cents are settled, while cost lines,
    // documents and draft totals still hold the full invoice.
    draft.statements[0] = {u"1000000001"_s, 25200, 20000, 20000};
    return draft;
}

// A VAT-financing document beside the costs.
inline EurowagImportDraft financedDraft()
{
    EurowagImportDraft draft = sampleDraft();
    EurowagSourceDocument financing;
    financing.number = u"1000000007"_s;
    financing.fileName = u"financing_1000000007.pdf"_s;
    financing.type = EurowagDocumentType::vatFinancing;
    financing.country = u"CZ"_s;
    financing.netCents = -98500;
    // -100000 + 1500 + 0 = -98500, the net of the document.
    financing.financing = EurowagFinancingSummary{-100000, 1500, 0, -98500};
    draft.documents.append(financing);
    draft.attachments.append({financing.fileName, pdfBytes(financing.fileName), {}, {}});
    EurowagCostLine commission;
    commission.key = u"1000000007:commission"_s;
    commission.category = EurowagImportCategory::other;
    commission.netCents = 1500;
    commission.documentNumber = u"1000000007"_s;
    commission.country = u"CZ"_s;
    commission.description = u"VAT financing commission"_s;
    draft.costLines.append(commission);
    // Only the commission counts as a cost, so the net goes from 26400 to 27900; the financed
    // -100000 stays in the document and its statement row.
    draft.netCents += 1500;
    draft.statements.append({u"1000000007"_s, -100000, 0, 0});
    return draft;
}

// `lines` fill-ups of 1.00 + 0.20 over `plates` plates in one fuel invoice, with the cover
// sheet and that invoice's PDF, fully payable but for one euro the provider offset.
inline EurowagImportDraft largeDraft(int lines, int plates, const QString& cover)
{
    // `plates` must not be zero when there are lines, as it divides the index below.
    EurowagImportDraft draft = sampleDraft();
    draft.coverReference = cover;
    draft.costLines.clear();
    // The loop adds to these, so the sums of the sample have to go first.
    draft.netCents = draft.vatCents = 0;
    for (int i = 0; i < lines; ++i) {
        EurowagCostLine line = costLine(u"1000000001:"_s + QString::number(i + 1),
            u"CA%1BX"_s.arg(1000 + i % plates), i % 10 == 0 ? EurowagImportCategory::adBlue : EurowagImportCategory::fuel,
            100, 20, u"1000000001"_s, i % 3 == 0 ? u"RO"_s : u"BG"_s, u"Diesel"_s);
        line.quantity = 0.5;
        line.unit = u"litres"_s;
        line.unitPrice = 2.0;
        line.vatRatePercent = 20.0;
        // The remainder keeps the day between 1 and 28, which is valid in February for any number
        // of lines.
        line.date = QDateTime(QDate(2024, 2, 1 + i % 28), QTime(8, i % 60));
        draft.netCents += line.netCents;
        draft.vatCents += line.vatCents;
        draft.costLines.append(line);
    }
    draft.documents = {draft.documents.front()};
    draft.documents[0].netCents = draft.netCents;
    draft.documents[0].vatCents = draft.vatCents;
    draft.attachments = draft.attachments.mid(0, 2);
    // Needs the sums of the loop, so it comes after them.
    draft.statements = {{u"1000000001"_s, draft.grossCents(), draft.grossCents() - 100, draft.grossCents() - 100}};
    return draft;
}

} // namespace quorvane::fueldrafts
