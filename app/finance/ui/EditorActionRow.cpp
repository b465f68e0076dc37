#include "finance/ui/EditorActionRow.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace quorvane {

EditorActionRow::EditorActionRow(QWidget* parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 8, 0, 8);
    m_row->addStretch(1);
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
    button->setIcon(materialIconOf(glyph, filled ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    if (filled)
        button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [run = std::move(run)] {
        if (run)
            run();
    });
    m_row->addWidget(button);
    m_buttons.append({button, text});
    return button;
}

void EditorActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyCompact(event->size().width() < kCompactBelow);
}

void EditorActionRow::applyCompact(bool compact)
{
    m_compact = compact;
    for (const Button& entry : m_buttons) {
        entry.button->setText(compact ? QString() : QString(entry.label).replace(QStringLiteral("&"), QStringLiteral("&&")));
        entry.button->setToolTip(compact ? entry.label : QString());
    }
}

} // namespace quorvane
