/*
 * Draws one vehicle's recorded track on a tile map, with its stops, direction arrows, point dots
 * and floating cards. New points rebuild the track layers and fit the camera, while stops and the
 * selected stop come in separately and touch only their own markers and card. Point and stop
 * details share a single card, and the index of the shown point, or -1, tells which of the two it
 * holds. Clicks go out through optional callbacks. While Street View is armed, a map click picks a
 * place and the other click and hover handling is switched off.
 */
#include "gps/maps/ui/GpsHistoryMap.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/WrappingTextButton.h"
#include "core/util/StreetViewAddress.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/history/screen/GpsDrivingRanges.h"
#include "gps/history/screen/GpsHistoryMapContent.h"
#include "gps/history/screen/GpsHistoryRules.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Both types hold latitude first, so the values go over in the same order.
webMercator::GeoPoint geo(const LatLng& p) { return {p.latitude, p.longitude}; }

constexpr int kCardWidth = 300;

constexpr TextPair kTime{"Time", "Час"};
constexpr TextPair kStreetViewFailed{"Could not open Street View", "Street View не може да се отвори"};

// Always a decimal point and no grouping, whatever the language, since QString::number() does not
// follow the locale.
QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

} // namespace

GpsHistoryMap::GpsHistoryMap(MapTileSource& tiles, QWidget* parent) : QWidget(parent), m_streets(&tiles)
{
    setObjectName(u"gps-history-map"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(u"gps-history-tile-map"_s);
    column->addWidget(m_map);
    m_map->installEventFilter(this);
    // The two buttons are children of this widget but not in its layout, so they float over the
    // map; placeControls() puts them in place at each resize.
    m_satelliteButton = new QToolButton(this);
    m_satelliteButton->setObjectName(u"gps-history-satellite"_s);
    m_streetViewButton = new QToolButton(this);
    m_streetViewButton->setObjectName(u"gps-history-street-view"_s);
    for (QToolButton* button : {m_satelliteButton, m_streetViewButton}) {
        button->setCheckable(true);
        button->setFixedSize(40, 40);
        // Clicking a button must not take the keyboard focus away from the map.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
    }
    restyleControls();
    connect(m_satelliteButton, &QToolButton::clicked, this, [this] { setSatellite(!m_satellite); });
    connect(m_streetViewButton, &QToolButton::clicked, this, [this] { setStreetViewMode(!m_streetView); });
    connect(m_map, &TileMapWidget::clusteredMarkerClicked, this, [this](const QString& key) {
        if (m_streetView)
            return;
        // The false tells the owner that the stop was clicked directly; a choice from the cluster
        // menu passes true.
        if (const HistoryStop* stop = stopOfKey(key); stop && onSelectStop)
            onSelectStop(*stop, false);
    });
    connect(m_map, &TileMapWidget::clusterClicked, this, [this](const QStringList& ids, QPoint at) {
        if (!m_streetView)
            chooseFromCluster(ids, at);
    });
    // A point's card follows the pointer over the points and closes 120 ms after it left them;
    // a click pins it (and a card of the selected stop stays) until a click elsewhere.
    m_hoverClose = new QTimer(this);
    m_hoverClose->setSingleShot(true);
    m_hoverClose->setInterval(kHoverCloseMs);
    // Looks at the state again when the time is up, because the card may have been pinned in the
    // meantime, and a stop's card (index -1) must not be closed by the pointer.
    connect(m_hoverClose, &QTimer::timeout, this, [this] {
        if (!m_cardPinned && m_cardPoint >= 0)
            closeCard();
    });
    connect(m_map, &TileMapWidget::dotHovered, this, [this](int index) {
        if (m_streetView || m_cardPinned)
            return;
        // An index outside the list, such as a negative one, means the pointer is over no point.
        // Only an open point card then starts the countdown.
        if (index < 0 || index >= m_points.size()) {
            if (m_cardPoint >= 0)
                m_hoverClose->start();
            return;
        }
        m_hoverClose->stop();
        // Still on the same point: moving the card is enough, and its text isn't built again.
        if (index == m_cardPoint && m_card && m_card->isVisible())
            return placeCard();
        openPointCard(index);
    });
    connect(m_map, &TileMapWidget::dotClicked, this, [this](int index) {
        if (m_streetView || index < 0 || index >= m_points.size())
            return;
        openPointCard(index);
        // Pinned after opening, because openPointCard() leaves the pin as it finds it; hovering
        // uses the same method without pinning.
        m_cardPinned = true;
        if (onSelectPoint)
            onSelectPoint(m_points[index]);
    });
    connect(m_map, &TileMapWidget::mapClicked, this, [this](webMercator::GeoPoint at) {
        if (m_streetView)
            return pickStreetView(at);
        closeCard();
    });
    connect(m_map, &TileMapWidget::polylineClicked, this, [this] { closeCard(); });
    // The card belongs to a place on the ground, so it has to be moved whenever panning or zooming
    // shifts that place on the screen.
    connect(m_map, &TileMapWidget::cameraChanged, this, &GpsHistoryMap::placeCard);
}

// Both pointers may be null and stay owned by the caller. Nothing is redrawn here: the layers are
// used the next time setSatellite() runs, which setBaseTiles() also does.
void GpsHistoryMap::setImagery(const MapLayerTiles* layers, SystemOpener* opener)
{
    m_layers = layers;
    m_opener = opener;
    // Imagery refused (a key or quota problem) goes back to the streets.
    if (m_layers && m_layers->satellite())
        connect(m_layers->satellite(), &MapTileSource::tileRefused, this, [this] {
            // A refusal that arrives after the user has already gone back to the streets changes
            // nothing.
            if (m_satellite)
                setSatellite(false);
        });
}

// Applies the choice at once and again whenever it changes, keeping satellite on or off as it was.
// With null the map falls back to the source given to the constructor.
void GpsHistoryMap::setBaseTiles(MapBaseTileChoice* base)
{
    m_base = base;
    if (m_base)
        connect(m_base, &MapBaseTileChoice::changed, this, [this] { setSatellite(m_satellite); });
    setSatellite(m_satellite);
}

// Also serves to apply the layers again with an unchanged value, so it doesn't return early when
// the state is the same.
void GpsHistoryMap::setSatellite(bool on)
{
    m_satellite = on;
    m_satelliteButton->setChecked(on);
    // Must follow the change of m_satellite, which the button's colours are read from.
    restyleControls();
    MapOverlayState state;
    state.satelliteView = on;
    if (m_base)
        applyMapLayers(*m_map, state, m_layers, *m_base);
    else
        applyMapLayers(*m_map, state, m_layers, *m_streets);
}

void GpsHistoryMap::setStreetViewMode(bool on)
{
    m_streetView = on;
    m_streetViewButton->setChecked(on);
    restyleControls();
    m_map->setCursor(on ? Qt::CrossCursor : Qt::OpenHandCursor);
    // A place picked earlier is dropped whether the mode is being switched on or off.
    if (m_streetViewCard)
        m_streetViewCard->hide();
    // The point or stop card makes room for picking. Leaving the mode does not bring it back.
    if (on)
        closeCard();
}

// Shows a small card at the clicked place with its coordinates and a link. The card is built on
// the first pick and reused; text and colours are set on each call, so changeEvent() can call this
// again with the same place to refresh them.
void GpsHistoryMap::pickStreetView(webMercator::GeoPoint at)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (!m_streetViewCard) {
        m_streetViewCard = new QFrame(this);
        m_streetViewCard->setObjectName(u"gps-history-street-view-card"_s);
        auto* column = new QVBoxLayout(m_streetViewCard);
        column->setContentsMargins(10, 8, 10, 8);
        auto* text = new QLabel(m_streetViewCard);
        text->setObjectName(u"gps-history-street-view-text"_s);
        text->setTextFormat(Qt::PlainText);
        column->addWidget(text);
        // The card is at most 200 wide: a link longer than that (in Bulgarian) takes a second line.
        auto* open = new WrappingTextButton(QString(), m_streetViewCard);
        open->setObjectName(u"gps-history-open-street-view"_s);
        column->addWidget(open);
        // Reads the place when clicked, not when connected, so the reused card opens the latest
        // pick.
        connect(open, &QPushButton::clicked, this, [this] { openStreetViewAt(m_streetViewAt); });
    }
    m_streetViewAt = at;
    m_streetViewCard->setStyleSheet(u"QFrame#gps-history-street-view-card { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                    u" QLabel { color: %3; }"_s.arg(cssColor(theme.scheme.surface),
                                        cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.onSurface)));
    m_streetViewCard->findChild<QLabel*>(u"gps-history-street-view-text"_s)
        ->setText(s(commonTexts::streetView) + u'\n' + number(at.lat, 5) + u", "_s + number(at.lng, 5));
    auto* open = m_streetViewCard->findChild<QPushButton*>(u"gps-history-open-street-view"_s);
    open->setText(s(commonTexts::openStreetView));
    open->setStyleSheet(u"color: %1; text-decoration: underline;"_s.arg(cssColor(theme.scheme.primary)));
    m_streetViewCard->setMaximumWidth(200);
    m_streetViewCard->adjustSize();
    // As tall as the link's lines at the width it got (the size it asks for is that of one line).
    if (const int tall = m_streetViewCard->heightForWidth(m_streetViewCard->width()); tall > m_streetViewCard->height())
        m_streetViewCard->resize(m_streetViewCard->width(), tall);
    // toScreen() gives a position inside the map widget, while the card is a child of this one.
    const QPoint p = m_map->mapTo(this, m_map->toScreen(at).toPoint());
    // Centred over the place and 16 pixels above it, but kept 4 pixels inside the edges. The inner
    // max() keeps the upper bound from falling below the lower one, which std::clamp does not
    // allow: at width 180 with a card 200 wide, 180 - 200 - 4 is -24 and becomes 4.
    m_streetViewCard->move(std::clamp(p.x() - m_streetViewCard->width() / 2, 4, std::max(4, width() - m_streetViewCard->width() - 4)),
        std::clamp(p.y() - m_streetViewCard->height() - 16, 4, std::max(4, height() - m_streetViewCard->height() - 4)));
    m_streetViewCard->show();
    m_streetViewCard->raise();
}

