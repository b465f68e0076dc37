/*
 * Supplies the shared pieces of the finance cards: frames, labels, legend rows, theme colours, tap
 * handling and the texts for amounts and percents. The functions build widgets under the parent
 * they are given, which then owns them, and mostly leave it to the caller to put them into a
 * layout. Amounts and percents formatted here pass through one masking check on the view, so a
 * card using these helpers hides its figures consistently. Style sheets take their colours from
 * the theme or the caller when a widget is built.
 */
#include "insights/ui/finance/FinanceCardKit.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/engine/ChartEngine.h"
#include "insights/ui/finance/FigureLineLayout.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quorvane::financeCard {

namespace {

// Calls `onTap` on a left-button release inside `widget`; the release goes no further.
class TapFilter : public QObject {
public:
    // The filter is a child of the widget it watches, so it lives exactly as long as that widget
    // and needs no other owner.
    TapFilter(QWidget* widget, std::function<void()> onTap) : QObject(widget), m_onTap(std::move(onTap))
    {
        widget->installEventFilter(this);
        widget->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* release = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // The position is in the widget's own coordinates, as is rect(): a press that is dragged
        // off the widget and released outside does not count as a tap.
        if (release->button() != Qt::LeftButton || !widget->rect().contains(release->position().toPoint()))
            return false;
        m_onTap();
        return true;
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Gives the chart widget a column without margins and returns the drawing calls, or null after
// putting a notice in their place; a caller has to check for null before drawing. The chart must
// not have a layout yet, and its object name should be set beforehand, since the notice derives
// its own name from it.
const ChartEngineCalls* drawingInColumn(QWidget* chart)
{
    auto* column = new QVBoxLayout(chart);
    column->setContentsMargins(0, 0, 0, 0);
    const ChartEngineCalls* drawing = financeChartDrawing();
    if (!drawing) {
        QLabel* text = plainTextLabel(AppStrings::of(chart)(financeTexts::chartUnavailable),
            chart->objectName() + u"Unavailable"_qs, chart);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return drawing;
}

void onTap(QWidget* widget, std::function<void()> tap)
{
    // Calling this twice on one widget does not replace the first tap: Qt asks the filter
    // installed last first, and as that one consumes the release, the earlier one no longer sees
    // it.
    new TapFilter(widget, std::move(tap));
}

std::function<void()> drilldownTap(const FinanceDashboardView& view, FinanceDrilldownArguments arguments)
{
    // View and arguments are captured by copy, so the tap may come long after the card's builder
    // has returned.
    return [view, arguments] { openFinanceDrilldown(view, arguments); };
}

// Masking replaces the whole text, currency included, so a hidden amount gives away neither its
// size nor its sign.
QString amountText(double amount, const FinanceDashboardView& view)
{
    return view.amountsHidden ? kMasked : formatAmountWithCurrency(amount, view.currency);
}

// Income and Expense are matched exactly, case included, and get their own translations; any other
// value is looked up as a cost category name in the current language.
QString financeTypeName(const AppStrings& strings, const QString& type)
{
    if (type == u"Income"_qs)
        return strings(insightsSharedTexts::income);
    if (type == u"Expense"_qs)
        return strings(commonTexts::expense);
    return localizeCostCategoryName(strings.language(), type);
}

// The percent is masked along with the amounts, since a share next to a known base would reveal
// the figure.
QString percentText(double amount, double base, const FinanceDashboardView& view)
{
    return view.amountsHidden ? kMasked : financeSharePercentText(financeSharePercent(amount, base));
}

QFrame* outlinedCard(const QString& objectName, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    const AppTheme& theme = themeOf(parent);
    // The selector names this one object, so the border and background do not spread to the labels
    // and frames inside the card. This needs an object name that is valid in a style sheet and set
    // on the card itself.
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                            .arg(objectName, cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    return card;
}

QLabel* boldLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Transparent and without a border, so the label shows the card or tinted box it stands on.
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

QLabel* mutedLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font = scaledBy(font, 0.85);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    return label;
}

// Replaces the label's whole style sheet, which is why background and border are repeated here; a
// font set through setFont, such as the bold of boldLabel, stays.
void colourLabel(QLabel* label, const QColor& colour)
{
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(colour)));
}

QFrame* titledCard(const QString& name, const QString& title, QWidget* parent)
{
    QFrame* card = outlinedCard(name, parent);
    QLabel* heading = boldLabel(title, name + u"Title"_qs, card);
    // Three cards share a line of the least window: a long title takes a second line.
    heading->setWordWrap(true);
    card->layout()->addWidget(heading);
    return card;
}

// Creates the three texts of a figure without laying them out, so each caller can arrange them its
// own way. The percent is the amount's share of base, and the names are the given one with Label,
// Amount and Percent appended.
FigureTexts figureTexts(const QString& name, const QString& label, double amount, double base, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent)
{
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, parent);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    text->setWordWrap(true);
    QLabel* value = boldLabel(amountText(amount, view), name + u"Amount"_qs, parent);
    // Has to follow boldLabel, whose own style sheet would otherwise replace the colour.
    colourLabel(value, colour);
    return {text, value, mutedLabel(percentText(amount, base, view), name + u"Percent"_qs, parent)};
}

QLabel* centredText(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame* colourSquare(const QColor& colour, QWidget* parent)
{
    auto* square = new QFrame(parent);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(colour)));
    return square;
}

