/*
 * Draws one editable pay line, quantity × rate = total, and a read-only summary row with an
 * amount. The two text fields hold the line's only figures; the total is worked out again from
 * their text after each change and is never stored as a number. Typing also reports both texts to
 * the owner through a callback, while text set by code refreshes the total alone. The line
 * rebuilds its body as one row or as a stacked column when its width calls for the other form,
 * moving the same fields across so their text survives. Lines shown together can share their
 * labels so that their columns align.
 */
#include "people/payroll/ui/PayLineEditor.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/ExactMoney.h"
#include "core/util/NumberText.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/ui/PayrollWidgetsParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace quorvane {

// Text that does not parse counts as 0, so a half-typed field gives a total of 0 instead of an
// error. Outer spaces are dropped first: " 20 " and "65" give 1300.
double payLineTotal(const QString& quantity, const QString& rate)
{
    const double q = parseDecimalText(quantity.trimmed()).value_or(0);
    const double r = parseDecimalText(rate.trimmed()).value_or(0);
    // A factor that parses to infinity or NaN also makes the total 0, so the multiplication gets
    // finite numbers only.
    if (!std::isfinite(q) || !std::isfinite(r))
        return 0;
    return multiplyMoneyExact(q, r);
}

// The column labels start with the line's own label, so the line can size itself before, or
// without, shareLabelColumn().
PayLineEditor::PayLineEditor(const QString& label, QString quantity, QString rate, bool quantityDecimals,
    QString objectNamePrefix, std::function<void(const QString&, const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), m_label(label), m_columnLabels{label}
{
    setObjectName(objectNamePrefix + QStringLiteral("Line"));
    const AppStrings& s = AppStrings::of(parent);
    m_quantity = new QLineEdit(quantity, this);
    m_quantity->setObjectName(objectNamePrefix + QStringLiteral("Quantity"));
    m_quantity->setAccessibleName(label + QStringLiteral(" · ") + s(commonTexts::quantity));
    m_rate = new QLineEdit(rate, this);
    m_rate->setObjectName(objectNamePrefix + QStringLiteral("Rate"));
    m_rate->setAccessibleName(label + QStringLiteral(" · ") + s(payrollWidgetsTexts::rate));
    m_rate->setPlaceholderText(QStringLiteral("€ "));
    for (QLineEdit* field : {m_quantity, m_rate}) {
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(110);
    }
    if (quantityDecimals)
        TextInputFormatterValidator::install(m_quantity, DecimalInputFormatter());
    else
        TextInputFormatterValidator::installDigitsOnly(m_quantity);
    TextInputFormatterValidator::install(m_rate, DecimalInputFormatter());
    m_total = plainTextLabel(QString(), objectNamePrefix + QStringLiteral("Total"), this);
    QFont semi = font();
    semi.setWeight(QFont::DemiBold);
    m_total->setFont(semi);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total is refreshed before the owner is called, so an owner that reads totalText() in its
    // callback gets the new amount. The callback may be empty.
    const auto changed = [this, onChanged = std::move(onChanged)] {
        refreshTotal();
        if (onChanged)
            onChanged(m_quantity->text(), m_rate->text());
    };
    // textEdited fires for the user's input but not for setText(), so an owner that writes figures
    // into the fields does not get its own change reported back.
    connect(m_quantity, &QLineEdit::textEdited, this, changed);
    connect(m_rate, &QLineEdit::textEdited, this, changed);
    // The owner writes a calculation's figures into the fields: the total follows them too.
    connect(m_quantity, &QLineEdit::textChanged, this, [this] { refreshTotal(); });
    connect(m_rate, &QLineEdit::textChanged, this, [this] { refreshTotal(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refreshTotal();
    // Builds the first body. Later resizes decide whether the row form stays.
    arrange(true);
}

// Returns the text as displayed, with the leading "= " and the trailing " EUR", not a bare number.
QString PayLineEditor::totalText() const
{
    return m_total->text();
}

// Locks typing only: the owner can still set the fields' text, and the total still follows.
void PayLineEditor::setInputEnabled(bool enabled)
{
    m_quantity->setEnabled(enabled);
    m_rate->setEnabled(enabled);
}

void PayLineEditor::refreshTotal()
{
    m_total->setText(QStringLiteral("= ") + formatPayAmount(payLineTotal(m_quantity->text(), m_rate->text())) + QStringLiteral(" EUR"));
}

void PayLineEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(payrollSideBySide(width(), kPayLineSideBySide));
}

// Builds a new body for the requested form and moves the two fields and the total into it. The
// labels are made anew each time, so m_caption must be set again on each rebuild.
void PayLineEditor::arrange(bool sideBySide)
{
    // Resizing calls this often; without the early return each call would rebuild the body.
    // m_arranged lets the first call through, whatever m_sideBySide holds.
    if (m_arranged && sideBySide == m_sideBySide)
        return;
    m_arranged = true;
    m_sideBySide = sideBySide;
    const AppStrings& s = AppStrings::of(this);
    // The fields move to the new body; the old one goes with its labels.
    QWidget* old = m_body;
    m_body = new QWidget(this);
    auto* times = plainTextLabel(QStringLiteral("×"), m_body);
    QLabel* label = plainTextLabel(m_label, m_body);
    m_caption = label;
    QFont medium = font();
    // In the stacked form the label stands above the fields as a heading, so it is heavier.
    medium.setWeight(sideBySide ? QFont::Medium : QFont::DemiBold);
    label->setFont(medium);
    if (sideBySide) {
        auto* row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        // Needs m_caption and its final font, both set above, because the width is measured with
        // that font.
        fitLabelColumn();
        row->addWidget(label);
        m_quantity->setParent(m_body);
        row->addWidget(m_quantity);
        row->addWidget(times);
        m_rate->setParent(m_body);
        row->addWidget(m_rate);
        m_total->setParent(m_body);
        // The total takes the width left over and is right-aligned, so the amounts of lines of
        // equal width end at the same edge.
        row->addWidget(m_total, 1);
    } else {
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(label);
        auto* captions = new QHBoxLayout;
        captions->addWidget(plainTextLabel(s(commonTexts::quantity), m_body), 1);
        captions->addWidget(plainTextLabel(s(payrollWidgetsTexts::rate), m_body), 1);
        column->addLayout(captions);
        auto* fields = new QHBoxLayout;
        m_quantity->setParent(m_body);
        fields->addWidget(m_quantity);
        fields->addWidget(times);
        m_rate->setParent(m_body);
        fields->addWidget(m_rate);
        fields->addStretch(1);
        column->addLayout(fields);
        m_total->setParent(m_body);
        column->addWidget(m_total);
    }
    // setParent() hides a widget, so each one moved has to be shown again.
    m_quantity->show();
    m_rate->show();
    m_total->show();
    layout()->addWidget(m_body);
    // By now the fields and the total belong to the new body; otherwise they would be deleted with
    // the old one. Deletion waits for the event loop, as this can run inside a resize event.
    if (old)
        old->deleteLater();
}

// Gives each line the labels of the whole group. A stacked line only stores them and applies them
// when it next becomes a row. The list must hold no null pointers.
void PayLineEditor::shareLabelColumn(const QList<PayLineEditor*>& lines)
{
    QStringList labels;
    for (const PayLineEditor* line : lines)
        labels << line->m_label;
    for (PayLineEditor* line : lines) {
        line->m_columnLabels = labels;
        if (line->m_sideBySide)
            line->fitLabelColumn();
    }
}

void PayLineEditor::fitLabelColumn()
{
    // 100 px holds the labels of most languages; a longer word ("Разтоварвания") widens the
    // column rather than lose its last letters. Each text is measured as a label measures its own
    // (rounded up), so the widest label is the column exactly.
    const QFontMetrics metrics = m_caption->fontMetrics();
    // The floor of the column: labels 80 and 90 px wide give 100, labels 80 and 130 px wide give
    // 130 on both lines.
    int widest = 100;
    for (const QString& text : std::as_const(m_columnLabels))
        widest = std::max(widest, metrics.boundingRect(QRect(0, 0, 2000, 2000), int(m_caption->alignment()), text).width());
    m_caption->setMinimumWidth(widest);
}

// The amount is formatted once, so a changed amount needs a new row. The row belongs to `parent`.
QWidget* paySummaryRow(const QString& label, double amount, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("paySummaryRow"));
    auto* flow = new QHBoxLayout(row);
    flow->setContentsMargins(0, 0, 0, 0);
    QLabel* caption = plainTextLabel(label, row);
    QFont medium = caption->font();
    medium.setWeight(QFont::Medium);
    caption->setFont(medium);
    QLabel* value = plainTextLabel(formatPayAmount(amount) + QStringLiteral(" EUR"), QStringLiteral("paySummaryAmount"), row);
    QFont semi = value->font();
    semi.setWeight(QFont::DemiBold);
    value->setFont(semi);
    flow->addWidget(caption);
    flow->addStretch(1);
    flow->addWidget(value);
    return row;
}

} // namespace quorvane
