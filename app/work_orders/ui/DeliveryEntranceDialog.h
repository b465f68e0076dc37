#pragma once

// The dialog in which the dispatcher picks the real delivery entrance of a stop that the truck
// route reaches only through a suggested approach point.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#endif

#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace quorvane {

class ProviderContainer;

// Whether a picked place can be the entrance: a position, and more precise than a town.
bool isUsableEntrance(const AddressSelection& place);

// Opens the dialog over the window of `context` (named "deliveryEntranceDialog"); the picked
// place, or none after "Cancel" or any other way of closing it. A place that is not usable as an
// entrance is ignored and the dialog stays open.
QCoro::Task<std::optional<AddressSelection>> chooseDeliveryEntrance(QWidget* context, ProviderContainer& account);

} // namespace quorvane
