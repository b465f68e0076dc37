/*
 * Runs an action over a list of work orders one at a time and turns what an item throws into
 * counts and error lines. updateWorkOrderStatuses and exportWorkOrderPdfs supply the work for one
 * item as a lambda and leave the loop to runBulkPerItem, so an item reports failure by throwing
 * and success by returning.
 */
#include "work_orders/bulk/BulkWorkOrderService.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace quorvane {

BulkOutcome bulkOutcome(const BulkOperationResult& result)
{
    // For an empty run both tests hold (0 of 0), so this one has to come first to give
    // allSucceeded.
    if (result.succeeded == result.total && result.failed == 0)
        return BulkOutcome::allSucceeded;
    if (result.failed == result.total && result.succeeded == 0)
        return BulkOutcome::allFailed;
    return BulkOutcome::mixed;
}

QString bulkItemFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        return u"Exception: "_qs + error.message();
    } catch (...) {
        return failureText(failure);
    }
}

// The parameters are held by value because the coroutine may resume after the caller's arguments
// are gone. Keeping `work` in this frame also keeps the captures of its lambda coroutine alive
// through each wait.
QCoro::Task<BulkOperationResult> runBulkPerItem(QList<Trip> trips, BulkItemWork work, BulkFailureText describe)
{
    BulkOperationResult result;
    result.total = static_cast<int>(trips.size());
    for (const Trip& trip : trips) {
        QString failure;
        try {
            co_await work(trip);
        } catch (...) {
            failure = describe ? describe(std::current_exception()) : failureText(std::current_exception());
        }
        // A null string marks success, so `describe` must return a non-null text; an empty but
        // non-null one still counts as a failure.
        if (failure.isNull()) {
            ++result.succeeded;
        } else {
            ++result.failed;
            // Both values go in with one arg call, so a "%2" inside a trip number is not taken for
            // a placeholder.
            result.errors.append(u"Trip %1: %2"_qs.arg(trip.tripNumber, failure));
        }
    }
    co_return result;
}

QString bulkStatusConfirmationMessage(const QString& newStatus, int count, bool bulgarian)
{
    if (bulgarian)
        return u"Обнови статуса на \"%1\" за %2 заявка(и)?"_qs.arg(newStatus).arg(count);
    return u"Update status to \"%1\" for %2 work order(s)?"_qs.arg(newStatus).arg(count);
}

QCoro::Task<BulkOperationResult> updateWorkOrderStatuses(TripsRepository& repository, QList<Trip> trips,
                                                         QString newStatus, BulkItemWork captureGpsActuals,
                                                         std::optional<AsyncGuard::Ticket> owner)
{
    // The lambda copies this pointer, so the repository must outlive the returned task.
    TripsRepository* store = &repository;
    // Tasks are named before their wait: GCC 12 destroys a by-value argument of an awaited call twice.
    QCoro::Task<BulkOperationResult> run = runBulkPerItem(std::move(trips), [store, newStatus, captureGpsActuals, owner](const Trip& trip) -> QCoro::Task<void> {
        throwIfOwnerGone(owner);
        QCoro::Task<Trip> write = newStatus == u"completed" ? store->completeTrip(trip.id)
                                                            : store->updateTripStatus(trip.id, newStatus);
        const Trip updated = co_await write;
        // The owner may expire during the write. The item then counts as failed although its
        // status was written, and the capture is not started.
        throwIfOwnerGone(owner);
        if (captureGpsActuals && isTripCompleted(updated)) {
            // The status change stands whatever the capture of its GPS actuals does.
            try {
                co_await captureGpsActuals(updated);
            } catch (...) {
            }
        }
    }, bulkItemFailureText);
    co_return co_await run;
}

QString currentLanguageCode(const QString& code)
{
    static const QHash<QString, QString> replaced{{u"iw"_qs, u"he"_qs}, {u"in"_qs, u"id"_qs}, {u"ji"_qs, u"yi"_qs},
        {u"jw"_qs, u"jv"_qs}, {u"mo"_qs, u"ro"_qs}};
    // The match is exact and case-sensitive: "iw" gives "he", while "IW" comes back unchanged.
    return replaced.value(code, code);
}

QString workOrderPdfTempFileName(const QString& tripNumber, Instant now)
{
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]"_qs);
    QString number = tripNumber;
    number.replace(unsafe, u"_"_qs);
    // "A/12 b" at 1700000000123456 microseconds gives "trip_A_12_b_1700000000123.pdf". The cleaned
    // number holds no "%", so the second arg call cannot hit it.
    return u"trip_%1_%2.pdf"_qs.arg(number).arg(now.microsSinceEpoch() / 1000);
}

QCoro::Task<BulkOperationResult> exportWorkOrderPdfs(QList<Trip> trips, WorkOrderPdfExportSteps steps)
{
    QCoro::Task<BulkOperationResult> run = runBulkPerItem(std::move(trips), [steps](const Trip& trip) -> QCoro::Task<void> {
        const std::optional<QString> address = co_await steps.generateAndStore(trip);
        if (!address || address->isEmpty())
            throw StateError(QString::fromLatin1(workOrderPdfNotStored));
        const std::optional<QByteArray> bytes = co_await steps.download(*address);
        if (!bytes || bytes->isEmpty())
            throw StateError(QString::fromLatin1(workOrderPdfNotDownloaded));
        if (!steps.clock)
            throw ArgumentError(u"The PDF export needs a clock"_qs);
        if (steps.tempFolder.isEmpty())
            throw StateError(u"There is no private folder to write the PDF in"_qs);
        const QString path = QDir(steps.tempFolder).filePath(workOrderPdfTempFileName(trip.tripNumber, steps.clock->now()));
        // QSaveFile puts the content under the final name only on commit, so a failed write leaves
        // no partial PDF there, and the file is opened only after the commit.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
            throw StateError(u"Could not write %1: %2"_qs.arg(path, file.errorString()));
        if (steps.openFile)
            steps.openFile(path);
    });
    co_return co_await run;
}

} // namespace quorvane
