/*
 * Shows a vehicle's identity and four key figures, each figure in a tile that holds only labels
 * and no data. The constructor builds all widgets once; setVehicle stores copies of its input and
 * calls refresh, which styles everything and then fills in the texts. A language change runs the
 * same refresh on the stored copies, so the header can be redrawn without asking its owner again.
 * Before the first setVehicle call only the styling part runs.
 */
#include "fleet/ui/VehicleSummaryHeader.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckTrailerPairs.h"
#include "fleet/logic/VehicleSummaryTexts.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/FlowGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {
constexpr TextPair kLive{"Live GPS", "GPS на живо"};
constexpr TextPair kStored{"Stored odometer", "Запазен километраж"};
constexpr int kTileGap = 12;
const QString kDash = QStringLiteral("—");

} // namespace

// Builds the icon and the two labels; both texts stay empty until setContent.
VehicleMetricTile::VehicleMetricTile(const QString& objectName, char16_t icon, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    setProperty("card", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    m_icon = new MaterialIconLabel(icon, 22, this);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_value = plainTextLabel(this);
    m_value->setObjectName(QStringLiteral("metricValue"));
    m_value->setWordWrap(true);
    m_caption = plainTextLabel(this);
    m_caption->setObjectName(QStringLiteral("metricCaption"));
    m_caption->setWordWrap(true);
    texts->addWidget(m_value);
    texts->addWidget(m_caption);
    layout->addLayout(texts, 1);
    // Has to come last, as restyle uses the icon and both labels.
    restyle();
}

// Changes glyph and texts only. Colours and fonts come from restyle, so the two can be called in
// either order.
void VehicleMetricTile::setContent(char16_t icon, const QString& value, const QString& caption)
{
    m_icon->setGlyph(icon);
    m_value->setText(value);
    m_caption->setText(caption);
}

QString VehicleMetricTile::value() const
{
    return m_value->text();
}

QString VehicleMetricTile::caption() const
{
    return m_caption->text();
}

void VehicleMetricTile::restyle()
{
    const AppTheme& theme = themeOf(this);
    m_icon->setColor(theme.scheme.onSurfaceVariant);
    m_value->setFont(theme.font(TextStyleRole::titleSmall));
    m_caption->setFont(theme.font(TextStyleRole::bodySmall));
    // The labels clear their own background and border, so that a rule set on an enclosing frame
    // does not draw a second box around the text.
    m_caption->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    m_value->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

VehicleSummaryHeader::VehicleSummaryHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleSummaryHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    m_iconBox = plainTextLabel(this);
    m_iconBox->setObjectName(QStringLiteral("vehicleSummaryIcon"));
    m_iconBox->setFixedSize(52, 52);
    m_iconBox->setAlignment(Qt::AlignCenter);
    head->addWidget(m_iconBox);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_plate = plainTextLabel(this);
    m_plate->setObjectName(QStringLiteral("vehicleSummaryPlate"));
    m_subtitle = plainTextLabel(this);
    m_subtitle->setObjectName(QStringLiteral("vehicleSummarySubtitle"));
    m_subtitle->setWordWrap(true);
    names->addWidget(m_plate);
    names->addWidget(m_subtitle);
    head->addLayout(names, 1);
    layout->addLayout(head);
    m_tileArea = new FlowGrid(summaryTileColumns, kTileGap, kTileGap, this);
    m_tileArea->setObjectName(QStringLiteral("vehicleSummaryTiles"));
    // The two arrays run in parallel, and their order fixes the tile numbers that refresh and
    // tile() use: 0 odometer, 1 driver, 2 GPS, 3 service. Move an entry here and its content in
    // refresh must move too.
    const char* names4[] = {"vehicleSummaryOdometer", "vehicleSummaryDriver", "vehicleSummaryGps", "vehicleSummaryService"};
    const char16_t icons[] = {materialIcon::speed, materialIcon::person, materialIcon::gpsOff, materialIcon::build};
    QList<QWidget*> tiles;
    for (int i = 0; i < 4; ++i) {
        m_tiles[i] = new VehicleMetricTile(QString::fromLatin1(names4[i]), icons[i], m_tileArea);
        tiles.append(m_tiles[i]);
    }
    // The grid places the tiles, while m_tiles keeps direct pointers to the same widgets for
    // refresh.
    m_tileArea->setItems(tiles);
    layout->addWidget(m_tileArea);
    refresh();
}

void VehicleSummaryHeader::setVehicle(const Truck& truck, const TruckViewModel& model, const FleetVehicleRow* row, const Instant& now)
{
    m_truck = truck;
    m_model = model;
    // The row is copied, so the caller's pointer need not outlive this call. A null pointer clears
    // the row of the previous vehicle.
    m_row = row ? std::optional<FleetVehicleRow>(*row) : std::nullopt;
    m_now = now;
    refresh();
}

// Works in two steps: theme-dependent styling, which needs no vehicle, and then the texts, which
// do. It creates no widgets and can run any number of times.
void VehicleSummaryHeader::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    // With no vehicle set this is false, so the empty header shows the truck icon.
    const bool trailer = m_truck && !isTruck(*m_truck);
    m_iconBox->setPixmap(materialIconOf(trailer ? materialIcon::airportShuttle : materialIcon::localShipping, theme.scheme.primary, 28).pixmap(28, 28));
    m_iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(withAlpha(theme.scheme.primaryContainer, 0.45))));
    QFont plateFont = theme.font(TextStyleRole::headlineSmall);
    plateFont.setWeight(QFont::DemiBold);
    m_plate->setFont(plateFont);
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    for (VehicleMetricTile* tile : m_tiles)
        tile->restyle();
    // The constructor's call ends here; the plate, subtitle and tile values wait for a vehicle.
    if (!m_truck)
        return;
    const Truck& truck = *m_truck;
    m_plate->setText(truck.plateNumber);
    m_subtitle->setText(vehicleSummarySubtitle(truck, language));

    const FleetVehicleRow* row = m_row ? &*m_row : nullptr;
    // A GPS odometer exists only if there is a row and that row has a GPS vehicle. Otherwise the
    // reading is worked out from the truck with no GPS value.
    const std::optional<double> gpsOdometer = row && row->gpsVehicle ? row->gpsVehicle->odometerKm : std::nullopt;
    const VehicleOdometerReading odometer = vehicleOdometerReading(truck, gpsOdometer);
    // The value and its caption are chosen separately: without kilometres the value says that the
    // mileage is unavailable, while the caption still follows the live flag.
    m_tiles[0]->setContent(materialIcon::speed,
        odometer.km ? formatKilometres(*odometer.km, language) + u" km"_qs : fleetSharedTexts::mileageUnavailable.pick(language),
        (odometer.live ? kLive : kStored).pick(language));
    // A missing name and an empty one are treated alike, and so are trailer plates: the first
    // falls back to the unassigned text, the second to a dash.
    m_tiles[1]->setContent(materialIcon::person,
        truck.workerName && !truck.workerName->isEmpty() ? *truck.workerName : commonTexts::unassigned.pick(language),
        truck.trailerPlateNumber && !truck.trailerPlateNumber->isEmpty() ? *truck.trailerPlateNumber : kDash);
    const bool linked = row && row->gpsVehicle;
    // The icon depends only on whether a GPS vehicle is linked. The state text is dated by m_now,
    // the time of the last setVehicle call, so a language change alone does not age it.
    m_tiles[2]->setContent(linked ? materialIcon::gpsFixed : materialIcon::gpsOff, gpsLinkStateOfRow(row, language, m_now), formatGpsSampleTime(row));
    // The due distance and the due date are independent: either can be a dash while the other is
    // shown. The date is reduced to its calendar day in Sofia before it is formatted.
    m_tiles[3]->setContent(materialIcon::build,
        fleetTexts::nextFullService.pick(language) + u": "_qs
            + (m_model.nextFullServiceDueKm ? formatKilometres(*m_model.nextFullServiceDueKm, language) + u" km"_qs : kDash),
        m_model.nextFullServiceDueDate ? formatShortDate(sofiaCalendarDay(*m_model.nextFullServiceDueDate), language) : kDash);
    // New texts may wrap to a different number of lines, so the enclosing layout is told to ask
    // for the grid's size again.
    m_tileArea->updateGeometry();
}

int VehicleSummaryHeader::columns() const
{
    return m_tileArea->columns();
}

void VehicleSummaryHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    // The base class still gets the event, whatever its type.
    QWidget::changeEvent(event);
}

} // namespace quorvane
