#pragma once

// A price of a customer tariff: the label with " (EUR)" over the amount in euro, with two decimals
// in the interface language's number format; a card without an amount is tinted.

#include "core/runtime/TextPair.h"

#include <QFrame>

#include <optional>

class QLabel;

namespace quorvane {

// 123456 cents: "1234.56" in English, "1234,56" in Bulgarian, never grouped; none: empty.
QString tariffPriceText(std::optional<qint64> amountCents, Language language);

class TariffPriceCard : public QFrame {
    Q_OBJECT
public:
    TariffPriceCard(QString label, std::optional<qint64> amountCents, QWidget* parent = nullptr);
    bool isTinted() const { return !m_amount.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void present();

    QString m_label;
    std::optional<qint64> m_amount;
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace quorvane
