#pragma once

// The per-item work of the bulk actions on selected work orders: one work order after the other,
// each failure one error line, the run going on; the status change, the PDF export and the
// texts of their confirmation and summary.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

struct BulkOperationResult {
    int succeeded = 0;
    int failed = 0;
    int total = 0;
    // One "Trip <trip number>: <error text>" per failed work order, in input order.
    QStringList errors;
    // Filled by the deletion only.
    QList<QString> succeededIds;
};

enum class BulkOutcome { allSucceeded, allFailed, mixed };
// All succeeded (an empty run included), nothing succeeded, or a mix: the summary's icon.
BulkOutcome bulkOutcome(const BulkOperationResult& result);

using BulkItemWork = std::function<QCoro::Task<void>(const Trip& trip)>;
// The error text of one failed item: the application's own plain failures read "Exception: "
// and their message, as the summary has always shown them; others their text form.
QString bulkItemFailureText(const std::exception_ptr& failure);

using BulkFailureText = QString (*)(const std::exception_ptr& failure);
// Runs `work` for each work order in order, each awaited before the next; a failure's line is
// "Trip <number>: " and `describe` of it (the plain text form when none is given).
QCoro::Task<BulkOperationResult> runBulkPerItem(QList<Trip> trips, BulkItemWork work, BulkFailureText describe = nullptr);

// "Update status to "<status>" for <n> work order(s)?" and its Bulgarian twin.
QString bulkStatusConfirmationMessage(const QString& newStatus, int count, bool bulgarian);

// Completion completes every stop (completeTrip); any other status is written as it is
// (updateTripStatus). A work order that ends completed has its GPS actuals captured
// (`captureGpsActuals`, whose failure does not count). Given an `owner` (the repository's
// account), no work order is written once it expired: each one left fails with OwnerGoneError.
QCoro::Task<BulkOperationResult> updateWorkOrderStatuses(TripsRepository& repository, QList<Trip> trips,
                                                         QString newStatus, BulkItemWork captureGpsActuals = {},
                                                         std::optional<AsyncGuard::Ticket> owner = std::nullopt);

// A language code as the locale gives it, its withdrawn forms replaced by the current ones ("iw"
// is "he", "in" "id", "ji" "yi", "jw" "jv", "mo" "ro"); any other code as it is.
QString currentLanguageCode(const QString& code);

// "trip_<trip number>_<milliseconds since the epoch>.pdf"; a number's characters other than
// letters, digits, "-" and "_" become "_", so the name stays inside the folder.
QString workOrderPdfTempFileName(const QString& tripNumber, Instant now);

// The steps of the PDF export of one work order, supplied by the PDF service of the documents.
struct WorkOrderPdfExportSteps {
    // Renders, stores and links the PDF; the stored address, none when nothing was stored.
    std::function<QCoro::Task<std::optional<QString>>(const Trip& trip)> generateAndStore;
    // The stored bytes, none when they cannot be read.
    std::function<QCoro::Task<std::optional<QByteArray>>(const QString& address)> download;
    std::function<void(const QString& path)> openFile;
    QString tempFolder;
    const Clock* clock = nullptr;
};

inline constexpr char workOrderPdfNotStored[] = "The PDF was not stored";
inline constexpr char workOrderPdfNotDownloaded[] = "The stored PDF could not be downloaded";

// Each work order's PDF stored, fetched back, written to the temporary folder and opened. A PDF
// that was not stored or could not be fetched is a failure of that work order, not a success.
QCoro::Task<BulkOperationResult> exportWorkOrderPdfs(QList<Trip> trips, WorkOrderPdfExportSteps steps);

} // namespace quorvane
