#pragma once

// The rules and texts of a live GPS vehicle's views: its live status, the number and age formats,
// the active work order's texts, the CAN warnings and the tachograph cards' models. No widgets:
// the vehicle panel, the vehicle cards and the telemetry dialog draw what these give.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/TachographEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "gps/providers/eurowag/EurowagVehicleState.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct EtaPrediction;

// ---- Live status -------------------------------------------------------------------------------

// "moving", "idle" or "stopped": moving above 0.1 km/h or while the vehicle's or any driver's
// activity reads as driving; else by the ignition (unknown ignition: idle while the engine turns).
QString gpsVehicleMovementState(const GpsVehicle& vehicle);
// "driving", "idle", "parked" or "unknown": moving first, then the ignition alone.
QString gpsVehicleStatusKey(const GpsVehicle& vehicle);
QString gpsVehicleStatusLabel(Language language, const GpsVehicle& vehicle);
QColor gpsVehicleStatusColor(const GpsVehicle& vehicle);
// The speed with no decimals; "0" without one.
QString gpsVehicleSpeedText(const GpsVehicle& vehicle);
// Blue for RangeGPS, green for the others.
QColor gpsProviderBadgeColor(GpsProvider provider);
// The compact card's motion, by the ignition first and the speed after it: "Unknown", "Parked",
// "Driving" (above 0.1 km/h) or "Idle". Its colour is gpsTelemetryDotColor's.
QString gpsMotionStateLabel(Language language, const GpsVehicle& vehicle);
// The motion label followed, above 0.1 km/h, by " - " and the speed rounded to whole km/h: a
// parked truck that still reports speed shows it.
QString gpsMotionLine(Language language, const GpsVehicle& vehicle);
// The provider badge's text: the first two characters of the provider's name.
QString gpsProviderBadgeText(GpsProvider provider);

// ---- Numbers and texts -------------------------------------------------------------------------

// Blanks removed, the whole part grouped by three from the right with blanks, "." and the first
// fraction kept.
QString groupDigitsWithSpaces(const QString& text);
// Fixed-point with `decimals`, then grouped.
QString formatSpaceGroupedNumber(double value, int decimals);
// The name a vehicle is shown by: the provider's own, or, for one the provider gave no name (the
// client calls it "Vehicle <device number>"), that number after the reader's word for a vehicle.
QString gpsVehicleShownName(const GpsVehicle& vehicle, Language language);
// Latitude and longitude with six decimals joined by ", ".
QString gpsCoordinateText(const LatLng& position);
// The age of `time` at `now`: "Just now", "5 min ago", "3h ago", "2d ago" (truncated units).
QString formatRelativeUpdateTime(Language language, Instant time, Instant now);
// 1.0K, 15.3K, 2.5M, 999: rounded to the precision shown before the unit is chosen.
QString formatCompactNumber(double value);
// Minutes as H:MM ("-" before negative values); none for none.
std::optional<QString> formatMinutesAsHours(std::optional<qint64> minutes);
// The text before the first "|", or the whole address.
QString shortenedGpsAddress(const QString& address);
// "ON" / "OFF" (unknown reads OFF).
QString gpsIgnitionText(Language language, std::optional<bool> ignition);

// ---- Battery and the details dialog's dot ------------------------------------------------------

// Red below 11.5 V, orange below 12.2 V, green from there.
QColor gpsBatteryColor(double volts);
// Grey unless the ignition is on; then green above 0.1 km/h, else orange.
QColor gpsTelemetryDotColor(const GpsVehicle& vehicle);

// ---- Active work order -------------------------------------------------------------------------

// What the vehicle panel shows of the work order a vehicle drives now (the host computes it).
struct ActiveWorkOrderSummary {
    Trip trip;
    GpsActiveOrderStage stage = GpsActiveOrderStage::completed;
    std::optional<TripActivity> nextStop;
    int completedStops = 0;
    int totalStops = 0;
    bool inferred = false;
    GpsRoutePreviewStatus liveRouteStatus = GpsRoutePreviewStatus::savedPlan;
    int otherActiveOrders = 0;
};

struct NextStopDisplay {
    std::optional<QString> label;
    QString locationText;
    bool pinned = false;
};

struct PinnedCoordinates {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const PinnedCoordinates&, const PinnedCoordinates&) = default;
};

