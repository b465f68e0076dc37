#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TruckDocumentsPanel;
class ProviderContainer;
class ProviderSubscription;
struct TruckDocument;

// The Documents section of a truck's page: the documents panel over the truck's documents, read
// again whenever a document of the account changes; documents are added, edited, previewed,
// opened and deleted here.
class TruckDocumentsTab : public QWidget {
    Q_OBJECT
public:
    TruckDocumentsTab(ProviderContainer* account, QString truckId, QWidget* parent = nullptr);
    ~TruckDocumentsTab() override;

    QCoro::Task<void> reloadDocuments();
    // The document's preview in a window-filling dialog; its Open externally opens the file.
    void previewDocument(const QString& documentId);
    QCoro::Task<void> openDocument(QString documentId);
    QCoro::Task<void> deleteDocument(QString documentId);
    QCoro::Task<void> editDocument(std::optional<QString> documentId);
    TruckDocumentsPanel* panel() const { return m_panel; }

private:
    std::optional<TruckDocument> documentById(const QString& id) const;

    ProviderContainer* m_account;
    QString m_truckId;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::shared_ptr<QList<TruckDocument>> m_documents;
    TruckDocumentsPanel* m_panel = nullptr;
};

} // namespace quorvane
