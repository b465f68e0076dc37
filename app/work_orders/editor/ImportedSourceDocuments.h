#pragma once

// The document a bulk import made a work order from, until it is that work order's PDF: its
// pending copy, the saved work order and how the last attempt went, so that a failed attachment
// can be tried again without making the work order twice. The account's registry keeps the ones
// still waiting for the rest of the session, to show them again and to know a file chosen again.

#include "core/runtime/ProviderContainer.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/ImportedDocumentAttacher.h"
#endif

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ImportedSourceDocument : public QObject {
    Q_OBJECT
public:
    struct Operations {
        ImportedDocumentAttacher::Upload upload;
        ImportedDocumentAttacher::Link setPdfUrl;
        // The document session's generation now.
        std::function<std::uint64_t()> currentGeneration;
        // After a successful attachment, with the updated work order.
        std::function<void(const Trip&)> onAttached;
    };

    // `readBytes` only give the digest; `storageCopy` is what is stored.
    ImportedSourceDocument(QString fileName, const QByteArray& readBytes, QByteArray storageCopy, Trip workOrder,
                           std::uint64_t sessionGeneration, Operations operations);

    const QString& fileName() const { return m_fileName; }
    const Trip& workOrder() const { return m_workOrder; }
    // Lower-case hexadecimal SHA-256 of the bytes read.
    const QString& contentDigest() const { return m_digest; }
    std::uint64_t sessionGeneration() const { return m_generation; }
    bool isCurrentSession() const;
    bool isBusy() const { return m_busy; }
    bool isAttached() const { return m_attached; }
    // The message of the last failed attempt; none after a success.
    const std::optional<QString>& lastError() const { return m_lastError; }

    // The updated work order; none while an attempt runs or when this one failed. The copy is
    // stored once: a retry after a failed link only links again.
    QCoro::Task<std::optional<Trip>> attach();

signals:
    void changed();

private:
    void checkSession() const;

    QString m_fileName;
    QString m_digest;
    Trip m_workOrder;
    std::uint64_t m_generation;
    Operations m_operations;
    ImportedDocumentAttacher m_job;
    bool m_busy = false;
    bool m_attached = false;
    std::optional<QString> m_lastError;
};

using ImportedSourceDocumentList = QList<std::shared_ptr<ImportedSourceDocument>>;

// One chosen file of a bulk import as its overview shows it: a failure with its reason, or a
// saved work order with its source document (attached or still waiting).
struct BulkImportRow {
    QString fileName;
    std::optional<QString> routeSummary;
    std::optional<QString> errorText;
    std::optional<QString> warningText;
    std::shared_ptr<ImportedSourceDocument> pendingDocument;

    // Saved and its document attached.
    bool succeeded() const { return pendingDocument && pendingDocument->isAttached(); }
    static BulkImportRow fromPendingDocument(std::shared_ptr<ImportedSourceDocument> document,
                                             std::optional<QString> warning = std::nullopt);
};

struct BulkImportTotals {
    int total = 0;
    int successful = 0;
    int failed = 0;
    friend bool operator==(const BulkImportTotals&, const BulkImportTotals&) = default;
};
BulkImportTotals bulkImportTotals(const QList<BulkImportRow>& rows);

// The account's documents still waiting; emptied by a change of company or user.
extern const Provider<ImportedSourceDocumentList> importedSourceDocumentsProvider;

class ImportedSourceDocumentRegistry {
public:
    // `currentGeneration`: the document session's generation now.
    ImportedSourceDocumentRegistry(ProviderContainer& account, std::function<std::uint64_t()> currentGeneration);

    // Of the current session and not attached, in the order registered; empty while nothing was
    // registered (reading makes nothing).
    ImportedSourceDocumentList pendingDocuments() const;
    // Replaces a document of the same work order; one of an older session is ignored.
    void registerDocument(std::shared_ptr<ImportedSourceDocument> document);
    void forgetWorkOrder(const QString& tripId);

private:
    ProviderContainer& m_account;
    std::function<std::uint64_t()> m_currentGeneration;
};

} // namespace quorvane
