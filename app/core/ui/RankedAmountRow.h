#pragma once

// A row of a ranked list of amounts (the top customers, the suppliers of a period): the rank in a
// tinted badge, the name above a subtitle, the amount at the end. Shown by the finance screens and
// the dashboards alike.

#include <QFrame>

#include <functional>

namespace quorvane {

// "••••" when masked, else the amount with two decimals, "," between thousands, a blank and the
// currency code: 1,234.50 EUR.
QString rankedAmountText(double amount, bool masked, const QString& currency);

// A bordered box: the rank in a tinted badge, the title above the subtitle, the amount at the end.
// With a tap it opens the figure's source documents (and says so in its tooltip).
class RankedAmountRow : public QFrame {
    Q_OBJECT
public:
    RankedAmountRow(int rank, std::function<void()> onTap, const QString& title, const QString& subtitle, double amount,
                    bool masked, const QString& currency, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace quorvane
