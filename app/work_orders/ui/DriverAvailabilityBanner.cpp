#include "work_orders/ui/DriverAvailabilityBanner.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kNoCoverage{"No linked tachograph coverage. Verify availability manually.",
    "Няма свързано покритие от тахографа. Проверете наличността ръчно."};
constexpr TextPair kRestRequired{"Assignment warning: a 45-minute break is required before driving.",
    "Предупреждение при назначаване: преди шофиране е необходима почивка от 45 минути."};
constexpr TextPair kUnavailable{"Assignment warning: a driving limit has been reached.",
    "Предупреждение при назначаване: достигнат е лимитът за шофиране."};
constexpr TextPair kInsufficient{"Assignment warning: recent tachograph coverage is incomplete.",
    "Предупреждение при назначаване: последното покритие от тахографа е непълно."};
const QColor kAvailableGreen(0x38, 0x8E, 0x3C);
} // namespace

std::int64_t DriverAvailabilitySummary::usableMinutes() const
{
    return std::min({minutesUntilBreak, remainingDailyMinutes, remainingWeeklyMinutes, remainingFortnightMinutes});
}

DriverAvailabilityLine driverAvailabilityLine(const std::optional<DriverAvailabilitySummary>& availability, Language language)
{
    if (!availability)
        return {kNoCoverage.pick(language), DriverAvailabilityTone::neutral};
    switch (availability->status) {
    case TachoAvailabilityStatus::available:
    case TachoAvailabilityStatus::breakDueSoon: {
        const QString usable = formatMinutesHm(availability->usableMinutes());
        const QString untilBreak = formatMinutesHm(availability->minutesUntilBreak);
        const QString text = language == Language::bulgarian
            ? QString::fromUtf8("Налично време за шофиране: ") + usable + QString::fromUtf8("; до почивката: ") + untilBreak + u'.'
            : usable + u" usable driving time; break in "_s + untilBreak + u'.';
        return {text, DriverAvailabilityTone::fine};
    }
    case TachoAvailabilityStatus::restRequired:
        return {kRestRequired.pick(language), DriverAvailabilityTone::warning};
    case TachoAvailabilityStatus::unavailable:
        return {kUnavailable.pick(language), DriverAvailabilityTone::warning};
    default:
        break;
    }
    return {kInsufficient.pick(language), DriverAvailabilityTone::warning};
}

DriverAvailabilityBanner::DriverAvailabilityBanner(std::optional<DriverAvailabilitySummary> availability, QWidget* parent)
    : QFrame(parent)
    , m_availability(availability)
{
    setObjectName(u"driverAvailabilityBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_icon = new QLabel(this);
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

void DriverAvailabilityBanner::rebuild()
{
    const AppTheme& theme = themeOf(this);
    m_line = driverAvailabilityLine(m_availability, AppStrings::of(this).language());
    const QColor colour = m_line.tone == DriverAvailabilityTone::fine ? kAvailableGreen
        : m_line.tone == DriverAvailabilityTone::warning                ? theme.scheme.error
                                                                          : theme.scheme.onSurfaceVariant;
    setProperty("tone", int(m_line.tone));
    setStyleSheet(u"#driverAvailabilityBanner { border-radius: 8px; background: rgba(%1, %2, %3, %4); border: 1px solid rgba(%1, %2, %3, %5); }"_s
                      .arg(colour.red())
                      .arg(colour.green())
                      .arg(colour.blue())
                      .arg(int(std::lround(255 * 0.08)))
                      .arg(int(std::lround(255 * 0.3))));
    m_icon->setPixmap(materialIconOf(m_line.tone == DriverAvailabilityTone::fine ? materialIcon::checkCircle : char16_t(0xe002) /* warning */,
        colour, 18).pixmap(18, 18));
    m_text->setText(m_line.text);
    m_text->setStyleSheet(u"color: %1;"_s.arg(cssColor(colour)));
}

void DriverAvailabilityBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

} // namespace quorvane
