/*
 * Plans editor rows for imported stops, then looks up the addresses that still lack a position.
 * planImportedStops runs first and without waiting; it settles a row at once when the stop's
 * address book candidate matches and has valid coordinates. finishImportedStopValidation later
 * starts one validateImportedStop per job, waits for them all and may ask the editor for a route.
 * The jobs share the editor, whose rows can change while a lookup is under way, so an answer is
 * checked against the current rows before it is written.
 */
#include "partners/api/ImportedStopValidation.h"

#include "core/util/GeoMath.h"
#include "core/util/TextHelpers.h"
#include "partners/api/StopAddressValidator.h"

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {
namespace importedStopValidationTexts {
constexpr TextPair notValidated{"Could not validate address: ", "Адресът не можа да бъде проверен: "};
constexpr TextPair verifyManually{". Please verify manually.", ". Моля, проверете го ръчно."};
} // namespace importedStopValidationTexts

// Counted in QString's UTF-16 units. The dots come on top, so a cut address takes 53.
constexpr qsizetype kShownAddressLength = 50;
} // namespace

// The comparison is exact: "Unloading" with a capital, an empty text or an unknown word all end as
// loading.
ActivityType importedActivityType(const QString& text)
{
    if (text == QLatin1String("unloading"))
        return ActivityType::unloading;
    if (text == QLatin1String("midpoint"))
        return ActivityType::midpoint;
    return ActivityType::loading;
}

// Addresses must be equal after trimming, case included. The company name decides only when both
// sides have one; if either is missing, the address alone is enough.
bool candidateMatchesStop(const OcrAddressCandidate& candidate, const QString& address,
                          const std::optional<QString>& companyName)
{
    if (candidate.address.trimmed() != address.trimmed())
        return false;
    if (candidate.companyName && companyName)
        return candidate.companyName->trimmed() == companyName->trimmed();
    return true;
}

// A stop with an empty address gets no plan, so a plan's place in the list can differ from its
// stop's. sourceIndex keeps the link: of stops 0, 1 and 2 with 1 empty, the two plans carry 0 and
// 2.
QList<ImportedStopRowPlan> planImportedStops(const QList<ImportedStop>& stops)
{
    QList<ImportedStopRowPlan> plans;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const ImportedStop& stop = stops[i];
        if (stop.address.isEmpty())
            continue;
        ImportedStopRowPlan plan;
        plan.sourceIndex = i;
        plan.activity = importedActivityType(stop.activityType);
        plan.address = stop.address;
        plan.companyName = stop.companyName.isEmpty() ? std::nullopt : std::optional<QString>(stop.companyName);
        plan.comment = trimToNull(stop.comment);
        plan.reference = trimToNull(stop.reference);
        plan.dateTime = stop.dateTime;
        plan.timeType = stop.timeType;
        plan.slotEnd = stop.slotEnd;
        // Takes the plan's company name, where empty has already become nullopt. An empty string
        // here would be compared with the candidate's company and reject the match.
        const bool kept = stop.candidate && candidateMatchesStop(*stop.candidate, stop.address, plan.companyName);
        if (kept) {
            plan.fromAddressBook = true;
            plan.placeId = trimToNull(stop.candidate->placeId);
            // A position needs both numbers; with one missing the plan's location is left unset.
            if (stop.candidate->lat && stop.candidate->lng) {
                LatLng at;
                at.latitude = *stop.candidate->lat;
                at.longitude = *stop.candidate->lng;
                plan.location = at;
            }
            // As the editor's rows do: resolved without a valid position is for review.
            if (isValidLatLng(plan.location)) {
                plan.state = ActivityAddressResolutionState::resolved;
            } else {
                plan.state = ActivityAddressResolutionState::reviewRequired;
                plan.issue = QStringLiteral("invalid-coordinates");
            }
        } else {
            plan.state = ActivityAddressResolutionState::reviewRequired;
            plan.issue = QString::fromLatin1(kAddressNotResolvedIssue);
        }
        // A kept candidate with a missing or invalid position still goes to validation, though its
        // row is marked as coming from the address book.
        plan.needsValidation = !(kept && isValidLatLng(plan.location));
        plans.append(std::move(plan));
    }
    return plans;
}

