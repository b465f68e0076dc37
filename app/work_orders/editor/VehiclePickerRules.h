#pragma once

// What the editor's truck and driver pickers offer and decide, without widgets: the option lists
// (customer's saved entries first, then the fleet, then every other saved entry, each plate or
// driver once), their search, the bookkeeping that lets
// an automatic trailer and driver fill be undone or dropped, and how a typed driver name is
// resolved.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/DriverDrivingStatus.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/PickerOptions.h"
#include "domain/workers/Worker.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// --- trucks ---
TruckOption truckOptionFromTruck(const Truck& truck);
// The plate, then " (make model)" when either is known.
QString truckOptionLabel(const TruckOption& option);
// Saved trucks of `customerId` (starred), the fleet's trucks (trailers left out), then every saved
// truck; the first entry of a plate (normalised) wins.
QList<TruckOption> buildTruckOptions(const QList<CustomerTruck>& saved, const QList<Truck>& fleet,
    const std::optional<QString>& customerId);
// Every entry for an empty text; else by plate (as plates compare), make or model (any case), or
// the permitted weight's digits.
QList<TruckOption> offeredTruckOptions(const QList<TruckOption>& options, const QString& text);

// The bookkeeping of one truck field: each begun selection has its token, and the trailer and
// driver it filled by itself are undone when another truck is picked, unless the user has edited
// them since.
class TruckSelectionTracker {
public:
    explicit TruckSelectionTracker(std::optional<QString> initialPlate = std::nullopt) : m_lastPlate(std::move(initialPlate)) {}

    struct Begun {
        bool changed = false;       // false: the same plate again, nothing undone or refilled
        bool clearDriver = false;   // the automatic driver fill stands unedited: clear it
        bool clearTrailer = false;  // the same for the trailer
    };
    Begun begin(const QString& plate);
    int token() const { return m_token; }
    bool isCurrent(int token) const { return token == m_token; }

    void driverEdited() { ++m_driverEdits; }
    void trailerEdited() { ++m_trailerEdits; }
    int driverEdits() const { return m_driverEdits; }
    int trailerEdits() const { return m_trailerEdits; }
    // An automatic fill just wrote the driver (the trailer): remember the edit count after it.
    void markDriverFilled() { m_driverFilledAt = m_driverEdits; }
    void markTrailerFilled() { m_trailerFilledAt = m_trailerEdits; }

private:
    std::optional<QString> m_lastPlate;
    int m_token = 0;
    int m_driverEdits = 0;
    int m_trailerEdits = 0;
    std::optional<int> m_driverFilledAt;
    std::optional<int> m_trailerFilledAt;
};

// --- drivers ---
// Saved drivers of `customerId` (starred), the active workers, then the other saved drivers; one
// entry per worker, saved row or typed name and phone; each entry of a worker shows the worker's
// current name and, without a phone of its own, the worker's phone.
QList<DriverOption> buildDriverOptions(const QList<Worker>& workers, const QList<CustomerDriver>& saved,
    const std::optional<QString>& customerId);
// Every entry for an empty text; else the name (normalised), phone or job title (any case).
QList<DriverOption> offeredDriverOptions(const QList<DriverOption>& options, const QString& text);

// The driver a typed name stands for when the field is left: the one entry of that name (whose
// phone agrees with a typed phone), else the one entry of that name and phone; none: the name
// stays typed.
std::optional<DriverOption> commitTypedName(const QList<DriverOption>& options, const QString& text, const QString& phone);
// The customer's one saved driver without a worker whose name and phone are the typed ones.
std::optional<CustomerDriver> matchSavedDriver(const QList<CustomerDriver>& saved, const std::optional<QString>& customerId,
    const QString& name, const QString& phone);

// A vehicle's second line in the selection sheets: make and model joined by one blank, trimmed.
QString vehicleSheetSecondLine(const Truck& vehicle);

// --- driving time ---
// "AVAILABLE", "BREAK SOON", "BREAK REQUIRED", "REST REQUIRED", "CHECK DATA" (and Bulgarian).
QString drivingStatusLabel(TachoAvailabilityStatus status, Language language);
// The smallest of the four times left.
int usableDrivingMinutes(const DriverDrivingStatus& status);
// Keyed by worker id; a later status of the same worker replaces an earlier one, one without a
// worker is left out.
QHash<QString, DriverDrivingStatus> drivingStatusesByWorker(const QList<DriverDrivingStatus>& statuses);
// The driver row's second line: the job title, then the status with its usable time, or without
// a status the phone and, for a customer's saved driver without a worker, "Customer saved".
QString driverOptionSubtitle(const DriverOption& option, const std::optional<DriverDrivingStatus>& status, Language language);

// The note under the driver field for the picked worker's status (none: no tachograph coverage).
struct DrivingTimeNote {
    enum class Tone { neutral, warning, fine };
    Tone tone = Tone::neutral;
    QString text;
};
DrivingTimeNote drivingTimeNote(const std::optional<DriverDrivingStatus>& status, Language language);

} // namespace quorvane
