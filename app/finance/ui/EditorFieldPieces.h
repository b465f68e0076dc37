#pragma once

// The pieces the invoice and note editor pages build their fields from: a plain label, a line
// edit bound to an editor text, and a label above its field.

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace quorvane {

class InvoiceEditorText;

// Drawn as plain text; named when `name` is given, its font's weight and size set when given.
QLabel* editorPlainLabel(const QString& text, QWidget* parent, const QString& name = {}, int weight = 0, double points = 0);
// A line edit that writes its editor text and follows it when the editor sets it.
QLineEdit* editorBoundEdit(InvoiceEditorText& text, const QString& name, QWidget* parent);
// `label` above `field`, 2 px apart, without margins.
QWidget* editorLabelled(const QString& label, QWidget* field, QWidget* parent);

} // namespace quorvane
