#pragma once

// The unit price of an invoice line: the currency code in front, a signed decimal with "." or ","
// (an edit that breaks the number is refused), "Required" for an empty text and "Invalid" for one
// that does not read as a number. Every change reports the price, 0 while it does not read.
// Away from the focus the price shows two decimals; with the focus it shows in full, so a price
// with more decimals is never rounded by looking at it.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quorvane {

class UnitPriceField : public QWidget {
    Q_OBJECT
public:
    UnitPriceField(double price, const QString& currency, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    void setCurrency(const QString& currency);
    // The message under the field; empty while the text is a number.
    QString errorText() const;
    // The width that shows the currency and the whole price as they stand, unscrolled.
    int wholeWidth() const;

signals:
    void priceChanged(double price);
    // The currency or the shown price changed, and with them the width they need.
    void wholeWidthChanged();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void validate();
    // Shows `text` without reporting it as a new price.
    void showQuietly(const QString& text);

    QLabel* m_prefix;
    QLineEdit* m_input;
    QLabel* m_error;
    double m_price = 0;
    bool m_quiet = false;
};

} // namespace quorvane
