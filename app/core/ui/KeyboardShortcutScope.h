#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace quorvane {

// Whether the application's keyboard focus is in a text input (KeyboardShortcutScope::isTextInput):
// list shortcuts leave every key to it then.
bool isTextInputFocused();

// The shortcuts every list screen shares. Watches the key presses that reach `content` or any
// widget inside it (before they do), never while the focus is in a text input, and turns Ctrl+N,
// Ctrl+F, Ctrl+E, Delete, Ctrl+A, Escape and F5 into its signals; those keys count as handled
// even when the screen connects nothing to them, key repeats never do. The content takes the focus
// when it is shown. Owned by the content.
class KeyboardShortcutScope : public QObject {
    Q_OBJECT
public:
    explicit KeyboardShortcutScope(QWidget* content);
    ~KeyboardShortcutScope() override;

    // Decides one key press: emits its signal and says whether it was handled.
    bool handleKey(const QKeyEvent& event, bool focusInTextInput);
    // Whether `widget` takes typed text (line and text edits, spin boxes, editable combo boxes).
    static bool isTextInput(const QWidget* widget);

signals:
    void newRequested();
    void searchRequested();
    void refreshRequested();
    void editRequested();
    void deleteRequested();
    void selectAllRequested();
    void escapeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_content;
};

} // namespace quorvane
