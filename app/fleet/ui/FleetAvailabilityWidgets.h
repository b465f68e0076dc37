#pragma once

// moc cannot expand the record macros.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"
#endif

#include <QFrame>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

struct FleetOperationsSnapshot;
struct TruckDocument;
class ProviderContainer;
class ProviderSubscription;

// A truck's availability, reason, expected return, downtime, last inspection, open defects and
// repair jobs, from the operations snapshot, with the buttons of the operations that change them;
// a repair budget is offered for approval only to owners and admins.
class TruckAvailabilityPanel : public QFrame {
    Q_OBJECT
public:
    TruckAvailabilityPanel(ProviderContainer* account, QString truckId, QWidget* parent = nullptr);
    ~TruckAvailabilityPanel() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QPushButton* operationButton(const QString& name, FleetOperation operation, const Truck& truck,
        const FleetOperationsSnapshot& snapshot, std::optional<FleetRepairJob> job, std::optional<FleetDefect> defect,
        const char* variant);

    ProviderContainer* m_account;
    QString m_truckId;
    std::shared_ptr<const FleetOperationsSnapshot> m_lastSnapshot;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::unique_ptr<ProviderSubscription> m_member;
    std::unique_ptr<ProviderSubscription> m_trucks;
    QVBoxLayout* m_lines;
};

// "Photos and documents:" and the title of each of the truck's active documents among
// `documentIds`, as a button that opens its file when it has one (the company's own document,
// through the storage's checks into the document cache, with the system's application; any
// failure shows one message); "Unavailable" at the end when
// some of them cannot be found (deleted, or another company's). The documents are the truck's
// list that every line of the truck shares (truckActiveDocumentsProvider), read again when
// documents change.
class FleetPhotosAndDocuments : public QWidget {
    Q_OBJECT
public:
    FleetPhotosAndDocuments(ProviderContainer* account, QString truckId, QStringList documentIds, QWidget* parent = nullptr);
    ~FleetPhotosAndDocuments() override;

private:
    void rebuild();
    QCoro::Task<void> open(TruckDocument document);

    ProviderContainer* m_account;
    QString m_truckId;
    QStringList m_documentIds;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QWidget* m_line = nullptr;
};

} // namespace quorvane
