#pragma once

// The set-up and release idiom of stateful screens and components.
//
// Set-up: a widget reads its caller's configuration once in its constructor, copies what it keeps
// (a caller's list is copied, never shared), creates its own controllers as children, and defers
// work that needs the laid-out screen with afterFirstFrame. Update: a setter compares the new
// value with the one it holds and acts only on a difference. Release: everything a widget owns is a
// QObject child or a member, so the destructor frees it; connections to objects owned elsewhere die
// with the receiver; timers are members (TimerHandle, QTimer children) and never fire after it;
// asynchronous results are checked against an AsyncGuard ticket or a weak `alive` token after
// every wait; registrations (navigation guards, router leave checks) are RAII handles.

#include "core/runtime/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QEvent;
class QLayout;

namespace quorvane {

// Runs `work` once after the current frame (the next turn of the event loop), only while `owner`
// still exists.
void afterFirstFrame(QWidget* owner, std::function<void()> work);

// Runs `work` on the next turn of the event loop, once however often it is asked before then
// (`pending`, the owner's member, marks the request), and never after `owner` is gone.
void runOnceNextTurn(QObject* owner, bool& pending, std::function<void()> work);

// For changeEvent: what a view reads when it is built (texts, colours) follows a change of
// language or theme by `rebuild` running once on the next turn, however many such events come.
void rebuildOnLookChange(QObject* owner, QEvent* event, bool& pending, std::function<void()> rebuild);

// For resizeEvent: a view built for one side of a width (`builtNarrow`: built narrower than
// `below`) runs `rebuild` once on the next turn when its width crosses to the other side, never
// inside the layout pass that resized it.
void rebuildOnWidthCrossing(QWidget* owner, int below, bool builtNarrow, bool& pending, std::function<void()> rebuild);

// For a view that builds its content anew: empties `layout`, the view's own, and deletes every
// child widget of `view`, also those of nested layouts, which deleting a layout leaves behind.
void clearBuiltContent(QWidget* view, QLayout* layout);

// Empties `layout`: every widget in it is hidden now, so nothing stale shows, and deleted once
// control is back in the event loop, since a click it is handling may still be running.
void clearLayoutLater(QLayout* layout);
// Empties `layout` and deletes its widgets at once: only where none of them can be handling an
// event (a click on one of them goes through clearLayoutLater).
void clearLayoutNow(QLayout* layout);

// Shows what a rebuild put below `widget` after `widget` was shown (widgets put into a layout
// before that layout has its widget stay hidden), except what was hidden on purpose.
void showBuiltChildren(QWidget* widget);

} // namespace quorvane
