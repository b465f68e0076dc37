#pragma once

// Work-order PDFs in the company's "invoice_files" folder: stored under a name made only of the
// sanitised work-order number and a random UUID, and opened with the system's PDF viewer through
// the document cache.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class CompanyDocumentStorage;
class DocumentSession;

// Every character other than A-Z, a-z, 0-9, "_" and "-" as "_" (one per UTF-16 unit).
QString sanitizedObjectNamePart(const QString& text);
// "work_orders/<number>_<uuid>.pdf".
QString workOrderPdfObjectPath(const QString& tripNumber, const QString& uuid);
// "work_orders/driver_briefs/<trip>_<number>_<BG|EN>_<uuid>.pdf".
QString driverBriefObjectPath(const QString& tripId, const QString& tripNumber, const QString& languageCode,
    const QString& uuid);
// A new version-4 UUID without braces.
QString newObjectUuid();

// Stores the PDF (upsert, cache-control 31536000, application/pdf); the stored reference, or none
// for empty bytes and on any failure. Never throws.
QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(CompanyDocumentStorage& storage, QString tripNumber, QByteArray bytes);

struct StoredPdfOpening {
    // Whether the screen that asked is still shown.
    std::function<bool()> mounted = [] { return true; };
    // Hands a local .pdf file to the system viewer: empty on success, else the viewer's message.
    std::function<std::optional<QString>(const QString& path)> openFile;
    std::function<void(const QString& text)> showError = [](const QString&) {};
    // Says a download the storage answered with a status other than 200 (the status given); none:
    // such a refusal is said as any other failure.
    std::function<void(int status)> downloadRefused;
    bool bulgarian = false;
    std::chrono::milliseconds timeLimit{30000};
};

// Fetches the PDF through the cache (kind "work-order") within the time limit and opens it. True
// when the viewer took it. Silent when the screen is gone or the account changed meanwhile; says
// "PDF download timed out. You can access it from Attachments." or "Error opening PDF: <text>"
// otherwise.
QCoro::Task<bool> openStoredWorkOrderPdf(CompanyDocumentStorage& storage, QString reference, Clock& clock,
    StoredPdfOpening opening);

} // namespace quorvane