// "42.69, 23.32" or "42.69; 23.32" within the earth's ranges; none otherwise.
std::optional<PinnedCoordinates> parsePinnedCoordinates(const QString& text);
// The trimmed name; none when empty or still an encrypted field envelope.
std::optional<QString> displayableCustomerName(const std::optional<QString>& customerName);
NextStopDisplay nextStopDisplayFor(const TripActivity& stop);
QString activeOrderStageLabel(Language language, std::optional<TripActivityType> nextStopType, GpsActiveOrderStage stage);
QString activeOrderProgressText(const ActiveWorkOrderSummary& summary);
QString liveRouteStatusLabel(Language language, GpsRoutePreviewStatus status);
QString tripActivityTypeLabel(Language language, TripActivityType type);

// The first known zone of: the prediction's "targetTimeZone", the next stop's zone, the zone of
// the work order's stop at the prediction's target index.
std::optional<QString> resolveEtaTargetTimeZone(const EtaPrediction& prediction, const std::optional<ActiveWorkOrderSummary>& order);

// ---- CAN warnings ------------------------------------------------------------------------------

struct GpsCanWarning {
    char16_t glyph = 0;
    QString text;
};

// The set warning lamps in their fixed order.
QList<GpsCanWarning> activeCanWarnings(Language language, const GpsVehicleWarnings& warnings);
bool anyCanWarning(const GpsVehicleWarnings& warnings);

// ---- Drivers and tachograph --------------------------------------------------------------------

std::optional<QString> firstDriverName(const QList<GpsDriverTachoState>& drivers);
bool hasTachographData(const GpsDriverTachoState& driver);
// Any activity duration keyed "api_…" or "website_…".
bool hasProviderActivityDurations(const GpsDriverTachoState& driver);


struct TachoActivityEntry {
    TachoActivityCategory category = TachoActivityCategory::drive;
    QString key;   // "drive", "work", "break", "rest"
    QString value;
    char16_t fallbackGlyph = 0;
};

// The card's category of a duration (TachoActivityCategory and isZeroDurationText are the Eurowag
// reader's): drive, work, break or rest by its key, else its label.
std::optional<TachoActivityCategory> tachoActivityCategory(const GpsActivityDuration& duration);
QString tachoActivityTitle(Language language, TachoActivityCategory category);

struct TachoDriverCardModel {
    std::optional<QString> driverName;
    QList<TachoActivityEntry> activities;
    std::optional<GpsDriverRemainingTimes> allowances;
    GpsTelemetryFeatureStatus workTimeStatus = GpsTelemetryFeatureStatus::notRequested;
    GpsTelemetryFeatureStatus behaviorStatus = GpsTelemetryFeatureStatus::notRequested;
    std::optional<GpsDriverScore> behaviorScores;
    bool workTimeStale = false;
    bool behaviorStale = false;

    static TachoDriverCardModel fromVehicleDriver(const GpsDriverTachoState& driver);
    bool hasContent() const;
    // The entries as shown: a zero work entry takes the GPS driving minutes when they are 1 or more.
    QList<TachoActivityEntry> shownActivities(std::optional<qint64> drivingMinutes) const;
};

bool allowancesHaveValue(const std::optional<GpsDriverRemainingTimes>& allowances);

// The note of a provider's missing work-time or behaviour data; none for available/notRequested.
std::optional<QString> gpsFeatureStatusNote(Language language, GpsTelemetryFeatureStatus status, bool isBehavior);

struct TachoAllowanceRow {
    QString key;
    QString label;
    QString value;
    std::optional<QString> context;
    friend bool operator==(const TachoAllowanceRow&, const TachoAllowanceRow&) = default;
};

struct ShiftEndEstimate {
    QString value;
    std::optional<QString> context;
    friend bool operator==(const ShiftEndEstimate&, const ShiftEndEstimate&) = default;
};

// From the GPS work-period start: +13 h (and +15 h with reduced rests left) in Sofia time; else
// the provider's latest end in Sofia time; none without either.
std::optional<ShiftEndEstimate> shiftEndEstimate(Language language, std::optional<Instant> workPeriodStart,
    const std::optional<GpsDriverRemainingTimes>& allowances);
// "HH:mm" of the instant on the Sofia wall clock.
QString sofiaHourMinute(Instant instant);
// The rows in build order.
QList<TachoAllowanceRow> tachoAllowanceRows(Language language, const std::optional<GpsDriverRemainingTimes>& allowances,
    std::optional<qint64> drivingMinutes, std::optional<Instant> workPeriodStart, bool showWorkToday);
DrivingAllowanceMetricGroup drivingAllowanceGroup(const QString& key);
// Ordered by group, build order kept inside a group.
QList<TachoAllowanceRow> orderAllowanceRowsByGroup(QList<TachoAllowanceRow> rows);

} // namespace quorvane
