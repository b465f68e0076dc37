/*
 * Keeps a company's tachograph downloads in step between a storage bucket and the rows that
 * backend procedures write. Saving uploads the file first and then saves the rows, taking the
 * object away again when the rows fail; deleting removes the rows first and then the file. Each
 * coroutine copies the client reference into its frame before it waits, and saving and deleting
 * ask a lifetime ticket before they touch the storage after a failed or finished backend call.
 * loadImportDetail, saveImport and deleteImport log their failures and answer nothing or false,
 * while the list reads and the link calls let the error through to the caller.
 */
#include "tachograph/data/TachoRepository.h"

#include "core/models/RecordJson.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/models/RecordLists.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentProviders.h"
#include "core/backend/RestQuery.h"
#include "tachograph/data/TachoRowReading.h"
#include "tachograph/data/TachoRows.h"
#include "tachograph/parse/DddParser.h"

#include <QLoggingCategory>

#include <algorithm>

namespace quorvane {

Q_LOGGING_CATEGORY(lcTachoRepository, "quorvane.tachograph.repository")

namespace {

// The upload, its undo and the delete all name this bucket; they have to agree, or a stored file
// is not found again.
constexpr const char* kTachoBucket = "tacho-files";

} // namespace

TachoRepository::TachoRepository(BackendClient& client, CompanyDocumentStorage& storage)
    : m_client(client), m_storage(storage), m_answerReads(std::make_unique<QObject>())
{
}

QCoro::Task<std::optional<TachoSaveResult>> TachoRepository::saveImport(QByteArray bytes, TachoFile file)
{
    BackendClient& client = m_client;
    const QString companyId = m_storage.companyId();
    // Taken before the first wait: the ticket lives in the coroutine's frame and can still be
    // asked after the repository, and m_lifetime with it, is gone.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // A file of exactly kMaxDownloadBytes still passes. The log line spells the limit out, so the
    // text has to follow a change of the constant.
    if (bytes.isEmpty() || bytes.size() > tacho::kMaxDownloadBytes || companyId.isEmpty()) {
        qCWarning(lcTachoRepository) << "Failed to persist DDD artifact: no company, or the file is empty or over 32 MiB";
        co_return std::nullopt;
    }
    // Hash and size are read here because the upload below moves the bytes away. The path depends
    // on the company and the content, not on the file's name, which is what lets a 409 mean that
    // the same content is already stored.
    const QString hash = contentSha256Hex(bytes);
    const QString path = tachoStoragePath(companyId, hash);
    const qint64 byteSize = bytes.size();
    bool stored = false;
    // A co_await is not allowed inside a catch block, so the error is carried out of the try and
    // the clean-up, which waits, runs after it.
    std::exception_ptr failure;
    try {
        // The inner try covers the upload alone. A 409 there is accepted and leaves `stored`
        // false, so a later failure does not delete an object that an earlier import owns.
        try {
            StorageFileOptions options;
            options.cacheControlSeconds = 3600;
            // Without this the upload could replace an existing object and set `stored`, and a
            // failed save would then remove the file of an import that is still there.
            options.upsert = false;
            co_await m_storage.uploadDocument(QString::fromLatin1(kTachoBucket), std::move(bytes), options, path);
            stored = true;
        } catch (const StorageException& error) {
            // The same content already stands at its path (an earlier import of it, under any
            // name): the save below answers that import, and no second object is left behind.
            if (error.httpStatus() != 409)
                throw;
        }
        TachoSaveRows rows = tachoSaveRows(file, path, hash, byteSize);
        Json arguments = Json::object();
        arguments["p_import"] = std::move(rows.import);
        arguments["p_daily_records"] = std::move(rows.dailyRecords);
        arguments["p_vehicle_usages"] = std::move(rows.vehicleUsages);
        const Json answer = co_await client.rpc(QStringLiteral("save_tacho_import"), std::move(arguments)).execute();
        // An answer without an id takes the same way as a failed call: the throw reaches the outer
        // catch, and an object uploaded above is removed again.
        const QString importId = JsonReader(answer).textOr("import_id");
        if (importId.isEmpty())
            throw FormatError(QStringLiteral("Tachograph import was saved without an id"));
        // Only a new import asks for the compliance refresh; one that was already held, or an
        // answer without the flag, skips it.
        const bool created = answer.value("created", false);
        if (created) {
            Json body = Json::object();
            body["runReason"] = std::string("on_demand");
            body["subjectId"] = JsonReader(answer).textOr("subject_id").toStdString();
            // The import is already saved at this point. An error that left this block would reach
            // the outer catch and delete the file behind a saved import, so it is logged and the
            // save still succeeds.
            try {
                co_await client.functions().invoke(QStringLiteral("sync-tachograph"), std::move(body));
            } catch (...) {
                qCWarning(lcTachoRepository).noquote() << "DDD import saved, but compliance refresh was deferred: "
                                                       << failureText(std::current_exception());
            }
        }
        co_return TachoSaveResult{.importId = importId, .created = created};
    } catch (...) {
        failure = std::current_exception();
    }
    // The file goes again, unless the account (and with it its storage) ended meanwhile.
    if (stored && !alive) {
        qCWarning(lcTachoRepository).noquote() << "Tacho artifact left in storage: the account ended while it was saved";
    } else if (stored) {
        // A failed clean-up is only logged, so that the cause of the failed save is still reported
        // below.
        try {
            co_await m_storage.deleteDocument(
                DocumentLocation::create(QString::fromLatin1(kTachoBucket), path).toReference());
        } catch (...) {
            qCWarning(lcTachoRepository).noquote() << "Could not clean up tacho artifact: "
                                                   << failureText(std::current_exception());
        }
    }
    // Reached on failure only, since success returns from within the try.
    qCWarning(lcTachoRepository).noquote() << "Failed to persist DDD artifact: " << failureText(failure);
    co_return std::nullopt;
}

// Reads the import, its days and its vehicles in three requests, one after the other, and builds
// the file from them. The id is taken by value so that it lives in the frame across the waits.
// Building happens inside the try too, so one malformed row makes the whole answer nothing, not a
// file with gaps.
QCoro::Task<std::optional<TachoFile>> TachoRepository::loadImportDetail(QString importId)
{
    BackendClient& client = m_client;
    try {
        const Json importRow = co_await client.from(QStringLiteral("tacho_imports")).select().eq(QStringLiteral("id"), importId).single().execute();
        // The order is made here: tachoFileFromRows does no sorting of its own, so dropping it
        // would lose the newest-first order of the days.
        const Json days = co_await client.from(QStringLiteral("tacho_daily_records"))
                              .select()
                              .eq(QStringLiteral("import_id"), importId)
                              .order(QStringLiteral("record_date"), RestOrder::desc())
                              .execute();
        const Json usages =
            co_await client.from(QStringLiteral("tacho_vehicle_usages")).select().eq(QStringLiteral("import_id"), importId).execute();
        co_return tachoFileFromRows(importRow, days, usages);
    } catch (...) {
        // A newer load or a closed page cuts an older read short on purpose: that is no failure.
        if (!isAbortedRequestError(std::current_exception()))
            qCWarning(lcTachoRepository).noquote() << "Saved tachograph import could not be loaded: "
                                                   << failureText(std::current_exception());
    }
    co_return std::nullopt;
}

namespace {

// The switch has no default, so the compiler can point out a kind that was added and not handled;
// until then such a kind reads as "all".
QString importKindName(TachoImportFilter kind)
{
    switch (kind) {
    case TachoImportFilter::drivers:
        return QStringLiteral("drivers");
    case TachoImportFilter::trucks:
        return QStringLiteral("trucks");
    case TachoImportFilter::all:
        break;
    }
    return QStringLiteral("all");
}

QList<TachoImportRecord> importRecordsOf(const Json& rows)
{
    // An answer of another shape has to fail, or it could pass for a company without imports.
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Tachograph imports answered without a list"));
    return records::listFromJson<TachoImportRecord>(rows);
}

} // namespace

QCoro::Task<QList<TachoImportRecord>> TachoRepository::fetchImportsPage(TachoImportFilter kind, QString search,
    std::optional<TachoImportRecord> after, int limit)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    arguments["p_kind"] = importKindName(kind).toStdString();
    arguments["p_search"] = search.toStdString();
    // A limit of 0 asks for 1 and one of 500 for 200. A caller that asks for more than 200 can
    // therefore not take a shorter page for the last one.
    arguments["p_limit"] = std::clamp(limit, 1, 200);
    // The next page starts behind the last record of the one before. The time alone would not do:
    // several imports can share an instant, and the id tells where among them to go on.
    if (after) {
        arguments["p_after_imported_at"] = after->importedAt.toIsoUtc().toStdString();
        arguments["p_after_id"] = after->id.toStdString();
    }
    const Json rows = co_await client.rpc(QStringLiteral("tacho_imports_page"), std::move(arguments)).execute();
    co_return importRecordsOf(rows);
}

