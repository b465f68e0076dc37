/*
 * Adds up fuel entries per currency, turns each sum into three texts and shows them as one
 * wrapping row per currency. The card keeps the entries themselves, not the texts, so rebuild can
 * produce everything again in another language. The constructor must create the outer layout
 * before the first rebuild, which adds a fresh body widget to it.
 */
#include "work_orders/ui/RefuellingSummaryCard.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace refuellingTexts {
constexpr TextPair title{"Refuelling summary", "Обобщение на зарежданията"};
constexpr TextPair litres{"Total litres", "Общо литри"};
constexpr TextPair spend{"Fuel spend", "Разход за гориво"};
constexpr TextPair price{"Weighted net price", "Среднопретеглена нетна цена"};
} // namespace refuellingTexts

// Rejects a missing value, NaN, infinity, zero and negative numbers alike, so the sums below stay
// finite-input sums.
bool validFigure(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

} // namespace

QList<RefuellingTotals> summarizeRefuelling(const QList<RefuellingEntry>& entries)
{
    QList<RefuellingTotals> totals;
    for (const RefuellingEntry& entry : entries) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const RefuellingTotals& t) { return t.currency == entry.currency; });
        if (it == totals.end()) {
            // The currency gets its total before the quantity is checked, so one whose entries
            // lack a valid quantity still has a row, with zeros. Appending may move the list's
            // storage, hence the new iterator.
            totals.append(RefuellingTotals{.currency = entry.currency});
            it = totals.end() - 1;
        }
        if (!validFigure(entry.quantity))
            continue;
        // Litres without a price count in the total but not in the average. With 100 L at 1.5
        // (subtotal 150) and 50 L unpriced, totalLitres is 150, pricedLitres 100 and the average
        // 150 / 100 = 1.5.
        it->totalLitres += *entry.quantity;
        if (validFigure(entry.unitPrice)) {
            it->pricedLitres += *entry.quantity;
            it->fuelSpend += entry.subtotal;
        }
    }
    return totals;
}

QString refuellingNumber(double value, int decimals)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isfinite(value) && std::abs(value) >= 1e21)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return fixedPointText(value, decimals);
}

QStringList refuellingRowTexts(const RefuellingTotals& totals, Language language)
{
    using namespace refuellingTexts;
    // Without priced litres there is nothing to divide by, so a dash stands in for the price.
    const QString weighted = totals.pricedLitres > 0
        ? refuellingNumber(totals.fuelSpend / totals.pricedLitres, 6) + u' ' + totals.currency + u"/L"_s
        : QString::fromUtf8("—");
    return {litres.pick(language) + u": "_s + refuellingNumber(totals.totalLitres, 3) + u" L"_s,
        spend.pick(language) + u": "_s + refuellingNumber(totals.fuelSpend, 2) + u' ' + totals.currency,
        price.pick(language) + u": "_s + weighted};
}

RefuellingSummaryCard::RefuellingSummaryCard(QList<RefuellingEntry> entries, QWidget* parent)
    : QFrame(parent)
    , m_entries(std::move(entries))
{
    setObjectName(u"refuellingSummaryCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    rebuild();
}

void RefuellingSummaryCard::rebuild()
{
    // Null on the first run, when this does nothing. Later it destroys the old title and rows
    // together, as they are children of the body, and the body leaves the layout with them.
    delete m_body;
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"#refuellingSummaryCard { border-radius: 12px; background: %1; border: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(strings(refuellingTexts::title), m_body);
    title->setObjectName(u"refuellingSummaryTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(u"font-size: 18px; font-weight: 600;"_s);
    column->addWidget(title);
    column->addSpacing(12);
    int index = 0;
    for (const RefuellingTotals& totals : summarizeRefuelling(m_entries)) {
        auto* row = new QWidget(m_body);
        row->setObjectName(u"refuellingSummaryRow%1"_s.arg(index++));
        auto* flow = new FlowLayout(row, 18);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& text : refuellingRowTexts(totals, strings.language())) {
            auto* label = new QLabel(text, row);
            label->setObjectName(u"refuellingSummaryFigure"_s);
            label->setTextFormat(Qt::PlainText);
            flow->addWidget(label);
        }
        column->addWidget(row);
        column->addSpacing(6);
    }
}

void RefuellingSummaryCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Queued so that the event is fully delivered before the labels are replaced. With the card as
    // context, the call is dropped if the card is destroyed first.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
