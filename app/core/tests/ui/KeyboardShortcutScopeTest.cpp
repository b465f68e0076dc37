// The list screens' shared shortcuts: which keys they take, that typing is never captured, that
// keys without an action are still swallowed and that repeats do nothing.

#include "core/ui/KeyboardShortcutScope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Records what the scope's signals report; without the optional ones nothing is connected to them.
struct Counts {
    QStringList ran;
    // Returns the scope so that creating and connecting it fit in one expression. The connected
    // lambdas hold this object's address, so it must still exist whenever a signal fires.
    KeyboardShortcutScope* connect(KeyboardShortcutScope* scope, bool optional)
    {
        // Builds a slot for each signal. It keeps the bare pointer to the name, which is fine for
        // string literals as they last for the whole run.
        const auto note = [this](const char* name) { return [this, name] { ran << QString::fromLatin1(name); }; };
        QObject::connect(scope, &KeyboardShortcutScope::newRequested, note("new"));
        QObject::connect(scope, &KeyboardShortcutScope::searchRequested, note("search"));
        QObject::connect(scope, &KeyboardShortcutScope::refreshRequested, note("refresh"));
        if (optional) {
            QObject::connect(scope, &KeyboardShortcutScope::editRequested, note("edit"));
            QObject::connect(scope, &KeyboardShortcutScope::deleteRequested, note("delete"));
            QObject::connect(scope, &KeyboardShortcutScope::selectAllRequested, note("selectAll"));
            QObject::connect(scope, &KeyboardShortcutScope::escapeRequested, note("escape"));
        }
        return scope;
    }
};

TEST(KeyboardShortcutScopeTest, KeyCases)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        const char* action; // "" for none
    };
    // Modifiers matter for the letters but not for Delete and F5: N without Ctrl is left alone,
    // while Ctrl+Delete and Shift+F5 still act.
    const Case cases[] = {
        {Qt::Key_N, Qt::ControlModifier, true, "new"},
        {Qt::Key_F, Qt::ControlModifier, true, "search"},
        {Qt::Key_E, Qt::ControlModifier, true, "edit"},
        {Qt::Key_Delete, Qt::NoModifier, true, "delete"},
        {Qt::Key_Delete, Qt::ControlModifier, true, "delete"},
        {Qt::Key_A, Qt::ControlModifier, true, "selectAll"},
        {Qt::Key_Escape, Qt::NoModifier, true, "escape"},
        {Qt::Key_F5, Qt::NoModifier, true, "refresh"},
        {Qt::Key_N, Qt::NoModifier, false, ""},
        {Qt::Key_F5, Qt::ShiftModifier, true, "refresh"},
        {Qt::Key_X, Qt::ControlModifier, false, ""},
    };
    QWidget content;
    for (const Case& c : cases) {
        Counts counts;
        KeyboardShortcutScope* scope = counts.connect(new KeyboardShortcutScope(&content), true);
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // handleKey() is called directly, with its second argument saying whether the user is
        // typing, so this test needs neither a shown window nor focus.
        EXPECT_EQ(scope->handleKey(press, false), c.handled) << c.key;
        // The scopes share one parent widget, so each is deleted before the next case adds its
        // own.
        delete scope;
        EXPECT_EQ(counts.ran.join(u','), QString::fromLatin1(c.action)) << c.key;
    }

    Counts counts;
    // Without the optional connections their keys are still swallowed.
    KeyboardShortcutScope* bare = counts.connect(new KeyboardShortcutScope(&content), false);
    for (int key : {int(Qt::Key_Delete), int(Qt::Key_Escape)})
        EXPECT_TRUE(bare->handleKey(QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier), false));
    EXPECT_TRUE(counts.ran.isEmpty());
    delete bare;
    // Repeats, releases and typing are left alone.
    KeyboardShortcutScope* scope = counts.connect(new KeyboardShortcutScope(&content), true);
    // The final true marks the event as an auto-repeat. The same Ctrl+N as a first press is
    // handled in the cases above.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QString(), true);
    EXPECT_FALSE(scope->handleKey(repeat, false));
    EXPECT_FALSE(scope->handleKey(QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier), false));
    EXPECT_FALSE(scope->handleKey(QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier), true));
    EXPECT_TRUE(counts.ran.isEmpty());
}

TEST(KeyboardShortcutScopeTest, TheScopeTakesKeysOfItsSubtreeButNotWhileTyping)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* search = new QLineEdit;
    auto* list = new QListWidget;
    list->addItems({u"a"_qs, u"b"_qs});
    // Ctrl+A can select several rows in this mode. In the default single selection the empty
    // selection checked below would prove nothing.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(search);
    layout->addWidget(list);
    Counts counts;
    // The optional signals stay unconnected, which leaves Ctrl+A without an action for the check
    // further down.
    counts.connect(new KeyboardShortcutScope(&window), false);
    window.show();
    window.activateWindow();
    // Activation arrives asynchronously from the window system, and the focus checks that follow
    // need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.hasFocus()) << "the scope takes the focus when shown";

    search->setFocus();
    EXPECT_TRUE(isTextInputFocused());
    QTest::keyClick(search, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_F5);
    EXPECT_TRUE(counts.ran.isEmpty()) << "typing in the search field is never captured";

    list->setFocus();
    EXPECT_FALSE(isTextInputFocused());
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_F5);
    // The list would select all on Ctrl+A: the scope sees the key first and, without an action,
    // swallows it.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+N and F5 on the list, in that order. Neither the keys sent to the search field nor
    // Ctrl+A added an entry.
    EXPECT_EQ(counts.ran, (QStringList{u"new"_qs, u"refresh"_qs}));
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // Without a parent it is a window of its own, so its F5 does not pass through the scope's
    // window and the count stays at 2.
    QLineEdit outside; // not in the scope's subtree
    outside.show();
    outside.setFocus();
    QTest::keyClick(&outside, Qt::Key_F5);
    EXPECT_EQ(counts.ran.size(), 2);
}

} // namespace
} // namespace quorvane
