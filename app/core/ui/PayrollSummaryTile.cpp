/*
 * Reads the theme once, in the constructor, and builds the whole card from it, so a later change
 * of theme or language does not reach a finished tile.
 */
#include "core/ui/PayrollSummaryTile.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

PayrollSummaryTile::PayrollSummaryTile(int width, char16_t icon, const QString& label, const QString& value,
    const QString& subtitle, QWidget* parent, PayrollSummaryTileColors colors)
    : QFrame(parent)
{
    // Without a parent the tile looks the theme up through itself.
    const AppTheme& theme = themeOf(parent ? parent : this);
    const QColor border = colors.border.value_or(theme.scheme.outlineVariant);
    const QColor iconColor = colors.icon.value_or(theme.scheme.primary);
    // One override, two defaults: a given text colour goes to both the label and the subtitle,
    // which otherwise differ. The value takes neither and keeps the inherited colour.
    const QColor labelColor = colors.text.value_or(theme.scheme.onSurfaceVariant);
    const QColor subtitleColor = colors.text.value_or(theme.scheme.outline);
    setObjectName(QStringLiteral("payrollSummaryTile"));
    setFixedWidth(width);
    // The callers name their tiles: the border follows a property, not the name.
    setProperty("summaryTile", true);
    // A QLabel is a QFrame too, so a plain QFrame rule would also draw a border round the texts
    // inside; they lack the property and stay bare. The property is set first so that the rule
    // matches when the style is applied.
    setStyleSheet(QStringLiteral("QFrame[summaryTile=\"true\"] { border: 1px solid %1; border-radius: 8px; }").arg(cssColor(border)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* mark = new MaterialIconLabel(icon, 24, this);
    mark->setColor(iconColor);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QLabel* captionLabel = plainTextLabel(label, QStringLiteral("payrollSummaryTileLabel"), this);
    captionLabel->setFont(theme.font(TextStyleRole::labelSmall));
    captionLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(labelColor)));
    QLabel* valueLabel = plainTextLabel(value, QStringLiteral("payrollSummaryTileValue"), this);
    QFont bold = theme.font(TextStyleRole::titleMedium);
    bold.setWeight(QFont::Bold);
    valueLabel->setFont(bold);
    // The tile's width is fixed, so a long value has to grow downwards.
    valueLabel->setWordWrap(true);
    QLabel* subtitleLabel = plainTextLabel(subtitle, QStringLiteral("payrollSummaryTileSubtitle"), this);
    subtitleLabel->setFont(theme.font(TextStyleRole::bodySmall));
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(subtitleColor)));
    column->addWidget(captionLabel);
    column->addWidget(valueLabel);
    column->addWidget(subtitleLabel);
    row->addLayout(column, 1);
}

} // namespace quorvane
