#pragma once

// Lines that set the parts of a panel apart.

class QColor;
class QFrame;
class QWidget;

namespace quorvane {

// A horizontal line (QFrame::HLine) in the style's frame colour.
QFrame* horizontalRule(QWidget* parent);
// The same line in `color`.
QFrame* horizontalRule(QWidget* parent, const QColor& color);
// A band 1 px high filled with `color`, for panels whose lines must not take the style's frame.
QFrame* hairline(QWidget* parent, const QColor& color);

} // namespace quorvane
