#pragma once

// "Saved imports overview" on the tachograph page: the counts of card and vehicle-unit imports and
// the totals of both kinds over the range of days chosen, with the range control and the Excel
// export. It is built from its inputs; the page keeps the range and its preset.

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "tachograph/data/TachoRangeFiles.h"
#endif

#include <QFrame>

#include <functional>
#include <optional>

namespace quorvane {

class Clock;

class SavedImportsOverview : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        bool compact = false;
        int driverImports = 0;
        int truckImports = 0;
        // The sums over the effective range; none while they are read or their read failed.
        std::optional<TachoRangeSummary> rangeSummary;
        // None while the days are read or their read failed.
        std::optional<TachoRangeSummary> allTime;
        std::optional<TachoDayRange> effectiveRange;
        DateRangePreset preset = DateRangePreset::allTime;
    };
    struct Actions {
        std::function<void(DateTimeRange range, DateRangePreset preset)> rangeChanged;
        std::function<void()> exportRange;
    };

    SavedImportsOverview(Inputs inputs, Actions actions, const Clock& clock, QWidget* parent = nullptr);
};

// A flat bordered card: title with an icon in a tinted circle, a large value and a subtitle.
QWidget* makeTachoStatCard(const QString& objectName, const QString& title, const QString& value, const QString& subtitle, char16_t icon,
                           const QColor& color, bool compact, QWidget* parent);

} // namespace quorvane