void GpsHistoryMap::openStreetViewAt(webMercator::GeoPoint at)
{
    // Picking ends with the first opening, and this also hides the card.
    setStreetViewMode(false);
    // The address is built from the two numbers alone, and only a web address is handed on.
    const QUrl url(streetViewAddress(LatLng{at.lat, at.lng}));
    const bool web = url.scheme() == u"https"_s || url.scheme() == u"http"_s;
    // The tests run left to right, so the address is opened only if all the earlier ones pass.
    // Whichever step fails, the user gets the same message.
    if (!m_opener || !web || !m_opener->canOpenUrl(url) || !m_opener->openUrl(url))
        showSnackMessage(QPointer<QWidget>(this), AppStrings::of(this)(kStreetViewFailed));
}

// Takes its colours from m_satellite and m_streetView, so whoever changes one of them calls this
// afterwards. It also runs on a change of theme or language, since icons and tooltips are fixed
// once set.
void GpsHistoryMap::restyleControls()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Filled with the primary colour while satellite is on; yellow while Street View is armed.
    const auto style = [&](QToolButton* button, char16_t glyph, bool on, const QColor& onColor, const QColor& onGlyph) {
        button->setIcon(materialIconOf(glyph, on ? onGlyph : theme.scheme.onSurface, 22));
        button->setIconSize(QSize(22, 22));
        button->setStyleSheet(u"QToolButton { min-width: 0px; min-height: 0px; padding: 0px; background: %1; border: 1px solid %2;"
                              u" border-radius: 8px; }"_s.arg(cssColor(on ? onColor : theme.scheme.surface),
                                  cssColor(theme.scheme.outlineVariant)));
    };
    style(m_satelliteButton, materialIcon::satellite, m_satellite, theme.scheme.primary, theme.scheme.onPrimary);
    style(m_streetViewButton, materialIcon::streetview, m_streetView, QColor(0xff, 0xc1, 0x07), QColor(Qt::black));
    m_satelliteButton->setToolTip(s({"Satellite", "Сателит"}));
    m_streetViewButton->setToolTip(s(commonTexts::streetView));
}

