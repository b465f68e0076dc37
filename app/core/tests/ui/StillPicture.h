#pragma once

// Waits that a picture or a look at a widget's drawing needs: the widget has stopped changing.

#include "core/ui/MapTileSource.h"
#include "core/ui/TileMapWidget.h"
#include "testing/WaitUntil.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QAnimationGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace quorvane::testing {

namespace detail {

// The animations inside `widget`: its own, and those of the items its scenes show (a chart moves
// its sections with animations of its items).
inline QList<QAbstractAnimation*> animationsOf(QWidget* widget)
{
    QList<QAbstractAnimation*> animations = widget->findChildren<QAbstractAnimation*>();
    QList<QGraphicsView*> views = widget->findChildren<QGraphicsView*>();
    if (auto* view = qobject_cast<QGraphicsView*>(widget))
        views.append(view);
    for (const QGraphicsView* view : views) {
        if (!view->scene())
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            if (QGraphicsObject* object = item->toGraphicsObject())
                animations += object->findChildren<QAbstractAnimation*>();
        }
    }
    return animations;
}

// Whether a line edit inside `widget` is still fading its clear button in or out. Qt fades it with
// an animation that has no parent, which animationsOf cannot find, and which draws the same between
// two of its steps. The fade is over once the button shows fully beside a text, or not at all
// without one (hidden, or shown at no opacity: a screen that shows all its children shows it too).
inline bool clearButtonFading(QWidget* widget)
{
    QList<QLineEdit*> edits = widget->findChildren<QLineEdit*>();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edits.append(edit);
    for (const QLineEdit* edit : edits) {
        // Qt's own name for the action behind the clear button.
        const auto* clear = edit->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"), Qt::FindDirectChildrenOnly);
        if (!clear)
            continue;
        for (const QToolButton* button : edit->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            const QVariant opacity = button->property("opacity");
            if (button->defaultAction() != clear || !button->isVisible() || !opacity.isValid())
                continue;
            if (opacity.toReal() != (edit->text().isEmpty() ? 0.0 : 1.0))
                return true;
        }
    }
    return false;
}

// What untilStill and untilLaidOut wait on; `pictures` says whether two pictures must agree too.
inline bool untilSettled(QWidget* widget, bool pictures, int limitMs)
{
    const QPointer<QWidget> watched = widget;
    bool first = true;
    QImage lastPicture;
    QList<QRect> lastPlaces;
    return waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!watched)
            return true;
        bool ending = false;
        bool endless = false;
        for (const QAbstractAnimation* animation : animationsOf(widget)) {
            if (animation->state() != QAbstractAnimation::Running)
                continue;
            // A step of an endless group (a pulse that repeats) is as endless as the group.
            bool repeats = false;
            for (const QAbstractAnimation* part = animation; part && !repeats; part = part->group())
                repeats = part->totalDuration() < 0;
            (repeats ? endless : ending) = true;
        }
        ending = ending || clearButtonFading(widget);
        QList<QRect> places;
        for (const QWidget* part : widget->findChildren<QWidget*>())
            places.append(part->isVisibleTo(widget) ? part->geometry() : QRect());
        QImage picture = pictures && !endless ? widget->grab().toImage() : QImage();
        const bool still = !first && !ending && places == lastPlaces && picture == lastPicture;
        first = false;
        lastPlaces = std::move(places);
        lastPicture = std::move(picture);
        return still;
    }, limitMs) && !watched.isNull();
}

} // namespace detail

// Runs the event loop until `widget` draws the same twice in a row, at least one event apart, and
// no animation inside it that ends is running: its posted layouts, its deferred deletions (a
// closed sheet or a rebuilt form that is still there) and its animations (a clear button's fade
// too) are done, so a picture shows it as it stays. An endless animation (a busy bar, a spinner)
// never draws the same twice; while one runs, the layout's end is told by every part of it keeping
// its place and size. False after `limitMs` (a safety net only), or when `widget` went meanwhile
// (a rebuild replaced it).
inline bool untilStill(QWidget* widget, int limitMs = 10000)
{
    return detail::untilSettled(widget, true, limitMs);
}

// As untilStill, told by the layout alone: every part keeps its place and size from one event to
// the next, no animation that ends runs, and the deferred deletions are done. For a widget whose
// drawing differs from one paint to the next though nothing of it changes.
inline bool untilLaidOut(QWidget* widget, int limitMs = 10000)
{
    return detail::untilSettled(widget, false, limitMs);
}

// Whether every tile `map` asked for, of its base layer and of its overlays, has landed (drawn or
// failed): none is on its way or waiting to be asked.
inline bool tilesLanded(const TileMapWidget* map)
{
    const auto idle = [](const MapTileSource* source) {
        return !source || (source->runningCount() == 0 && source->waitingCount() == 0);
    };
    const QList<MapTileSource*> overlays = map->overlayTileSources();
    return idle(map->baseTileSource()) && std::all_of(overlays.begin(), overlays.end(), idle);
}

} // namespace quorvane::testing
