#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace quorvane {

// The shortcuts every list screen shares. Watches the key presses that reach `content` or any
// widget inside it (before they do), never while the focus is in a text input, and turns Ctrl+N,
// Ctrl+F, Ctrl+E, Delete, Ctrl+A, Escape and F5 into the screen's actions; those keys count as
// handled even when the screen has no action for them, key repeats never do. The content takes
// the focus when it is shown. Owned by the content.
class KeyboardShortcutScope : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onNew{};
        std::function<void()> onSearch{};
        std::function<void()> onRefresh{};
        std::function<void()> onEdit{};
        std::function<void()> onDelete{};
        std::function<void()> onSelectAll{};
        std::function<void()> onEscape{};
    };

    KeyboardShortcutScope(QWidget* content, Actions actions);
    ~KeyboardShortcutScope() override;

    // Decides one key press: runs its action and says whether it was handled.
    static bool handleKey(const Actions& actions, const QKeyEvent& event, bool focusInTextInput);
    // Whether `widget` takes typed text (line and text edits, spin boxes, editable combo boxes).
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_content;
    Actions m_actions;
};

} // namespace quorvane