QCoro::Task<TachoImportCounts> TachoRepository::fetchImportCounts(TachoImportFilter kind, QString search)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    arguments["p_kind"] = importKindName(kind).toStdString();
    arguments["p_search"] = search.toStdString();
    const Json rows = co_await client.rpc(QStringLiteral("tacho_imports_counts"), std::move(arguments)).execute();
    // Takes the row either as the first of a list or as a bare object; an empty list leaves no row
    // and fails below.
    const Json* row = rows.is_array() && !rows.empty() ? &rows.front() : rows.is_object() ? &rows : nullptr;
    if (!row || !row->is_object())
        throw FormatError(QStringLiteral("Tachograph import counts answered without a row"));
    // A count that is missing, null or no number reads as 0, so a single absent figure does not
    // fail the whole answer.
    const auto number = [&](const char* key) {
        const auto it = row->find(key);
        return it != row->end() && it->is_number() ? it->get<int>() : 0;
    };
    TachoImportCounts counts;
    counts.imports = number("import_count");
    counts.vehicleUnits = number("vehicle_unit_count");
    counts.matching = number("matching_count");
    if (const auto it = row->find("newest_id"); it != row->end() && it->is_string())
        counts.newestId = QString::fromStdString(it->get<std::string>());
    co_return counts;
}

