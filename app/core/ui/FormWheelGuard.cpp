#include "core/ui/FormWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

namespace quorvane {

namespace {

// The combo box or spin box that `widget` is, or is a part of (a spin box's line edit).
QWidget* valueField(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

FormWheelGuard::FormWheelGuard(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

FormWheelGuard::~FormWheelGuard()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FormWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        // A field that takes the focus from the wheel would take its value from it too.
        // Only the field itself: its parts (a spin box's line edit) are not walked up from.
        auto* field = qobject_cast<QWidget*>(watched);
        if (field && (qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractSpinBox*>(field))
            && (field->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* field = widget ? valueField(widget) : nullptr;
    if (!field || field->hasFocus())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The scroll area the field sits in turns instead; without one the wheel does nothing here.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && w == area->viewport()) {
            const QPointF at = area->viewport()->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(area->viewport(), &forwarded);
            break;
        }
        if (w->isWindow())
            break;
    }
    return true;
}

} // namespace quorvane
