/*
 * Builds two rows of controls, one for a running selection and one for the filters in force.
 * Clicks run callbacks given at construction, and new state comes in through setCounts and
 * setFilters. The selection bar keeps just the number selected, so that a language change can
 * write its text again; the filter bar stores no filters and makes its buttons anew on each
 * setFilters call.
 */
#include "fleet/ui/CompactFleetSelectionBar.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/ui/CompactFleetListShared.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

CompactFleetSelectionBar::CompactFleetSelectionBar(Actions actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fleetCompactSelectionBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    QToolButton* close = compactIconButton(this, materialIcon::close, QString(), this);
    close->setObjectName(QStringLiteral("fleetCompactSelectionClose"));
    m_count = plainTextLabel(this);
    m_count->setObjectName(QStringLiteral("fleetCompactSelectionCount"));
    m_selectAll = variantButton(QStringLiteral("fleetCompactSelectAll"), QString(), "text", this);
    m_delete = compactIconButton(this, materialIcon::deleteOutline, QString(), this);
    m_delete->setObjectName(QStringLiteral("fleetCompactDeleteSelected"));
    layout->addWidget(close);
    layout->addWidget(m_count, 1);
    layout->addWidget(m_selectAll);
    layout->addWidget(m_delete);
    // The callback moves into the lambda of its own button. An empty one is skipped, because
    // calling an empty std::function throws.
    connect(close, &QToolButton::clicked, this, [action = std::move(actions.onClose)] {
        if (action)
            action();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [action = std::move(actions.onSelectAll)] {
        if (action)
            action();
    });
    connect(m_delete, &QToolButton::clicked, this, [action = std::move(actions.onDelete)] {
        if (action)
            action();
    });
    retranslate();
}

void CompactFleetSelectionBar::setCounts(int selected, int total)
{
    m_selected = selected;
    // Counts are compared, not ids, so both must refer to the same shown vehicles: 2 of 3 leaves
    // the button enabled, 3 of 3 disables it, and so does 0 of 0.
    m_selectAll->setEnabled(selected != total);
    retranslate();
}

void CompactFleetSelectionBar::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    // Nothing is put between number and text, so a space has to come from the text itself.
    m_count->setText(QString::number(m_selected) + strings(commonTexts::selected));
    m_selectAll->setText(strings(commonTexts::selectAll));
    m_delete->setToolTip(strings(commonTexts::deleteText));
}

void CompactFleetSelectionBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

FleetActiveFilterBar::FleetActiveFilterBar(std::function<void(const FleetFilters&)> onChanged, std::function<void()> onClearAll,
    QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_onClearAll(std::move(onClearAll))
{
    setObjectName(QStringLiteral("fleetActiveFilterBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 4);
    layout->setSpacing(6);
}

void FleetActiveFilterBar::setFilters(const FleetFilters& filters)
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    // takeAt hands over the layout item but not its widget, so both need deleting; the closing
    // stretch has no widget. The buttons go through deleteLater because a chip's own click can
    // lead back here, while that button is still emitting clicked.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (filters.activeFilterCount() == 0)
        return;
    const AppStrings& strings = AppStrings::of(this);
    for (const FleetFilterChip& chip : fleetActiveFilterChips(filters, strings.language())) {
        auto* button = new QPushButton(chip.label + QStringLiteral("  ✕"), this);
        button->setObjectName(QStringLiteral("fleetFilterChip_") + chip.id);
        // The chip holds a full copy of the filters without its own group, as they were at this
        // call. With groups A and B active, chip A carries B alone and chip B carries A alone. The
        // chips must therefore be rebuilt after a change, or a click on the old chip B would bring
        // A back.
        connect(button, &QPushButton::clicked, this, [this, next = chip.without] {
            if (m_onChanged)
                m_onChanged(next);
        });
        layout->addWidget(button);
    }
    auto* clearAll = variantButton(QStringLiteral("fleetFilterChipsClearAll"), strings(commonTexts::clearAll), "text", this);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        if (m_onClearAll)
            m_onClearAll();
    });
    layout->addWidget(clearAll);
    layout->addStretch(1);
}

} // namespace quorvane
