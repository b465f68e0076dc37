#pragma once

#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/TextLabels.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/engine/ChartEngine.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace quorvane::financeCard {

inline const QString kMasked = QStringLiteral("••••");

// The chart's drawing module, its view to be laid out in the chart's column; when the module
// cannot be loaded, null and a notice in the column in its place, named after the chart with
// "Unavailable".
const ChartEngineCalls* drawingInColumn(QWidget* chart);

// The series colours of the revenue and expenses chart.
inline const QColor kRevenueColour(0x2F, 0xA5, 0x6A);
inline const QColor kExpensesColour(0xD0, 0x4B, 0x4B);

void onTap(QWidget* widget, std::function<void()> tap);

std::function<void()> drilldownTap(const FinanceDashboardView& view, FinanceDrilldownArguments arguments);

QString amountText(double amount, const FinanceDashboardView& view);
// A line type as the cards name it: the fixed categories, and the side's name that a line without
// a type is counted under, in the screen's language; any other type as it is stored (it stays the
// key its documents are opened by).
QString financeTypeName(const AppStrings& strings, const QString& type);

QString percentText(double amount, double base, const FinanceDashboardView& view);

QFrame* outlinedCard(const QString& objectName, QWidget* parent);

QLabel* boldLabel(const QString& text, const QString& objectName, QWidget* parent);

QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent);

void colourLabel(QLabel* label, const QColor& colour);

// Plain text centred in its place: a card's empty or error text.
QLabel* centredText(const QString& text, const QString& objectName, QWidget* parent);

// A 10 px square in `colour`: a legend's mark.
QFrame* colourSquare(const QColor& colour, QWidget* parent);

// An outlined card with its bold title ("<name>Title") on top; its column is its layout.
QFrame* titledCard(const QString& name, const QString& title, QWidget* parent);

// The texts of one figure of a card: its label, its amount in bold in `colour`, and the amount's
// share of `base` in muted text.
struct FigureTexts {
    QLabel* label;
    QLabel* amount;
    QLabel* percent;
};
FigureTexts figureTexts(const QString& name, const QString& label, double amount, double base, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent);

QFrame* tintedBox(const QString& objectName, const QColor& colour, QWidget* parent);

// A card's header: the icon in the card's colour on a tinted square, then the bold title.
QWidget* cardHeader(char16_t icon, const QColor& colour, const QString& title, const QString& name, QWidget* parent);

// A square in the row's colour, the label, and the value in bold in that colour.
QWidget* legendRow(const QString& name, const QString& label, const QString& value, const QColor& colour, QWidget* parent);

QColor success(const QWidget* w);
QColor danger(const QWidget* w);
QColor warning(const QWidget* w);
QColor info(const QWidget* w);
QColor slate(const QWidget* w);
QColor teal(const QWidget* w);
// A thin indefinite progress bar.
QProgressBar* loadingBar(const QString& name, QWidget* parent);

// The loading card (an indefinite progress bar) or the error card of one figure.
template<typename T>
QWidget* stateCard(const QString& name, const AsyncValue<T>* state, const TextPair& errorPrefix, QWidget* parent)
{
    QFrame* card = outlinedCard(name, parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    if (!state || state->isLoading()) {
        column->addStretch(1);
        column->addWidget(loadingBar(name + u"Loading"_qs, card));
        column->addStretch(1);
        card->setMinimumHeight(120);
    } else {
        QLabel* text = plainTextLabel(AppStrings::of(parent)(errorPrefix) + failureText(state->error()), name + u"Error"_qs, card);
        text->setWordWrap(true);
        colourLabel(text, danger(parent));
        column->addWidget(text);
    }
    return card;
}

// The figure's loading bar or error in `column`; true when the value is there.
template<typename State>
bool showFigureState(const State* state, const QString& name, QVBoxLayout* column, QWidget* body, int stretch = 0,
    Qt::Alignment loadingAlignment = {})
{
    if (state && state->valueOrNull())
        return true;
    if (!state || state->isLoading()) {
        column->addWidget(loadingBar(name + u"Loading"_qs, body), stretch, loadingAlignment);
    } else {
        QLabel* text = centredText(AppStrings::of(body)(commonTexts::errorPrefix) + failureText(state->error()), name + u"Error"_qs, body);
        text->setWordWrap(true);
        column->addWidget(text, stretch);
    }
    return false;
}

// Below the first `shown` of `rows` rows: "+3 more" while collapsed, "less" while expanded, a tap
// turning `expanded` over and running `rebuild` on the next turn; none when nothing is cut.
QWidget* expandToggle(const QString& name, qsizetype rows, qsizetype shown, bool& expanded, QObject* owner,
    std::function<void()> rebuild, QWidget* parent);

// A row of a type list, 44 px high at least, "Source documents" as its tooltip; its line holds the
// row's contents.
QWidget* typeRow(const QString& name, QWidget* parent);

QWidget* emptyText(const QString& text, const QString& name, QWidget* parent);

QVBoxLayout* listColumn(QWidget* list);

} // namespace quorvane::financeCard
