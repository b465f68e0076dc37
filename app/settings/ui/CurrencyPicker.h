#pragma once

// The currency drop-down of the settings: "EUR - Euro", a line that cannot be chosen, then the
// other currencies by code; it starts on the entry of a stored code (EUR for a code it does not
// list) and reports the three-letter code of a choice.

#include <QComboBox>

#include <optional>

namespace quorvane {

class CurrencyPicker : public QComboBox {
    Q_OBJECT
public:
    // `value`: a stored currency code, none for no selection (the hint shows).
    explicit CurrencyPicker(const std::optional<QString>& value, QWidget* parent = nullptr);

    // The code of the shown entry; none while nothing is selected.
    std::optional<QString> currencyCode() const;

signals:
    // The user chose another entry.
    void currencyChosen(const QString& code);
};

} // namespace quorvane
