#pragma once

// The vehicle editor's make field with its suggestions and its year dropdown.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QWidget>
#include <functional>
#include <optional>

namespace quorvane {

class ProviderContainer;

// The make, searched in the list by any part of its name. It never takes a key by itself: only a
// make chosen from the list has one.
class VehicleMakeSearchField : public QWidget {
    Q_OBJECT
public:
    VehicleMakeSearchField(const QList<VehicleMakeOption>& makes, const std::optional<QString>& makeKey,
        const std::optional<QString>& makeName, bool busy,
        std::function<void(const std::optional<QString>&, const std::optional<QString>&)> chosen, QWidget* parent = nullptr);
};

// The model year, from the years both forms offer (a stored year outside them is kept).
class VehicleYearDropdown : public QWidget {
    Q_OBJECT
public:
    VehicleYearDropdown(ProviderContainer* account, std::optional<qint64> year, bool busy,
        std::function<void(std::optional<qint64>)> chosen, QWidget* parent = nullptr);
};

} // namespace quorvane
