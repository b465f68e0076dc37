#pragma once

// The local copies of the company's stored documents that the document cards open: each is
// downloaded through the company document storage into a folder of the application's cache, under
// a generated name that keeps only a plain extension of the stored one.

#include "core/ui/SystemOpener.h"

#include <QString>

namespace quorvane {

class CompanyDocumentStorage;

class StoredDocumentFiles final : public DocumentFileSource {
public:
    explicit StoredDocumentFiles(CompanyDocumentStorage& storage);

    QCoro::Task<QString> openDocumentFile(QString storedAddress, QString fallbackFileName) override;
    std::uint64_t cacheGeneration() const override { return 0; }

private:
    CompanyDocumentStorage& m_storage;
};

} // namespace quorvane
