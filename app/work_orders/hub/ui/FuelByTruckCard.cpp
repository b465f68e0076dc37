/*
 * Builds the fuel card's content from one Settings value and builds it again in full whenever the
 * settings or the look change. Each build clears the old widgets, adds the title row and then
 * picks a single body: a retry button, a progress bar, a text for no purchases, or the totals with
 * the first trucks. The totals and the truck lines share the same price division and text helpers,
 * so their figures are worked out and written alike. Button handlers read the settings at the
 * moment of the click.
 */
#include "work_orders/hub/ui/FuelByTruckCard.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The states without figures keep the card's height.
constexpr int kStateHeight = 132;

QString litresText(double litres) { return formatTruncatedDecimal(litres, 3) + u" L"_s; }

// A price of 2.1 in EUR reads "2.1 EUR/L".
QString perLitreText(double price, const QString& currency)
{
    return formatTruncatedDecimal(price, 3) + u' ' + currency + u"/L"_s;
}

// Spend of 300 over 150 priced litres gives 2. With no priced litres, or a negative sum, the
// result is 0 instead of an infinite or meaningless price.
double perPricedLitre(double spend, double pricedLitres) { return pricedLitres > 0 ? spend / pricedLitres : 0.0; }

// A label holding `inner` centred in an area of the card's state height.
QWidget* stateArea(QWidget* inner, QWidget* parent)
{
    // `inner` may arrive with another parent: adding it to the column moves it into `area`, which
    // owns it from then on.
    auto* area = new QWidget(parent);
    area->setFixedHeight(kStateHeight);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(inner, 0, Qt::AlignCenter);
    return area;
}

} // namespace

FuelCardTotals fuelCardTotals(const QList<TruckFuelExpenditure>& rows)
{
    // The price is total spend over total priced litres, not the mean of the trucks' prices. 100 L
    // for 150 and 300 L for 390 give 540 / 400 = 1.35, while the mean of 1.5 and 1.3 would be 1.4.
    // No rows leave every figure at 0.
    FuelCardTotals totals;
    double pricedLitres = 0;
    for (const TruckFuelExpenditure& row : rows) {
        totals.litres += row.litres;
        totals.spend += row.spend;
        // Kept apart from `litres`, which also counts litres without a price; dividing by those
        // would make the fuel look cheaper than it was.
        pricedLitres += row.pricedLitres;
    }
    totals.weightedNetPrice = perPricedLitre(totals.spend, pricedLitres);
    return totals;
}

QString fuelTruckRowText(const TruckFuelExpenditure& row, const QString& currency)
{
    // Divides in the same way as the card's total, so with a single row the line and the weighted
    // price agree.
    return litresText(row.litres) + u" · "_s + formatAmountWithCurrency(row.spend, currency) + u" · "_s
        + perLitreText(perPricedLitre(row.spend, row.pricedLitres), currency);
}

FuelByTruckCard::FuelByTruckCard(Settings settings, QWidget* parent) : QFrame(parent), m_settings(std::move(settings))
{
    setObjectName(u"fuelByTruckCard"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(12);
    // Comes last because the build adds to `m_layout`.
    rebuild();
}

void FuelByTruckCard::setSettings(Settings settings)
{
    // The whole value is replaced, callbacks included: one left out of the new settings is gone,
    // and its button then does nothing.
    m_settings = std::move(settings);
    rebuild();
}

void FuelByTruckCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Colours and translated texts are fixed in the children when they are built, so a new theme
    // or language needs new children.
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
}

