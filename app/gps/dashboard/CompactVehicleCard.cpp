/*
 * Shows live vehicles as a scrolling column of compact cards and prepares a bottom sheet for the
 * details of one. CompactVehicleList takes the vehicles, the selection and the selected trip in
 * one call and makes a card for each vehicle. A card reports taps, long presses and button clicks
 * without saying which vehicle it is; the list adds the vehicle's key, so listeners deal in keys
 * and not in widgets. Only the selected card shows the work order, the live route status and the
 * action buttons.
 */
#include "gps/dashboard/CompactVehicleCard.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

namespace {

// The radius of 5 is half the side of 10, which turns the square into a circle, so the two change
// together. The sheet is set on the dot itself, so the same object name on other cards does not
// clash.
QWidget* dot(const QColor& color, QWidget* parent)
{
    auto* dot = new QFrame(parent);
    dot->setObjectName(u"compactVehicleStatusDot"_s);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(u"QFrame#compactVehicleStatusDot { background: %1; border-radius: 5px; }"_s.arg(cssColor(color)));
    return dot;
}

} // namespace

CompactVehicleCard::CompactVehicleCard(CompactVehicleCardInput input, QWidget* parent)
    : GpsRebuildingView(parent), m_input(std::move(input))
{
    setObjectName(u"compact-vehicle-card-"_s + gpsVehicleKey(m_input.vehicle));
    setCursor(Qt::PointingHandCursor);
    // With a repeating timer, a button held down would ask for the details again and again.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // Set before the signal, so that the release that ends this press is not taken for a tap
        // as well.
        m_longPressed = true;
        emit detailsRequested();
    });
    // Comes last because build() reads m_input and the object name.
    rebuild();
}

void CompactVehicleCard::mousePressEvent(QMouseEvent* event)
{
    GpsRebuildingView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared at each left press as well as at the release: if the opened details took the earlier
    // release, a flag left set would swallow this tap.
    m_longPressed = false;
    m_longPress.start();
}

void CompactVehicleCard::mouseReleaseEvent(QMouseEvent* event)
{
    GpsRebuildingView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Without this the timer would still run out after a short tap and open the details on top of
    // it. The release must also fall inside the card, so dragging off it before letting go cancels
    // the tap.
    m_longPress.stop();
    // A long press already opened the details.
    if (!m_longPressed && rect().contains(event->position().toPoint()))
        emit tapped();
    m_longPressed = false;
}

// Lays out one row: status dot, texts, provider badge, chevron. The texts take the spare width,
// and the other parts stay at the top when a selected card grows taller.
void CompactVehicleCard::build()
{
    const AppTheme& th = theme();
    const GpsVehicle& v = m_input.vehicle;
    const Language language = strings().language();
    const QString name = objectName();
    setStyleSheet(m_input.selected
            ? u"QFrame#%1 { background: %2; border: 2px solid %3; border-radius: 12px; }"_s.arg(name, cssColor(th.scheme.primaryContainer),
                  cssColor(th.scheme.primary))
            : u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(name, cssColor(th.scheme.surface),
                  cssColor(th.scheme.outlineVariant)));
    column()->setContentsMargins(12, 10, 8, 10);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    // One colour serves both the dot and the motion line, so the two cannot disagree.
    const QColor status = gpsTelemetryDotColor(v);
    row->addWidget(dot(status, this), 0, Qt::AlignTop | Qt::AlignHCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = text(gpsVehicleShownName(v, language), this, u"compactVehicleName"_s);
    styleText(title, 15, QFont::DemiBold);
    limitLines(title, 2);
    texts->addWidget(title);
    QLabel* motion = text(gpsMotionLine(language, v), this, u"compactVehicleMotion"_s);
    styleText(motion, 12, QFont::Medium, status);
    texts->addWidget(motion);
    // The number is read from an optional below, so the check for a value has to stay next to the
    // one for the selection.
    if (m_input.selected && m_input.tripNumber) {
        auto* order = new QWidget(this);
        order->setObjectName(u"compactVehicleWorkOrder"_s);
        auto* orderRow = new QHBoxLayout(order);
        orderRow->setContentsMargins(0, 2, 0, 0);
        orderRow->setSpacing(4);
        orderRow->addWidget(icon(materialIcon::work, 14, th.scheme.primary, order), 0, Qt::AlignTop);
        QLabel* number = text(*m_input.tripNumber, order, u"compactVehicleWorkOrderNumber"_s);
        styleText(number, 12, QFont::Medium);
        limitLines(number, 2);
        orderRow->addWidget(number, 1);
        texts->addWidget(order);
    }
    if (m_input.selected && m_input.liveRouteStatus) {
        // Only a failed reroute is shown in the error colour; other statuses stay muted.
        const bool failed = *m_input.liveRouteStatus == GpsRoutePreviewStatus::rerouteFailed;
        QLabel* live = text(liveRouteStatusLabel(language, *m_input.liveRouteStatus), this, u"compactVehicleLiveRoute"_s);
        styleText(live, 12, QFont::Normal, failed ? th.scheme.error : muted(th));
        limitLines(live, 2);
        texts->addWidget(live);
    }
    // The buttons take their own mouse events, so a click on one is not also a tap on the card.
    // Details can be reached by this button, the chevron or a long press, all through
    // detailsRequested; the chevron and the long press work on unselected cards too.
    if (m_input.selected) {
        auto* buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 6, 0, 0);
        buttons->setSpacing(8);
        QPushButton* details = actionButton(materialIcon::info, t(commonTexts::details), QString(), this, u"compactVehicleDetails"_s);
        connect(details, &QPushButton::clicked, this, &CompactVehicleCard::detailsRequested);
        buttons->addWidget(details);
        QPushButton* plan = actionButton(materialIcon::route, t(gpsSharedTexts::planRoute), QString(), this, u"compactVehiclePlanRoute"_s);
        connect(plan, &QPushButton::clicked, this, &CompactVehicleCard::planRouteRequested);
        buttons->addWidget(plan);
        // Takes up the rest of the row, so the buttons keep their natural width at its start.
        buttons->addStretch(1);
        texts->addLayout(buttons);
    }
    row->addLayout(texts, 1);

    const QColor providerColor = gpsProviderBadgeColor(v.provider);
    QLabel* badge = text(gpsProviderBadgeText(v.provider), this, u"compactVehicleProviderBadge"_s);
    // The badge has a fixed 28 by 22 pixels, so its text must stay short and on one line; the
    // tooltip carries the full provider name.
    badge->setWordWrap(false);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(28, 22);
    badge->setToolTip(gpsProviderDisplayName(v.provider));
    styleText(badge, 11, QFont::Bold, providerColor);
    // setStyleSheet replaces the widget's whole sheet, so the text colour is named again beside
    // the background, which is the same colour at 15 percent opacity.
    badge->setStyleSheet(u"QLabel#compactVehicleProviderBadge { color: %1; background: %2; border-radius: 6px; }"_s.arg(
        cssColor(providerColor), cssColor(withAlpha(providerColor, 0.15))));
    row->addWidget(badge, 0, Qt::AlignTop);
    QToolButton* chevron = compactIconButton(materialIcon::chevronRight, t(commonTexts::details), t(commonTexts::details), this, u"compactVehicleDetailsChevron"_s);
    connect(chevron, &QToolButton::clicked, this, &CompactVehicleCard::detailsRequested);
    row->addWidget(chevron, 0, Qt::AlignTop);
    auto* holder = new QWidget(this);
    // Installing the row moves its widgets from the card to the holder, so the card's column
    // receives a single widget.
    holder->setLayout(row);
    column()->addWidget(holder);
}

