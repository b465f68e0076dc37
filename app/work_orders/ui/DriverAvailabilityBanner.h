#pragma once

// The line under the editor's driver picker: how much driving time the chosen driver can still
// use and when the next break falls due, a warning when the assignment conflicts with the
// driving-time rules, or a note that no tachograph data is linked to the driver.

#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographEnums.h"
#endif

#include <QFrame>

#include <cstdint>
#include <optional>

namespace quorvane {

// The tachograph figures of one driver the banner reads.
struct DriverAvailabilitySummary {
    TachoAvailabilityStatus status = TachoAvailabilityStatus::available;
    std::int64_t minutesUntilBreak = 0;
    std::int64_t remainingDailyMinutes = 0;
    std::int64_t remainingWeeklyMinutes = 0;
    std::int64_t remainingFortnightMinutes = 0;
};

enum class DriverAvailabilityTone { neutral, fine, warning };

struct DriverAvailabilityLine {
    QString text;
    DriverAvailabilityTone tone = DriverAvailabilityTone::neutral;
};
// None: the driver has no availability record.
DriverAvailabilityLine driverAvailabilityLine(const std::optional<DriverAvailabilitySummary>& availability, Language language);

class DriverAvailabilityBanner : public QFrame {
    Q_OBJECT
public:
    explicit DriverAvailabilityBanner(std::optional<DriverAvailabilitySummary> availability, QWidget* parent = nullptr);
    void setAvailability(std::optional<DriverAvailabilitySummary> availability);
    DriverAvailabilityTone tone() const { return m_line.tone; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<DriverAvailabilitySummary> m_availability;
    DriverAvailabilityLine m_line;
    class QLabel* m_icon = nullptr;
    class QLabel* m_text = nullptr;
};

} // namespace quorvane
