/*
 * Judges, reads, writes and stores a truck's documents. The free functions derive expiry status,
 * preview kind and labels from a record; the repository reads and writes the rows of the current
 * company; the storage uploads files under new paths. The editor joins the last two: it uploads a
 * file before writing the row that refers to it, and removes an old file only after the row has
 * let go of it. After its awaits the editor checks a lifetime ticket before it touches its members
 * again.
 */
#include "fleet/logic/TruckDocuments.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/AttachmentFiles.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace quorvane {

// Zero on the expiry day itself, negative after it, none without a date.
std::optional<qint64> daysUntilExpiry(const TruckDocument& document, const QDate& today)
{
    if (!document.expirationDate)
        return std::nullopt;
    return today.daysTo(*document.expirationDate);
}

DocumentExpirationStatus expirationStatus(const TruckDocument& document, const QDate& today)
{
    const std::optional<qint64> days = daysUntilExpiry(document, today);
    if (!days)
        return DocumentExpirationStatus::noExpiration;
    // The expiry day still counts as not expired, since its distance is 0.
    if (*days < 0)
        return DocumentExpirationStatus::expired;
    // With 10 days left, a reminder of 30 days gives expiringSoon and one of 7 days gives valid.
    if (document.reminderDaysBefore >= *days)
        return DocumentExpirationStatus::expiringSoon;
    return DocumentExpirationStatus::valid;
}

