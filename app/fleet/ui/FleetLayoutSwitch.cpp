/*
 * Shows the vehicle list's layout as two checkable buttons and writes a new choice to the shared
 * layout provider. A click stores the value only when it differs, then redraws; the subscription
 * redraws when the provider changes from elsewhere. The redraw starts from the provider's value,
 * so the buttons keep no choice of their own. Without an account the table counts as chosen.
 */
#include "fleet/ui/FleetLayoutSwitch.h"

#include "core/runtime/Clock.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/api/FleetExtensions.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleCardTexts.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace quorvane {

FleetLayoutSwitch::FleetLayoutSwitch(ProviderContainer* account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("fleetLayoutSwitch"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_table = variantButton(QStringLiteral("fleetLayoutTable"), QString(), "outlined", this);
    m_grid = variantButton(QStringLiteral("fleetLayoutGrid"), QString(), "outlined", this);
    for (auto [button, value] : {std::pair{m_table, FleetVehicleLayout::table}, std::pair{m_grid, FleetVehicleLayout::grid}}) {
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, [this, value] {
            if (m_account && m_account->read(fleetVehicleLayoutProvider) != value)
                m_account->set(fleetVehicleLayoutProvider, value);
            // Qt toggles a checkable button before this slot runs, so a click on the chosen one
            // leaves it unchecked. The provider has not changed then and no listener would help;
            // this redraw checks it again.
            refresh();
        });
        layout->addWidget(button);
    }
    if (m_account)
        m_subscription = m_account->listen(fleetVehicleLayoutProvider, [this] { refresh(); });
    refresh();
}

// The header only declares ProviderSubscription, and unique_ptr needs the full type to destroy it.
FleetLayoutSwitch::~FleetLayoutSwitch() = default;

void FleetLayoutSwitch::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const FleetVehicleLayout current = m_account ? m_account->read(fleetVehicleLayoutProvider) : FleetVehicleLayout::table;
    m_table->setText(strings(TextPair{"Table View", "Таблична форма"}));
    m_grid->setText(strings(TextPair{"Grid View", "Мрежова форма"}));
    m_table->setIcon(materialIconOf(materialIcon::tableChart, theme.scheme.onSurface, 18));
    m_grid->setIcon(materialIconOf(materialIcon::gridView, theme.scheme.onSurface, 18));
    m_table->setChecked(current == FleetVehicleLayout::table);
    m_grid->setChecked(current == FleetVehicleLayout::grid);
    for (QPushButton* button : {m_table, m_grid}) {
        button->setProperty("variant", button->isChecked() ? "filled" : "outlined");
        // Style rules that match on a property are not evaluated again when it changes; unpolish
        // and polish make the new variant show.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void FleetLayoutSwitch::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts follow the language and the icons are drawn in a theme colour, so either change
    // needs a redraw.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace quorvane
