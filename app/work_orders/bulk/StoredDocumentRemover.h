#pragma once

// Removes one stored document of the company from the object storage, by its stored reference or
// by its bucket and path. Only the company's own document buckets and well-formed paths inside
// them are accepted, and the backend is asked whether the caller may delete the object before
// anything is removed; every failure answers false instead of throwing.

#include "core/runtime/ProviderContainer.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;

class StoredDocumentRemover {
public:
    explicit StoredDocumentRemover(CompanyDocumentStorage& storage) : m_storage(storage) {}

    QCoro::Task<bool> remove(QString reference);
    QCoro::Task<bool> remove(QString bucket, QString path);

private:
    CompanyDocumentStorage& m_storage;
};

// Made anew with the account's document storage.
extern const Provider<StoredDocumentRemover> storedDocumentRemoverProvider;

} // namespace quorvane
