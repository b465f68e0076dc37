#pragma once

// The reading of the model's answer for a transport document: the JSON repaired when it was cut
// off, every member read with the tolerance real answers need, stops, plates, the work-order
// number and the two parties put right by fixed rules, each repair written as a note; and the
// check of what was read.

#include "extraction/InvoiceFieldReading.h"
#include "extraction/api/TripOcrData.h"

#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// One parse at a time per parser: its notes are cleared by each parse and copied into its record.
class TripReplyParser {
public:
    // None when the answer cannot be read as a work order.
    std::optional<TripOcrData> parse(const QString& reply, const std::optional<QString>& pdfTextHint);

private:
    QStringList m_notes;
};

OcrCheckResult validateTripOcrData(const TripOcrData& data);

// Closes an open string, then every open list, then every open object.
QString repairTruncatedJson(const QString& text);
std::optional<Instant> parseStopDateTime(const QString& text);
// (address, company name): a street written as the company is moved into the address.
std::pair<QString, std::optional<QString>> separateCompanyAndAddress(const std::optional<QString>& companyName,
    const QString& address);

// The two parties' corrections by the labels of the document's text (its summary and PDF text).
// Each writes its note into `notes`.
std::optional<TripOcrParty> correctSupplierParty(const std::optional<TripOcrParty>& supplier, const QString& context,
    QStringList& notes);
std::optional<TripOcrParty> correctRecipientParty(const QString& context, const std::optional<TripOcrParty>& recipient,
    QStringList& notes);
using TripParties = std::pair<std::optional<TripOcrParty>, std::optional<TripOcrParty>>;
// (recipient, supplier) in both.
TripParties swapPartiesByLabels(const QString& context, const std::optional<TripOcrParty>& recipient,
    const std::optional<TripOcrParty>& supplier, QStringList& notes);
TripParties applyContractRoles(const QString& context, const std::optional<TripOcrParty>& recipient,
    const std::optional<TripOcrParty>& supplier, QStringList& notes);
std::optional<TripOcrParty> mergeSameCompanyDetails(const std::optional<TripOcrParty>& replyRecipient,
    const std::optional<TripOcrParty>& supplier);
// Missing, or nothing but white space.
bool isBlank(const std::optional<QString>& text);
// The trimmed text; none when blank.
std::optional<QString> nonBlankTrimmed(const std::optional<QString>& text);
// Lower case, without quotes, single blanks.
QString normaliseCompanyForCompare(const QString& name);
// Equal when normalised, or the longer holds the shorter of at least 4 characters.
bool isSameCompanyName(const QString& a, const QString& b);

} // namespace quorvane
