#pragma once

// Tying a tachograph identity to the company's own records: what a link suggests from the
// download (a new worker's name, a truck's plate, the pickers' search texts), the pickers'
// filters, and the reload of every view that shows links after one changed.

#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/TachographRecords.h"
#include "domain/workers/Worker.h"

#include <QList>
#include <QString>

namespace quorvane {

class ProviderContainer;

// A vehicle unit: issued by "Vehicle unit", or a card number beginning "VU_".
bool isTachoVehicleUnit(const TachoDriver& identity);

// The holder's first and last name, trimmed, joined by a blank; empty without either.
QString tachoHolderFullName(const TachoDriver& identity);

// The name a new worker is given: the holder's full name, else `driverWord` ("Driver"), a blank
// and the card number.
QString tachoNewWorkerName(const TachoDriver& identity, const QString& driverWord);
// The text the worker picker starts with: the holder's full name when it is a name (empty for a
// provider placeholder, a UUID or text without a letter).
QString tachoWorkerSearchText(const TachoDriver& identity);
// The text the truck picker starts with: the holder's full name, else the card number without
// its leading "VU_".
QString tachoTruckSearchText(const TachoDriver& identity);
// The plate a new truck is given: the first vehicle's registration, else the truck search text;
// trimmed.
QString tachoNewTruckPlate(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages);

// "make model", either left out when missing or blank; empty when both are.
QString tachoTruckMakeModel(const Truck& truck);

// The entries a picker keeps for what was typed: the text trimmed and lower-cased found in a
// worker's name or job title, or in a truck's plate, make or model; an empty text keeps all.
QList<Worker> filterTachoLinkWorkers(const QList<Worker>& workers, const QString& query);
QList<Truck> filterTachoLinkTrucks(const QList<Truck>& trucks, const QString& query);

// After a link changed: counts it in tachoLinkRevisionProvider (once), then reloads the saved
// imports; the cards that show links (driver hours, data health, snapshots, findings, work-order
// summaries) watch the counter and read again.
void refreshTachoLinkViews(ProviderContainer& account);

} // namespace quorvane
