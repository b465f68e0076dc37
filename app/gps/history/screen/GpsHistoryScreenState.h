#pragma once

// What the GPS history screen keeps: the chosen vehicle and period (remembered in the account, so
// that the screen reopens where the user left it and the next user never sees it), the point and
// driving range picked, the 32-day cap and when a load starts.

#include "core/enums/StartupEnums.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/history/screen/GpsDrivingRanges.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

class GpsHistoryController;
class GpsProviderClient;

struct GpsHistorySelection {
    std::optional<QString> vehicleKey;
    std::optional<DateRange> preset;
    std::optional<Instant> from;
    std::optional<Instant> to;
    friend bool operator==(const GpsHistorySelection&, const GpsHistorySelection&) = default;
};

// The last selection of the history screen, one per signed-in account.
struct GpsHistorySelectionMemory {
    GpsHistorySelection selection;
};
extern const Provider<GpsHistorySelectionMemory> gpsHistorySelectionProvider;

// Who reads a vehicle's history: the account's GPS registry, unless a test gives its own.
class GpsHistoryClients {
public:
    virtual ~GpsHistoryClients() = default;
    // The signed-in client of the vehicle's account, else the first of its provider's; none when
    // the account has no client of that provider (or no GPS registry).
    virtual GpsProviderClient* clientFor(const GpsVehicle& vehicle) = 0;
};
extern const Provider<GpsHistoryClients> gpsHistoryClientsProvider;


class GpsHistoryScreenState {
public:
    using Now = std::function<Instant()>;
    // How choosing a calendar period is answered: by the range sheet's result, or none.
    struct RangeChoice {
        Instant from;
        Instant to;
        QString vehicleKey;
        DateRange preset = DateRange::rangeFromCalendar;
    };

    GpsHistoryScreenState(GpsHistoryController& controller, GpsHistorySelectionMemory& memory, Now now);

    // The vehicles of the connected accounts and the providers whose accounts are signed in.
    void setVehicles(QList<GpsVehicle> vehicles, QList<GpsProvider> historyProviders);
    // Without a selected history vehicle: selects `preferredKey` when it is one, else the first
    // (no period, so nothing loads). Returns whether it selected one.
    bool autoSelectVehicle(const std::optional<QString>& preferredKey);

    QList<GpsVehicle> historyVehicles() const;
    const QList<GpsProvider>& historyProviders() const { return m_providers; }
    std::optional<GpsVehicle> selectedVehicle() const;
    QString vehicleLabel(Language language) const;
    const GpsHistorySelection& selection() const { return m_selection; }

    void selectVehicleKey(const std::optional<QString>& key);
    // None clears the period; the calendar preset asks for the range sheet (false is returned);
    // another preset is resolved now and applied when the cap allows it.
    bool selectPreset(std::optional<DateRange> preset);
    // The range sheet's answer, after the same cap.
    void applyRange(const RangeChoice& choice);
    // Starts a load of the selected vehicle and period unless it is loaded already (or `force`).
    void reload(bool force = false);
    // The day count when a stored period is longer than the cap (the screen then shows only that).
    std::optional<int> rangeTooLargeDays() const;

    const std::optional<GpsDrivingRange>& viewingRange() const { return m_viewingRange; }
    void selectRange(const std::optional<GpsDrivingRange>& range);
    void clearViewingRange() { selectRange(std::nullopt); }

    // After every change.
    std::function<void()> onChanged;
    // A period over the cap was refused: the text to show for 4 s.
    std::function<void(const QString&)> onRefused;
    // A new load or another picked range: the tolls of the old one no longer hold.
    std::function<void()> onTollsReset;

private:
    bool allows(Instant from, Instant to);
    void changed() const
    {
        if (onChanged)
            onChanged();
    }
    void tollsReset() const
    {
        if (onTollsReset)
            onTollsReset();
    }
    void remember();

    GpsHistoryController& m_controller;
    GpsHistorySelectionMemory& m_memory;
    Now m_now;
    QList<GpsVehicle> m_vehicles;
    QList<GpsProvider> m_providers;
    GpsHistorySelection m_selection;
    std::optional<GpsDrivingRange> m_viewingRange;
};

} // namespace quorvane
