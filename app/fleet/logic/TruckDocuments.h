#pragma once

// Vehicle documents: the record's expiry rules, the table operations on `truck_documents`, the
// stored files in the bucket `truck_documents`, and the editor that keeps rows and files in step.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "domain/catalogue/FleetRecords.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// Calendar days from `today` to the expiry day (0 on the day, negative after); none without one.
std::optional<qint64> daysUntilExpiry(const TruckDocument& document, const QDate& today);
DocumentExpirationStatus expirationStatus(const TruckDocument& document, const QDate& today);
inline bool hasFile(const TruckDocument& document)
{
    return document.fileUrl && !document.fileUrl->isEmpty();
}
// What the preview shows of a document: a PDF, an image, or nothing it can draw.
TruckDocumentPreviewKind truckDocumentPreviewKind(const TruckDocument& document);
// Has a file, is at most 64 MiB and is of a kind the preview draws.
bool isPreviewable(const TruckDocument& document);

// "Custom" documents show their own name when they have one.
QString truckDocumentTypeLabel(const TruckDocument& document, bool bulgarian);
// The badge text of a document's expiry state.
QString expiryBadgeText(const TruckDocument& document, const QDate& today, bool bulgarian);

// What a document save writes besides its file.
struct TruckDocumentValues {
    TruckDocumentType documentType = TruckDocumentType::insurance;
    std::optional<QString> customTypeName;
    QString title;
    std::optional<QDate> expirationDate;
    std::optional<QString> notes;
    qint64 reminderDaysBefore = 30;
};

struct StoredFile {
    QString reference;
    QString fileName;
    QString fileType;
    qint64 fileSize = 0;
};

class TruckDocumentsRepository {
public:
    TruckDocumentsRepository(BackendClient& client, std::function<std::optional<QString>()> companyId)
        : m_client(client), m_companyId(std::move(companyId))
    {
    }
    // The active documents of the truck, the earliest expiry first, ties by title then id.
    QCoro::Task<QList<TruckDocument>> fetchForTruck(QString truckId);
    // Every active document of the company, the earliest expiry first; empty without a company.
    QCoro::Task<QList<TruckDocument>> fetchAll();
    // At most `limit` active documents of the company whose reminder window has begun by `today`
    // (`truck_documents_due_for_reminder`), the earliest expiry first; empty without a company.
    QCoro::Task<QList<TruckDocument>> fetchDueForReminder(QDate today, int limit);
    // Every active document of the company whose reminder window has begun by `today`, read in
    // pages (`truck_documents_in_reminder_window`), the earliest expiry first, ties by title then
    // id; empty without a company.
    QCoro::Task<QList<TruckDocument>> fetchInReminderWindow(QDate today);
    QCoro::Task<TruckDocument> insert(QString truckId, TruckDocumentValues values, std::optional<StoredFile> file);
    QCoro::Task<TruckDocument> update(QString id, TruckDocumentValues values, std::optional<StoredFile> file);
    QCoro::Task<void> deactivate(QString id);

private:
    QString companyOrThrow() const;
    // The active rows of the company (of one truck when given), the earliest expiry first.
    QCoro::Task<QList<TruckDocument>> fetchActive(QString companyId, std::optional<QString> truckId);
    BackendClient& m_client;
    std::function<std::optional<QString>()> m_companyId;
};

class TruckDocumentStorage {
public:
    explicit TruckDocumentStorage(CompanyDocumentStorage& storage) : m_storage(storage) {}
    // Stores the content as "<company>/<truck id>_<uuid>.<ext>", the truck id reduced to letters,
    // digits, "_" and "-", the extension to a-z and 0-9 ("bin" otherwise). An empty content is
    // refused: no row may claim a file that was never stored.
    QCoro::Task<StoredFile> store(QByteArray content, QString fileName, QString truckId);
    QCoro::Task<void> remove(QString reference) { return m_storage.deleteDocument(std::move(reference)); }
    QCoro::Task<QByteArray> download(QString reference) { return m_storage.downloadDocument(std::move(reference)); }
    QCoro::Task<QUrl> createSignedUrl(QString reference) { return m_storage.createSignedUrl(std::move(reference)); }
    // A local copy of the stored file in the owner-only document cache (kind "document"), the
    // read authorised by the storage every time; fails once the document session changed.
    QCoro::Task<QString> openCachedFile(QString reference)
    {
        return m_storage.openDocumentFile(std::move(reference), QStringLiteral("document"));
    }

private:
    CompanyDocumentStorage& m_storage;
};

struct PickedDocumentFile {
    QString name;
    QByteArray content;
};

// What the document editor remembers between saves.
struct TruckDocumentEditState {
    // The document last created through the editor.
    std::optional<TruckDocument> lastSaved;

    // A new last saved document, or the old one kept when none is given.
    TruckDocumentEditState copyWith(std::optional<TruckDocument> newLastSaved = std::nullopt) const
    {
        return TruckDocumentEditState{newLastSaved ? std::move(newLastSaved) : lastSaved};
    }
    friend bool operator==(const TruckDocumentEditState&, const TruckDocumentEditState&) = default;
};

// Creates, updates and deletes vehicle documents with their files, then tells `onChanged` the
// truck whose lists must be read again.
class TruckDocumentEditor {
public:
    TruckDocumentEditor(TruckDocumentsRepository& repository, TruckDocumentStorage& storage,
        std::function<void(const QString& truckId)> onChanged)
        : m_repository(repository), m_storage(storage), m_onChanged(std::move(onChanged))
    {
    }

    QCoro::Task<TruckDocument> create(QString truckId, TruckDocumentValues values, std::optional<PickedDocumentFile> file);
    QCoro::Task<TruckDocument> update(TruckDocument document, TruckDocumentValues values, std::optional<PickedDocumentFile> file);
    QCoro::Task<void> remove(TruckDocument document);

    // The dialog's save when adding: one document per picked file, one after the other. A failure
    // names the file; `saved` receives each file saved before it, so that a retry offers only the
    // files that are left. `batchSize` is the number of files the add began with, so that such a
    // retry names each file as the first try would have.
    QCoro::Task<void> createForFiles(QString truckId, TruckDocumentValues values, QList<PickedDocumentFile> files,
        std::function<void(const PickedDocumentFile&)> saved, int batchSize = 0);

    const TruckDocumentEditState& state() const { return m_state; }

    // Makes the truck's document lists and the company's read again; every successful create,
    // update and delete ends with it.
    void refreshDocumentProviders(const QString& truckId);

private:
    TruckDocumentsRepository& m_repository;
    TruckDocumentStorage& m_storage;
    std::function<void(const QString&)> m_onChanged;
    TruckDocumentEditState m_state;
    // Ends with the editor (the account's end): a save touches the editor, its repository and its
    // storage after a wait only while a ticket of it holds.
    AsyncGuard m_lifetime;
};

// The title of one of several files saved together: "<title> - <base name>", or the base name
// alone without a title; a single file keeps the title as entered.
QString titleForFile(const QString& title, const QString& fileName, int fileCount);

} // namespace quorvane