void GpsHistoryMap::placeControls()
{
    // Goes by the width of the whole window, not of this widget, which may be just one panel in a
    // wide window.
    const bool narrow = window() && window()->width() < 600;
    const int h = m_satelliteButton->height();
    // On narrow windows near the top left, otherwise at the bottom: with a height of 500 and
    // buttons of 40, y is 500 - 10 - 40 = 450. The second button stands 48 pixels to the right of
    // the first.
    const QPoint origin = narrow ? QPoint(12, 136) : QPoint(100, height() - 10 - h);
    m_satelliteButton->move(origin);
    m_streetViewButton->move(origin + QPoint(m_satelliteButton->width() + 8, 0));
    m_satelliteButton->raise();
    m_streetViewButton->raise();
}

// Null when no stop has the key. The pointer leads into m_stops and is valid only until that list
// is replaced, so anything that lives longer must copy the stop.
const HistoryStop* GpsHistoryMap::stopOfKey(const QString& key) const
{
    const auto found = std::find_if(m_stops.cbegin(), m_stops.cend(), [&](const HistoryStop& s) { return s.key() == key; });
    return found == m_stops.cend() ? nullptr : &*found;
}

// Works out what changed before acting, as the owner may pass the same values again. The focus
// count is a request counter: a new number asks for the camera to go to the selected stop, even if
// that stop was selected already.
void GpsHistoryMap::setStops(const QList<HistoryStop>& stops, const std::optional<HistoryStop>& selected, int focusCount)
{
    const QString newKey = selected ? selected->key() : QString();
    // Has to be read before m_selected is overwritten below.
    const QString oldKey = m_selected ? m_selected->key() : QString();
    const bool focusAsked = selected && focusCount != m_focusCount;
    const bool stopsChanged = stops != m_stops;
    m_focusCount = focusCount;
    m_selected = selected;
    if (stopsChanged) {
        m_stops = stops;
        showStops();
    }
    // With nothing new, a card the user has closed stays closed.
    if (!stopsChanged && newKey == oldKey && !focusAsked)
        return;
    m_map->setClusterRing(newKey);
    if (focusAsked) {
        // Counts as a move by the user, otherwise the next resize would fit the whole track again
        // and lose the stop.
        m_userMoved = true;
        // Zooms in to the focus level if needed, but never out from a closer view.
        m_map->setCamera(geo(selected->position), std::max(m_map->zoom(), kStopFocusZoom));
    }
    // A new list with the same selection does not open the card again. When the selection is
    // cleared, only a stop's card is closed; with m_cardPoint at 0 or more the card shows a point
    // and stays.
    if (selected && (newKey != oldKey || focusAsked))
        openStopCard();
    else if (!selected && !oldKey.isEmpty() && m_cardPoint < 0)
        closeCard();
}

