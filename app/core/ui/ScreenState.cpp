/*
 * Helpers that put widget work off to the next turn of the event loop, and that empty layouts
 * before a view is filled again. The two rebuild functions only test a condition and then hand
 * over to runOnceNextTurn, which merges requests through a flag the caller owns. The clearing
 * functions drain a layout until takeAt returns null and differ in when the widgets are deleted.
 */
#include "core/ui/ScreenState.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>

namespace quorvane {

void afterFirstFrame(QWidget* owner, std::function<void()> work)
{
    QTimer::singleShot(0, owner, std::move(work)); // dropped when the owner is gone
}

void runOnceNextTurn(QObject* owner, bool& pending, std::function<void()> work)
{
    if (pending)
        return;
    pending = true;
    // The flag is the owner's: the call is dropped with the owner, so it never outlives it.
    bool* flag = &pending;
    QTimer::singleShot(0, owner, [flag, work = std::move(work)] {
        *flag = false;
        // The flag is already down here, so a request made from inside work is queued for a later
        // turn instead of being swallowed.
        work();
    });
}

void rebuildOnLookChange(QObject* owner, QEvent* event, bool& pending, std::function<void()> rebuild)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        runOnceNextTurn(owner, pending, std::move(rebuild));
}

void rebuildOnWidthCrossing(QWidget* owner, int below, bool builtNarrow, bool& pending, std::function<void()> rebuild)
{
    // With below at 600 and a view built narrow, a width of 500 does nothing, while 640 makes the
    // left side false against true and asks for a rebuild.
    if ((owner->width() < below) != builtNarrow)
        runOnceNextTurn(owner, pending, std::move(rebuild));
}

void clearBuiltContent(QWidget* view, QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A layout is its own item; a widget's item is not the widget.
        if (QLayout* inner = item->layout()) {
            delete inner;
        } else {
            delete item->widget();
            delete item;
        }
    }
    qDeleteAll(view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void clearLayoutLater(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void clearLayoutNow(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void showBuiltChildren(QWidget* widget)
{
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // Qt sets this attribute on an explicit show or hide, so a hidden child without it was
        // simply not shown yet.
        if (!child->isWindow() && !(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
    }
}

} // namespace quorvane
