#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

// A bold, wrapping plain-text title of the editor, `pointDelta` points above the body text.
QLabel* editorHeading(const QString& text, int pointDelta, QWidget* parent);

} // namespace quorvane
