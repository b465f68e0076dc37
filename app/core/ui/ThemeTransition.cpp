#include "core/ui/ThemeTransition.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

namespace quorvane {

namespace {

// The picture the window holds of what it shows, where it keeps one that can be read: reading it
// draws no widget again, as a grab would.
const QImage* heldImage(const QWidget* widget)
{
    const QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    const QWindow* handle = top->windowHandle();
    if (!store || !handle || !handle->isExposed())
        return nullptr;
    const QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(device);
}

// The part `area` (in `widget`'s coordinates) of the window's picture.
QImage heldPart(const QImage& image, const QWidget* widget, const QRect& area)
{
    const qreal ratio = image.devicePixelRatio();
    const QPoint at = widget->mapTo(widget->window(), area.topLeft());
    QImage part = image.copy(QRectF(QPointF(at) * ratio, QSizeF(area.size()) * ratio).toAlignedRect());
    part.setDevicePixelRatio(ratio);
    return part;
}

} // namespace

void ThemeTransition::run(QWidget* scope, const std::function<void()>& change)
{
    if (!scope || !scope->isVisible()) {
        change();
        return;
    }
    // The picture includes a fade still running, so a quick second change does not jump. What the
    // window was asked to draw is drawn first, so that its picture is what it shows.
    QCoreApplication::sendPostedEvents(scope->window(), QEvent::UpdateRequest);
    const QImage* held = heldImage(scope);
    QPixmap before = held ? QPixmap::fromImage(heldPart(*held, scope, scope->rect())) : scope->grab();
    auto* overlay = scope->findChild<ThemeTransition*>(QString(), Qt::FindDirectChildrenOnly);
    if (!overlay)
        overlay = new ThemeTransition(scope);
    change();
    overlay->start(std::move(before), held != nullptr);
}

ThemeTransition::ThemeTransition(QWidget* scope) : QWidget(scope)
{
    setObjectName(QStringLiteral("themeTransition"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    scope->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(QStringLiteral("themeTransitionAnimation"));
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        showFrame();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { stop(!m_after.isNull()); });
}

void ThemeTransition::start(QPixmap before, bool keepsNewLook)
{
    m_animation->stop();
    m_before = std::move(before);
    m_after = QPixmap();
    m_keepsNewLook = keepsNewLook;
    m_progress = 0;
    // The overlay covers the window at once with what it shows already, and lets the widgets
    // below be drawn under it only once what the change left for the next turn (a view built again
    // for the new look) has run, and what that left in turn: a turn draws the window before what
    // is posted during it. They are drawn once, and it keeps the new look as they draw it.
    setAttribute(Qt::WA_OpaquePaintEvent, keepsNewLook);
    setUpdatesEnabled(true);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    update();
    m_animation->start();
    if (keepsNewLook) {
        const int run = ++m_run;
        QMetaObject::invokeMethod(this, [this, run] {
            QMetaObject::invokeMethod(this, [this, run] {
                if (run == m_run && isVisible()) {
                    setAttribute(Qt::WA_OpaquePaintEvent, false);
                    update();
                }
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }
}

void ThemeTransition::showFrame()
{
    if (m_after.isNull() || !isVisible()) {
        update();
        return;
    }
    // What the widgets below asked for is drawn first, under the overlay, into the new look it
    // keeps; the frame itself covers them and draws the two pictures alone.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    repaint();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ThemeTransition::stop(bool drawn)
{
    if (isHidden())
        return;
    // The last frame showed the new look as the widgets below draw it: hidden with its drawing
    // turned off, the overlay leaves the window as it is on screen.
    if (drawn)
        setUpdatesEnabled(false);
    hide();
    m_before = m_after = QPixmap();
}

bool ThemeTransition::eventFilter(QObject* watched, QEvent* event)
{
    // The picture no longer fits a resized window: show the new look at once.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        m_animation->stop();
        stop(false);
    }
    return QWidget::eventFilter(watched, event);
}

void ThemeTransition::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage* held = m_keepsNewLook ? heldImage(this) : nullptr;
    if (held && !testAttribute(Qt::WA_OpaquePaintEvent) && painter.paintEngine()->paintDevice() == held) {
        // The widgets below have just drawn the new look there into the window's picture: it is
        // kept, for the frames that cover them.
        if (m_after.isNull()) {
            m_after = QPixmap::fromImage(heldPart(*held, this, rect()));
        } else {
            QPainter kept(&m_after);
            for (const QRect& area : event->region())
                kept.drawImage(area.topLeft(), heldPart(*held, this, area));
        }
    }
    if (!m_after.isNull())
        painter.drawPixmap(0, 0, m_after);
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(0, 0, m_before);
}

} // namespace quorvane
