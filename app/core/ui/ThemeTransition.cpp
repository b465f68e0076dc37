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

// The part of the window's picture that `widget` covers.
QPixmap heldPicture(const QImage& image, const QWidget* widget)
{
    const qreal ratio = image.devicePixelRatio();
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    QImage part = image.copy(QRectF(QPointF(at) * ratio, QSizeF(widget->size()) * ratio).toAlignedRect());
    part.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(part));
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
    QPixmap before = held ? heldPicture(*held, scope) : scope->grab();
    const auto running = scope->findChildren<ThemeTransition*>(QString(), Qt::FindDirectChildrenOnly);
    for (ThemeTransition* old : running) {
        old->hide();
        old->deleteLater();
    }
    change();
    new ThemeTransition(scope, std::move(before), held != nullptr);
}

ThemeTransition::ThemeTransition(QWidget* scope, QPixmap before, bool keepsNewLook)
    : QWidget(scope), m_before(std::move(before)), m_keepsNewLook(keepsNewLook)
{
    setObjectName(QStringLiteral("themeTransition"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(scope->rect());
    scope->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(QStringLiteral("themeTransitionAnimation"));
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    // Going, the overlay has the widgets below draw what they asked for while it covered them.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    show();
    raise();
    m_animation->start();
}

bool ThemeTransition::eventFilter(QObject* watched, QEvent* event)
{
    // The picture no longer fits a resized window: show the new look at once.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        hide();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

void ThemeTransition::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_keepsNewLook && m_after.isNull()) {
        // The widgets below have just drawn the new look into the window's picture: it is kept,
        // and the overlay covers them from now on, so that the fade's frames draw them no more.
        const QImage* held = heldImage(this);
        if (held && painter.paintEngine()->paintDevice() == held) {
            m_after = heldPicture(*held, this);
            setAttribute(Qt::WA_OpaquePaintEvent);
        }
    }
    if (!m_after.isNull())
        painter.drawPixmap(0, 0, m_after);
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(0, 0, m_before);
}

} // namespace quorvane
