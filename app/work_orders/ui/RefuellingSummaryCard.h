#pragma once

// What a vehicle's fuel entries add up to, per currency: litres bought, their net cost and the
// litre price weighted by quantity; and the small label-over-value fact of a fuel entry row.

#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The figures of one fuel cost entry the summary reads.
struct RefuellingEntry {
    std::optional<double> quantity;
    std::optional<double> unitPrice;
    double subtotal = 0;
    QString currency = QStringLiteral("EUR");
};

struct RefuellingTotals {
    QString currency;
    double totalLitres = 0;
    double pricedLitres = 0;
    double fuelSpend = 0;
};

// Per currency in the order they first occur; a quantity or price counts only when present,
// finite and above 0, and spend only with both.
QList<RefuellingTotals> summarizeRefuelling(const QList<RefuellingEntry>& entries);
// The three texts of one currency's row.
QStringList refuellingRowTexts(const RefuellingTotals& totals, Language language);
// `decimals` fixed decimals; "NaN" for not a number and the shortest general form from 10^21 on.
QString refuellingNumber(double value, int decimals);

class RefuellingSummaryCard : public QFrame {
    Q_OBJECT
public:
    explicit RefuellingSummaryCard(QList<RefuellingEntry> entries, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QList<RefuellingEntry> m_entries;
    QWidget* m_body = nullptr;
};

} // namespace quorvane
