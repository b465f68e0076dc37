#pragma once

// Labels of the UI kit. Text from data (names, addresses, notes, messages of the backend) is
// drawn as plain text: a QLabel left at Qt::AutoText would draw a name such as "<b>X</b>" or
// "<img src=...>" as markup. Rich text comes only through a RichText, built on purpose.

#include "core/format/RichText.h"

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

// A label that draws `text` as it is (Qt::PlainText).
QLabel* plainTextLabel(const QString& text, QWidget* parent = nullptr);
// A label with no text yet that draws the text it is given as it is.
QLabel* plainTextLabel(QWidget* parent = nullptr);
// The same, named `objectName` (left unnamed when that is empty).
QLabel* plainTextLabel(const QString& text, const QString& objectName, QWidget* parent);
// A word-wrapped label that draws `text` as it is, named `objectName` (left unnamed when that
// is empty).
QLabel* wrappedTextLabel(const QString& text, QWidget* parent = nullptr);
QLabel* wrappedTextLabel(const QString& text, const QString& objectName, QWidget* parent);
// A message in the theme's error colour, hidden until there is one to show, named `objectName`
// (left unnamed when that is empty): errorTextLabel wraps a long message, errorTextLine keeps it
// on one line.
QLabel* errorTextLabel(const QString& objectName, QWidget* parent);
QLabel* errorTextLine(const QString& objectName, QWidget* parent);
// A label that draws `text` as rich text.
QLabel* richTextLabel(const RichText& text, QWidget* parent = nullptr);

// Shows `text` in `label` as it is, or as rich text, whatever format the label had.
void setLabelText(QLabel* label, const QString& text);
void setLabelText(QLabel* label, const RichText& text);

// Gives `label` the look of a dialog's or panel's heading: its own font in bold, a fifth larger in
// the unit that font is sized in (pixels or points).
void setHeadingLook(QLabel* label);

} // namespace quorvane
