/*
 * Builds the two cards that show a truck's facts: a wide one with a grid of label-value pairs, and
 * a narrow one with a head and a single line of facts. Both work in the same cycle: the
 * constructor makes the fixed widgets once, `setModel()` keeps the model, and `refresh()` writes
 * texts, fonts and colours from the kept model and the current theme and language. A language
 * change runs `refresh()` again without the caller giving the model anew. The driver button is
 * optional, so the cards test its widget before each use.
 */
#include "fleet/ui/TruckFactCards.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"
#include "fleet/ui/TruckFactCardsParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using truckFactCardsParts::kAcross;
using truckFactCardsParts::kDown;
using truckFactCardsParts::kSpecifications;
using truckFactCardsParts::mutedLabel;

// The fleet's driver button at the end of a card's head, hidden until the card knows its truck;
// none without an account or without the fleet's extensions.
TruckDriverButton headDriverButton(ProviderContainer* account, QHBoxLayout* head, QWidget* card)
{
    TruckDriverButton button;
    // Without an account the button goes back as it was default-made; both `refresh()` methods
    // test `widget` before they touch it.
    if (!account)
        return button;
    if (const std::shared_ptr<FleetExtensions> fleet = account->read(fleetExtensionsPoint)) {
        // No truck is passed, since a card is built before its first `setModel()`; `refresh()`
        // hands the truck over later and decides whether the button shows.
        button = fleet->driverButton(*account, std::nullopt, card);
        button.widget->hide();
        head->addWidget(button.widget);
    }
    return button;
}

} // namespace

VehicleSpecificationsCard::VehicleSpecificationsCard(ProviderContainer* account, QWidget* parent)
    : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("vehicleSpecificationsCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(16);
    const truckFactCardsParts::CardHead top = truckFactCardsParts::cardHead(this, materialIcon::factCheck,
        themeOf(this).scheme.onSurfaceVariant, QStringLiteral("vehicleSpecificationsTitle"));
    QHBoxLayout* head = top.row;
    m_title = top.title;
    m_mark = top.mark;
    m_driver = headDriverButton(m_account, head, this);
    layout->addLayout(head);
    m_pairsArea = new FlowGrid(factColumns, kAcross, kDown, this);
    m_pairsArea->setObjectName(QStringLiteral("vehicleSpecificationsPairs"));
    layout->addWidget(m_pairsArea);
    // This first run finds no model: it sets the title and its style and leaves the pairs area
    // empty.
    refresh();
}

void VehicleSpecificationsCard::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

int VehicleSpecificationsCard::columns() const
{
    return m_pairsArea->columns();
}

// Looks through the shown widgets, not the model, so `label` must be the caption exactly as
// displayed in the card's current language. If two pairs had the same caption, the first would
// win.
QString VehicleSpecificationsCard::valueOf(const QString& label) const
{
    for (QWidget* pair : m_pairsArea->items()) {
        const auto labels = pair->findChildren<QLabel*>();
        // The caption is made before the value in `refresh()`, and `findChildren()` gives them in
        // that order: `labels[0]` is the caption, `labels[1]` the value.
        if (labels.size() == 2 && labels[0]->text() == label)
            return labels[1]->text();
    }
    return {};
}

void VehicleSpecificationsCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    m_mark->setColor(theme.scheme.onSurfaceVariant);
    m_title->setText(kSpecifications.pick(language));
    m_title->setFont(theme.font(TextStyleRole::titleMedium));
    // The title and mark are styled above this line, so they follow theme and language even before
    // there is a truck.
    if (!m_model)
        return;
    const Truck& truck = m_model->truck;
    if (m_driver.widget) {
        // The button is given the vehicle in either case, but shows only when it is a truck; a
        // card that moves from a trailer to a truck thus has the right button at once.
        m_driver.widget->setVisible(isTruck(truck));
        m_driver.setTruck(truck);
    }
    // Every run makes new pair widgets, because a new truck or language can change the captions
    // and the values alike, and `setItems()` then gets the whole list.
    QList<QWidget*> pairs;
    for (const auto& [label, value] : vehicleFactPairs(truck, language)) {
        auto* pair = new QWidget(m_pairsArea);
        pair->setObjectName(QStringLiteral("vehicleSpecificationPair"));
        auto* column = new QVBoxLayout(pair);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // The caption must be made before the value label: `valueOf()` tells the two apart by
        // their order.
        auto* caption = plainTextLabel(label, pair);
        caption->setFont(theme.font(TextStyleRole::bodySmall));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        auto* text = plainTextLabel(value, pair);
        text->setFont(theme.font(TextStyleRole::bodyLarge));
        text->setWordWrap(true);
        column->addWidget(caption);
        column->addWidget(text);
        pairs.append(pair);
    }
    m_pairsArea->setItems(pairs);
}

void VehicleSpecificationsCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    // The base class gets the event whatever its type, so the frame's own handling stays intact.
    QFrame::changeEvent(event);
}

MobileTruckSummaryCard::MobileTruckSummaryCard(ProviderContainer* account, QWidget* parent)
    : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("mobileTruckSummaryCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    m_icon = plainTextLabel(this);
    // A fixed 48 px square holds the 26 px icon in its middle, which leaves (48 - 26) / 2 = 11 px
    // on each side.
    m_icon->setFixedSize(48, 48);
    m_icon->setAlignment(Qt::AlignCenter);
    head->addWidget(m_icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_plate = plainTextLabel(this);
    m_plate->setObjectName(QStringLiteral("mobileTruckPlate"));
    m_subtitle = mutedLabel(QStringLiteral("mobileTruckSubtitle"), this);
    names->addWidget(m_plate);
    names->addWidget(m_subtitle);
    // The stretch of 1 gives the names the spare width and keeps the driver button at the end of
    // the row.
    head->addLayout(names, 1);
    m_driver = headDriverButton(m_account, head, this);
    layout->addLayout(head);
    m_line = mutedLabel(QStringLiteral("mobileTruckLine"), this);
    layout->addWidget(m_line);
    refresh();
}

void MobileTruckSummaryCard::setModel(const TruckViewModel& model)
{
    m_model = model;
    refresh();
}

void MobileTruckSummaryCard::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    // The weight is changed on a local copy of the title font, so it holds for this plate only.
    QFont plateFont = theme.font(TextStyleRole::titleLarge);
    plateFont.setWeight(QFont::DemiBold);
    m_plate->setFont(plateFont);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(withAlpha(theme.scheme.primaryContainer, 0.45))));
    // Up to here only fonts and colours are set; the icon and the texts need a vehicle.
    if (!m_model)
        return;
    const Truck& truck = m_model->truck;
    const bool trailer = !isTruck(truck);
    m_icon->setPixmap(materialIconOf(trailer ? materialIcon::airportShuttle : materialIcon::localShipping, theme.scheme.primary, 26).pixmap(26, 26));
    m_plate->setText(truck.plateNumber);
    const QString facts = vehicleMakeModelYear(truck);
    m_subtitle->setText(facts);
    // With no make, model or year to show, the label is hidden, so that it leaves no blank line
    // under the plate.
    m_subtitle->setVisible(!facts.isEmpty());
    if (m_driver.widget) {
        m_driver.widget->setVisible(!trailer);
        m_driver.setTruck(truck);
    }
    // The first two parts are always there, with a stand-by text when the value is lacking; the
    // trailer is added only when it has a plate. A truck with no mileage, no worker and no trailer
    // gives two parts, "unavailable" and "unassigned"; a trailer plate makes them three. A null
    // and an empty name or plate count the same.
    QStringList parts{m_model->hasMileage ? formatKilometres(m_model->mileage, language) + u" km"_qs : fleetSharedTexts::mileageUnavailable.pick(language),
        truck.workerName && !truck.workerName->isEmpty() ? *truck.workerName : commonTexts::unassigned.pick(language)};
    if (truck.trailerPlateNumber && !truck.trailerPlateNumber->isEmpty())
        parts.append(*truck.trailerPlateNumber);
    m_line->setText(parts.join(u"   ·   "));
}

void MobileTruckSummaryCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