CompactVehicleList::CompactVehicleList(QWidget* parent) : GpsRebuildingView(parent)
{
    setObjectName(u"compactVehicleList"_s);
    // No vehicles are set yet, so this gives an empty scroll area.
    rebuild();
}

// Replaces all four values before the single rebuild, so no card is built from a mix of old and
// new ones. Leaving out selectedKey clears the selection, and the trip number and route status
// then appear on no card.
void CompactVehicleList::setVehicles(QList<GpsVehicle> vehicles, std::optional<QString> selectedKey, std::optional<QString> tripNumber,
    std::optional<GpsRoutePreviewStatus> liveRouteStatus)
{
    m_vehicles = std::move(vehicles);
    m_selectedKey = std::move(selectedKey);
    m_tripNumber = std::move(tripNumber);
    m_liveRouteStatus = liveRouteStatus;
    rebuild();
}

void CompactVehicleList::build()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"compactVehicleListBody"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(12, 4, 12, 12);
    cards->setSpacing(8);
    for (const GpsVehicle& vehicle : m_vehicles) {
        const QString key = gpsVehicleKey(vehicle);
        // An empty m_selectedKey equals no key, so every card is then built unselected.
        CompactVehicleCardInput input{vehicle, key == m_selectedKey, std::nullopt, std::nullopt};
        // The work order and the live route belong to the selected vehicle's card alone.
        if (input.selected) {
            input.tripNumber = m_tripNumber;
            input.liveRouteStatus = m_liveRouteStatus;
        }
        auto* card = new CompactVehicleCard(std::move(input), body);
        // The key is captured by value, because the local one ends with this pass of the loop
        // while the card's signals come later.
        connect(card, &CompactVehicleCard::tapped, this, [this, key] { emit vehicleTapped(key); });
        connect(card, &CompactVehicleCard::detailsRequested, this, [this, key] { emit detailsRequested(key); });
        connect(card, &CompactVehicleCard::planRouteRequested, this, [this, key] { emit planRouteRequested(key); });
        cards->addWidget(card);
    }
    // Keeps a few cards together at the top instead of spreading them over the height.
    cards->addStretch(1);
    // QScrollArea expects the widget's layout to be in place before the widget is handed over, so
    // this follows the filling of the body.
    scroll->setWidget(body);
    column()->addWidget(scroll);
}

// Takes over `details`: it moves under the sheet's content and from then on lives and ends with
// it. `context` supplies the theme colours and the window the sheet belongs to.
AppBottomSheet* openCompactVehicleDetailsSheet(QWidget* context, QWidget* details)
{
    auto* content = new QWidget();
    content->setObjectName(u"compactVehicleDetailsContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* handle = new QFrame(content);
    handle->setObjectName(u"compactVehicleDetailsHandle"_s);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(u"QFrame#compactVehicleDetailsHandle { background: %1; border-radius: 2px; }"_s.arg(
        cssColor(themeOf(context).scheme.outlineVariant)));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    details->setParent(content);
    column->addWidget(details, 1);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    options.scrollable = false;
    // The initial factor has to lie between the two limits, here 0.42 and 0.96.
    options.initialHeightFactor = 0.52;
    options.minHeightFactor = 0.42;
    options.maxHeightFactor = 0.96;
    auto* sheet = new AppBottomSheet(context->window(), content, options);
    sheet->setObjectName(u"compactVehicleDetailsSheet"_s);
    return sheet;
}

} // namespace quorvane
