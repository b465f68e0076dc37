#pragma once

// The templates of Eurowag's supporting documents: fuel invoices, SAP, NAV4 and Austrian toll
// invoices and statements, toll payment requests, service-fee invoices and VAT financing. Each
// document's text is recognised by its template markers, its printed totals and every transaction
// row of its annex are read into cents, and the two must reconcile to the cent, or the reading
// ends with an EurowagImportError that names the document. Pure: no state between calls.

#include "finance/fuel/EurowagRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// A document's file name and its whole extracted text.
struct EurowagSourceText {
    QString fileName;
    QString text;
};

// One transaction while a document is read; its VAT is set once the rows are complete.
struct EurowagTransactionRow {
    QString plate;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    std::optional<QDateTime> date;
    QString description;
    QString country;
    EurowagImportCategory category = EurowagImportCategory::other;
    std::optional<double> quantity;
    std::optional<double> unitPrice;
    std::optional<double> vatRatePercent;
};

// Shares `totalVatCents` over the rows in proportion to their net (exact 128-bit products), the
// cents left over going to the largest remainders, ties to the earlier row. `totalNetCents` is at
// least 1 and the sum of the rows' net.
void allocateVatByLargestRemainder(QList<EurowagTransactionRow>& rows, qint64 totalVatCents, qint64 totalNetCents);

// `lines` are splitSourceLines of the text; `documentNumber` is the number under which the cover
// sheet lists the document and `coverCountry` the country of its cover row.
ParsedEurowagDocument parseEurowagDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry);
ParsedEurowagDocument parseTollDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry);
ParsedEurowagDocument parseVatFinancingDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry);
// One review line of the whole document, for a document that the strict readers refused. Never fails.
ParsedEurowagDocument parseReviewFallbackDocument(const EurowagSourceText& source, const QStringList& lines,
    const QString& documentNumber, const QString& coverCountry, qint64 coverAmountCents);

} // namespace quorvane
