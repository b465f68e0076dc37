#pragma once

// What the CustomerProfileWidgets files share: their texts and small helpers.

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "partners/ui/CustomerProfileWidgets.h"
#include "partners/ui/CustomerUiParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::divider;
using customer_ui::mutedLabel;
using customer_ui::plainLabel;
using customer_ui::addDetailActions;
using customer_ui::DetailActions;
using customer_ui::scrolledDetailColumn;
using customer_ui::styleCard;

namespace customerProfileWidgetsTexts {
inline constexpr TextPair businessDetails{"Business Details", "Бизнес данни"};
inline constexpr TextPair customerDetails{"Customer Details", "Детайли на клиента"};
inline constexpr TextPair contractorsError{"Error loading contractors", "Грешка при зареждане на подизпълнителите"};
inline constexpr TextPair addressesUsed{"Addresses Used", "Използвани адреси"};
inline constexpr TextPair addressesError{"Error loading addresses", "Грешка при зареждане на адреси"};
inline constexpr TextPair noAddresses{"No addresses recorded yet", "Все още няма записани адреси"};
} // namespace customerProfileWidgetsTexts

namespace customerProfileWidgetsParts {

inline constexpr int collapsedRows = 4;

// An icon, then the small secondary label above the value.
inline QWidget* infoRow(const CustomerInfoItem& item, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customerInfoRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* glyph = new MaterialIconLabel(item.icon, 18, row);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* caption = mutedLabel(item.label, "customerInfoLabel", row);
    caption->setFont(theme.font(TextStyleRole::labelSmall));
    // Two cards share the panel's width: a value as long as an IBAN or an e-mail, which has no
    // blank to wrap at, is cut with an ellipsis (whole in its tooltip) and never widens the panel.
    auto* value = new ElidedLabel(item.value, 2, row);
    value->setObjectName(QStringLiteral("customerInfoValue"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(caption);
    column->addWidget(value);
    layout->addLayout(column, 1);
    // Inside a sheet's scrolling body the rows are not squeezed below their text.
    row->setMinimumHeight(row->sizeHint().height());
    return row;
}

inline bool present(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

} // namespace customerProfileWidgetsParts

} // namespace quorvane