void GpsHistoryMap::showStops()
{
    const Language language = AppStrings::of(this).language();
    QList<MapMarker> markers;
    markers.reserve(m_stops.size());
    for (const HistoryStop& stop : std::as_const(m_stops)) {
        MapMarker marker;
        // The map hands this id back on a click, and stopOfKey() finds the stop by it.
        marker.id = stop.key();
        marker.position = geo(stop.position);
        marker.glyph = materialIcon::pause;
        marker.color = QColor(0x6a, 0x1b, 0x9a);
        marker.size = 28;
        marker.glyphSize = 16;
        // Text in the current language, which is why a language change builds the markers again.
        marker.label = formatDurationHoursMinutes(stop.durationSeconds(), language);
        markers.append(marker);
    }
    m_map->setClusteredMarkers(std::move(markers), kClusterRadius, kClusterUntilZoom);
}

// Lets the user pick one stop out of a cluster from a menu sorted by arrival. Ids that match no
// stop are left out.
void GpsHistoryMap::chooseFromCluster(const QStringList& ids, QPoint globalPosition)
{
    const Language language = AppStrings::of(this).language();
    QList<const HistoryStop*> members;
    for (const QString& id : ids)
        if (const HistoryStop* stop = stopOfKey(id))
            members.append(stop);
    // Stops with the same start keep the order the map gave them in.
    std::stable_sort(members.begin(), members.end(), [](const HistoryStop* a, const HistoryStop* b) { return a->start < b->start; });
    auto* menu = new QMenu(this);
    menu->setObjectName(u"gps-history-stop-cluster-menu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const HistoryStop* stop : members) {
        QAction* action = menu->addAction(
            formatSofiaDayMonthYearTime(stop->start) + u" · "_s + formatDurationHoursMinutes(stop->durationSeconds(), language));
        action->setObjectName(u"gps-history-stop-choice-"_s + stop->key());
        // Captures a copy of the stop: popup() returns at once, and m_stops may be replaced while
        // the menu is still open.
        connect(action, &QAction::triggered, this, [this, stop = *stop] {
            if (onSelectStop)
                onSelectStop(stop, true);
        });
    }
    menu->popup(globalPosition);
}

