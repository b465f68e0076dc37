#pragma once

// The state of the quick-edit dialog of a saved work order: its inputs as typed, the change the
// edited section makes, and the save, which writes only a real change and turns a colleague's
// save in between into a stale dialog that can only be closed.

#include "work_orders/quick_edit/QuickEditRules.h"

#include "core/runtime/AsyncGuard.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#endif

#include <QObject>

#include <functional>

namespace quorvane {

namespace quickEditTexts {
inline constexpr TextPair stale{"This work order changed while you were editing. Close this dialog and reopen the edit to use the latest values.",
    "Поръчката е променена по време на редакцията. Затворете прозореца и отворете редакцията отново, за да заредите актуалните данни."};
inline constexpr TextPair supplierPrice{"Supplier price (%1)", "Цена на доставчика (%1)"};
inline constexpr TextPair rate{"Rate (%1/km)", "Тарифа (%1/км)"};
inline constexpr TextPair totalPrice{"Total price (%1)", "Обща цена (%1)"};
inline constexpr TextPair carrierCost{"Carrier cost (%1)", "Разход на превозвача (%1)"};
inline constexpr TextPair billingKilometers{"Billing kilometers", "Километри за фактуриране"};
inline constexpr TextPair plannedDistance{"Planned distance (km)", "Планирано разстояние (км)"};
inline constexpr TextPair distanceNote{"Used for reporting and route comparisons.", "Използва се за справки и сравнение на маршрути."};
inline constexpr TextPair stopNote{"The stop keeps its local time and any appointment window.",
    "Местният час и часовият интервал на спирката се запазват."};
inline constexpr TextPair carrierWarning{
    "Changing the carrier clears the current driver, vehicle, contact and carrier payment terms. Review the carrier cost for the new assignment.",
    "При смяна на превозвача се премахват текущите шофьор, превозно средство, контакт и срок за плащане към него. Проверете цената за новия превозвач."};
inline constexpr TextPair searchCarriers{"Search carriers", "Търсене на превозвач"};
} // namespace quickEditTexts

QString quickEditTitle(WorkOrderQuickEditSection section, const Trip& trip, std::optional<int> activityIndex, Language language);
// The distance input's start: the kilometres in their shortest form, "" without a distance.
QString quickEditDistanceText(const Trip& trip);

class QuickEditState : public QObject {
    Q_OBJECT
public:
    // The write of a real change (TripController::saveQuickEdit).
    using Save = std::function<QCoro::Task<Trip>(Trip opened, Trip edited, std::optional<CustomerDriver> carrierDriver,
        std::optional<int> stopIndex)>;
    enum class SaveOutcome { ignored, invalid, unchanged, saved, failed, stale };

    QuickEditState(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex, Language language,
        QObject* parent = nullptr);

    const Trip& trip() const { return m_trip; }
    WorkOrderQuickEditSection section() const { return m_section; }
    QString title() const { return quickEditTitle(m_section, m_trip, m_activityIndex, m_language); }
    // The labels of the price inputs; the second is empty when the section shows none.
    QString priceLabel() const;
    QString secondValueLabel() const;
    bool showsSecondValue() const { return isForwardedOrder() || usesKilometerRate(m_trip); }
    bool secondValueIsMoney() const { return isForwardedOrder(); }
    bool showsPrice() const;
    bool showsDistance() const;

    // The inputs, as the dialog's fields hold them.
    QString distanceText;
    QString priceText;
    QString secondValueText;
    std::optional<QDate> pickedDate;
    std::optional<Customer> selectedCarrier;
    QString carrierQuery;
    QuickEditVehicleInputs vehicle;

    bool saving() const { return m_saving; }
    bool stale() const { return m_stale; }
    const std::optional<QString>& errorText() const { return m_error; }
    bool canSave() const;

    // The field checks of the section's inputs; the message of the first failing one.
    std::optional<QString> validationMessage() const;
    // The work order as the section's inputs change it.
    Trip edited() const;
    QCoro::Task<SaveOutcome> save(Save write);
    // The saved work order after SaveOutcome::saved.
    const std::optional<Trip>& result() const { return m_result; }

signals:
    void changed();

private:
    bool isForwardedOrder() const;

    Trip m_trip;
    WorkOrderQuickEditSection m_section;
    std::optional<int> m_activityIndex;
    Language m_language;
    bool m_saving = false;
    bool m_stale = false;
    std::optional<QString> m_error;
    std::optional<Trip> m_result;
    AsyncGuard m_guard;
};

} // namespace quorvane