// The stored type and the name's extension are both consulted, and either is enough. PDF is tested
// first, so it wins when the two disagree.
TruckDocumentPreviewKind truckDocumentPreviewKind(const TruckDocument& document)
{
    const QString type = document.fileType.value_or(QString()).trimmed().toLower();
    QString name = document.fileName.value_or(QString());
    // The URL stands in only when no file name is stored at all; taking its path keeps a query
    // string from ending up in the extension.
    if (!document.fileName) {
        const QUrl url(document.fileUrl.value_or(QString()));
        name = url.isValid() ? url.path() : QString();
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot is taken whole, so a file called just "pdf" counts as a PDF.
    const QString extension = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    if (type == u"pdf" || type == u"application/pdf" || extension == u"pdf")
        return TruckDocumentPreviewKind::pdf;
    static const QStringList imageExtensions{u"jpg"_qs, u"jpeg"_qs, u"png"_qs, u"gif"_qs, u"webp"_qs, u"bmp"_qs};
    static const QStringList imageTypes{u"image/jpeg"_qs, u"image/png"_qs, u"image/gif"_qs, u"image/webp"_qs, u"image/bmp"_qs};
    if (imageExtensions.contains(type) || imageExtensions.contains(extension) || imageTypes.contains(type))
        return TruckDocumentPreviewKind::image;
    return TruckDocumentPreviewKind::unsupported;
}

bool isPreviewable(const TruckDocument& document)
{
    // An unknown size counts as 0 and does not prevent a preview; the limit of 64 MiB is itself
    // still allowed.
    return hasFile(document) && document.fileSize.value_or(0) <= 64LL * 1024 * 1024
        && truckDocumentPreviewKind(document) != TruckDocumentPreviewKind::unsupported;
}

QString truckDocumentTypeLabel(const TruckDocument& document, bool bulgarian)
{
    // A custom type without a name falls back to the general label of the custom type.
    if (document.documentType == TruckDocumentType::custom && document.customTypeName && !document.customTypeName->isEmpty())
        return *document.customTypeName;
    return enumLabel(document.documentType, bulgarian ? Language::bulgarian : Language::english);
}

QString expiryBadgeText(const TruckDocument& document, const QDate& today, bool bulgarian)
{
    // The 0 for a missing date is never shown, because the noExpiration text has no number.
    const QString days = QString::number(daysUntilExpiry(document, today).value_or(0));
    switch (expirationStatus(document, today)) {
    case DocumentExpirationStatus::valid:
        return bulgarian ? QStringLiteral("Валиден още %1 дни").arg(days) : QStringLiteral("Valid for %1 days").arg(days);
    case DocumentExpirationStatus::expiringSoon:
        return bulgarian ? days + QStringLiteral(" дни") : days + QStringLiteral(" days");
    case DocumentExpirationStatus::expired:
        return bulgarian ? QStringLiteral("ИЗТЕКЪЛ") : QStringLiteral("EXPIRED");
    case DocumentExpirationStatus::noExpiration:
        return bulgarian ? QStringLiteral("Не е зададена дата на изтичане") : QStringLiteral("No expiry date set");
    }
    return {};
}

namespace {

// Also the mark of a last page: an answer with fewer rows ends the reading in
// `fetchInReminderWindow`.
constexpr int kDocumentPageRows = 5000;

// The earliest expiry first, those without one last; equals by title, then id. The ids are the
// store's random ones: ordered by them alone, documents added together came in another order each
// time they were added.
void sortByExpiry(QList<TruckDocument>& documents)
{
    std::sort(documents.begin(), documents.end(), [](const TruckDocument& a, const TruckDocument& b) {
        if (a.expirationDate != b.expirationDate) {
            // When just one of the two has a date, that one comes first.
            if (!a.expirationDate || !b.expirationDate)
                return a.expirationDate.has_value();
            return *a.expirationDate < *b.expirationDate;
        }
        if (const int byTitle = QString::compare(a.title, b.title, Qt::CaseInsensitive))
            return byTitle < 0;
        // Titles that differ only in letter case are ordered by their exact text, and the id
        // settles full equality, so the order does not depend on how the rows arrived.
        return std::tie(a.title, a.id) < std::tie(b.title, b.id);
    });
}

// Holds just the columns a user edits, so insert and update can share it and add their own. A
// missing expiry date is written as null, which clears a stored one on update.
Json documentRow(const TruckDocumentValues& values)
{
    Json row = Json::object();
    row["document_type"] = storedValue(values.documentType).toStdString();
    row["custom_type_name"] = values.customTypeName;
    row["title"] = values.title.trimmed().toStdString();
    row["expiration_date"] = values.expirationDate ? Json(values.expirationDate->toString(Qt::ISODate).toStdString()) : Json();
    row["notes"] = values.notes;
    row["reminder_days_before"] = values.reminderDaysBefore;
    return row;
}

// Kept apart from `documentRow` so that an update without a new file leaves the file columns out
// and the stored ones unchanged.
void addFile(Json& row, const StoredFile& file)
{
    row["file_url"] = file.reference.toStdString();
    row["file_name"] = file.fileName.toStdString();
    row["file_type"] = file.fileType.toStdString();
    row["file_size"] = file.fileSize;
}

} // namespace

// Used where work without a company would be an error. The reminder reads and `fetchAll` check for
// themselves and answer with an empty list instead. An unset callback counts as no company.
QString TruckDocumentsRepository::companyOrThrow() const
{
    const std::optional<QString> company = m_companyId ? m_companyId() : std::nullopt;
    if (!company || company->isEmpty())
        throw StateError(QStringLiteral("User company not found"));
    return *company;
}

QCoro::Task<QList<TruckDocument>> TruckDocumentsRepository::fetchForTruck(QString truckId)
{
    const QString company = companyOrThrow();
    auto task = fetchActive(company, std::move(truckId));
    co_return co_await std::move(task);
}

// One read of at most `limit` rows, kept in the order the server gives; unlike the other lists it
// is not sorted here.
QCoro::Task<QList<TruckDocument>> TruckDocumentsRepository::fetchDueForReminder(QDate today, int limit)
{
    const std::optional<QString> company = m_companyId ? m_companyId() : std::nullopt;
    QList<TruckDocument> documents;
    if (!company || company->isEmpty())
        co_return documents;
    Json arguments{{"p_company_id", company->toStdString()},
        {"p_today", today.toString(Qt::ISODate).toStdString()}, {"p_limit", limit}};
    const Json rows =
        co_await m_client.rpc(QStringLiteral("truck_documents_due_for_reminder"), std::move(arguments)).execute();
    if (!rows.is_array())
        throw records::RecordJsonException("truck_documents_due_for_reminder", "is not an array");
    co_return records::listFromJson<TruckDocument>(rows);
}

QCoro::Task<QList<TruckDocument>> TruckDocumentsRepository::fetchInReminderWindow(QDate today)
{
    // The pages after the first are asked for once the repository may have ended with the account.
    BackendClient& client = m_client;
    const std::optional<QString> company = m_companyId ? m_companyId() : std::nullopt;
    QList<TruckDocument> documents;
    if (!company || company->isEmpty())
        co_return documents;
    // The last id read so far; none asks for the first page.
    std::optional<QString> after;
    for (;;) {
        Json arguments{{"p_company_id", company->toStdString()}, {"p_today", today.toString(Qt::ISODate).toStdString()},
            {"p_after_id", after ? Json(after->toStdString()) : Json()}, {"p_limit", kDocumentPageRows}};
        const Json page =
            co_await client.rpc(QStringLiteral("truck_documents_in_reminder_window"), std::move(arguments)).execute();
        if (!page.is_array())
            throw records::RecordJsonException("truck_documents_in_reminder_window", "is not an array");
        documents.append(records::listFromJson<TruckDocument>(page));
        // With 12000 rows the pages hold 5000, 5000 and 2000, and the third ends the loop. After
        // exactly 5000 rows one more, empty page is read.
        if (page.size() < size_t(kDocumentPageRows))
            break;
        // The ids must grow from page to page; otherwise the same page could be asked for without
        // end.
        if (after && documents.last().id <= *after)
            throw StateError(QStringLiteral("Truck documents pagination did not advance"));
        after = documents.last().id;
    }
    // The pages come by id for the sake of paging, so the order for display is made once all are
    // there.
    sortByExpiry(documents);
    co_return documents;
}

QCoro::Task<QList<TruckDocument>> TruckDocumentsRepository::fetchAll()
{
    const std::optional<QString> company = m_companyId ? m_companyId() : std::nullopt;
    if (!company || company->isEmpty())
        co_return QList<TruckDocument>{};
    auto task = fetchActive(*company, std::nullopt);
    co_return co_await std::move(task);
}

// The common read behind `fetchForTruck` and `fetchAll`; without a truck id it covers the whole
// company. Deactivated documents are left out.
QCoro::Task<QList<TruckDocument>> TruckDocumentsRepository::fetchActive(QString companyId, std::optional<QString> truckId)
{
    // In pages of id order, so that the server's cap on one answer's rows cuts nothing off.
    BackendClient* client = &m_client;
    // The lambda holds the client pointer and copies of the ids rather than `this`, so building a
    // query does not need the repository to be alive.
    auto reading = readRowsInIdOrder(
        [client, companyId, truckId] {
            RestQuery query = client->from(QStringLiteral("truck_documents"));
            query.select(QStringLiteral("*")).eq(QStringLiteral("company_id"), companyId).eq(QStringLiteral("is_active"), true);
            if (truckId)
                query.eq(QStringLiteral("truck_id"), *truckId);
            return query;
        },
        kDocumentPageRows, QStringLiteral("Truck documents pagination did not advance"));
    const Json rows = co_await std::move(reading);
    QList<TruckDocument> documents = records::listFromJson<TruckDocument>(rows);
    sortByExpiry(documents);
    co_return documents;
}

QCoro::Task<TruckDocument> TruckDocumentsRepository::insert(QString truckId, TruckDocumentValues values,
    std::optional<StoredFile> file)
{
    const QString company = companyOrThrow();
    Json row = documentRow(values);
    row["truck_id"] = truckId.toStdString();
    row["company_id"] = company.toStdString();
    row["is_active"] = true;
    if (file)
        addFile(row, *file);
    // Read once so that a new row carries the same creation and update time.
    const QString now = m_client.clock().now().toIsoUtc();
    row["created_at"] = now.toStdString();
    row["updated_at"] = now.toStdString();
    const Json written = co_await m_client.from(QStringLiteral("truck_documents")).insert(std::move(row)).select(QStringLiteral("*")).single().execute();
    co_return records::fromJson<TruckDocument>(written);
}

// Writes the edited columns and, with a new file, the file columns; the truck, the company and the
// creation time stay as stored. The row must match both the id and the current company.
QCoro::Task<TruckDocument> TruckDocumentsRepository::update(QString id, TruckDocumentValues values, std::optional<StoredFile> file)
{
    const QString company = companyOrThrow();
    Json row = documentRow(values);
    if (file)
        addFile(row, *file);
    row["updated_at"] = m_client.clock().now().toIsoUtc().toStdString();
    const Json written = co_await m_client.from(QStringLiteral("truck_documents"))
                             .update(std::move(row))
                             .eq(QStringLiteral("company_id"), company)
                             .eq(QStringLiteral("id"), id)
                             .select(QStringLiteral("*"))
                             .single()
                             .execute();
    co_return records::fromJson<TruckDocument>(written);
}

// The row is kept and only marked inactive, which takes it out of what `fetchActive` returns. Its
// file is not touched here; the editor removes that.
QCoro::Task<void> TruckDocumentsRepository::deactivate(QString id)
{
    const QString company = companyOrThrow();
    Json row = Json::object();
    row["is_active"] = false;
    row["updated_at"] = m_client.clock().now().toIsoUtc().toStdString();
    co_await m_client.from(QStringLiteral("truck_documents"))
        .update(std::move(row))
        .eq(QStringLiteral("company_id"), company)
        .eq(QStringLiteral("id"), id)
        .execute();
}

QCoro::Task<StoredFile> TruckDocumentStorage::store(QByteArray content, QString fileName, QString truckId)
{
    // Refused before anything is uploaded.
    if (content.isEmpty())
        throw ArgumentError(fileName + QStringLiteral(" is empty."));
    // Keeps ASCII letters, digits, "_" and "-" for the object path and replaces the rest: "T 12/7"
    // becomes "T_12_7".
    QString safeTruck = truckId;
    for (QChar& c : safeTruck) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            c = u'_';
    }
    const QString extension = storedObjectExtension(fileName);
    // The random part gives each upload its own path, so a replacement does not overwrite the file
    // the row still names.
    const QString path = safeTruck + u'_' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
    StorageFileOptions options;
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = mimeTypeForFileName(extension);
    StoredFile stored;
    // Taken before the upload, because `content` is moved into it.
    stored.fileSize = content.size();
    stored.reference = co_await m_storage.uploadDocument(QStringLiteral("truck_documents"), std::move(content), options, path);
    stored.fileName = fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "Scan.PDF" gives "pdf", a form `truckDocumentPreviewKind` recognises as a type; a name
    // without a dot gives an empty one.
    stored.fileType = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    co_return stored;
}

