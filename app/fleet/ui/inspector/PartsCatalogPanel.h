#pragma once

// The inspector's working area: the searchable, filterable list of the vehicle's parts and
// services (built-in and the company's own) beside the 3-D view, the card of the current
// selection with "Record service", the full-screen copy, and the dialog that adds a company entry.

#include "fleet/inspector/VehicleInspection.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace quorvane {

class VehicleModelView;

using CatalogEntryCallback = std::function<void(const std::optional<VehicleComponentCatalogEntry>&)>;
using RecordServiceCallback = std::function<void(const VehicleComponentCatalogEntry&)>;

struct PartsCatalogPanelInputs {
    bool isTrailer = false;
    bool fullScreen = false;
    QList<VehicleComponentCatalogEntry> companyEntries;
    CatalogEntryCallback onEntrySelected;
    // Without it "Add part / service" is disabled.
    std::function<void()> onAdd;
    RecordServiceCallback onRecordService;
    QString recordServiceLabel;
    std::optional<QString> initialEntryId;
};

class PartsCatalogPanel : public QWidget {
    Q_OBJECT
public:
    PartsCatalogPanel(PartsCatalogPanelInputs inputs, QWidget* parent = nullptr);
    ~PartsCatalogPanel() override;

    // New inputs keep the selection while its entry is still listed; another kind clears it.
    void setInputs(PartsCatalogPanelInputs inputs);
    // Selects (or clears) and tells the host; in the narrow layout the view scrolls into sight.
    void selectEntry(const std::optional<VehicleComponentCatalogEntry>& entry, bool scrollIntoView = false);
    // A tap on the model: the matching built-in part, a tyre position first; else nothing changes.
    void pickByTargets(const QSet<QString>& targets);
    QList<VehicleComponentCatalogEntry> visibleEntries() const;
    QList<VehicleComponentCatalogEntry> listedEntries() const;
    bool isNarrow() const { return m_narrow; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refreshGroups();
    void refreshList();
    void refreshSelection();
    void relayout();
    void openFullScreen();
    PartsCatalogPanelInputs fullScreenInputs() const;

    PartsCatalogPanelInputs m_inputs;
    std::optional<VehicleComponentCatalogEntry> m_selected;
    QString m_search;
    QString m_group = QStringLiteral("all");
    bool m_narrow = false;
    QPointer<QDialog> m_fullScreen;
    QPointer<PartsCatalogPanel> m_fullScreenInner;

    QPushButton* m_fullScreenButton = nullptr;
    QBoxLayout* m_body = nullptr;
    QWidget* m_catalogColumn = nullptr;
    QWidget* m_viewColumn = nullptr;
    QLabel* m_catalogTitle = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLabel* m_systemLabel = nullptr;
    QComboBox* m_system = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_add = nullptr;
    VehicleModelView* m_view = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_selectionIcon = nullptr;
    QLabel* m_selectionTitle = nullptr;
    QLabel* m_selectionHint = nullptr;
    QToolButton* m_clear = nullptr;
    QPushButton* m_record = nullptr;
};

struct InspectedVehicle {
    QString truckId;
    QString companyId;
    bool isTrailer = false;
};

// "Add part or service": a company entry with its name, service flag, vehicle type and optional
// model assembly. Accepted once the entry is saved; a failed save keeps the dialog and its values,
// and trying again with unchanged values sends the same id.
class CatalogEntryDialog : public QDialog {
    Q_OBJECT
public:
    CatalogEntryDialog(VehicleInspectionRepository& repository, InspectedVehicle vehicle, QWidget* parent);
    ~CatalogEntryDialog() override;
    bool isSaving() const { return m_saving; }
    QString entryId() const { return m_entryId; }

    void reject() override;

private:
    QCoro::Task<void> save();
    void refreshAssemblies();
    void setSaving(bool saving);

    VehicleInspectionRepository& m_repository;
    InspectedVehicle m_vehicle;
    QString m_entryId;
    std::optional<std::size_t> m_fingerprint;
    bool m_saving = false;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QCheckBox* m_service = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_assembly = nullptr;
    QLabel* m_failed = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
