/*
 * Builds the centred icon, texts and button shown in place of an empty vehicle list. The
 * constructor creates the widgets without their words, and retranslate fills these in, both at
 * first and after a language change. Adding a vehicle is left to the callback the owner passes in.
 */
#include "fleet/ui/FleetEmptyState.h"

#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/CompactFleetListShared.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using compactFleetListShared::rowIcon;

} // namespace

FleetEmptyState::FleetEmptyState(std::function<void()> onAdd, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetEmptyState"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the block in
    // the middle.
    layout->addStretch(1);
    QLabel* icon = rowIcon(materialIcon::localShipping, themeOf(this).scheme.onSurfaceVariant, 64, this);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("fleetEmptyStateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_text = plainTextLabel(this);
    m_text->setObjectName(QStringLiteral("fleetEmptyStateText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    m_add = variantButton(QStringLiteral("fleetEmptyStateAdd"), QString(), "filled", this);
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.onPrimary, 18));
    connect(m_add, &QPushButton::clicked, this, [onAdd = std::move(onAdd)] {
        // Calling an empty std::function throws, so without a callback the button does nothing.
        if (onAdd)
            onAdd();
    });
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Must stay after the title, text and button are created, because retranslate uses all three
    // pointers.
    retranslate();
}

void FleetEmptyState::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(fleetSharedTexts::noTrucksYet));
    m_text->setText(strings(fleetTexts::addFirst));
    m_add->setText(strings(fleetTexts::addVehicle));
}

void FleetEmptyState::changeEvent(QEvent* event)
{
    // Only the words depend on the language, so the widgets are kept and just their texts are set
    // again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
