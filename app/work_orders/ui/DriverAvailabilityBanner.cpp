/*
 * Shows one driver's remaining driving time as an icon and a line of text in a tinted frame. The
 * figures are converted to the driver picker's status type, worded by the picker's own rules, and
 * reduced to a text with a tone. The banner keeps the last figures it was given and redraws from
 * them when they are replaced or the language changes. The tone alone decides the icon and the
 * colour of the frame, icon and text.
 */
#include "work_orders/ui/DriverAvailabilityBanner.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// Used for the fine tone only; the other tones take their colours from the theme.
const QColor kAvailableGreen(0x38, 0x8E, 0x3C);
} // namespace

DriverAvailabilityLine driverAvailabilityLine(const std::optional<DriverAvailabilitySummary>& availability, Language language)
{
    // The words are the driver picker's own, so the editor and this banner say the same.
    std::optional<DriverDrivingStatus> status;
    // Without a record the status stays empty, and drivingTimeNote supplies the words for that
    // case too.
    if (availability) {
        // The figures are 64-bit and the status holds int, so values out of range stop at the
        // limit instead of wrapping: 3000000000 becomes 2147483647.
        const auto minutes = [](std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); };
        status = DriverDrivingStatus{.workerId = std::nullopt, .status = availability->status,
            .minutesUntilBreak = minutes(availability->minutesUntilBreak),
            .dailyMinutesLeft = minutes(availability->remainingDailyMinutes),
            .weeklyMinutesLeft = minutes(availability->remainingWeeklyMinutes),
            .fortnightMinutesLeft = minutes(availability->remainingFortnightMinutes)};
    }
    const DrivingTimeNote note = drivingTimeNote(status, language);
    // Any tone of the note other than fine or warning becomes neutral.
    const DriverAvailabilityTone tone = note.tone == DrivingTimeNote::Tone::fine ? DriverAvailabilityTone::fine
        : note.tone == DrivingTimeNote::Tone::warning                          ? DriverAvailabilityTone::warning
                                                                                : DriverAvailabilityTone::neutral;
    return {note.text, tone};
}

DriverAvailabilityBanner::DriverAvailabilityBanner(std::optional<DriverAvailabilitySummary> availability, QWidget* parent)
    : QFrame(parent)
    , m_availability(availability)
{
    setObjectName(u"driverAvailabilityBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_icon = plainTextLabel(this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(u"driverAvailabilityText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    rebuild();
}

void DriverAvailabilityBanner::setAvailability(std::optional<DriverAvailabilitySummary> availability)
{
    m_availability = availability;
    rebuild();
}

// Works out the line, colours and icon afresh from m_availability, so it can be called repeatedly;
// it needs both labels to exist.
void DriverAvailabilityBanner::rebuild()
{
    const AppTheme& theme = themeOf(this);
    m_line = driverAvailabilityLine(m_availability, AppStrings::of(this).language());
    const QColor colour = m_line.tone == DriverAvailabilityTone::fine ? kAvailableGreen
        : m_line.tone == DriverAvailabilityTone::warning                ? theme.scheme.error
                                                                          : theme.scheme.onSurfaceVariant;
    setProperty("tone", int(m_line.tone));
    // The rule is bound to the object name because a plain rule would also give the labels inside
    // a border and background. Alpha is on a 0 to 255 scale: 8% is 20.4, rounded to 20.
    setStyleSheet(u"#driverAvailabilityBanner { border-radius: 8px; background: rgba(%1, %2, %3, %4); border: 1px solid rgba(%1, %2, %3, %5); }"_s
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue())
                      .arg(int(std::lround(255 * 0.08)))
                      .arg(int(std::lround(255 * 0.3))));
    // Neutral shares the warning icon and differs from a warning by its colour.
    m_icon->setPixmap(materialIconOf(m_line.tone == DriverAvailabilityTone::fine ? materialIcon::checkCircle : materialIcon::warning,
        colour, 18).pixmap(18, 18));
    m_text->setText(m_line.text);
    m_text->setStyleSheet(u"color: %1;"_s.arg(cssColor(colour)));
}

void DriverAvailabilityBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Setting a style sheet in rebuild can itself raise change events, so reacting to more than
    // the language change could make this call itself again.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

} // namespace quorvane
