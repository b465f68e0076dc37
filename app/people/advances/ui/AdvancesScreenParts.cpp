/*
 * Small building blocks for the advances screen, each made from the texts, theme and parent it is
 * given and keeping no state of its own. Widgets are owned by the `parent` passed in, while `into`
 * only decides where they are laid out, so both should belong to the same widget tree.
 */
#include "people/advances/ui/AdvancesScreenParts.h"

#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "people/advances/AdvanceLedger.h"
#include "people/advances/ui/AdvanceDialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane::advancesScreenParts {

QDate openSalaryMonth(const AdvanceWorkspace& workspace)
{
    return currentSalaryMonth(workspace.today);
}

QLabel* amountTile(const TextPair& label, qint64 cents, const char* name, QWidget* parent, QBoxLayout* into)
{
    const AppStrings& s = AppStrings::of(parent);
    auto* box = new QVBoxLayout;
    box->addWidget(plainTextLabel(s(label), parent));
    QLabel* amount = plainTextLabel(formatEuroCents(cents), QString::fromLatin1(name), parent);
    QFont semi = themeOf(parent).font(TextStyleRole::titleMedium);
    semi.setWeight(QFont::DemiBold);
    amount->setFont(semi);
    box->addWidget(amount);
    // The stretch of 1 gives tiles in the same row equal shares of its width.
    into->addLayout(box, 1);
    return amount;
}

QLabel* mutedLabel(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, name, parent);
    label->setWordWrap(true);
    // A copy of the label's own palette is changed, so only the text colour differs and its other
    // colours stay.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

QVBoxLayout* collapsibleSection(const QString& title, const QString& name, QWidget* parent, QBoxLayout* into)
{
    auto* header = new QToolButton(parent);
    header->setObjectName(name);
    header->setText(title);
    header->setCheckable(true);
    header->setAutoRaise(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    auto* body = new QWidget(parent);
    body->setObjectName(name + QStringLiteral("Body"));
    // Hidden from the start to match the unchecked header and its right arrow; `toggled` fires
    // only on a change, so nothing else would set this first state.
    body->setVisible(false);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(16, 0, 0, 0);
    QObject::connect(header, &QToolButton::toggled, body, [header, body](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
    });
    into->addWidget(header, 0, Qt::AlignLeft);
    into->addWidget(body);
    // The layout returned is the one inside the body, so lines the caller adds later fold away
    // with it.
    return lines;
}

QLabel* struckLabel(const QString& text, bool struck, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, name, parent);
    QFont font = label->font();
    font.setStrikeOut(struck);
    label->setFont(font);
    return label;
}

} // namespace quorvane::advancesScreenParts