QCoro::Task<QList<TachoImportRecord>> TachoRepository::fetchImportsByIds(QStringList importIds)
{
    BackendClient& client = m_client;
    QList<TachoImportRecord> records;
    // The same id in two chunks would be asked for twice and its import listed twice.
    importIds.removeDuplicates();
    // A hundred ids a request: a few hundred more would outgrow the request's head.
    constexpr qsizetype chunkSize = 100;
    // With 250 ids the requests carry 100, 100 and 50, as mid() stops at the end of the list. No
    // ids means no request and an empty answer.
    for (qsizetype from = 0; from < importIds.size(); from += chunkSize) {
        QList<RestValue> ids;
        for (const QString& id : importIds.mid(from, chunkSize))
            ids.append(id);
        const Json rows = co_await client.from(QStringLiteral("tacho_imports")).select().in(QStringLiteral("id"), ids).execute();
        records.append(importRecordsOf(rows));
    }
    // The chunks are appended one after the other, so only a sort over all of them gives newest
    // first. The id settles equal times, which keeps the order the same from one read to the next.
    std::sort(records.begin(), records.end(), [](const TachoImportRecord& a, const TachoImportRecord& b) {
        return a.importedAt != b.importedAt ? a.importedAt > b.importedAt : a.id < b.id;
    });
    co_return records;
}

