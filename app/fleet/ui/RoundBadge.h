#pragma once

#include <QColor>
#include <QIcon>

#include <functional>

class QPainter;

namespace quorvane {

// A round badge of `color` at 10 % with `content` drawn on it in `color` (the rows of the fleet's
// pickers: a truck icon, a name's first letter).
QIcon roundBadge(int size, const QColor& color, const std::function<void(QPainter& painter, const QRect& area)>& content);

} // namespace quorvane
