#pragma once

// The narrow truck page's maintenance at a glance: the status panel of its Maintenance tab (one
// card per warning, else the last service) with its Record button, and the two tiles of its
// Overview (the status and the number of warnings).

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QFrame>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class MaintenanceStatusPanel : public QFrame {
    Q_OBJECT
public:
    MaintenanceStatusPanel(ProviderContainer& account, QString truckId, QWidget* parent = nullptr);
    ~MaintenanceStatusPanel() override;
    void setModel(const TruckViewModel& model);

signals:
    void recordRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& m_account;
    QString m_truckId;
    std::optional<TruckViewModel> m_model;
    std::unique_ptr<ProviderSubscription> m_records;
    QVBoxLayout* m_body = nullptr;
};

class MaintenanceSummaryTiles : public QFrame {
    Q_OBJECT
public:
    explicit MaintenanceSummaryTiles(QWidget* parent = nullptr);
    void setModel(const TruckViewModel& model);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<TruckViewModel> m_model;
};

} // namespace quorvane
