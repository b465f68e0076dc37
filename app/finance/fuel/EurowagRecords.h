#pragma once

// The records that reading a Eurowag package gives: the supporting documents with their printed
// totals, one cost line per transaction in integer euro cents, the cover sheet's statement rows,
// and the package draft with its fingerprint. Every amount is a signed 64-bit count of cents.

#include "documents/api/AttachmentFiles.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quorvane {

// The one failure of reading a Eurowag package: an English sentence that names the file or the
// document, shown behind the import's own translated prefix.
class EurowagImportError : public std::runtime_error {
public:
    explicit EurowagImportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    // A refusal with its text in both languages.
    explicit EurowagImportError(const TextPair& message)
        : std::runtime_error(message.en), m_message(message.english()), m_bulgarian(message.bulgarian())
    {}
    const QString& message() const { return m_message; }
    // The text in `language`; a refusal written in English only (one naming a document) as it is.
    QString message(Language language) const
    {
        return language == Language::bulgarian && !m_bulgarian.isEmpty() ? m_bulgarian : m_message;
    }

private:
    QString m_message;
    QString m_bulgarian;
};

// EurowagDocumentType and EurowagImportCategory (in the order the invoice composition groups its
// lines by) are the catalogue's.

// The printed figures of a VAT-financing document.
struct EurowagFinancingSummary {
    qint64 principalCents = 0;      // negative as printed
    qint64 commissionNetCents = 0;  // positive
    qint64 commissionVatCents = 0;  // always 0: reverse charge
    qint64 printedTotalCents = 0;   // principal + commission
};

struct EurowagSourceDocument {
    QString number;
    QString fileName;
    EurowagDocumentType type = EurowagDocumentType::fuelInvoice;
    QString country;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    bool vatEstablished = false;
    std::optional<EurowagFinancingSummary> financing;

    // What the cover sheet must list for the document: the financed principal, else net + VAT.
    qint64 coverAmountCents() const { return financing ? financing->principalCents : netCents + vatCents; }
    qint64 packageNetCents() const { return financing ? financing->commissionNetCents : netCents; }
    qint64 packageVatCents() const { return financing ? financing->commissionVatCents : vatCents; }
    // "<number> | <type> | <country>"
    QString summaryText() const;
};

struct EurowagCostLine {
    QString key;          // "<document>:<n>", "<document>:commission" or "<document>:review"
    QString plate;        // normalised; empty when the row names no vehicle
    EurowagImportCategory category = EurowagImportCategory::other;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    QString documentNumber;
    QString country;
    QString description;
    bool vatKnown = true;
    std::optional<double> quantity;   // litres, fuel rows only
    std::optional<QString> unit;      // "litres" exactly when there is a quantity
    std::optional<double> unitPrice;
    std::optional<double> vatRatePercent;
    std::optional<QDateTime> date;    // local time
    QString reviewNote;
};

struct ParsedEurowagDocument {
    EurowagSourceDocument source;
    QList<EurowagCostLine> lines;
};

// One document row of the cover sheet.
struct EurowagStatementSummary {
    QString document;
    qint64 invoicedCents = 0;
    qint64 balanceCents = 0;
    qint64 payableCents = 0;

    // invoiced >= balance >= payable >= 0
    bool consistent() const;
    bool fullyPayable() const { return invoicedCents == balanceCents && balanceCents == payableCents; }
    // "<document>: invoiced EUR 100.00, balance EUR 25.00, payable EUR 25.00."
    QString describe() const;
};

struct EurowagImportDraft {
    QString coverReference;
    QDate issueDate;
    QDate dueDate;
    QString supplierName;
    QString supplierTaxId;
    QString currency;
    qint64 netCents = 0;
    qint64 vatCents = 0;
    QList<EurowagSourceDocument> documents;
    QList<NamedFileBytes> attachments;
    QList<EurowagCostLine> costLines;
    QStringList reviewNotes;
    QList<EurowagStatementSummary> statements;
    bool requiresReview = false;
    bool coverColumnsConfirmed = false;

    qint64 grossCents() const { return netCents + vatCents; }
    qint64 statementInvoicedCents() const;
    qint64 statementBalanceCents() const;
    qint64 statementPayableCents() const;
    bool hasFinancing() const;
    // No financing, confirmed columns and every statement row consistent.
    bool hasProviderSettlement() const;
    // What the provider settled or offset before the statement: gross - balance, when it may be assumed.
    qint64 providerSettlementCents() const;
    double grossAmount() const { return static_cast<double>(grossCents()) / 100.0; }

    // 64 lower-case hexadecimal digits that identify one package, whatever the order of its lines.
    QString fingerprint() const;
    // "[EUROWAG_IMPORT_V1:<fingerprint>]", kept in the notes of the invoice it became.
    QString marker() const;
    // Whether an invoice's notes carry this package's marker.
    bool isImportOf(const std::optional<QString>& invoiceNotes) const;
};

// The documents with a financing summary, in document order, each {"document", "principal_cents",
// "commission_net_cents", "commission_vat_cents", "printed_total_cents"}: as the fingerprint and
// the invoice's financing note list them.
nlohmann::ordered_json eurowagFinancingDocuments(const EurowagImportDraft& draft);

} // namespace quorvane
