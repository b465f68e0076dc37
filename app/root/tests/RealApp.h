#pragma once

// The real application for tests that move as a person does: the same composition as the
// `quorvane` executable (its services, main window and start-up gate, every module, the desktop
// runtime channel) against the real local backend and every fake outside service, on whatever
// display the process runs on (the journey runs on Xvfb with the xcb platform).
//
// The helpers act only as a person can: they find a widget by the text or accessible name on
// screen, click it where it is shown (through the window, so whatever covers it gets the click),
// type into the focused widget and press keys.

#include "testing/TempDir.h"
#include "testing/fakes/FakeServices.h"

#include <QByteArray>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QAbstractItemView;
class QWidget;

namespace quorvane {
class AppServices;
class DesktopRuntime;
class DesktopRuntimeChannelHandler;
class DesktopNotifierChannelHandler;
class DesktopNotificationSink;
class InProcessMessenger;
class LocalSocketRecoveryHandoff;
class MainWindow;
class QtDesktopRuntimeHost;
class IncomingLinkSource;
namespace backend::testing {
class BackendHarness;
}
} // namespace quorvane

namespace quorvane::testing {

class RunningWork;

class RealApp {
public:
    // Starts the fakes, points the application at them and at the shared local backend, and shows
    // the main window at `width` x `height`; screenshots go to <build>/screenshots/<shots>/.
    explicit RealApp(const QString& shots, int width = 1400, int height = 900);
    ~RealApp();
    RealApp(const RealApp&) = delete;
    RealApp& operator=(const RealApp&) = delete;

    MainWindow& window() const { return *m_window; }
    backend::testing::BackendHarness& backend() const { return *m_backend; }
    FakeServices& fakes() const { return *m_fakes; }
    const TempDir& folder() const { return m_folder; }

    // --- finding what is on screen ---
    // The widgets a person can reach now: those of the open popup or modal dialog when there is
    // one, else of every visible window.
    QList<QWidget*> reachableWindows() const;
    // The first reachable, visible widget whose shown text (a button's, a label's, a group's
    // title) or accessible name is `text`, ignoring mnemonics and surrounding spaces; the widgets
    // of a popup or dialog come before those of the main window. Null when none.
    QWidget* find(const QString& text) const;
    // Every reachable visible widget with that text or accessible name; a button that shows only
    // an icon also by the tooltip that names it on hover.
    QList<QWidget*> findAll(const QString& text) const;
    // The widget `text` (as find) nearest to the visible text `anchor`: the first one inside the
    // smallest box around `anchor` that holds one, a button before a label ("the pencil beside
    // Contractors").
    QWidget* findNear(const QString& anchor, const QString& text) const;
    void clickNear(const QString& anchor, const QString& text);
    // The input (line edit, combo box, spin box, text edit) that a visible label `label` names: its
    // buddy, or the one input in the label's nearest surrounding box, or one whose placeholder or
    // accessible name is `label`. Null when none.
    QWidget* field(const QString& label) const;
    // The field `label` in the smallest box around the visible text `anchor` that holds one (the
    // address of "Activity 2").
    QWidget* fieldNear(const QString& anchor, const QString& label) const;
    // Waits (up to `timeoutMs`) until `text` shows (as a widget's text or among visibleTexts, an
    // item of a list, say); false when it does not.
    bool waitFor(const QString& text, int timeoutMs = 20000) const;
    bool waitUntilGone(const QString& text, int timeoutMs = 20000) const;
    // Every text shown in reachable windows: labels, buttons, group titles, placeholders, combo
    // boxes' current texts, tab titles, item views' visible cells and headers, window titles.
    QStringList visibleTexts() const;
    // visibleTexts, and also the tooltips, every item of a closed combo box, the entries of the
    // buttons' menus, the texts and placeholders of inputs and each line of a text of several.
    QStringList everyShownText() const;
    // Whether some visible text contains `part`.
    bool shows(const QString& part) const;

