/*
 * Builds a vehicle's card once, in its constructor, from a copy of the vehicle. The kind of
 * vehicle picks a fill and an ink colour, and the fainter tones of the border and the secondary
 * lines are derived from that ink. A compact card stops after the icon and plate, while a full one
 * goes on to the make and model and the driver. A tap hands the card's own copy of the vehicle to
 * the callback.
 */
#include "fleet/ui/AssignmentVehicleCard.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/TruckTrailerPairs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
constexpr char16_t kTruckIcon = materialIcon::localShipping;

// The text broken at the last blank that fits `width` (or mid-word), the second line cut with an
// ellipsis.
QString twoLineElided(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    int fits = 0;
    while (fits < text.size() && metrics.horizontalAdvance(text.left(fits + 1)) <= width)
        ++fits;
    // One character past the fit is included, so a blank right at the edge counts as a break. With
    // room for "Ivan" in "Ivan Petrov", fits is 4, the blank is found at 4, and the whole first
    // name stays on line one.
    const int blank = text.left(fits + 1).lastIndexOf(u' ');
    // A blank at position 0 would leave the first line empty, so it is ignored. Without a usable
    // blank the cut is mid-word, after at least one character even when the width holds none.
    const int cut = blank > 0 ? blank : std::max(fits, 1);
    return text.left(cut) + u'\n' + metrics.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has, so a translucent colour gets fainter still.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

AssignmentVehicleCard::AssignmentVehicleCard(const Truck& vehicle, bool full, std::function<void(const Truck&)> onOpen,
    QWidget* parent)
    : TapFrame(parent), m_vehicle(vehicle), m_full(full)
{
    setObjectName(QStringLiteral("assignmentVehicleCard"));
    const AppTheme& theme = themeOf(parent);
    const bool truck = isTruck(vehicle);
    const QColor fill = truck ? theme.scheme.primaryContainer : theme.scheme.secondaryContainer;
    const QColor ink = truck ? theme.scheme.onPrimaryContainer : theme.scheme.onSecondaryContainer;
    // The border is tied to the object name, so it stays on the frame and is not repeated around
    // the labels inside.
    setStyleSheet(QStringLiteral("#assignmentVehicleCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 " QLabel { background: transparent; border: none; }")
                      .arg(cssColor(fill), cssColor(withOpacity(ink, 0.25))));
    if (full)
        setFixedWidth(280);
    setSizePolicy(full ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The vehicle is read from the member, as the constructor's reference may be gone by the time
    // of a tap. An empty callback makes the tap do nothing.
    connect(this, &TapFrame::tapped, this, [this, onOpen = std::move(onOpen)] {
        if (onOpen)
            onOpen(m_vehicle);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new MaterialIconLabel(truck ? kTruckIcon : materialIcon::rvHookup, 20);
    icon->setColor(ink);
    head->addWidget(icon);
    auto* plate = plainTextLabel(vehicle.plateNumber);
    plate->setObjectName(QStringLiteral("assignmentCardPlate"));
    plate->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cssColor(ink)));
    head->addWidget(plate, 1);
    layout->addLayout(head);
    if (!full)
        return;

    const QString makeModel = vehicleMakeModelLine(vehicle);
    if (!makeModel.isEmpty()) {
        auto* line = plainTextLabel(makeModel);
        line->setObjectName(QStringLiteral("assignmentCardMakeModel"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(withOpacity(ink, 0.8))));
        layout->addWidget(line);
    }
    if (truck && vehicle.workerName && !vehicle.workerName->isEmpty()) {
        const QColor muted = withOpacity(ink, 0.7);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* person = new MaterialIconLabel(materialIcon::person, 16);
        person->setColor(muted);
        row->addWidget(person, 0, Qt::AlignTop);
        auto* driver = plainTextLabel();
        driver->setObjectName(QStringLiteral("assignmentCardDriver"));
        driver->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
        // The text's share of the fixed card width: 280 less the two side margins of 12 and less
        // the icon of 16 with its spacing of 6, which leaves 234. It must change together with
        // those figures.
        driver->setText(twoLineElided(*vehicle.workerName, driver->fontMetrics(), 280 - 24 - 22));
        row->addWidget(driver, 1);
        layout->addLayout(row);
    }
}

} // namespace quorvane
