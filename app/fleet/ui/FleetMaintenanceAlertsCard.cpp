/*
 * Turns the state of the maintenance overview provider into one of five bodies: an error with
 * Retry, a loading bar, no trucks, all trucks fine, or totals with one card per truck. The
 * constructor builds the header and draws the first body directly; later provider changes and look
 * changes are deferred through one pending flag. Refresh and Retry only invalidate the rows, and
 * the new body then comes back through the subscription. A tap on a truck card hands its truck to
 * the host's callback.
 */
#include "fleet/ui/FleetMaintenanceAlertsCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetMaintenanceAlerts.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace fleetMaintenanceAlertsCardTexts {
constexpr TextPair noTrucks{"No trucks to monitor", "Няма камиони за наблюдение"};
constexpr TextPair allOk{"All trucks OK", "Всички камиони са наред"};
} // namespace fleetMaintenanceAlertsCardTexts

const QColor kAlertGreen(0x4C, 0xAF, 0x50);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kAlertOrange(0xFF, 0x98, 0x00);
const QColor kAlertRed(0xF4, 0x43, 0x36);
const QColor kGrey(0x9E, 0x9E, 0x9E);

// Serves the cards, their items and the totals alike, so one level has one colour throughout. The
// switch has no default, which lets a compiler warn when a level is added; the last return covers
// a value outside the enumeration.
QColor levelColor(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::overdue:
        return kAlertRed;
    case MaintenanceAlertLevel::due:
        return kAlertOrange;
    case MaintenanceAlertLevel::upcoming:
        return kBlue;
    case MaintenanceAlertLevel::normal:
        return kAlertGreen;
    }
    return kAlertGreen;
}

// Upcoming and normal share the schedule glyph, so only the colour from levelColor() tells them
// apart.
char16_t levelIcon(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::overdue:
        return materialIcon::errorOutline;
    case MaintenanceAlertLevel::due:
        return materialIcon::warning;
    default:
        return materialIcon::schedule;
    }
}

// QColor::name() leaves out the alpha, so tints are written as a style sheet rgba() with the alpha
// as a fraction. kAlertRed at 0.10 gives "rgba(244, 67, 54, 0.1)".
QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// The colour is baked into the pixmap, so a theme change needs a new pixmap. The fixed size keeps
// a layout from stretching the label around its glyph.
QLabel* alertIconLabel(char16_t glyph, const QColor& color, int size)
{
    auto* label = plainTextLabel();
    label->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// The whole card is one tap target.
class TruckAlertCard : public QFrame {
public:
    // Fills the card once; a change in the data replaces the whole card instead of updating it.
    // The truck is copied because the alerts it comes from are a local of rebuild() and are gone
    // by the time of a tap.
    TruckAlertCard(const FleetAlertTruckCard& card, std::function<void(const Truck&)> onTap)
        : m_truck(card.truck), m_onTap(std::move(onTap))
    {
        // Plates hold blanks; the name is also the style sheet's selector.
        setObjectName(QStringLiteral("fleetAlertTruck_") + QString(card.truck.plateNumber).replace(u' ', u'_'));
        setCursor(Qt::PointingHandCursor);
        const QColor color = levelColor(card.level);
        // The selector by name keeps the tint and border on this frame; a bare rule would pass
        // them on to the labels inside. A plate "AB 12" gives the name "fleetAlertTruck_AB_12".
        setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                          .arg(objectName(), rgba(color, 0.10), rgba(color, 0.30)));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        auto* head = new QHBoxLayout;
        head->addWidget(alertIconLabel(materialIcon::localShipping, color, 20));
        auto* plate = plainTextLabel(card.truck.plateNumber);
        plate->setStyleSheet(QStringLiteral("font-weight: 600;"));
        head->addWidget(plate, 1);
        auto* chip = plainTextLabel(card.chip);
        chip->setObjectName(QStringLiteral("fleetAlertChip"));
        chip->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; font-size: 11px; border-radius: 8px; "
                                           "padding: 2px 8px;")
                                .arg(color.name()));
        head->addWidget(chip);
        layout->addLayout(head);
        for (const FleetAlertItemRow& item : card.items) {
            auto* row = new QHBoxLayout;
            // Indents the item by the 20 px truck icon and 8 px more, which brings it roughly
            // under the plate.
            row->setContentsMargins(28, 0, 0, 0);
            // Items are coloured by their own level and the card by the card's level, so a red
            // card can hold an orange item.
            const QColor itemColor = levelColor(item.level);
            row->addWidget(alertIconLabel(levelIcon(item.level), itemColor, 16));
            auto* name = plainTextLabel(item.name);
            name->setObjectName(QStringLiteral("fleetAlertItemName"));
            row->addWidget(name, 1);
            auto* distance = plainTextLabel(item.distance);
            distance->setObjectName(QStringLiteral("fleetAlertItemDistance"));
            distance->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(itemColor.name()));
            row->addWidget(distance);
            layout->addLayout(row);
        }
        if (!card.more.isEmpty()) {
            auto* more = plainTextLabel(card.more);
            more->setObjectName(QStringLiteral("fleetAlertMore"));
            more->setContentsMargins(28, 0, 0, 0);
            more->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(kGrey.name()));
            layout->addWidget(more);
        }
    }

