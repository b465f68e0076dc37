#pragma once

// Pickers of the shared business entities: the truck multi-picker.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QWidget>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The trucks the picker shows for `search`: all when empty, else those whose plate, make or
// model, lower-cased, contains the lower-cased (untrimmed) search text, in the given order.
QList<Truck> visibleTrucks(const QList<Truck>& trucks, const QString& search);

// "Select Trucks": a search, Select All / Clear Selection and a checked list. Apply gives the
// selection (possibly empty; a selected truck missing from the list stays selected), Cancel none.
QCoro::Task<std::optional<QSet<QString>>> showTruckMultiPickerDialog(QWidget* context, QList<Truck> trucks,
                                                                     QSet<QString> selected);

} // namespace quorvane