// Uploads first and inserts second, so the row can carry the file's reference. The state and the
// change callback follow only after the row is written.
QCoro::Task<TruckDocument> TruckDocumentEditor::create(QString truckId, TruckDocumentValues values,
    std::optional<PickedDocumentFile> file)
{
    // Taken before the first await; it tells afterwards whether the editor, and with it the
    // members used below, still exists.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    std::optional<StoredFile> stored;
    if (file) {
        stored = co_await m_storage.store(file->content, file->name, truckId);
        if (!alive)
            throw OwnerGoneError();
    }
    TruckDocument document;
    // Kept for after the handler, since C++ does not allow `co_await` inside a catch block and the
    // clean-up has to await.
    std::exception_ptr failure;
    try {
        document = co_await m_repository.insert(truckId, std::move(values), stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw OwnerGoneError();
    if (failure) {
        // The row was not written: the file it would have carried goes too.
        if (stored) {
            // A failed removal is swallowed so that the caller hears why the insert failed.
            try {
                co_await m_storage.remove(stored->reference);
            } catch (...) {
            }
        }
        std::rethrow_exception(failure);
    }
    m_state = m_state.copyWith(document);
    refreshDocumentProviders(truckId);
    co_return document;
}

void TruckDocumentEditor::refreshDocumentProviders(const QString& truckId)
{
    if (m_onChanged)
        m_onChanged(truckId);
}

// Without a new file only the values change. With one, the order is upload, row, then removal of
// the old file, so the row does not name a deleted file if its update fails.
QCoro::Task<TruckDocument> TruckDocumentEditor::update(TruckDocument document, TruckDocumentValues values,
    std::optional<PickedDocumentFile> file)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    std::optional<StoredFile> stored;
    if (file) {
        // A picked file without a name takes over the stored one, from which the storage derives
        // the extension and file type.
        const QString name = file->name.isEmpty() ? document.fileName.value_or(QString()) : file->name;
        stored = co_await m_storage.store(file->content, name, document.truckId);
        if (!alive)
            throw OwnerGoneError();
    }
    const TruckDocument updated = co_await m_repository.update(document.id, std::move(values), stored);
    if (!alive)
        throw OwnerGoneError();
    if (stored && hasFile(document)) {
        try {
            co_await m_storage.remove(*document.fileUrl);
        } catch (...) {
            // The old file stays behind; the row already names the new one.
        }
        if (!alive)
            throw OwnerGoneError();
    }
    refreshDocumentProviders(document.truckId);
    co_return updated;
}

QCoro::Task<void> TruckDocumentEditor::remove(TruckDocument document)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // First, because a failure here leaves both the row and its file as they were.
    co_await m_repository.deactivate(document.id);
    if (!alive)
        throw OwnerGoneError();
    // Caught into a pointer and decided outside the handler: GCC 12 frees a coroutine's arguments
    // twice when a handler rethrows.
    std::exception_ptr failure;
    if (hasFile(document)) {
        try {
            co_await m_storage.remove(*document.fileUrl);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            throw OwnerGoneError();
    }
    // The document is gone once deactivated, whether or not its file went with it: the lists show
    // that, and the caller still hears why the file stayed.
    refreshDocumentProviders(document.truckId);
    if (failure)
        std::rethrow_exception(failure);
}

// Saves one document per file, one after the other. The first failure ends the run: documents
// already saved stay and have been reported through `saved`, while the remaining files are not
// tried.
QCoro::Task<void> TruckDocumentEditor::createForFiles(QString truckId, TruckDocumentValues values,
    QList<PickedDocumentFile> files, std::function<void(const PickedDocumentFile&)> saved, int batchSize)
{
    // Without files a single document is still created, under the title as given, and `saved` is
    // not called.
    if (files.isEmpty()) {
        co_await create(truckId, values, std::nullopt);
        co_return;
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // A caller that passes files in several calls gives the size of the whole batch, so that even
    // a call with a single file gets the file name in its title.
    const int count = std::max(int(files.size()), batchSize);
    for (const PickedDocumentFile& file : files) {
        // The next file is saved through the editor only while it lives.
        if (!alive)
            throw OwnerGoneError();
        TruckDocumentValues one = values;
        one.title = titleForFile(values.title, file.name, count);
        try {
            co_await create(truckId, one, file);
        } catch (const OwnerGoneError&) {
            // Passed on as its own type and without a file name, so a caller can tell a closed
            // editor from a file that failed.
            throw OwnerGoneError();
        } catch (const AppError& error) {
            throw StateError(file.name + QStringLiteral(": ") + error.message());
        } catch (const std::exception& error) {
            throw StateError(file.name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
        if (saved)
            saved(file);
    }
}

// For "Insurance" and "scan.pdf" a count of 1 gives "Insurance", a larger one "Insurance - scan".
// A blank title gives "scan" among several files but stays empty for one.
QString titleForFile(const QString& title, const QString& fileName, int fileCount)
{
    const QString trimmed = title.trimmed();
    if (fileCount <= 1)
        return trimmed;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A leading dot is not taken for an extension, so ".scan" stays whole; of "a.b.pdf" only the
    // last part goes.
    const QString base = dot <= 0 ? fileName : fileName.left(dot);
    return trimmed.isEmpty() ? base : trimmed + QStringLiteral(" - ") + base;
}

} // namespace quorvane
