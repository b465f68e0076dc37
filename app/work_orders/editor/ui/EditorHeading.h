#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

// A bold, wrapping plain-text title of the editor, `pointDelta` points above the body text.
QLabel* editorHeading(const QString& text, int pointDelta, QWidget* parent);
// A field with its plain-text caption above it, in the editor's label font.
QWidget* editorLabelledField(const QString& label, QWidget* field, QWidget* parent);
// A plain-text label that draws one icon glyph at `size` pixels.
QLabel* editorIconLabel(char16_t glyph, int size, QWidget* parent);

} // namespace quorvane
