#pragma once

// The "Documents" card of a worker: the expiry summary, the documents grouped by type with their
// states, deletion after a question, and the upload dialog (type, custom name, expiry date) that
// then lets the user choose files. WorkerDocumentsLoader feeds it from the live document list and
// carries out its uploads and deletions.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/shell/PageContext.h"
#include "documents/api/AttachmentFiles.h"
#include "domain/workers/Worker.h"
#include "people/api/WorkerDocument.h"
#endif

#include "people/ui/WorkerDocumentUploadDialog.h"

#include <QDate>
#include <QFrame>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class AttachFilesDialogs;
class DocumentFileSource;
class ProviderSubscription;
class SystemOpener;

class WorkerDocumentsSection : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        // Ends when every file is stored; throws the first failure (later files are not tried).
        std::function<QCoro::Task<int>(WorkerDocumentRequest, QList<PickedAttachmentFile>)> upload;
        std::function<void(QString documentId)> remove;
        AttachmentChooser chooser;
        // The documents area's "Attach Files" (drop zone and chooser) naming `attachTarget`;
        // none: the chooser alone.
        std::shared_ptr<AttachFilesDialogs> attachDialogs;
        QString attachTarget;
        // Where a document card's Open and tap fetch the file and hand it to the system.
        DocumentFileSource* files = nullptr;
        SystemOpener* opener = nullptr;
    };
    WorkerDocumentsSection(QList<WorkerDocument> documents, QDate today, Actions actions, QWidget* parent = nullptr);
    void setDocuments(QList<WorkerDocument> documents);
    const QList<WorkerDocument>& documents() const { return m_documents; }

    QCoro::Task<void> startUpload();
    QCoro::Task<void> askToDelete(WorkerDocument document);

private:
    Actions m_actions;
    QDate m_today;
    QList<WorkerDocument> m_documents;
    QWidget* m_body = nullptr;
};

// Follows one worker's documents and rebuilds its card from every new list.
class WorkerDocumentsLoader : public QWidget {
    Q_OBJECT
public:
    WorkerDocumentsLoader(PageContext context, Worker worker, QWidget* parent = nullptr);
    ~WorkerDocumentsLoader() override;
    WorkerDocumentsSection* section() const { return m_section; }

private:
    void rebuild();
    QCoro::Task<int> upload(WorkerDocumentRequest request, QList<PickedAttachmentFile> files);
    void remove(const QString& documentId);
    QList<WorkerDocument> shownDocuments() const;

    PageContext m_context;
    // Valid while the account of m_context lives: the card's uploads and deletions start after a
    // dialog, by when the account may have ended.
    AsyncGuard::Ticket m_accountAlive;
    Worker m_worker;
    std::unique_ptr<DocumentFileSource> m_files;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_layout;
    WorkerDocumentsSection* m_section = nullptr;
};

} // namespace quorvane
