/*
 * Builds fixed, repeatable input for timing: dates, prices and plates follow from constants and
 * the loop index, with no clock or random source. The document set is made on first use and then
 * shared read-only by reference, while the company is a fresh value for each call. The notes
 * borrow their lines from the invoices, so the invoices have to be built first.
 */
#pragma once

// The documents the invoicing benchmarks run over: 10,000 invoices of three lines on five plates,
// spread over a year in six statuses, and 500 debit and 500 credit notes; and the company the PDF
// benchmarks issue their documents as.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QStringList>

namespace quorvane::benchmarks {

using namespace Qt::StringLiterals;

inline const QStringList kPlates{u"CA1234AB"_s, u"PB5678KK"_s, u"CB1111AA"_s, u"E2222BB"_s, u"X3333CC"_s};

struct Documents {
    QList<Invoice> invoices;
    QList<DebitNote> debitNotes;
    QList<CreditNote> creditNotes;
};

inline const Documents& documents()
{
    // The first caller pays for building the whole set; later calls return the same object.
    static const Documents made = [] {
        Documents d;
        // Midnight UTC on 1 January 2025, in microseconds; the LL suffix keeps the product in 64
        // bits.
        const Instant base = Instant::fromUtcMicros(1'735'689'600LL * 1'000'000);
        for (int i = 0; i < 10'000; ++i) {
            Invoice row;
            row.id = u"inv-%1"_s.arg(i);
            row.invoiceNumber = u"%1"_s.arg(2025000000 + i);
            // 300 is a multiple of both 6 and 3, so a client keeps one status and one currency:
            // client 7 has status value 1 and EUR on each of its invoices.
            row.clientName = u"Client %1"_s.arg(i % 300);
            row.issueDate = base.addSecs(qint64(i % 365) * 86400);
            row.dueDate = row.issueDate.addSecs(30 * 86400);
            row.createdAt = base.addSecs(i * 60);
            row.status = InvoiceStatus(i % 6);
            row.currency = i % 3 ? u"EUR"_s : u"BGN"_s;
            row.taxRate = 20;
            for (int l = 0; l < 3; ++l) {
                InvoiceLineItem line;
                line.position = l;
                // The remainder wraps: invoice 4 gets plates 4, 0 and 1, three different ones.
                line.description = u"Sofia - Berlin "_s + kPlates[(i + l) % kPlates.size()];
                line.itemType = l == 0 ? u"transport"_s : u"fuel"_s;
                line.quantity = 1;
                line.unitPrice = 100 + i % 50;
                row.items.append(line);
            }
            d.invoices.append(row);
        }
        for (int i = 0; i < 500; ++i) {
            DebitNote debit;
            debit.id = u"d-%1"_s.arg(i);
            debit.debitNoteNumber = u"D%1"_s.arg(i);
            debit.issueDate = base.addSecs(qint64(i) * 3600);
            debit.dueDate = debit.issueDate;
            debit.currency = u"EUR"_s;
            debit.items = d.invoices[i].items;
            d.debitNotes.append(debit);
            CreditNote credit;
            credit.id = u"c-%1"_s.arg(i);
            credit.creditNoteNumber = u"C%1"_s.arg(i);
            credit.issueDate = debit.issueDate;
            credit.currency = u"BGN"_s;
            // Shifted by one, so debit and credit note i carry different lines; the highest
            // invoice index read is 500.
            credit.items = d.invoices[i + 1].items;
            d.creditNotes.append(credit);
        }
        return d;
    }();
    return made;
}

inline CompanyProfile issuingCompany()
{
    CompanyProfile p;
    p.companyName = u"Превоз ЕООД"_s;
    p.vatNumber = u"BG123456789"_s;
    p.address = u"ул. Витоша 1"_s;
    p.city = u"София"_s;
    p.postalCode = u"1000"_s;
    p.countryCode = u"BG"_s;
    return p;
}

} // namespace quorvane::benchmarks
