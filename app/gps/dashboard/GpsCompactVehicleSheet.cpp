/*
 * Keeps the sheet's height as a share of its parent's and turns header drags and timed moves into
 * changes of that share. Both end in setShare(), which clamps the value, lays the sheet out
 * through place() and emits shareChanged(). The header's mouse events arrive through an event
 * filter: a press stops a running animation, moves set the share directly, and the release has
 * animateTo() ease to the snapped size. Texts, icon and colours are kept apart from this in
 * retranslate(), which runs again on a language or palette change.
 */
#include "gps/dashboard/GpsCompactVehicleSheet.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/dashboard/GpsDashboardVehicles.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;


GpsCompactVehicleSheet::GpsCompactVehicleSheet(QWidget* parent) : QWidget(parent), m_share(kCompactSheetInitial)
{
    setObjectName(u"gpsCompactVehicleSheet"_s);
    // A QWidget subclass paints the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName(u"gpsCompactVehicleSheetHeader"_s);
    m_header->setCursor(Qt::SizeVerCursor);
    m_header->installEventFilter(this);
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(16, 8, 16, 8);
    headerColumn->setSpacing(8);
    m_handle = new QWidget(m_header);
    m_handle->setObjectName(u"gpsCompactVehicleSheetHandle"_s);
    m_handle->setAttribute(Qt::WA_StyledBackground);
    m_handle->setFixedSize(36, 4);
    headerColumn->addWidget(m_handle, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    m_icon = new QLabel(m_header);
    m_icon->setTextFormat(Qt::PlainText);
    row->addWidget(m_icon);
    m_title = plainTextLabel(QString(), u"gpsCompactVehicleSheetTitle"_s, m_header);
    m_title->setStyleSheet(u"font-weight: 600;"_s);
    row->addWidget(m_title);
    m_count = plainTextLabel(u"0"_s, u"gpsCompactVehicleSheetCount"_s, m_header);
    row->addWidget(m_count);
    row->addStretch(1);
    headerColumn->addLayout(row);
    m_column->addWidget(m_header);

    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step goes through setShare(), so the layout and shareChanged() follow the
    // eased values just as they follow a drag.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setShare(value.toDouble()); });
    retranslate();
}

void GpsCompactVehicleSheet::setBody(QWidget* body)
{
    if (m_body == body)
        return;
    m_body = body;
    if (body) {
        body->setParent(this);
        // The stretch of 1 gives the body the height the header does not need, so a resize of the
        // sheet is taken up by the cards.
        m_column->addWidget(body, 1);
        body->show();
    }
}

void GpsCompactVehicleSheet::setCount(int vehicles)
{
    m_vehicles = vehicles;
    m_count->setText(QString::number(vehicles));
}

void GpsCompactVehicleSheet::setShare(double share)
{
    const double clamped = std::clamp(share, kCompactSheetMin, kCompactSheetMax);
    // An unchanged share moves nothing and emits nothing, so dragging on past a limit stays
    // silent.
    if (clamped == m_share)
        return;
    m_share = clamped;
    place();
    emit shareChanged();
}

void GpsCompactVehicleSheet::animateTo(double share, int milliseconds)
{
    m_animation->stop();
    const double target = std::clamp(share, kCompactSheetMin, kCompactSheetMax);
    // A step below 0.01 of the parent's height is set at once instead of eased: from 0.395 to 0.4
    // the sheet jumps, from 0.35 it glides.
    if (std::abs(target - m_share) < 0.01) {
        setShare(target);
        return;
    }
    m_animation->setDuration(milliseconds);
    m_animation->setStartValue(m_share);
    m_animation->setEndValue(target);
    m_animation->start();
}

// The bottom edge stays on the parent's: a share of 0.25 in a parent 800 px high gives a height of
// 200 and a top at 600. Nothing here watches the parent's size, so this has to run again after the
// parent is resized.
void GpsCompactVehicleSheet::place()
{
    const QWidget* area = parentWidget();
    if (!area)
        return;
    const int height = int(std::lround(area->height() * m_share));
    setGeometry(0, area->height() - height, area->width(), height);
}

bool GpsCompactVehicleSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_header)
        return QWidget::eventFilter(watched, event);
    const auto* area = parentWidget();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            break;
        m_animation->stop();
        m_dragging = true;
        // Global coordinates, because the header moves with the sheet during the drag and its
        // local ones would shift under the pointer.
        m_lastY = press->globalPosition().y();
        m_velocity = 0;
        m_sinceMove.start();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging || !area || area->height() <= 0)
            break;
        const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
        const double delta = y - m_lastY;
        // A move within the same millisecond counts as one millisecond long.
        const double seconds = std::max<qint64>(m_sinceMove.restart(), 1) / 1000.0;
        m_velocity = delta / seconds;
        // Advances even while the share is held at a limit, so the sheet answers as soon as the
        // pointer turns back.
        m_lastY = y;
        // Upwards is negative on the screen, hence the minus: 40 px up in an 800 px parent gives a
        // delta of -40 and adds 0.05 to the share. Done in 16 ms, that is a velocity of -2500.
        setShare(m_share - delta / area->height());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragging)
            break;
        m_dragging = false;
        // A pause before the release is no fling.
        const double velocity = m_sinceMove.elapsed() > 100 ? 0.0 : m_velocity;
        animateTo(compactSheetSnapSize(m_share, velocity), 180);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GpsCompactVehicleSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Change events can arrive while the constructor is still building. m_title is made after
    // m_icon, so once it exists retranslate() has both labels it fills.
    if (m_title && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GpsCompactVehicleSheet::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_title->setText(s(commonTexts::vehicles));
    m_icon->setPixmap(materialIconOf(materialIcon::localShipping, theme.scheme.onSurface, 20).pixmap(20, 20));
    // A new sheet changes the palette again: set only when it differs.
    const QString sheet = u"#gpsCompactVehicleSheet { background: %1; border-top-left-radius: 16px; border-top-right-radius: 16px;"
                  " border: 1px solid %2; }"
                  " #gpsCompactVehicleSheetHandle { background: %3; border-radius: 2px; }"_s
            .arg(theme.scheme.surface.name(), theme.scheme.outlineVariant.name(), theme.scheme.outline.name());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

} // namespace quorvane