// One label serves point and stop cards alike, and its object name tells them apart. It is made on
// first use and restyled each time, so it follows the theme.
void GpsHistoryMap::openCard(const QString& objectName, const QString& text, webMercator::GeoPoint at)
{
    if (!m_card) {
        m_card = new QLabel(this);
        // Addresses come with the data, so any markup in them is shown as plain characters.
        m_card->setTextFormat(Qt::PlainText);
        m_card->setWordWrap(true);
        m_card->setMaximumWidth(kCardWidth);
        m_card->setMargin(10);
    }
    const AppTheme& theme = themeOf(this);
    m_card->setObjectName(objectName);
    m_card->setStyleSheet(u"QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface), cssColor(theme.scheme.outlineVariant)));
    m_card->setText(text);
    m_card->adjustSize();
    m_cardAt = at;
    // Shown before it is placed, because placeCard() does nothing for a hidden card.
    m_card->show();
    m_card->raise();
    placeCard();
}

// Forgets the point and the pin along with hiding the card, so hovering works again. The selected
// stop stays selected.
void GpsHistoryMap::closeCard()
{
    m_cardPoint = -1;
    m_cardPinned = false;
    m_hoverClose->stop();
    if (m_card)
        m_card->hide();
}

void GpsHistoryMap::placeCard()
{
    if (!m_card || !m_card->isVisible())
        return;
    const QPointF at = m_map->mapTo(this, m_map->toScreen(m_cardAt).toPoint());
    // Example: in a map 400 wide, a card 300 wide for a point at x = 380 would start at 230; the
    // right edge limits it to 400 - 300 - 4 = 96.
    const int x = std::clamp(int(at.x()) - m_card->width() / 2, 4, std::max(4, width() - m_card->width() - 4));
    const int y = std::clamp(int(at.y()) - m_card->height() - 22, 4, std::max(4, height() - m_card->height() - 4));
    m_card->move(x, y);
}

// Fills the card for a point of m_points, numbered from 1 for the reader. Optional readings get a
// line only if they have a value. Whether the card is pinned is left to the caller.
void GpsHistoryMap::openPointCard(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    const AppStrings& s = AppStrings::of(this);
    const GpsHistoryPoint& p = m_points[index];
    QStringList lines{s(gpsSharedTexts::point) + u' ' + QString::number(index + 1), p.speed > 0 ? s(gpsSharedTexts::moving) : s(gpsSharedTexts::stopped),
        s(kTime) + u": "_s + formatSofiaPointTime(p.happens), s(gpsSharedTexts::speed) + u": "_s + number(p.speed, 1) + s(sharedTexts::kmPerHour)};
    if (p.direction)
        lines.append(s(commonTexts::direction) + u": "_s + number(*p.direction, 0) + u"°"_s);
    if (p.cbKmmeter)
        lines.append(s(commonTexts::distance) + u": "_s + number(*p.cbKmmeter, 1) + s(sharedTexts::km));
    // The tank reading goes first, and the general fuel value is used only when there is none.
    if (const std::optional<double> fuel = p.cbTankLiters ? p.cbTankLiters : p.fuel)
        lines.append(s(commonTexts::fuel) + u": "_s + number(*fuel, 1) + s(sharedTexts::litres));
    if (p.fuelLevelPercent)
        lines.append(s(gpsSharedTexts::fuelLevel) + u": "_s + number(*p.fuelLevelPercent, 1) + u"%"_s);
    if (p.consumptionLPer100)
        lines.append(s(gpsSharedTexts::consumption) + u": "_s + number(*p.consumptionLPer100, 1) + u" L/100km"_s);
    if (p.cbOborotiCalc)
        lines.append(s(gpsSharedTexts::engineRpm) + u": "_s + number(*p.cbOborotiCalc, 0));
    // An unknown ignition or engine state is shown as off.
    lines.append(s(gpsSharedTexts::ignition) + u": "_s + (p.ignition.value_or(false) ? s(gpsSharedTexts::on) : s(gpsSharedTexts::off)));
    lines.append(s(gpsSharedTexts::engine) + u": "_s + (p.engine.value_or(false) ? s(gpsSharedTexts::on) : s(gpsSharedTexts::off)));
    if (p.address && !p.address->trimmed().isEmpty())
        lines.append(s(commonTexts::address) + u": "_s + *p.address);
    openCard(u"gps-history-point-card"_s, lines.join(u'\n'), geo(p.position));
    // Remembered so that hovering can tell it is on the same point and changeEvent() can redraw
    // this card.
    m_cardPoint = index;
}

// Describes the selected stop and does nothing without one. The fixed zone name stands under the
// two times because they are Sofia times, wherever the reader is.
void GpsHistoryMap::openStopCard()
{
    if (!m_selected)
        return;
    const AppStrings& s = AppStrings::of(this);
    const HistoryStop& stop = *m_selected;
    QStringList lines{formatDurationHoursMinutes(stop.durationSeconds(), s.language()),
        s(kStopObservedArrival) + u": "_s + formatSofiaDayMonthYearTime(stop.start),
        s(kStopObservedDeparture) + u": "_s + formatSofiaDayMonthYearTime(stop.end), u"Europe/Sofia"_s};
    if (stop.address && !stop.address->trimmed().isEmpty())
        lines.append(*stop.address);
    // One uncertain end is enough to make the duration a partial one.
    if (stop.startUncertain || stop.endUncertain)
        lines.append(s(kStopPartialDuration));
    // -1 marks the card as a stop's, and the pin keeps hovering over nearby points from replacing
    // it.
    m_cardPoint = -1;
    m_cardPinned = true;
    m_hoverClose->stop();
    openCard(u"gps-history-stop-card"_s, lines.join(u'\n'), geo(stop.position));
}

void GpsHistoryMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const bool language = event->type() == QEvent::LanguageChange;
    if (!language && event->type() != QEvent::PaletteChange)
        return;
    restyleControls();
    // Stop labels hold translated text but no theme colours, so a palette change can leave them
    // alone.
    if (language)
        showStops();
    // The cards are drawn again in the new language or theme.
    if (m_card && m_card->isVisible()) {
        // The index says which kind of card is open and therefore which one to build again.
        if (m_cardPoint >= 0)
            openPointCard(m_cardPoint);
        else
            openStopCard();
    }
    if (m_streetViewCard && m_streetViewCard->isVisible())
        pickStreetView(m_streetViewAt);
}

void GpsHistoryMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Until the user takes over the camera, the whole track is fitted again to each new size.
    if (!m_userMoved && !m_fitPoints.isEmpty())
        m_map->fitToPoints(m_fitPoints, 36, 16);
    // Comes after the fit, since the card's place on the screen depends on the camera.
    placeCard();
    placeControls();
}

bool GpsHistoryMap::eventFilter(QObject* watched, QEvent* event)
{
    // Only takes note of the input; the event goes on to the map as usual. A press without
    // dragging already counts as taking over the camera.
    if (watched == m_map && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel
                                || event->type() == QEvent::KeyPress))
        m_userMoved = true;
    return QWidget::eventFilter(watched, event);
}

void GpsHistoryMap::setHistoryPoints(const QList<GpsHistoryPoint>& points, bool rangeMode)
{
    // The same track again (a rebuild of the screen) leaves the camera where the user put it;
    // another track, even of the same span and count (another vehicle's), is drawn anew.
    if (!m_sync.takePoints(points, rangeMode))
        return;
    // Replaced before the card is closed. m_cardPoint is an index into the old list and must not
    // outlive it, so closeCard() resets it.
    m_points = points;
    closeCard();
    // closeCard() hid the selected stop's card too; it still applies to the new track's screen and
    // is opened again.
    if (m_selected)
        openStopCard();

    const GpsHistoryMapContent content = gpsHistoryMapContent(points);
    QList<MapPolyline> lines;
    lines.reserve(content.journeys.size());
    for (qsizetype i = 0; i < content.journeys.size(); ++i) {
        // The line over its darker casing, drawn as one.
        MapPolyline line;
        // Journeys are separate lines, so no stroke is drawn across the gap between two of them.
        line.id = u"history-route-line-%1"_s.arg(i);
        line.color = QColor(0x42, 0xa5, 0xf5);
        line.width = 4;
        line.outline = QColor(0x0d, 0x47, 0xa1);
        line.outlineWidth = 1.5;
        line.points.reserve(content.journeys[i].size());
        for (const LatLng& p : content.journeys[i])
            line.points.append(geo(p));
        lines.append(std::move(line));
    }
    m_journeys = int(content.journeys.size());
    m_map->setPolylines(std::move(lines));

    QList<MapMarker> markers;
    // Without both ends the list stays empty, and setting it still removes the markers of the
    // previous track.
    if (content.start && content.end) {
        MapMarker start;
        start.id = u"history-start"_s;
        start.position = geo(*content.start);
        start.glyph = materialIcon::playArrow;
        start.color = QColor(0x2e, 0x7d, 0x32);
        start.size = 30;
        start.glyphSize = 18;
        // Starts as a copy, so size and glyph size match the start marker and only the rest is
        // set.
        MapMarker end = start;
        end.id = u"history-end"_s;
        end.position = geo(*content.end);
        end.glyph = materialIcon::stop;
        end.color = QColor(0xc6, 0x28, 0x28);
        markers = {start, end};
    }
    m_map->setMarkers(markers);

    QList<MapDirectionArrow> arrows;
    // A single point has no direction of travel and gets no arrow. A point without a direction of
    // its own counts as 0.
    if (points.size() >= 2) {
        arrows.reserve(points.size());
        for (const GpsHistoryPoint& p : points)
            arrows.append(MapDirectionArrow{geo(p.position), p.direction.value_or(0)});
    }
    // The map asks for the step again as the zoom changes, long after this call, so rangeMode is
    // captured by value.
    m_map->setDirectionArrows(std::move(arrows), [rangeMode](double zoom) { return historyArrowStep(zoom, rangeMode); });
    QList<MapDot> dots;
    dots.reserve(points.size());
    // One dot per point, in the same order, with none skipped: the hover and click handlers use
    // the dot's index directly in m_points. The colour follows the same test as the card, speed
    // above 0.
    for (const GpsHistoryPoint& p : points)
        dots.append(MapDot{geo(p.position), p.speed > 0 ? QColor(0x2e, 0x7d, 0x32) : QColor(0xc6, 0x28, 0x28)});
    m_map->setDotLayer(std::move(dots), kPointsFromZoom);
    QList<webMercator::GeoPoint> all;
    all.reserve(content.fitPoints.size());
    for (const LatLng& p : content.fitPoints)
        all.append(geo(p));
    // Kept for resizeEvent(), which fits the same points again.
    m_fitPoints = all;
    // A new track takes the camera back from the user, so later resizes keep it fitted until the
    // next input.
    m_userMoved = false;
    if (!all.isEmpty())
        m_map->fitToPoints(all, 36, 16);
}

} // namespace quorvane
