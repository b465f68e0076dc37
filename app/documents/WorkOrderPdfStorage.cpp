/*
 * Builds the object names of work-order PDFs and driver briefs, uploads a PDF, and opens a stored
 * one in a viewer. Opening goes in a fixed order: note the session generation, fetch a local copy
 * within a time limit, check its extension, hand it to the opener. Storage failures end as an
 * empty result or false, and opening also reports them through the callbacks it was given.
 */
#include "documents/api/WorkOrderPdfStorage.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TimeLimit.h"
#include "documents/api/CompanyDocumentStorage.h"

#include <QUuid>

#include <memory>

namespace quorvane {

// Replaces one UTF-16 unit by one underscore, so a slash or dot in the text cannot add a folder or
// extension: "TR 12/5" gives "TR_12_5". Different texts can meet in one name ("A/1" and "A 1");
// the UUID in the paths keeps them apart.
QString sanitizedObjectNamePart(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!kept)
            c = u'_';
    }
    return result;
}

QString workOrderPdfObjectPath(const QString& tripNumber, const QString& uuid)
{
    return u"work_orders/"_qs + sanitizedObjectNamePart(tripNumber) + u'_' + sanitizedObjectNamePart(uuid) + u".pdf"_qs;
}

QString driverBriefObjectPath(const QString& tripId, const QString& tripNumber, const QString& languageCode,
    const QString& uuid)
{
    // Any language code but "bg", in either case, is filed as EN, so "de" gives EN too.
    return u"work_orders/driver_briefs/"_qs + sanitizedObjectNamePart(tripId) + u'_' + sanitizedObjectNamePart(tripNumber)
        + u'_' + (languageCode.compare(u"bg"_qs, Qt::CaseInsensitive) == 0 ? u"BG"_qs : u"EN"_qs) + u'_'
        + sanitizedObjectNamePart(uuid) + u".pdf"_qs;
}

QString newObjectUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(CompanyDocumentStorage& storage, QString tripNumber, QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    StorageFileOptions options;
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = QStringLiteral("application/pdf");
    try {
        // Awaited inside the try so that a failed upload reaches the catch. Each call draws a new
        // UUID, so uploading the same trip again makes another object.
        co_return co_await storage.uploadDocument(QStringLiteral("invoice_files"), std::move(bytes), options,
            workOrderPdfObjectPath(tripNumber, newObjectUuid()));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> openStoredWorkOrderPdf(CompanyDocumentStorage& storage, QString reference, Clock& clock,
    StoredPdfOpening opening)
{
    const DocumentSession& session = storage.session();
    const std::uint64_t generation = session.generation();
    const auto current = [&] { return opening.mounted() && session.generation() == generation; };
    const QString prefix = opening.bulgarian ? u"Грешка при отваряне на PDF: "_qs : u"Error opening PDF: "_qs;
    // Shared with the fetch, so a download that outlives the wait still writes into a live string.
    auto path = std::make_shared<QString>();
    std::exception_ptr failure;
    bool inTime = false;
    try {
        auto fetch = [](CompanyDocumentStorage& s, QString ref, std::shared_ptr<QString> out) -> QCoro::Task<void> {
            *out = co_await s.openDocumentFile(std::move(ref), QStringLiteral("work-order"));
        };
        inTime = co_await waitWithin(fetch(storage, reference, path), clock, opening.timeLimit);
    } catch (...) {
        // Kept until after the session check, so a closed screen or ended session shows no error.
        failure = std::current_exception();
    }
    if (!current())
        co_return false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const DocumentStorageSessionChanged&) {
            co_return false;
        } catch (const DocumentCacheSessionChanged&) {
            co_return false;
        } catch (const StorageException& refused) {
            // With a handler set, a 404 goes to it as a number; status 0 or 200 is shown as text.
            if (opening.downloadRefused && refused.httpStatus() > 0 && refused.httpStatus() != 200)
                opening.downloadRefused(refused.httpStatus());
            else
                opening.showError(prefix + failureText(std::current_exception()));
        } catch (...) {
            opening.showError(prefix + failureText(std::current_exception()));
        }
        co_return false;
    }
    // Also false after a failure, so this test must follow the failure branch.
    if (!inTime) {
        opening.showError(opening.bulgarian
                ? u"Времето за изтегляне на PDF изтече. Можете да го отворите от прикачените файлове."_qs
                : u"PDF download timed out. You can access it from Attachments."_qs);
        co_return false;
    }
    // Only PDF files go to the system viewer: the cache names the file after the stored object.
    if (!path->endsWith(u".pdf"_qs, Qt::CaseInsensitive)) {
        opening.showError(prefix + (opening.bulgarian ? u"файлът не е PDF"_qs : u"the file is not a PDF"_qs));
        co_return false;
    }
    // An empty answer means the file was opened; a missing opener counts as a problem.
    const std::optional<QString> problem = opening.openFile ? opening.openFile(*path) : std::optional<QString>(u"no viewer"_qs);
    if (!current())
        co_return false;
    if (problem) {
        opening.showError(prefix + *problem);
        co_return false;
    }
    co_return true;
}

} // namespace quorvane
