#include "core/ui/KeyboardShortcutScope.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace quorvane {

KeyboardShortcutScope::KeyboardShortcutScope(QWidget* content)
    : QObject(content), m_content(content)
{
    content->setFocusPolicy(Qt::StrongFocus);
    content->installEventFilter(this);
    // Key presses go to the focused widget first; the application sees them before it does.
    qApp->installEventFilter(this);
}

KeyboardShortcutScope::~KeyboardShortcutScope()
{
    qApp->removeEventFilter(this);
}

bool KeyboardShortcutScope::isTextInput(const QWidget* widget)
{
    if (!widget)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isTextInputFocused()
{
    return KeyboardShortcutScope::isTextInput(QApplication::focusWidget());
}

bool KeyboardShortcutScope::handleKey(const QKeyEvent& event, bool focusInTextInput)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || focusInTextInput)
        return false;
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    const auto run = [this](void (KeyboardShortcutScope::*signal)()) {
        (this->*signal)();
        return true;
    };
    const int key = event.key();
    if (control && key == Qt::Key_N)
        return run(&KeyboardShortcutScope::newRequested);
    if (control && key == Qt::Key_F)
        return run(&KeyboardShortcutScope::searchRequested);
    if (control && key == Qt::Key_E)
        return run(&KeyboardShortcutScope::editRequested);
    if (key == Qt::Key_Delete)
        return run(&KeyboardShortcutScope::deleteRequested);
    if (control && key == Qt::Key_A)
        return run(&KeyboardShortcutScope::selectAllRequested);
    if (key == Qt::Key_Escape)
        return run(&KeyboardShortcutScope::escapeRequested);
    if (key == Qt::Key_F5)
        return run(&KeyboardShortcutScope::refreshRequested);
    return false;
}

bool KeyboardShortcutScope::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_content)
        return false;
    if (watched == m_content && event->type() == QEvent::Show) {
        m_content->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !m_content->isVisible() || (target != m_content && !m_content->isAncestorOf(target)))
        return false;
    // A key a text field leaves unhandled travels on to its parents: it is still typing.
    const bool typing = isTextInput(target) || isTextInputFocused();
    return handleKey(*static_cast<QKeyEvent*>(event), typing);
}

} // namespace quorvane