    // --- input a person makes ---
    // Turns the mouse wheel over the scroll areas around `widget` until `part` of it (all of it
    // when null) shows.
    void scrollIntoView(QWidget* widget, QRect part = {});
    // Turns the mouse wheel `notches` notches (down when positive) with the pointer over the
    // centre of `widget`, scrolled into view first: the wheel goes to the widget under the pointer,
    // as the window system hands it over.
    void turnWheelOver(QWidget* widget, int notches);
    // Clicks the centre (or `at`, in the widget's coordinates) of `widget` through its window,
    // scrolled into view first; fails the test when another widget covers that point.
    void click(QWidget* widget, QPoint at = QPoint(-1, -1));
    // Waits for `text` to show and clicks it.
    void click(const QString& text);
    // One click attempt: false (and why) when the point is covered or the window is not there.
    bool tryClick(QWidget* widget, QPoint at, QString* why = nullptr);
    // Clicks the item of a shown menu, combo box popup, list or table whose text is `text`. A
    // suggestion panel that reaches past the window's bottom edge is first brought into it, the form
    // under the focused field turned up as a person scrolls to reach the list.
    void clickItem(const QString& text);
    void doubleClickItem(const QString& text);
    // Clicks the button `button` whose menu runs its own loop while it shows (a tool button's
    // instant menu), then its entry `entry` once the menu is up: the click returns when the menu
    // has closed.
    void clickMenuEntry(const QString& button, const QString& entry);
    // The same with the button itself, where several show the same text (two menus named "More").
    void clickMenuEntry(QWidget* button, const QString& entry);
    // Clicks `widget` with the right button and picks `entry` of the context menu that opens (a
    // menu with a loop of its own, as a widget's actions make it).
    void rightClickMenuEntry(QWidget* widget, const QString& entry);
    // Clicks the section of a shown table header whose title is `text` (a column's filter menu).
    void clickHeader(const QString& text);
    // Clicks the field named `label`, selects what it holds and types `value` (which then counts as
    // data, not as the application's own text); the field near `near` (fieldNear) when given.
    void fill(const QString& label, const QString& value, const QString& near = {});
    // Types into the widget that has the keyboard focus.
    void type(const QString& text);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Drags `from` onto `to` with the left button, in steps, as a hand would: after holding the
    // button down for `holdMs` (what a press-and-hold drag waits for).
    void drag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, int holdMs = 0);
    // What the test typed: data, to be left out of checks of the application's own texts.
    const QSet<QString>& typed() const { return m_typed; }

    // Waits until what the window asked for is answered: no network reply of the application's
    // thread running and no work in its thread pools, for a few turns of the loop in a row (an
    // answer often asks for the next thing at once), with the layout that follows done and
    // painted. False, and the running requests said on stderr, when that is not so by `limit`.
    bool waitForAnswers(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Waits out the fade of a theme switch, so that what shows (and its picture) is the new look.
    bool waitForThemeSettled(int timeoutMs = 20000) const;

    // --- what the run leaves ---
    // Writes a picture of the screen area of the main window (with any dialog over it) to
    // <build>/screenshots/<shots>/NN-step.png, NN counting up from 01, and the texts shown beside it
    // (NN-step.txt).
    void screenshot(const QString& step);

    // --- the local backend's side ---
    // The first link of the newest message of `kind` ("signup", "recovery") to `to` in the outbox.
    QString outboxLink(const QString& to, const QString& kind) const;
    // Opens a link as a browser would; returns where it redirects.
    QByteArray followLink(const QString& link) const;
    // Starts the program again with `link` (the address a browser gives the program it opens), as
    // the desktop does: the second start hands it to this one and ends. False when it could not.
    bool handOverLink(const QString& link);

    // Ends the program as its user closes it and starts it again on the same settings, data and
    // local backend, the window as large as before: ends once the new window shows.
    void restart();

private:
    // The program composed and its window shown; the program's end.
    void launch(int width, int height);
    void shutDown();
    // Opens the menu with `open` and picks its entry `entry` (the menu of `button`, for the failure).
    void pickMenuEntry(const QString& entry, const QString& button, const std::function<void()>& open);

    // Made first and ended last: what the application asks for from its first object on.
    std::unique_ptr<RunningWork> m_work;
    TempDir m_folder;
    std::unique_ptr<FakeServices> m_fakes;
    backend::testing::BackendHarness* m_backend = nullptr;
    std::unique_ptr<LocalSocketRecoveryHandoff> m_handoff;
    std::unique_ptr<IncomingLinkSource> m_links;
    std::unique_ptr<InProcessMessenger> m_messenger;
    std::unique_ptr<DesktopRuntime> m_runtime;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QtDesktopRuntimeHost> m_host;
    std::unique_ptr<DesktopRuntimeChannelHandler> m_channel;
    std::unique_ptr<DesktopNotificationSink> m_notifications;
    std::unique_ptr<DesktopNotifierChannelHandler> m_notifierChannel;
    QString m_shots;
    int m_shotNumber = 0;
    QSet<QString> m_typed;
};

} // namespace quorvane::testing
