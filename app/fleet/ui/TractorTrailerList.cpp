/*
 * Builds the list of trucks with their trailers, followed by the trailers without a truck. Each
 * build groups the current vehicles, makes an expandable card per truck and connects the rows to
 * the open callback of the base class. The ids of expanded trucks are kept outside the widgets in
 * m_expanded, so that a rebuild can restore the open cards until vehiclesChanged() clears the set.
 */
#include "fleet/ui/TractorTrailerList.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/TruckTrailerPairs.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/TapFrame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kNoTrailer{"No trailer assigned", "Няма назначено ремарке"};
constexpr TextPair kOpenTractor{"Open tractor details", "Отвори данните на влекача"};
constexpr TextPair kUnassignedTrailers{"Unassigned trailers", "Неназначени ремаркета"};
} // namespace

// The first build is started here because a virtual call made in the base class's constructor
// would not reach this class's build().
TractorTrailerList::TractorTrailerList(std::function<void(const Truck&)> onOpen, QWidget* parent)
    : VehicleListView(QStringLiteral("tractorTrailerList"), std::move(onOpen), parent)
{
    rebuild();
}

void TractorTrailerList::build(QWidget* content)
{
    content->setObjectName(QStringLiteral("tractorTrailerContent"));
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const TractorTrailerGroups groups = groupTractorTrailers(vehicles());
    auto* layout = new QVBoxLayout(content);
    // Room below the last row for the floating add button.
    layout->setContentsMargins(12, 8, 12, 100);
    layout->setSpacing(8);

    for (const Truck& truck : groups.trucks) {
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("tractorCard"));
        card->setProperty("card", true);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        auto* tile = new ExpansionTile(QStringLiteral("tractorTile"), materialIcon::localShipping, card);
        tile->setProperty("truckId", truck.id);
        tile->setTitle(truck.plateNumber);
        // Both an absent and an empty plate count as no trailer. The text comes from the truck's
        // own record, so it can name a trailer even when the loop over trailersWithId() below
        // finds none.
        tile->setSubtitle(truck.trailerPlateNumber && !truck.trailerPlateNumber->isEmpty()
                ? strings(commonTexts::trailerPrefix) + *truck.trailerPlateNumber
                : strings(kNoTrailer));
        auto* body = new QWidget(tile);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 8);
        bodyLayout->setSpacing(0);
        auto* details = new TapRow(QStringLiteral("tractorOpenDetails"), materialIcon::info, strings(kOpenTractor), {}, 0, body);
        connect(details, &TapFrame::tapped, this, opener(truck));
        bodyLayout->addWidget(details);
        // A truck whose trailer id matches no listed trailer keeps just the row that opens its own
        // details.
        if (truck.trailerId) {
            for (const Truck& trailer : groups.trailersWithId(*truck.trailerId)) {
                auto* row = new TapRow(
                    QStringLiteral("tractorTrailerRow"), materialIcon::rvHookup, trailer.plateNumber, vehicleMakeModelLine(trailer), 0, body);
                connect(row, &TapFrame::tapped, this, opener(trailer));
                bodyLayout->addWidget(row);
            }
        }
        tile->setBody(body);
        // The stored expansion is applied before the signal is connected, so restoring it does not
        // run the handler that edits the set.
        tile->setExpanded(m_expanded.contains(truck.id));
        // The id is captured by value: the truck is a reference into groups, which ends with this
        // function, while the handler lives as long as the tile.
        connect(tile, &ExpansionTile::expandedChanged, this, [this, id = truck.id](bool expanded) {
            if (expanded)
                m_expanded.insert(id);
            else
                m_expanded.remove(id);
        });
        cardLayout->addWidget(tile);
        layout->addWidget(card);
    }

    // The heading appears only when there are trailers to list under it.
    if (!groups.unassignedTrailers.isEmpty()) {
        auto* heading = plainTextLabel(strings(kUnassignedTrailers), content);
        heading->setObjectName(QStringLiteral("tractorUnassignedHeading"));
        QFont font = theme.font(TextStyleRole::titleSmall);
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        heading->setContentsMargins(4, 12, 4, 4);
        layout->addWidget(heading);
        for (const Truck& trailer : groups.unassignedTrailers) {
            auto* row = new TapRow(
                QStringLiteral("tractorUnassignedTrailer"), materialIcon::rvHookup, trailer.plateNumber, {}, materialIcon::chevronRight, content);
            connect(row, &TapFrame::tapped, this, opener(trailer));
            layout->addWidget(row);
        }
    }
    // Takes up the spare height, so that a short list stays at the top without stretched cards.
    layout->addStretch(1);
}

} // namespace quorvane