QFrame* tintedBox(const QString& objectName, const QColor& colour, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    QColor tint = colour;
    // The same colour at 7 percent opacity, so text in the full colour still stands out on it.
    tint.setAlphaF(0.07);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: none; border-radius: 8px; }").arg(objectName, cssColor(tint)));
    return box;
}

QWidget* cardHeader(char16_t icon, const QColor& colour, const QString& title, const QString& name, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    // An icon of zero means no badge, and the title then starts at the left edge.
    if (icon) {
        QFrame* badge = tintedBox(name + u"Badge"_qs, colour, header);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(6, 6, 6, 6);
        auto* glyph = new MaterialIconLabel(icon, 18, badge);
        glyph->setObjectName(name + u"Icon"_qs);
        glyph->setColor(colour);
        badgeRow->addWidget(glyph);
        row->addWidget(badge);
    }
    QLabel* heading = boldLabel(title, name + u"Title"_qs, header);
    heading->setWordWrap(true);
    // The stretch hands the title all the width the badge leaves, which is the room it wraps in.
    row->addWidget(heading, 1);
    return header;
}

// A colour mark, a name and a value on one line, the value moving below when the name has too
// little room. Mark and name share a nested layout because FigureLineLayout knows just two parts:
// the first added is the label, the second the figure.
QWidget* legendRow(const QString& name, const QString& label, const QString& value, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new FigureLineLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* mark = new QHBoxLayout;
    mark->addWidget(colourSquare(colour, row));
    QLabel* text = plainTextLabel(label, name + u"Label"_qs, row);
    text->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // A long name takes a second line beside the amount rather than widening a narrow card.
    text->setWordWrap(true);
    mark->addWidget(text, 1);
    line->addLayout(mark);
    QLabel* amount = boldLabel(value, name + u"Amount"_qs, row);
    colourLabel(amount, colour);
    line->addWidget(amount);
    return row;
}

// These helpers read the theme of the widget passed in at the time of the call and return a plain
// colour, so what is painted with it does not follow a later theme change by itself. Slate and
// teal are roles, not fixed hues: the text colour on surfaces and the accent.
QColor success(const QWidget* w) { return themeOf(w).palette.success; }
QColor danger(const QWidget* w) { return themeOf(w).scheme.error; }
QColor warning(const QWidget* w) { return themeOf(w).palette.warning; }
QColor info(const QWidget* w) { return themeOf(w).palette.info; }
QColor slate(const QWidget* w) { return themeOf(w).scheme.onSurface; }
QColor teal(const QWidget* w) { return themeOf(w).palette.accent; }

QProgressBar* loadingBar(const QString& name, QWidget* parent)
{
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(name);
    // An empty range from 0 to 0 is Qt's way of showing a busy bar without a known progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    return progress;
}

// Returns null when no rows are hidden, so callers must check before adding it. With 12 rows of
// which 5 are shown, the collapsed button reads +7 and the word for more; expanded, it offers
// less. The flag is held by reference and must outlive the button.
QWidget* expandToggle(const QString& name, qsizetype rows, qsizetype shown, bool& expanded, QObject* owner,
    std::function<void()> rebuild, QWidget* parent)
{
    if (rows <= shown)
        return nullptr;
    const AppStrings& strings = AppStrings::of(parent);
    auto* button = new QPushButton(expanded ? strings(commonTexts::less)
                                            : u"+"_qs + QString::number(rows - shown) + u' ' + strings(financeTexts::more),
        parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, parent, [&expanded, owner, rebuild = std::move(rebuild)] {
        expanded = !expanded;
        // The rebuild waits for the event loop, so it may delete this button without doing so in
        // the middle of its clicked signal. With owner as the timer's context, it is dropped if
        // the owner is destroyed first.
        QTimer::singleShot(0, owner, rebuild);
    });
    return button;
}

// An empty row with a layout for the caller to fill. The tooltip promises source documents, but
// the tap itself has to be attached separately, for instance with onTap.
QWidget* typeRow(const QString& name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    row->setMinimumHeight(44);
    row->setToolTip(AppStrings::of(parent)(commonTexts::viewSourceDocuments));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 0, 4, 0);
    return row;
}

QWidget* emptyText(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = mutedLabel(text, name, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The list must not have a layout yet; the column is returned so that the caller can add rows and
// a closing stretch.
QVBoxLayout* listColumn(QWidget* list)
{
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

} // namespace quorvane::financeCard