void FuelByTruckCard::rebuild()
{
    // The layout is used again by every build; without this the new content would be added below
    // the old.
    clearBuiltContent(this, m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString muted = u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant));
    // Qt writes a class's namespace as "quorvane--" in style sheets. Naming the class keeps the
    // border off the labels inside, and skipping an equal sheet avoids raising another style
    // change from within a rebuild.
    setStyleSheetIfChanged(this, u"quorvane--FuelByTruckCard { border: 1px solid %1; border-radius: 8px; }"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
    const AsyncValue<QList<TruckFuelExpenditure>>& fuel = m_settings.fuel;

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = plainTextLabel(strings(commonTexts::fuelExpenditureByTruck), u"fuelByTruckTitle"_s, this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    titles->addWidget(title);
    QLabel* subtitle = plainTextLabel(strings(commonTexts::fuelSubtitle), u"fuelByTruckSubtitle"_s, this);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(muted);
    // Four lines at most.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 4);
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    QPushButton* fleetLink = variantButton(u"fuelByTruckFleet"_s, strings(commonTexts::fleet), "text", this);
    fleetLink->setIcon(materialIconOf(materialIcon::arrowForward, theme.scheme.primary, 16));
    fleetLink->setIconSize(QSize(16, 16));
    // The arrow after the text.
    fleetLink->setLayoutDirection(Qt::RightToLeft);
    // The callback is optional, and calling an empty std::function throws, hence the test.
    connect(fleetLink, &QPushButton::clicked, this, [this] {
        if (m_settings.onOpenFleet)
            m_settings.onOpenFleet();
    });
    top->addWidget(fleetLink, 0, Qt::AlignTop);
    m_layout->addLayout(top);

    // A refresh keeps showing the rows it had.
    const QList<TruckFuelExpenditure>* rows = fuel.valueOrElse(
        [](const QList<TruckFuelExpenditure>& value) { return &value; },
        []() -> const QList<TruckFuelExpenditure>* { return nullptr; });
    // Rows win over an error: a refresh that failed leaves the earlier figures standing, and the
    // retry button appears just when there is nothing to show. With neither rows nor an error the
    // card counts as loading.
    if (!rows && fuel.hasError()) {
        auto* retry = variantButton(u"fuelByTruckRetry"_s, strings(commonTexts::retry), "text", this);
        retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_settings.onRetry)
                m_settings.onRetry();
        });
        m_layout->addWidget(stateArea(retry, this));
    } else if (!rows) {
        m_layout->addWidget(stateArea(busyBar(u"fuelByTruckProgress"_s, this), this));
    } else if (rows->isEmpty()) {
        QLabel* none = plainTextLabel(strings(commonTexts::noFuel), u"fuelByTruckEmpty"_s, this);
        none->setStyleSheet(muted);
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        m_layout->addWidget(stateArea(none, this));
    } else {
        const QString& currency = m_settings.currency;
        // Taken over all rows, not just those listed below, so the chips can show more than the
        // visible lines add up to.
        const FuelCardTotals totals = fuelCardTotals(*rows);
        auto* chips = new QWidget(this);
        chips->setObjectName(u"fuelByTruckChips"_s);
        auto* flow = new FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        const auto chip = [&](const TextPair& caption, const QString& value, const QString& name) {
            QLabel* label = richTextLabel(RichText::fromHtml(u"%1: <b>%2</b>"_s).arg(strings(caption)).arg(value), chips);
            label->setObjectName(name);
            label->setStyleSheet(u"border: 1px solid %1; border-radius: 6px; padding: 4px 8px;"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
            flow->addWidget(label);
        };
        chip(commonTexts::totalLitres, litresText(totals.litres), u"fuelByTruckTotalLitres"_s);
        chip(commonTexts::fuelSpend, formatAmountWithCurrency(totals.spend, currency), u"fuelByTruckTotalSpend"_s);
        chip(commonTexts::weightedNetPrice, perLitreText(totals.weightedNetPrice, currency), u"fuelByTruckWeightedPrice"_s);
        m_layout->addWidget(chips);
        auto* list = new QVBoxLayout;
        list->setSpacing(8);
        // The rows are taken in the order they come, with no sorting here, so the caller has to
        // put the largest spend first. Five rows give three lines, two rows give two.
        for (qsizetype i = 0; i < std::min<qsizetype>(rowsShown, rows->size()); ++i) {
            const TruckFuelExpenditure& row = (*rows)[i];
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            QLabel* icon = plainTextLabel(this);
            icon->setPixmap(materialIconOf(materialIcon::localGasStation, theme.scheme.onSurfaceVariant, 18).pixmap(18));
            line->addWidget(icon, 0, Qt::AlignTop);
            QLabel* key = plainTextLabel(row.truckKey, u"fuelByTruckRow%1"_s.arg(i), this);
            // The title's bold font, set before the height below is worked out, since the line
            // spacing is that of the label's current font.
            key->setFont(font);
            key->setWordWrap(true);
            // Room for two lines, so a long truck key cannot stretch the card.
            key->setMaximumHeight(key->fontMetrics().lineSpacing() * 2);
            line->addWidget(key, 1);
            QLabel* figures = plainTextLabel(fuelTruckRowText(row, currency), u"fuelByTruckFigures%1"_s.arg(i), this);
            figures->setWordWrap(true);
            figures->setAlignment(Qt::AlignRight | Qt::AlignTop);
            figures->setMaximumHeight(figures->fontMetrics().lineSpacing() * 2);
            // The figures get twice the share of the key's width, as they hold three values in one
            // text.
            line->addWidget(figures, 2);
            list->addLayout(line);
        }
        m_layout->addLayout(list);
    }
    // On the first build the card is still hidden and its children appear with it; a later rebuild
    // has to show the new ones itself.
    if (isVisible())
        showBuiltChildren(this);
}

} // namespace quorvane