protected:
    // A tap counts only when the left button is released inside the card, so dragging off the card
    // before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool tapped = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        QFrame::mouseReleaseEvent(event);
        // Last: the host may close the card on a tap.
        if (tapped && m_onTap)
            m_onTap(m_truck);
    }

private:
    Truck m_truck;
    std::function<void(const Truck&)> m_onTap;
};

// The equal stretches above and below hold the parts in the vertical middle. The layout makes the
// page the parent of the parts, but the page itself has no parent yet: the caller must hand it on,
// as rebuild() does with setWidget().
QWidget* centred(QList<QWidget*> parts)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

FleetMaintenanceAlertsCard::FleetMaintenanceAlertsCard(ProviderContainer& account,
    std::function<void(const Truck&)> onTruckSelected, QWidget* parent)
    : QFrame(parent), m_account(account), m_onTruckSelected(std::move(onTruckSelected))
{
    setObjectName(QStringLiteral("fleetMaintenanceAlertsCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_headIcon = alertIconLabel(materialIcon::buildCircle, themeOf(this).scheme.primary, 22);
    m_headIcon->setObjectName(QStringLiteral("fleetAlertsHeadIcon"));
    header->addWidget(m_headIcon);
    m_title = plainTextLabel();
    m_title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
    header->addWidget(m_title, 1);
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("fleetAlertsRefresh"));
    m_refresh->setAutoRaise(true);
    connect(m_refresh, &QToolButton::clicked, this, &FleetMaintenanceAlertsCard::reload);
    header->addWidget(m_refresh);
    layout->addLayout(header);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("fleetAlertsBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    // Listening starts once the widgets that rebuild() writes to exist. The direct rebuild() after
    // it gives the card a body at once, without waiting for a turn of the event loop.
    m_subscription = m_account.listen(fleetMaintenanceOverviewProvider, [this] { scheduleRebuild(); });
    rebuild();
}

FleetMaintenanceAlertsCard::~FleetMaintenanceAlertsCard() = default;

void FleetMaintenanceAlertsCard::reload()
{
    // The overview passes the rows on: invalidating it alone would show the same rows again.
    m_account.invalidate(fleetMaintenanceRowsProvider);
}

// The pending flag is shared with changeEvent(), so a provider change and a theme change in the
// same turn need only one rebuild.
void FleetMaintenanceAlertsCard::scheduleRebuild()
{
    // The body is replaced whole; a later turn of the loop keeps the replaced widgets alive for
    // whoever is still delivering an event to them (a clicked Retry, a language sweep).
    runOnceNextTurn(this, m_rebuildPending, [this] { rebuild(); });
}

// Draws everything from the provider's present value and remembers nothing between runs, so it can
// be repeated at will. The header's widgets are updated in place, while the body is built anew.
void FleetMaintenanceAlertsCard::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = strings.language();
    m_title->setText(strings(fleetSharedTexts::fleetMaintenanceAlerts));
    m_refresh->setToolTip(strings(commonTexts::refresh));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurfaceVariant, 20));
    // The card is made before it joins its window: the wrench takes the primary of the theme shown.
    m_headIcon->setPixmap(materialIconOf(materialIcon::buildCircle, theme.scheme.primary, 22).pixmap(22, 22));

    const AsyncValue<QList<ServiceDueSummary>>& state = m_account.read(fleetMaintenanceOverviewProvider);
    QWidget* body = nullptr;
    // The order of the tests matters. An error comes first, so a failed read offers Retry even if
    // an earlier value is still held; a missing value then means loading, and only after both
    // tests is valueOrNull() dereferenced.
    if (state.hasError()) {
        auto* message = plainTextLabel(strings(fleetSharedTexts::errorLoadingMaintenanceData));
        message->setObjectName(QStringLiteral("fleetAlertsError"));
        auto* retry = variantButton(QStringLiteral("fleetAlertsRetry"), strings(commonTexts::retry), "text", nullptr);
        connect(retry, &QPushButton::clicked, this, &FleetMaintenanceAlertsCard::reload);
        body = centred({alertIconLabel(materialIcon::errorOutline, theme.scheme.error, 40), message, retry});
    } else if (!state.hasValue()) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("fleetAlertsLoading"));
        // A range from 0 to 0 turns the bar into a busy indicator, as there is no progress to
        // measure.
        spinner->setRange(0, 0);
        spinner->setFixedWidth(120);
        body = centred({spinner});
    } else {
        const FleetMaintenanceAlerts alerts = fleetMaintenanceAlerts(*state.valueOrNull(), language);
        if (alerts.state == FleetMaintenanceAlerts::State::noTrucks) {
            auto* message = plainTextLabel(strings(fleetMaintenanceAlertsCardTexts::noTrucks));
            message->setObjectName(QStringLiteral("fleetAlertsEmpty"));
            body = centred({alertIconLabel(materialIcon::checkCircle, kAlertGreen, 56), message});
        } else if (alerts.state == FleetMaintenanceAlerts::State::allOk) {
            auto* ok = plainTextLabel(strings(fleetMaintenanceAlertsCardTexts::allOk));
            ok->setObjectName(QStringLiteral("fleetAlertsAllOk"));
            ok->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(kAlertGreen.name()));
            auto* line = plainTextLabel(alerts.okLine);
            line->setObjectName(QStringLiteral("fleetAlertsOkLine"));
            line->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
            body = centred({alertIconLabel(materialIcon::checkCircle, kAlertGreen, 56), ok, line});
        } else {
            body = new QWidget;
            auto* column = new QVBoxLayout(body);
            auto* strip = new QHBoxLayout;
            // The totals keep the order in which fleetMaintenanceAlerts() lists them, and the
            // stretch after the loop holds them to the left.
            for (const FleetAlertTotal& total : alerts.totals) {
                const QColor color = levelColor(total.level);
                auto* chip = plainTextLabel(total.text);
                chip->setObjectName(QStringLiteral("fleetAlertTotal"));
                chip->setStyleSheet(QStringLiteral("color: %1; background: %2; font-size: 11px; font-weight: 600; "
                                                   "border-radius: 10px; padding: 3px 10px;")
                                        .arg(color.name(), rgba(color, 0.20)));
                strip->addWidget(chip);
            }
            strip->addStretch(1);
            column->addLayout(strip);
            // The callback is copied into each card and not moved, because the next card and the
            // next rebuild need it again.
            for (const FleetAlertTruckCard& card : alerts.cards)
                column->addWidget(new TruckAlertCard(card, m_onTruckSelected));
            // The scroll area stretches its body to the viewport; this takes up the spare height,
            // so a few cards stay at the top at their own size.
            column->addStretch(1);
        }
    }
    m_scroll->setWidget(body); // deletes the previous body
}

void FleetMaintenanceAlertsCard::changeEvent(QEvent* event)
{
    rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuild(); });
    QFrame::changeEvent(event);
}

} // namespace quorvane
