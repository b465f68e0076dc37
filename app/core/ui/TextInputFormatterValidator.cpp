/*
 * Lets a text formatter act as a line edit's validator. The validator mirrors the field's text and
 * cursor through two signals, so when validate runs on an edit it can hand the formatter both the
 * value before and the value proposed. The install functions wrap a concrete formatter in a
 * function of that shape and set the result on the field.
 */
#include "core/ui/TextInputFormatterValidator.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/UpperCaseTextFormatter.h"

#include <QLineEdit>

namespace quorvane {

TextInputFormatterValidator::TextInputFormatterValidator(Format format, QLineEdit* edit)
    : QValidator(edit)
    , m_format(std::move(format))
    , m_text(edit->text())
    , m_cursor(edit->cursorPosition())
{
    // Programmatic changes (setText) count too: the next edit starts from what the field shows.
    connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& text) {
        m_text = text;
        // Read here as well, since a new text can leave the cursor where it was, and then
        // cursorPositionChanged is not emitted.
        m_cursor = edit->cursorPosition();
    });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this](int, int now) { m_cursor = now; });
}

QValidator::State TextInputFormatterValidator::validate(QString& input, int& pos) const
{
    const TextFieldValue oldValue{m_text, TextRange{m_cursor, m_cursor}, TextRange{}};
    const TextFieldValue newValue{input, TextRange{pos, pos}, TextRange{}};
    const TextFieldValue result = m_format(oldValue, newValue);
    if (result.text != input) {
        // With "12" in a digits-only field, typing "a" proposes "12a"; the formatter returns "12",
        // which equals the old text, so the edit is refused.
        if (result.text == m_text) {
            emit refused(input);
            return Invalid; // refused: the line edit undoes the edit
        }
        input = result.text;
    }
    // The cursor must fit the text now in input, which may be shorter than the one proposed.
    pos = std::clamp(result.selection.end, 0, int(input.size()));
    return Acceptable;
}

TextInputFormatterValidator* TextInputFormatterValidator::install(QLineEdit* edit,
    const DecimalInputFormatter& formatter)
{
    // The lambda holds its own copy of the formatter, so the caller's object need not outlive this
    // call.
    auto* validator = new TextInputFormatterValidator(
        [formatter](const TextFieldValue& o, const TextFieldValue& n) { return formatter.format(o, n); }, edit);
    edit->setValidator(validator);
    return validator;
}

TextInputFormatterValidator* TextInputFormatterValidator::install(QLineEdit* edit,
    const UpperCaseTextFormatter& formatter)
{
    auto* validator = new TextInputFormatterValidator(
        [formatter](const TextFieldValue& o, const TextFieldValue& n) { return formatter.format(o, n); }, edit);
    edit->setValidator(validator);
    return validator;
}

TextInputFormatterValidator* TextInputFormatterValidator::installDigitsOnly(QLineEdit* edit)
{
    auto* validator = new TextInputFormatterValidator(
        [](const TextFieldValue&, const TextFieldValue& n) {
            QString kept;
            // The cursor moves back by one for each dropped character before it: "12 pallets" with
            // the cursor at 10 loses 8 characters and leaves it at 2.
            int cursor = n.selection.end;
            for (int i = 0; i < n.text.size(); ++i) {
                // Compared with the ASCII range, so digits of other scripts are dropped too.
                if (n.text[i] >= u'0' && n.text[i] <= u'9')
                    kept.append(n.text[i]);
                else if (i < n.selection.end)
                    --cursor;
            }
            return TextFieldValue{kept, TextRange{cursor, cursor}, TextRange{}};
        },
        edit);
    edit->setValidator(validator);
    return validator;
}

} // namespace quorvane
