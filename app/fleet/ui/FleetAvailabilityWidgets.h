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
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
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

// The fleet's trucks by availability, open defects, repair jobs and missing inspections, and the
// items that need attention, each opening its truck.
class FleetAvailabilitySummary : public QFrame {
    Q_OBJECT
public:
    FleetAvailabilitySummary(ProviderContainer* account, AppRouter* router, QWidget* parent = nullptr);
    ~FleetAvailabilitySummary() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer* m_account;
    AppRouter* m_router;
    std::shared_ptr<const FleetOperationsSnapshot> m_lastSnapshot;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QVBoxLayout* m_lines;
};

// What the compact fleet screen shows when the vehicles cannot be read: the failure and a retry
// that reads them again.
class TrucksLoadErrorView : public QWidget {
    Q_OBJECT
public:
    TrucksLoadErrorView(ProviderContainer* account, QWidget* parent = nullptr);
    void setError(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace quorvane
