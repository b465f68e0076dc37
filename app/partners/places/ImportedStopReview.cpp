/*
 * Turns stops extracted from a document into review entries for the import form. Each stop is
 * scored against the address book; when a candidate is auto-selected, its address and any company
 * name it has replace the extracted text, and its address-book entry is applied to the stop's
 * times. The finished list is handed to the form in one call.
 */
#include "partners/api/ImportedStopReview.h"

#include "partners/api/SavedAddressStopTime.h"

namespace quorvane {

// The source check comes first because ids are searched only in the address book; a customer-saved
// id could otherwise hit an unrelated entry. Returns a copy or nothing.
std::optional<Address> addressBookEntryForCandidate(const QList<Address>& addressBook, const OcrAddressCandidate* candidate)
{
    if (!candidate || candidate->source != OcrAddressCandidateSource::globalAddress)
        return std::nullopt;
    for (const Address& entry : addressBook) {
        if (entry.id == candidate->id)
            return entry;
    }
    return std::nullopt;
}

namespace {

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

ImportStopReviewEntry reviewOf(const ExtractedStop& stop, const QList<Address>& addressBook, const QDateTime& now)
{
    ImportStopReviewEntry entry;
    // The company name is passed as the site name too, so it is also compared with the candidates'
    // street words.
    entry.outcome = scoreAddressCandidates(addressBook, stop.address, stop.companyName, stop.companyName);
    const OcrAddressCandidate* selected = entry.outcome.selectedCandidate();
    entry.extractedAddress = stop.address;
    entry.extractedCompanyName = stop.companyName;
    if (selected)
        entry.selectedCandidate = *selected;
    entry.reason = entry.outcome.reason;
    entry.autoSelected = selected != nullptr;

    entry.addressText = selected ? selected->address : stop.address;
    entry.companyNameText = selected && nonEmpty(selected->companyName) ? *selected->companyName
                                                                         : stop.companyName.value_or(QString());
    entry.commentText = stop.comment.value_or(QString());
    entry.reference = stop.reference;
    entry.stopTypeName = stop.typeName;

    // An extracted slot end forces the slot type, whatever timeType the stop carries.
    const std::optional<ActivityTimeType> timeType = stop.slotEndTime ? std::optional(ActivityTimeType::slot) : stop.timeType;
    std::optional<QTime> slotEnd;
    if (timeType == ActivityTimeType::slot && stop.slotEndTime)
        slotEnd = QTime(stop.slotEndTime->time().hour(), stop.slotEndTime->time().minute());

    StopPlaceRow row;
    row.address = entry.addressText;
    row.companyName = entry.companyNameText;
    row.time = StopTimeChoice{stop.dateTime, timeType, slotEnd, false};
    if (const std::optional<Address> saved = addressBookEntryForCandidate(addressBook, selected))
        row = applySavedAddressToActivityRow(*saved, std::move(row), true, now);

    // Only time values are read back from row; address and company were fixed above. A slot end is
    // kept only for the slot type.
    entry.dateTime = row.time.dateTime;
    entry.timeType = row.time.timeType ? row.time.timeType : timeType;
    entry.slotEnd = entry.timeType == ActivityTimeType::slot ? row.time.slotEnd : std::nullopt;
    return entry;
}

} // namespace

void prefillImportedStopReview(DocumentImportForm& form, const QList<ExtractedStop>& stops,
                               const QList<Address>& addressBook, const QDateTime& now)
{
    QList<ImportStopReviewEntry> entries;
    entries.reserve(stops.size());
    for (const ExtractedStop& stop : stops)
        entries.append(reviewOf(stop, addressBook, now));
    form.setStopReview(std::move(entries));
}

void resetImportForm(DocumentImportForm& form)
{
    // Keep the release of the row listeners ahead of clearing the row lists.
    form.clearTextFields();
    form.clearSelections();
    form.releaseRowListeners();
    form.clearRowLists();
}

void replaceImportStops(DocumentImportForm& form, QList<ImportStopReviewEntry> entries)
{
    form.setStopReview(std::move(entries));
}

} // namespace quorvane