// The rows go first, as the procedure's answer names the stored file. Once they are gone the
// result is true whether or not the file could be removed, because false tells the caller that the
// import was not deleted. Deleting the same import twice answers true both times when the backend
// reports P0002, PostgreSQL's no_data_found.
QCoro::Task<bool> TachoRepository::deleteImport(QString importId)
{
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    QString path;
    try {
        Json arguments = Json::object();
        arguments["p_import_id"] = importId.toStdString();
        const Json answer = co_await client.rpc(QStringLiteral("delete_tacho_import"), std::move(arguments)).execute();
        // An answer that is no text leaves the path empty, which below means there is no file to
        // remove.
        if (answer.is_string())
            path = QString::fromStdString(answer.get<std::string>());
    } catch (const BackendException& error) {
        // An import the company no longer holds is gone already.
        if (error.code() == QLatin1String("P0002"))
            co_return true;
        qCWarning(lcTachoRepository).noquote() << "Tachograph import could not be deleted: " << error.what();
        co_return false;
    } catch (...) {
        qCWarning(lcTachoRepository).noquote() << "Tachograph import could not be deleted: "
                                               << failureText(std::current_exception());
        co_return false;
    }
    // A provider's days are held without a file.
    if (path.isEmpty())
        co_return true;
    if (!alive) {
        qCWarning(lcTachoRepository).noquote() << "Tachograph file left in storage: the account ended while its import was deleted";
        co_return true;
    }
    try {
        co_await m_storage.deleteDocument(DocumentLocation::create(QString::fromLatin1(kTachoBucket), path).toReference());
    } catch (...) {
        qCWarning(lcTachoRepository).noquote() << "Tachograph file left in storage after its import was deleted: "
                                               << failureText(std::current_exception());
    }
    co_return true;
}

// The six link methods are not coroutines: they build the arguments and hand on this task. Both
// parameters are taken by value, so the frame owns them while it waits. The answer is dropped, and
// an error reaches whoever awaits the task.
QCoro::Task<> TachoRepository::callLinkProcedure(QString procedure, Json arguments)
{
    BackendClient& client = m_client;
    co_await client.rpc(procedure, std::move(arguments)).execute();
}

QCoro::Task<> TachoRepository::linkImportWorker(QString importId, QString workerId)
{
    return callLinkProcedure(QStringLiteral("link_tacho_import_worker"),
        Json{{"p_import_id", importId.toStdString()}, {"p_worker_id", workerId.toStdString()}});
}

QCoro::Task<> TachoRepository::unlinkImportWorker(QString importId)
{
    return callLinkProcedure(QStringLiteral("unlink_tacho_import_worker"), Json{{"p_import_id", importId.toStdString()}});
}

// Goes by the subject's id, not an import's; the two kinds of id are both plain strings, so the
// compiler does not notice a mix-up.
QCoro::Task<> TachoRepository::linkSubjectWorker(QString subjectId, QString workerId)
{
    return callLinkProcedure(QStringLiteral("link_tacho_subject_worker"),
        Json{{"p_subject_id", subjectId.toStdString()}, {"p_worker_id", workerId.toStdString()}});
}

QCoro::Task<> TachoRepository::unlinkSubjectWorker(QString subjectId)
{
    return callLinkProcedure(QStringLiteral("unlink_tacho_subject_worker"), Json{{"p_subject_id", subjectId.toStdString()}});
}

QCoro::Task<> TachoRepository::linkImportTruck(QString importId, QString truckId)
{
    return callLinkProcedure(QStringLiteral("link_tacho_import_truck"),
        Json{{"p_import_id", importId.toStdString()}, {"p_truck_id", truckId.toStdString()}});
}

QCoro::Task<> TachoRepository::unlinkImportTruck(QString importId)
{
    return callLinkProcedure(QStringLiteral("unlink_tacho_import_truck"), Json{{"p_import_id", importId.toStdString()}});
}

// The repository keeps references to the client and the storage, so both must outlive it. The
// client has to last longer still: a coroutine that is waiting goes on using its reference after
// the repository has gone.
const Provider<TachoRepository> tachoRepositoryProvider{"tachoRepository", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<TachoRepository>(ref.watch(backendClientProvider), ref.watch(companyDocumentStorageProvider));
}};

} // namespace quorvane
