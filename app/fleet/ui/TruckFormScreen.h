#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/TruckFormState.h"
#include "fleet/logic/VehicleCatalogue.h"
#endif
#include "core/shell/PageContext.h"
#include "fleet/ui/VehicleFormOptions.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class TechnicalSpecificationsSection;
class TrailerPickerField;

class ProviderContainer;
class ProviderSubscription;
class VehicleModelField;
struct Truck;

// The single-page vehicle form of "/transport/fleet/add" and "/transport/fleet/edit/<id>" on wide
// windows: plate, category, make, model, year, operator, trailer, profile preset and the technical
// values, all held in a TruckFormState. Saving creates or updates the vehicle whole on the server;
// a blank plate is refused and the plate is saved trimmed.
class TruckFormScreen : public QWidget {
    Q_OBJECT
public:
    TruckFormScreen(PageContext context, VehicleFormOptions options, QWidget* parent = nullptr);
    ~TruckFormScreen() override;

    QCoro::Task<void> save();
    bool isBusy() const { return m_state.busy; }
    const TruckFormState& state() const { return m_state; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The form's fields in their grid (plate and category, make and model, year and operator, the
    // trailer, the technical data); then each field's changes written into the state.
    QWidget* makeFieldsGrid();
    void connectFieldsToState();
    QCoro::Task<void> loadTruck();
    void fillWorkers();
    // The fields show the state; what they report while they are being set is not a change.
    void showState();
    void showTechnical();
    // What follows the category: its makes, the model field, operator and trailer for a truck.
    void categoryShown();
    void setBusy(bool busy);
    void retranslate();
    // The catalogue: the makes of the category offered as completions, and the models of the
    // make through the model field.
    void watchMakes();
    void makeChosen(bool byUser);
    // Make, model and year come one after the other: each shows once the one before is chosen.
    void revealFields();

    PageContext m_context;
    ProviderContainer* m_account = nullptr;
    VehicleFormOptions m_options;
    std::optional<QString> m_truckId;
    std::unique_ptr<ProviderSubscription> m_workersSubscription;
    std::unique_ptr<ProviderSubscription> m_makesSubscription;
    std::function<const AsyncValue<QList<VehicleMakeOption>>&()> m_readMakes;
    TruckFormState m_state;
    bool m_showing = false;

    QLabel* m_title = nullptr;
    QLabel* m_plateLabel = nullptr;
    QLineEdit* m_plate = nullptr;
    QLabel* m_plateError = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_makeLabel = nullptr;
    QLineEdit* m_make = nullptr;
    QLabel* m_makeError = nullptr;
    QProgressBar* m_makesLoading = nullptr;
    QLabel* m_makesError = nullptr;
    QLabel* m_modelError = nullptr;
    QLabel* m_yearError = nullptr;
    QLabel* m_modelLabel = nullptr;
    VehicleModelField* m_model = nullptr;
    QCompleter* m_makeCompleter = nullptr;
    QLabel* m_yearLabel = nullptr;
    QComboBox* m_year = nullptr;
    QLabel* m_operatorLabel = nullptr;
    QComboBox* m_operator = nullptr;
    QLabel* m_trailerLabel = nullptr;
    TrailerPickerField* m_trailer = nullptr;
    TechnicalSpecificationsSection* m_technical = nullptr;
    QComboBox* m_emission = nullptr;
    QComboBox* m_axles = nullptr;
    QList<QLineEdit*> m_numbers;
    QPushButton* m_back = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
