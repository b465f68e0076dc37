#pragma once
// The narrow editor's browse actions of the vehicle step: a selection sheet over the company's
// vehicles, workers or trailers (the sheet is the fleet's, through WorkOrderEditorFields). The truck
// comes back for the truck picker to apply; a driver or trailer is written into the form here.
// Closing a sheet without a choice changes nothing.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// Whether the sheets can be opened at all (the fleet's sheet is there).
bool vehicleSelectionSheetsAvailable(ProviderContainer& account);

QCoro::Task<std::optional<Truck>> browseTrucks(QPointer<QWidget> context, ProviderContainer& account);
QCoro::Task<void> browseDrivers(QPointer<QWidget> context, ProviderContainer& account);
QCoro::Task<void> browseTrailers(QPointer<QWidget> context, ProviderContainer& account);

} // namespace quorvane
