#include "work_orders/ui/TripStatusChip.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/detail/WorkOrderDetailTexts.h"

#include <QEvent>

namespace quorvane {

namespace {

QColor toneOf(TripStatus status, const AppTheme& theme)
{
    switch (status) {
    case TripStatus::completed:
        return QColor(0x4C, 0xAF, 0x50);
    case TripStatus::cancelled:
        return theme.scheme.error;
    case TripStatus::draft:
        return theme.scheme.outline;
    case TripStatus::inProgress:
        return theme.scheme.tertiary;
    default:
        return theme.scheme.primary;
    }
}

} // namespace

TripStatusChip::TripStatusChip(const QString& statusText, QWidget* parent)
    : QLabel(parent)
    , m_statusText(statusText)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refresh();
}

void TripStatusChip::setStatusText(const QString& statusText)
{
    m_statusText = statusText;
    refresh();
}

QString TripStatusChip::statusName() const
{
    return enumName(tripStatusFromText(m_statusText));
}

void TripStatusChip::changeEvent(QEvent* event)
{
    if (!m_refreshing && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refresh();
    QLabel::changeEvent(event);
}

void TripStatusChip::refresh()
{
    m_refreshing = true;
    const TripStatus status = tripStatusFromText(m_statusText);
    const AppTheme& theme = themeOf(this);
    const QColor tone = toneOf(status, theme);
    setText(tripStatusLabel(status, AppStrings::of(this).language()));
    setProperty("status", enumName(status));
    setStyleSheetIfChanged(this, QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,38); border-radius: 8px; "
                                                "padding: 2px 8px; font-size: 12px; font-weight: 600; }")
                                     .arg(cssColor(tone))
                                     .arg(tone.red())
                                     .arg(tone.green())
                                     .arg(tone.blue()));
    m_refreshing = false;
}

} // namespace quorvane
