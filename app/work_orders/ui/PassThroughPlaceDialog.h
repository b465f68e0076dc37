#pragma once

// The picker of a place a leg is steered through: the leg (between which stops) and a place of
// the address search.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/ActivityFormRow.h"
#endif

#include <QList>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// Opens "Pass through a place" over the window of `context` (named "passThroughPlaceDialog") for
// the rows given; (leg, place) on "Add", none on "Cancel" or any other close.
QCoro::Task<std::optional<std::pair<int, AddressSelection>>> choosePassThroughPlace(QWidget* context, ProviderContainer& account,
    QList<ActivityFormRow> rows);

} // namespace quorvane
