#pragma once

#include "core/format/TextFieldValue.h"

#include <QValidator>
#include <functional>

class QLineEdit;

namespace quorvane {

class DecimalInputFormatter;
class UpperCaseTextFormatter;

// Runs a text input formatter on every edit of a QLineEdit. The formatter sees the field's value
// before and after the edit; when it gives back the old text the edit is refused (the line edit
// restores its text), otherwise the field takes the formatter's text and cursor.
class TextInputFormatterValidator final : public QValidator {
    Q_OBJECT
public:
    using Format = std::function<TextFieldValue(const TextFieldValue& oldValue, const TextFieldValue& newValue)>;

    // Owned by `edit`, and follows its text to know the value before each edit.
    TextInputFormatterValidator(Format format, QLineEdit* edit);

    State validate(QString& input, int& pos) const override;

    // Installs the formatter as `edit`'s validator and returns it.
    static TextInputFormatterValidator* install(QLineEdit* edit, const DecimalInputFormatter& formatter);
    static TextInputFormatterValidator* install(QLineEdit* edit, const UpperCaseTextFormatter& formatter);
    // A field of digits only: other characters, typed or pasted, are dropped and the digits kept
    // ("12 pallets" pasted gives "12").
    static TextInputFormatterValidator* installDigitsOnly(QLineEdit* edit);

signals:
    // An edit the formatter refused (the field keeps its text), with the text it would have
    // made: a field that must say why listens here.
    void refused(const QString& attempted) const;

private:
    Format m_format;
    QString m_text;
    int m_cursor = 0;
};

} // namespace quorvane
