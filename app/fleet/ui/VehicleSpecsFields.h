#pragma once

// The vehicle editor's technical-data fields: the profile presets and a number field with its unit.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QWidget>
#include <functional>

namespace quorvane {

// The profile presets of the vehicle's kind; choosing the chosen one again changes nothing.
class VehicleProfilePresetChips : public QWidget {
    Q_OBJECT
public:
    VehicleProfilePresetChips(bool trailer, const QString& profileKey, bool busy, std::function<void(const QString&)> chosen,
        QWidget* parent = nullptr);
};

// A whole number field: only the digits 0 to 9 stay.
class VehicleNumberField : public QWidget {
    Q_OBJECT
public:
    VehicleNumberField(const QString& objectName, const QString& label, const QString& hint, const QString& text, bool busy,
        std::function<void(const QString&)> edited, QWidget* parent = nullptr);
};

} // namespace quorvane
