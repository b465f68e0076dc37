#pragma once

#include "fleet/ui/FleetScreenContext.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace quorvane {

class TruckDocumentsPanel;
class ProviderContainer;
class ProviderSubscription;
struct Truck;
struct TruckDocument;

// The page of "/transport/fleet/trucks/<id>": the vehicle's facts, its driver and trailer (with
// the assignment panel), and its documents panel; documents are opened, edited and deleted here.
class TruckDetailsScreen : public QWidget {
    Q_OBJECT
public:
    TruckDetailsScreen(FleetScreenContext context, QString truckId, QWidget* parent = nullptr);
    ~TruckDetailsScreen() override;

    QCoro::Task<void> reloadDocuments();
    // The document's preview in a window-filling dialog; its Open externally opens the file.
    void previewDocument(const QString& documentId);
    QCoro::Task<void> openDocument(QString documentId);
    QCoro::Task<void> deleteDocument(QString documentId);
    QCoro::Task<void> editDocument(std::optional<QString> documentId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    const Truck* truck() const;
    std::optional<TruckDocument> documentById(const QString& id) const;

    FleetScreenContext m_context;
    ProviderContainer* m_account = nullptr;
    QString m_truckId;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::shared_ptr<QList<TruckDocument>> m_documents;
    QLabel* m_title = nullptr;
    QLabel* m_facts = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_connections = nullptr;
    TruckDocumentsPanel* m_documentsPanel = nullptr;
};

} // namespace quorvane
