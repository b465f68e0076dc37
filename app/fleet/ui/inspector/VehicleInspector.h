#pragma once

// One fleet vehicle in the inspector: the rotatable model beside the parts and services catalogue
// (with the company's own entries), and under them the drivers' defect reports of the vehicle,
// whose status the office moves on. Without a repository (a truck of no company) nothing loads:
// only the built-in catalogue, no reports and no adding of entries.

#include "core/runtime/TextPair.h"
#include "fleet/ui/inspector/PartsCatalogPanel.h"

#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class VehicleInspector : public QWidget {
    Q_OBJECT
public:
    VehicleInspector(InspectedVehicle vehicle, std::shared_ptr<VehicleInspectionRepository> repository,
        CatalogEntryCallback onEntrySelected, RecordServiceCallback onRecordService, QWidget* parent = nullptr);
    ~VehicleInspector() override;

    // Another truck, company or repository empties the lists and loads again; the kind alone does not.
    void setVehicle(InspectedVehicle vehicle, std::shared_ptr<VehicleInspectionRepository> repository);

    // The catalogue and then the reports; only the newest load writes what it read.
    QCoro::Task<void> loadInspectionData();
    QCoro::Task<void> changeDefectStatus(QString reportId, QString status);
    QCoro::Task<void> addCustomEntry();

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_failed; }
    const QList<VehicleComponentCatalogEntry>& companyEntries() const { return m_company; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshReports();
    PartsCatalogPanelInputs panelInputs() const;
    void startLoad();

    InspectedVehicle m_vehicle;
    std::shared_ptr<VehicleInspectionRepository> m_repository;
    CatalogEntryCallback m_onEntrySelected;
    RecordServiceCallback m_onRecordService;
    QList<VehicleComponentCatalogEntry> m_company;
    QList<VehicleDefectReport> m_reports;
    bool m_loading = false;
    bool m_failed = false;
    int m_generation = 0;

    QProgressBar* m_progress = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_failureText = nullptr;
    QPushButton* m_retry = nullptr;
    PartsCatalogPanel* m_panel = nullptr;
    QWidget* m_reportsSection = nullptr;
    QLabel* m_reportsTitle = nullptr;
    QToolButton* m_refresh = nullptr;
    QLabel* m_reportsNote = nullptr;
    QLabel* m_noReports = nullptr;
    QVBoxLayout* m_reportCards = nullptr;
};

// The labels of a report's severity and status codes; unknown codes read as minor and open.
QString defectSeverityLabel(Language language, const QString& severity);
QString defectStatusLabel(Language language, const QString& status);

} // namespace quorvane
