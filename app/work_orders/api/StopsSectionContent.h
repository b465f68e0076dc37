#pragma once

// What the stops section and its cards show, decided without widgets: the import issues that
// still hold, the status banner over the stops, the address status line of a card and the text of
// its appointment row.

#include "core/runtime/TextPair.h"
#include "work_orders/api/RouteDraftState.h"

#include <QStringList>

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The draft's import warnings without those a complete stop of that kind answers; an imported
// draft without a complete loading (unloading) stop gets "missing-loading" ("missing-unloading").
QList<StopPlanIssue> collectStopPlanIssues(const RouteDraftState& state);

struct StopPlanBannerContent {
    bool shown = false;
    // In the error container: issues, or stops under review.
    bool emphasised = false;
    QString text;
    // The 0-based stops under review that have a card to scroll to.
    QList<int> reviewStops;
    friend bool operator==(const StopPlanBannerContent&, const StopPlanBannerContent&) = default;
};

// `cardCount`: how many cards the section can build (the stop text lists may lag behind the rows).
StopPlanBannerContent stopPlanBanner(const RouteDraftState& state, Language language, int cardCount);

struct AddressStatusContent {
    // An empty line of the usual height.
    bool blank = true;
    QString text;
    bool error = false;
    QString tooltip;
    QString accessibleText;
    friend bool operator==(const AddressStatusContent&, const AddressStatusContent&) = default;
};

AddressStatusContent addressStatusLine(ActivityAddressResolutionState state, bool hasValidCoordinates,
    const std::optional<QString>& issue, bool addressEmpty, Language language);
AddressStatusContent addressStatusLine(const ActivityFormRow& row, Language language);

// The appointment as its time type asks ("12.03.2027 09:30", "12.03.2027 09:30 – 11:00",
// "12.03.2027 · until 09:30", "12.03.2027"), or "Set date and time".
QString appointmentRowText(const ActivityFormRow& row, Language language);
// The stop card's appointment: "dd.MM.yyyy" and two spaces, then "HH:mm" (fixed), start "–" end
// (a slot with an end), "deadline HH:mm" (deadline); the date alone for no type, none or a slot
// without an end; empty without a date.
QString formatStopAppointment(const ActivityFormRow& row, Language language);

// The type label of a stop; a custom or missing type asks for one.
QString activityTypeText(const std::optional<ActivityType>& type, Language language);

// The editor's per-stop texts grown to one entry per stop (empty ones appended); never shortened,
// since the editor owns them and a removed stop's entry is dropped with the stop.
void padStopTexts(QStringList& texts, qsizetype stops);

} // namespace quorvane
