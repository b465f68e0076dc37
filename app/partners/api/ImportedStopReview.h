#pragma once

// The review form of a work order read from a document, as far as this area fills it: the stops
// with the saved place the address book offers for each, and the reset that comes before a new
// extraction is copied in. The form itself belongs to the document reading; it takes part
// through DocumentImportForm, so this library needs none of its types.

#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "partners/api/AddressCandidateScoring.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace quorvane {

// A stop of an extracted work order as the reading hands it over.
struct ExtractedStop {
    // The stop type's name as read ("loading", "unloading", "midpoint" …), kept as it is.
    QString typeName;
    QString address;
    std::optional<QString> companyName;
    std::optional<QString> reference;
    std::optional<QDateTime> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QDateTime> slotEndTime;
    std::optional<QString> comment;
};

// One stop of the review: what the document said, what the address book offered, the texts the
// user edits, and the stop's time as its row takes it.
struct ImportStopReviewEntry {
    QString extractedAddress;
    std::optional<QString> extractedCompanyName;
    AddressCandidateOutcome outcome;
    std::optional<OcrAddressCandidate> selectedCandidate;
    std::optional<QString> reason;
    bool autoSelected = false;
    // The editable texts.
    QString addressText;
    QString companyNameText;
    QString commentText;
    std::optional<QString> reference;
    QString stopTypeName;
    std::optional<QDateTime> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
};

// The document-import form as seen from here.
class DocumentImportForm {
public:
    virtual ~DocumentImportForm() = default;
    // The eight text fields (the parties' names, custom payment days, plates, driver, price).
    virtual void clearTextFields() = 0;
    // The seven selections (currency, both matched parties, truck, trailer, driver, payment term).
    virtual void clearSelections() = 0;
    // The listeners of the row objects of the first three row lists.
    virtual void releaseRowListeners() = 0;
    // Every row list, the per-stop review among them.
    virtual void clearRowLists() = 0;
    // The per-stop review becomes `entries`, in their order; the editable texts of the previous
    // review are released first.
    virtual void setStopReview(QList<ImportStopReviewEntry> entries) = 0;
};

// The address-book entry behind a candidate: only an address-book candidate, by its id.
std::optional<Address> addressBookEntryForCandidate(const QList<Address>& addressBook, const OcrAddressCandidate* candidate);

// Rebuilds the form's stop review from the extracted stops: each stop scored against the address
// book (its company name counting as company and site), the selected place's address and company
// name as the editable texts, and the stop's time filled from the selected address-book entry the
// way a chosen saved address fills a stop row (an imported midnight counts as no time). `now` is
// the local time the saved preference is made concrete from.
void prefillImportedStopReview(DocumentImportForm& form, const QList<ExtractedStop>& stops,
                               const QList<Address>& addressBook, const QDateTime& now);

// Before an extraction is copied in: texts and selections cleared, row listeners released while
// their rows still exist, then every list emptied.
void resetImportForm(DocumentImportForm& form);
// The per-stop review becomes `entries`, in their order.
void replaceImportStops(DocumentImportForm& form, QList<ImportStopReviewEntry> entries);

} // namespace quorvane
