#pragma once

// The make and model catalogue of the outside vehicle reference-data service: makes and models per
// vehicle class as XML `reference:item`s, merged across the truck classes, with built-in model
// lists for the common truck makes when the service has none.

#include "core/backend/ServiceClient.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

struct VehicleMakeOption {
    QString key;
    QString name;
    bool operator==(const VehicleMakeOption&) const = default;
};

// One model of the catalogue.
struct VehicleModelEntry {
    QString name;
    bool operator==(const VehicleModelEntry&) const = default;
};

// The model a form's model field reports: the catalogue's name as key and name, the typed text,
// or neither when the user leaves the list for a model of their own.
struct VehicleModelOption {
    std::optional<QString> key;
    std::optional<QString> name;
    bool operator==(const VehicleModelOption&) const = default;
};

// The catalogue entries of one answer: (key, name) per `reference:item`, the name from the first
// `resource:local-description`, else the first `description`, else the key. FormatError for XML
// that cannot be read.
QList<VehicleMakeOption> parseReferenceItems(const QByteArray& xml);

// Keeps the first entry of each lower-cased name and sorts by the lower-cased name.
QList<VehicleMakeOption> mergeMakes(const QList<QList<VehicleMakeOption>>& lists);
QList<VehicleModelEntry> mergeModels(const QList<QList<VehicleModelEntry>>& lists);

// The stored `vehicle_type` of a form's category: "trailer" for a trailer, "truck" for anything
// else (a car is kept as a truck; a form without a category keeps the column's "truck").
QString normalizeVehicleKind(const QString& category);

// "trailer" → "Trailer", "car" → "Car", anything else "TruckOver7500".
QString makesClassForKind(const QString& kind);
// The catalogue key of a make's alias ("MERCEDES-BENZ" → "MERCEDES_BENZ"); the make itself when it
// has none.
QString makeAliasKey(const QString& make);
// The built-in models of a make key; empty for other makes.
QStringList builtInModels(const QString& makeKey);

// The reference-data client. `baseUrl` is the service's address ending in "/refdata" (a setting);
// `timeout` bounds each request on `clock`. A request still in flight when the client goes ends
// with "The request was cancelled".
class VehicleReferenceDataClient : public QObject {
    Q_OBJECT
public:
    VehicleReferenceDataClient(QUrl baseUrl, Clock& clock, std::chrono::milliseconds timeout = std::chrono::seconds(15),
        QObject* parent = nullptr);

    // StateError "Error fetching makes: ..." on any failure (status, XML, time limit).
    QCoro::Task<QList<VehicleMakeOption>> fetchMakes(QString vehicleClass);
    // StateError "Error fetching models: ..."; the make key is percent-encoded into the path.
    QCoro::Task<QList<VehicleModelEntry>> fetchModels(QString vehicleClass, QString makeKey);

    // The makes of "TruckOver7500" and "VanUpTo7500", both required.
    QCoro::Task<QList<VehicleMakeOption>> truckMakes();
    // The models of a make in both truck classes; a class that fails counts as empty.
    QCoro::Task<QList<VehicleModelEntry>> truckModels(QString makeKey);

private:
    QCoro::Task<QByteArray> get(QString encodedPath, const char* what);

    ServiceClient m_service;
};

} // namespace quorvane
