#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "finance/api/VehicleHistory.h"
#include "fleet/maintenance/LegacyInvoiceLinks.h"
#endif

#include <QDate>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

class FleetSectionTabBar;
class MaintenanceActionsNotifier;
class ProviderContainer;
class ProviderSubscription;

// "Maintenance History": the truck's records and the expense lines booked to it, newest first,
// filtered by a category chip, a page at a time with Load more. Records have Edit and Delete;
// after such a change made here the list pages again from its first page. With Fuel the lines
// show as fuel purchases under a refuelling summary per currency. While shown it ties older
// invoice lines that name the truck's plate to it and tells how many it left for review.
class MaintenanceHistoryPanel : public QWidget {
    Q_OBJECT
public:
    MaintenanceHistoryPanel(ProviderContainer& account, MaintenanceActionsNotifier& notifier, Truck truck,
        QWidget* parent = nullptr);
    ~MaintenanceHistoryPanel() override;

    void setTruck(const Truck& truck);
    void selectCategory(const QString& chip);
    QString category() const { return m_category; }
    // The entries listed: the first page's, then those Load more added.
    QList<VehicleHistoryEntry> shownEntries() const;
    QCoro::Task<void> loadMore();
    QCoro::Task<void> editRecord(QString recordId);
    QCoro::Task<void> deleteRecord(QString recordId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void watchPage();
    void refresh();
    void legacyChanged();
    void restartPaging();
    VehicleHistoryRequest firstPageRequest() const;
    // The truck's record of that id as stored now; none (a message shown) when it cannot be read
    // or is gone.
    QCoro::Task<std::optional<MaintenanceRecord>> storedRecord(QString recordId);
    QWidget* entryRow(const VehicleHistoryEntry& entry);
    QWidget* fuelTile(const VehicleHistoryEntry& entry);
    QWidget* refuellingCard(const QList<VehicleHistoryEntry>& entries);
    // The mileage a row shows: the entry's odometer, else, for an expense line, the truck's GPS
    // reading of that day ("…" while it is read); none when unknown.
    std::optional<QString> mileageOf(const VehicleHistoryEntry& entry);
    QCoro::Task<void> lookUpMileage(QDate day);

    ProviderContainer& m_account;
    MaintenanceActionsNotifier& m_notifier;
    Truck m_truck;
    QString m_category;
    QList<VehicleHistoryEntry> m_extra;
    std::optional<VehicleHistoryCursor> m_cursor;
    bool m_hasMore = false;
    bool m_pagingTaken = false;
    bool m_loadingMore = false;
    quint64 m_generation = 0;
    std::optional<LegacyInvoiceLinkResult> m_legacy;
    QHash<QDate, std::optional<double>> m_dayMileages;
    QSet<QDate> m_lookingUp;
    std::unique_ptr<ProviderSubscription> m_page;
    std::unique_ptr<ProviderSubscription> m_categories;
    std::unique_ptr<ProviderSubscription> m_legacyLinks;
    FleetSectionTabBar* m_chips = nullptr;
    QVBoxLayout* m_body = nullptr;
};

} // namespace quorvane
