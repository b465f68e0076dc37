/*
 * Builds labels and line edits for the editor pages, and ties an edit to its editor text in both
 * directions without the two signals feeding each other.
 */
#include "finance/ui/EditorFieldPieces.h"

#include "finance/editor/InvoiceEditorText.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

QLabel* editorPlainLabel(const QString& text, QWidget* parent, const QString& name, int weight, double points)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    if (weight > 0 || points > 0) {
        QFont font = label->font();
        if (weight > 0)
            font.setWeight(QFont::Weight(weight));
        if (points > 0)
            font.setPointSizeF(points);
        label->setFont(font);
    }
    return label;
}

QLineEdit* editorBoundEdit(InvoiceEditorText& text, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(text.text(), parent);
    edit->setObjectName(name);
    // textEdited fires for the user's typing but not for setText, so a value that comes from the
    // editor text is not written back to it. Either object's destruction ends both connections.
    QObject::connect(edit, &QLineEdit::textEdited, &text, [&text](const QString& value) { text.setText(value); });
    QObject::connect(&text, &InvoiceEditorText::changed, edit, [edit](const QString& value) {
        if (edit->text() == value)
            return;
        edit->setText(value);
        // A text put in from elsewhere (a VAT check's address, a chosen customer) is read from its
        // start; the end, where setText leaves the cursor, hid the street's first letters.
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
    });
    return edit;
}

QWidget* editorLabelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(editorPlainLabel(label, box));
    // The layout makes the field a child of the box, which then owns it.
    column->addWidget(field);
    return box;
}

} // namespace quorvane