QString importedStopFailureMessage(const QString& address, Language language)
{
    const QString shown = address.size() > kShownAddressLength ? address.left(kShownAddressLength) + QStringLiteral("...")
                                                               : address;
    return importedStopValidationTexts::notValidated.pick(language) + shown + importedStopValidationTexts::verifyManually.pick(language);
}

// The job is taken by value, as the coroutine reads it again after the wait. The validator and the
// editor are references and must outlive the task.
QCoro::Task<void> validateImportedStop(PendingStopValidation job, StopAddressValidator& validator,
                                       QList<Address> addressBook, ImportedStopEditor& editor)
{
    try {
        // A candidate row that already has a valid position needs no lookup. The index is checked
        // first, since the rows may have changed since the job was made.
        if (job.resolvedByCandidate) {
            const auto rows = editor.rows();
            if (job.index >= 0 && job.index < rows.size() && isValidLatLng(rows[job.index].location))
                co_return;
        }
        const AddressResolution resolution =
            co_await validator.validateStopAddress(job.address, std::nullopt, std::move(addressBook));
        // Reads the generation and the rows anew at each call, so it must be called after the wait
        // and again after any editor call that could change them.
        const auto current = [&] {
            return isStopLookupStillCurrent(editor.currentImportGeneration(), editor.rows(), job.addressRevision,
                                            job.generation, job.address, job.index);
        };
        if (isResolvedWithCoordinates(resolution)) {
            if (!current())
                co_return;
            ImportedStopEditor::PlaceFound place;
            // A row filled from the address book keeps the text it has now; the lookup adds just
            // its position, country and place id.
            const bool keepOwnText = job.resolvedByCandidate || !resolution.formattedAddress;
            place.address = keepOwnText ? editor.rows()[job.index].address : *resolution.formattedAddress;
            place.countryCode = resolution.countryCode;
            place.placeId = resolution.placeId;
            place.position.latitude = *resolution.lat;
            place.position.longitude = *resolution.lng;
            editor.applyResolvedPlace(job.index, place);
            if (!job.resolvedByCandidate)
                editor.setAddressFieldText(job.index, resolution.formattedAddress.value_or(job.address));
            co_return;
        }
        // The message needs a visible editor, but the mark for review does not. The row is checked
        // again before marking, because showing the message is a call into the editor.
        if (editor.isShown() && current())
            editor.showAddressNotValidated(job.address);
        if (current())
            editor.markForReview(job.index, resolution.errorKey.value_or(QString::fromLatin1(kAddressNotResolvedIssue)));
    } catch (...) {
        // A failed job leaves its row for review as it is.
    }
}

// Takes about as long as the slowest lookup, not the sum. validateImportedStop swallows what its
// own body throws, so one failed lookup does not keep the rest from being waited for.
QCoro::Task<void> finishImportedStopValidation(QList<PendingStopValidation> jobs, StopAddressValidator& validator,
                                               QList<Address> addressBook, ImportedStopEditor& editor)
{
    // The tasks start as they are made, so the jobs run side by side; then each is waited for.
    std::vector<QCoro::Task<void>> running;
    running.reserve(size_t(jobs.size()));
    for (const PendingStopValidation& job : std::as_const(jobs))
        running.push_back(validateImportedStop(job, validator, addressBook, editor));
    for (QCoro::Task<void>& task : running)
        co_await task;
    // Counts over all the editor's rows, not just those with a job, so rows placed from the
    // address book count too.
    int placed = 0;
    for (const ImportedStopEditor::RowView& row : editor.rows())
        placed += isValidLatLng(row.location) ? 1 : 0;
    const qint64 generation = editor.currentImportGeneration();
    const bool anyCurrent = std::any_of(jobs.cbegin(), jobs.cend(),
                                        [&](const PendingStopValidation& job) { return isCurrentGeneration(job, generation); });
    // A route takes at least two placed rows. The generation is read after the waits, so jobs of a
    // replaced import ask for no route; an empty job list asks for none either, as any_of is false
    // on it.
    if (placed > 1 && anyCurrent)
        editor.calculateRouteFromFirstLeg();
}

} // namespace quorvane
