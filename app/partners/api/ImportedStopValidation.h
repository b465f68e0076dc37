#pragma once

// The address steps of filling the work-order editor from an extracted document: which imported
// stops become rows in which first state, which of them still need a position, and the
// validation of those in the background, whose answers reach a row only while it is unchanged.
// The editor takes part through ImportedStopEditor, so this library needs none of its types.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "partners/api/StopResolution.h"
#include "partners/api/AddressCandidateScoring.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class StopAddressValidator;

// One stop of the imported form, as far as its address is concerned.
struct ImportedStop {
    QString address;
    QString companyName;
    QString comment;
    QString reference;
    // "loading", "unloading", "midpoint"; anything else is taken as loading.
    QString activityType;
    // The address-book entry the import chose for the stop, if any.
    std::optional<OcrAddressCandidate> candidate;
    // The appointment read from the document, carried into the row as it is.
    std::optional<Instant> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
};

// What becomes of one imported stop: the fields of its editor row and whether it still needs a
// validation job.
struct ImportedStopRowPlan {
    // The stop's index in the imported form.
    qint64 sourceIndex = 0;
    ActivityType activity = ActivityType::loading;
    QString address;
    std::optional<QString> companyName;
    std::optional<QString> comment;
    std::optional<QString> reference;
    std::optional<Instant> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
    std::optional<QString> placeId;
    std::optional<LatLng> location;
    ActivityAddressResolutionState state = ActivityAddressResolutionState::reviewRequired;
    std::optional<QString> issue;
    // The import's candidate matched the stop and was kept.
    bool fromAddressBook = false;
    bool needsValidation = true;
};

ActivityType importedActivityType(const QString& text);
// The candidate belongs to this stop: trimmed addresses equal and, when both name a company, the
// trimmed company names equal.
bool candidateMatchesStop(const OcrAddressCandidate& candidate, const QString& address,
                          const std::optional<QString>& companyName);
// The rows of the imported stops, in order; stops with an empty address make no row. A kept
// candidate places its row (resolved, or "invalid-coordinates" for review without a valid
// position); the others are for review with "address-not-resolved" and need a validation job.
QList<ImportedStopRowPlan> planImportedStops(const QList<ImportedStop>& stops);

// "Could not validate address: <the first 50 characters, then "...">. Please verify manually."
QString importedStopFailureMessage(const QString& address, Language language);

// The editor as the import's validation sees it.
class ImportedStopEditor {
public:
    struct RowView {
        QString address;
        qint64 addressRevision = 0;
        std::optional<LatLng> location;
    };
    struct PlaceFound {
        QString address;
        std::optional<QString> countryCode;
        std::optional<QString> placeId;
        LatLng position;
    };

    virtual ~ImportedStopEditor() = default;
    virtual QList<RowView> rows() const = 0;
    virtual qint64 currentImportGeneration() const = 0;
    virtual bool isShown() const = 0;
    // The row becomes resolved at the place, without scheduling a route.
    virtual void applyResolvedPlace(qint64 index, const PlaceFound& place) = 0;
    // The row needs review for `issue`; its place id, position and country code go, no route is
    // scheduled.
    virtual void markForReview(qint64 index, const QString& issue) = 0;
    // The stop's address field shows `text`, nothing selected; an index without a field is ignored.
    virtual void setAddressFieldText(qint64 index, const QString& text) = 0;
    // The orange four-second message of importedStopFailureMessage.
    virtual void showAddressNotValidated(const QString& address) = 0;
    virtual void calculateRouteFromFirstLeg() = 0;
};

// One job: validates the job's address against the address book and writes the answer into its
// row while the row is current (same generation, index, revision and address text). A job from
// the address book whose row already has a valid position does nothing. Never throws.
QCoro::Task<void> validateImportedStop(PendingStopValidation job, StopAddressValidator& validator,
                                       QList<Address> addressBook, ImportedStopEditor& editor);

// Runs every job at once and, when all have ended, starts the route from the first leg if more
// than one row has a valid position and a job belongs to the current import.
QCoro::Task<void> finishImportedStopValidation(QList<PendingStopValidation> jobs, StopAddressValidator& validator,
                                               QList<Address> addressBook, ImportedStopEditor& editor);

} // namespace quorvane
