/*
 * Keeps a set of push buttons flowing over as many lines as the current width needs. Subclasses
 * add buttons through addAction, which records them with their labels in m_buttons, the lasting
 * state. A resize goes through applyCompact, which sets texts and tooltips first and then calls
 * wrap, because wrap measures the buttons as they are at that moment.
 */
#include "finance/ui/EditorActionRow.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace quorvane {

EditorActionRow::EditorActionRow(QWidget* parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 8);
    m_column->setSpacing(8);
    // The row's size comes from minimumSizeHint, not from its buttons in one line.
    m_column->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize EditorActionRow::minimumSizeHint() const
{
    // The widest single button: everything else can wrap.
    int width = 0;
    for (const Button& entry : m_buttons)
        if (entry.button)
            width = std::max(width, entry.button->sizeHint().width());
    return QSize(width, m_column->minimumSize().height());
}

QSize EditorActionRow::sizeHint() const
{
    return QSize(minimumSizeHint().width(), m_column->sizeHint().height());
}

void EditorActionRow::wrap(int width)
{
    // Taken items belong to the caller, so the lines and their inner items are deleted here. The
    // buttons survive, as children of this widget.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* inner = line->takeAt(0))
                delete inner;
        }
        delete item;
    }
    const int spacing = 6;
    QList<QList<QPushButton*>> lines(1);
    int used = 0;
    for (const Button& entry : m_buttons) {
        if (!entry.button)
            continue;
        const int needed = entry.button->sizeHint().width();
        // At width 200, buttons of 90, 80 and 60 give 90, then 90 + 6 + 80 = 176, then 176 + 6 +
        // 60 = 242, so the third starts a new line. A button wider than the row stays alone on its
        // line.
        if (!lines.last().isEmpty() && used + spacing + needed > width) {
            lines.append(QList<QPushButton*>());
            used = 0;
        }
        used += (lines.last().isEmpty() ? 0 : spacing) + needed;
        lines.last().append(entry.button);
    }
    for (const QList<QPushButton*>& buttons : lines) {
        auto* line = new QHBoxLayout;
        line->setSpacing(spacing);
        line->addStretch(1);
        for (QPushButton* button : buttons)
            line->addWidget(button);
        m_column->addLayout(line);
    }
    if (qsizetype(lines.size()) != m_lines) {
        m_lines = lines.size();
        updateGeometry();
    }
}

QPushButton* EditorActionRow::addAction(const char* name, const TextPair& label, char16_t glyph, bool filled,
    std::function<void()> run)
{
    QWidget* scope = parentWidget() ? parentWidget() : this;
    const QString text = AppStrings::of(scope)(label);
    const AppTheme& theme = themeOf(scope);
    // "&" is a mnemonic marker on a button: "Save & Generate PDF" must show its ampersand.
    auto* button = new QPushButton(QString(text).replace(QStringLiteral("&"), QStringLiteral("&&")), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(actionButtonIconOf(glyph, theme.scheme, filled, 18));
    // The primary action is drawn filled: its icon and label are in the colour on primary.
    if (filled) {
        button->setProperty("variant", "filled");
        button->setDefault(true);
    }
    connect(button, &QPushButton::clicked, this, [run = std::move(run)] {
        if (run)
            run();
    });
    // The label is kept with single ampersands, as the tooltip shows it.
    m_buttons.append({button, text});
    wrap(width() > 0 ? width() : QWIDGETSIZE_MAX);
    return button;
}

void EditorActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 679 is compact, 680 is not. Even without a change of mode the lines must be
    // rebuilt for the new width.
    applyCompact(event->size().width() < kCompactBelow);
}

void EditorActionRow::applyCompact(bool compact)
{
    m_compact = compact;
    for (const Button& entry : m_buttons) {
        entry.button->setText(compact ? QString() : QString(entry.label).replace(QStringLiteral("&"), QStringLiteral("&&")));
        entry.button->setToolTip(compact ? entry.label : QString());
    }
    // Until the row is shown or resized its width is no real measure, so everything goes on one
    // line.
    wrap(isVisible() || testAttribute(Qt::WA_Resized) ? width() : QWIDGETSIZE_MAX);
}

} // namespace quorvane
