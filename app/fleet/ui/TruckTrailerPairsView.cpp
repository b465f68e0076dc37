/*
 * Lays out the fleet's vehicles as an assignment overview. Each build splits the base view's
 * vehicles into pairs, unassigned trucks and unassigned trailers, then creates fresh widgets for
 * them inside the content widget it is given. With nothing in any group only a centred message is
 * shown; otherwise each section appears only when it has vehicles. All cards share one open action
 * taken from the base class.
 */
#include "fleet/ui/TruckTrailerPairsView.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/TruckTrailerPairs.h"
#include "fleet/ui/AssignmentVehicleCard.h"
#include "fleet/ui/FleetTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kPairsHeading{"Connected truck-trailer pairs", "Свързани двойки камион-ремарке"};
constexpr TextPair kUnassignedHeading{"Unassigned vehicles", "Неразпределени превозни средства"};
constexpr TextPair kNoUnassignedTrucks{"No unassigned trucks", "Няма неразпределени камиони"};
constexpr TextPair kNoUnassignedTrailers{"No unassigned trailers", "Няма неразпределени ремаркета"};
constexpr TextPair kEmptyTitle{"No vehicles in fleet", "Няма превозни средства в автопарка"};
constexpr TextPair kEmptyText{"Add trucks and trailers to manage assignments",
    "Добави камиони и ремаркета за управление на назначенията"};

// The label has no parent yet: the caller must add it to a layout, which hands it to the layout's
// widget.
QLabel* sectionHeading(const QString& objectName, const QString& text, const AppTheme& theme)
{
    auto* label = plainTextLabel(text);
    label->setObjectName(objectName);
    QFont font = theme.font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}
} // namespace

TruckTrailerPairsView::TruckTrailerPairsView(std::function<void(const Truck&)> onOpen, QWidget* parent)
    : VehicleListView(QStringLiteral("truckTrailerPairsView"), std::move(onOpen), parent)
{
    // A virtual call made while the base constructor runs would not reach this class's build, so
    // the first rebuild is made here.
    rebuild();
}

void TruckTrailerPairsView::build(QWidget* content)
{
    content->setObjectName(QStringLiteral("truckTrailerPairsContent"));
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Worked out anew on each build, so the sections always match the current vehicle list.
    const TruckTrailerPairing pairing = pairTrucksWithTrailers(vehicles());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 16);
    layout->setSpacing(12);
    const auto open = openAction();

    if (pairing.isEmpty()) {
        // This stretch and the one after the text share the spare height, which centres the
        // message vertically.
        layout->addStretch(1);
        auto* icon = new MaterialIconLabel(materialIcon::accountTree, 64, content);
        icon->setColor(theme.scheme.onSurfaceVariant);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title = sectionHeading(QStringLiteral("assignmentEmptyTitle"), strings(kEmptyTitle), theme);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto* text = plainTextLabel(strings(kEmptyText));
        text->setObjectName(QStringLiteral("assignmentEmptyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        layout->addWidget(text);
        layout->addStretch(1);
        // The sections below are skipped, so their closing stretch is not added to the centred
        // message.
        return;
    }

    if (!pairing.pairs.isEmpty()) {
        layout->addWidget(sectionHeading(QStringLiteral("assignmentPairsHeading"), strings(kPairsHeading), theme));
        // One row per pair: the truck's card, an arrow, then the trailer's card.
        for (const TruckTrailerPair& pair : pairing.pairs) {
            auto* row = new QWidget(content);
            row->setObjectName(QStringLiteral("assignmentPair"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(12);
            rowLayout->addWidget(new AssignmentVehicleCard(pair.truck, true, open, row));
            auto* arrow = new MaterialIconLabel(materialIcon::arrowForward, 24, row);
            arrow->setColor(theme.scheme.primary);
            rowLayout->addWidget(arrow);
            rowLayout->addWidget(new AssignmentVehicleCard(pair.trailer, true, open, row));
            // Takes the spare width, so the cards stay together at the left.
            rowLayout->addStretch(1);
            layout->addWidget(row);
        }
    }

    // One non-empty group is enough to show both columns. With three free trucks and no free
    // trailer, the left column holds three cards and the right one its "No unassigned trailers"
    // note.
    if (!pairing.unassignedTrucks.isEmpty() || !pairing.unassignedTrailers.isEmpty()) {
        // The extra gap separates this section from the pairs; without pairs the heading is the
        // first item and needs none.
        if (!pairing.pairs.isEmpty())
            layout->addSpacing(12);
        layout->addWidget(sectionHeading(QStringLiteral("assignmentUnassignedHeading"), strings(kUnassignedHeading), theme));
        auto* columns = new QHBoxLayout;
        columns->setSpacing(16);
        // Builds one column: title, a card per vehicle, or the note when there are none. It
        // captures the locals by reference, so it must not be kept beyond this build. Its vehicles
        // parameter hides the member function of that name.
        const auto column = [&](const char* name, const TextPair& title, const QList<Truck>& vehicles, const TextPair& none) {
            auto* box = new QWidget(content);
            box->setObjectName(QString::fromLatin1(name));
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(0, 0, 0, 0);
            boxLayout->setSpacing(8);
            auto* label = plainTextLabel(strings(title));
            label->setObjectName(QStringLiteral("assignmentColumnTitle"));
            label->setStyleSheet(QStringLiteral("font-weight: 600;"));
            boxLayout->addWidget(label);
            for (const Truck& vehicle : vehicles)
                boxLayout->addWidget(new AssignmentVehicleCard(vehicle, false, open, box));
            if (vehicles.isEmpty()) {
                auto* note = plainTextLabel(strings(none));
                note->setObjectName(QStringLiteral("assignmentColumnNone"));
                note->setStyleSheet(
                    QStringLiteral("color: %1; font-style: italic;").arg(cssColor(theme.scheme.onSurfaceVariant)));
                boxLayout->addWidget(note);
            }
            // Keeps the cards at the top when the other column is taller.
            boxLayout->addStretch(1);
            return box;
        };
        // Both columns have stretch factor 1, so they share the width equally whatever number of
        // cards each holds.
        columns->addWidget(column("assignmentUnassignedTrucks", commonTexts::trucks, pairing.unassignedTrucks, kNoUnassignedTrucks), 1);
        auto* divider = new QFrame(content);
        divider->setObjectName(QStringLiteral("assignmentColumnDivider"));
        // The line keeps its 200 pixels however long the columns grow, and the top alignment below
        // starts it level with the column titles.
        divider->setFixedSize(1, 200);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(theme.scheme.outlineVariant)));
        columns->addWidget(divider, 0, Qt::AlignTop);
        columns->addWidget(
            column("assignmentUnassignedTrailers", fleetTexts::trailers, pairing.unassignedTrailers, kNoUnassignedTrailers), 1);
        layout->addLayout(columns);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);
}

} // namespace quorvane
