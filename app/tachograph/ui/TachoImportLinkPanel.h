#pragma once

// Whom a saved import belongs to in the company: a driver card's import linked to a worker, a
// vehicle unit's to a truck of the fleet. Everyone reads the link; owners and admins link, change
// and unlink it, or create the worker or truck from the download's details.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TachographRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class TachoImportLinkPanel : public QFrame {
    Q_OBJECT
public:
    // Opens the new-truck form with the plate filled in; `onResult` hears the saved truck, or
    // none. Empty: no "Add truck".
    using AddTruck = std::function<void(QString plate, std::function<void(const std::optional<Truck>&)> onResult)>;

    TachoImportLinkPanel(ProviderContainer& account, QString importId, TachoDriver identity, QList<TachoVehicleUsage> usages,
                         AddTruck addTruck, QWidget* parent = nullptr);
    ~TachoImportLinkPanel() override;

    bool isBusy() const { return m_busy; }

    // The actions, each ending when it did what it does (a picker or form closed without a
    // choice ends it too).
    QCoro::Task<void> createWorker();
    QCoro::Task<void> linkExistingWorker();
    QCoro::Task<void> unlinkWorker();
    QCoro::Task<void> linkTruck();
    QCoro::Task<void> unlinkTruck();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> linkWorker(Worker worker);
    QCoro::Task<void> linkChosenTruck(Truck truck);
    void setBusy(bool busy);
    void rebuild();

    ProviderContainer& m_account;
    QString m_importId;
    TachoDriver m_identity;
    QList<TachoVehicleUsage> m_usages;
    AddTruck m_addTruck;
    bool m_vehicleUnit = false;
    bool m_busy = false;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    std::unique_ptr<QObject> m_relay;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// A driver identity's worker link in a row: "Link existing" or "Change link", and "Unlink" when
// linked. Only for owners and admins: the place that shows it checks.
class TachoSubjectLinkControl : public QWidget {
    Q_OBJECT
public:
    TachoSubjectLinkControl(ProviderContainer& account, QString subjectId, std::optional<QString> workerId, QString displayName,
                            QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    QCoro::Task<void> linkExisting();
    QCoro::Task<void> unlink();

private:
    void setBusy(bool busy);
    void rebuild();

    ProviderContainer& m_account;
    QString m_subjectId;
    std::optional<QString> m_workerId;
    QString m_displayName;
    bool m_busy = false;
    QWidget* m_content = nullptr;
};

} // namespace quorvane
