/*
 * Turns a vehicle's view model into a list row. The texts and the accent are worked out by
 * compactVehicleRowTexts, and the code here adds the colours, the icons and the trailing widgets.
 * The result is a ListCard wrapped in SwipeActions, with the card reporting taps and long presses
 * and the wrapper handling deletion. A row keeps no state of its own beyond the card pointer, so a
 * change of selection is shown by building a new row.
 */
#include "fleet/ui/CompactFleetListParts.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ListCard.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetCompactRows.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/ui/CompactFleetListShared.h"
#include "fleet/ui/FleetTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using compactFleetListShared::rowIcon;

QColor rowAccentColor(CompactRowAccent accent)
{
    switch (accent) {
    case CompactRowAccent::danger:
        return QColor(0xD0, 0x4B, 0x4B);
    case CompactRowAccent::darkNeutral:
        return QColor(0x64, 0x74, 0x8B);
    // Leaves the switch for the shared return below, which also catches a value outside the enum.
    case CompactRowAccent::lightNeutral:
        break;
    }
    return QColor(0x94, 0xA3, 0xB8);
}

} // namespace

FleetWarningBadge::FleetWarningBadge(int count, bool hasAlert, QWidget* parent) : QLabel(QString::number(count), parent)
{
    setObjectName(QStringLiteral("fleetWarningBadge"));
    const QColor badge = hasAlert ? QColor(0xF4, 0x43, 0x36) : QColor(0xFF, 0x98, 0x00);
    // Text and background share one hue, the background at an alpha of 30 out of 255, about 12 %.
    setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 30); border-radius: 8px; "
                                 "padding: 2px 6px; font-weight: 600;")
                      .arg(badge.name())
                      .arg(badge.red())
                      .arg(badge.green())
                      .arg(badge.blue()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CompactFleetVehicleRow::CompactFleetVehicleRow(const TruckViewModel& model, Options options, QWidget* parent) : QWidget(parent)
{
    const Truck& truck = model.truck;
    setObjectName(QStringLiteral("compactFleetVehicleRow_") + truck.plateNumber);
    // A row made without a parent falls back to itself for the language and the theme.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    const CompactVehicleRowTexts texts = compactVehicleRowTexts(model);
    const bool trailer = !isTruck(truck);
    const QColor tint = trailer ? QColor(0x9C, 0x27, 0xB0) : QColor(0x21, 0x96, 0xF3);
    auto* leading = rowIcon(trailer ? materialIcon::rvHookup : materialIcon::localShipping, tint, 24, this);
    leading->setFixedSize(44, 44);
    leading->setAlignment(Qt::AlignCenter);
    leading->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 10px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue()));
    auto* trailing = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    if (truck.workerName) {
        auto* worker = plainTextLabel(*truck.workerName, trailing);
        worker->setObjectName(QStringLiteral("fleetCompactRowWorker"));
        // A long name wraps within 120 px instead of pushing the plate and subtitle aside.
        worker->setWordWrap(true);
        worker->setMaximumWidth(120);
        worker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailingLayout->addWidget(worker);
    }
    if (texts.warningCount > 0)
        trailingLayout->addWidget(new FleetWarningBadge(texts.warningCount, texts.warningAlert, trailing), 0, Qt::AlignVCenter);
    // Outside selection mode the mark is a chevron, whatever options.selected says; in selection
    // mode it is a filled or an empty circle.
    const char16_t mark = !options.selectionMode ? materialIcon::chevronRight
        : options.selected                       ? materialIcon::checkCircle
                                                 : materialIcon::radioButtonUnchecked;
    trailingLayout->addWidget(
        rowIcon(mark, options.selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20, trailing));

    // The leading and trailing widgets are finished before this point because the card receives
    // them as part of its content.
    m_card = new ListCard(
        ListCard::Content{truck.plateNumber, texts.subtitle, texts.detail, rowAccentColor(texts.accent), leading, trailing}, this);
    m_card->setObjectName(QStringLiteral("fleetCompactRow_") + truck.plateNumber);
    m_card->setSelected(options.selected);
    // Calling an empty std::function throws, so a callback that was not given is not connected.
    // The row is the context object, which ends the connection when the row is destroyed.
    if (options.onTap)
        connect(m_card, &ListCard::tapped, this, options.onTap);
    if (options.onLongPress)
        connect(m_card, &ListCard::longPressed, this, options.onLongPress);
    SwipeActions::Actions actions;
    actions.confirmationMessage = strings(commonTexts::swipeDelete);
    // While selecting, the action stays empty, and that is what keeps the row from being swiped.
    if (!options.selectionMode)
        actions.onDelete = std::move(options.onDelete);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SwipeActions(m_card, std::move(actions), this));
}

} // namespace quorvane
