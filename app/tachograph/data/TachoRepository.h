#pragma once

// The saved tachograph downloads of the signed-in company in the backend.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/TachographRecords.h"
#include "tachograph/api/TachoImportRecord.h"

#include <QList>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;

struct TachoSaveResult {
    QString importId;
    bool created = false;
};

class TachoRepository {
public:
    TachoRepository(BackendClient& client, CompanyDocumentStorage& storage);

    // Stores the file in tacho-files, then saves the import with its days and vehicles in one
    // backend call. A file the company already holds answers the existing import. A failed save
    // removes the object this call stored. Nothing on any failure (its cause goes to the log).
    QCoro::Task<std::optional<TachoSaveResult>> saveImport(QByteArray bytes, TachoFile file);

    // The saved import with its days (newest first) and vehicles; nothing when it cannot be read
    // (gone, unreachable, malformed), with the cause in the log.
    QCoro::Task<std::optional<TachoFile>> loadImportDetail(QString importId);

    // Every import of the signed-in company, newest first, read in pages of 200 that each continue
    // after the last row of the one before (by imported_at, then id), so that imports saved
    // meanwhile neither repeat nor push rows out.
    QCoro::Task<QList<TachoImportRecord>> fetchAllImports();

    // Deletes the import with its rows, then its stored file; false when the import could not be
    // deleted. A file left behind is logged.
    QCoro::Task<bool> deleteImport(QString importId);

private:
    BackendClient& m_client;
    CompanyDocumentStorage& m_storage;
};

extern const Provider<TachoRepository> tachoRepositoryProvider;

} // namespace quorvane
