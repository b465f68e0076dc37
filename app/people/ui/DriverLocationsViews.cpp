/*
 * Holds the button that opens the locations dialog and the view that turns a list of rows into map
 * markers and cards. New rows, a selection and a change of language or theme all end in rebuild,
 * which replaces markers and cards from m_rows. The selected id and the camera live outside that
 * rebuild, so they carry over from one list to the next. A click on a marker and a tap on a card
 * meet in selectDriverLocation.
 */
#include "people/ui/DriverLocationsViews.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "people/DriverAppProviders.h"
#include "people/ui/DriverAppWidgets.h"
#include "people/ui/DriverLocationsDialog.h"
#include "people/ui/DriverLocationsViewsParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

namespace {

constexpr int kMapHeight = 220;

// Every language other than English gets the Bulgarian locale. It decides the decimal sign of the
// coordinates: 42.69771 in English, 42,69771 in Bulgarian.
QLocale localeOf(Language language)
{
    return QLocale(language == Language::english ? QLocale::English : QLocale::Bulgarian,
        language == Language::english ? QLocale::UnitedStates : QLocale::Bulgaria);
}

} // namespace

// --- button -----------------------------------------------------------------------------------

DriverLocationsButton::DriverLocationsButton(PageContext context, QWidget* parent)
    : QToolButton(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("driverLocationsButton"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    connect(this, &QToolButton::clicked, this, [this] { openDriverLocationsDialog(this, m_context); });
    refresh();
}

void DriverLocationsButton::refresh()
{
    setIcon(materialIconOf(materialIcon::personPin, themeOf(this).scheme.onSurface, 24));
    setToolTip(AppStrings::of(this)(driverLocationsViewsTexts::title));
}

void DriverLocationsButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // Only an icon and a tooltip change, so the refresh runs directly, without the pending flag
    // that the view needs for its full rebuild.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

// --- view -------------------------------------------------------------------------------------

DriverLocationsView::DriverLocationsView(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("driverLocationsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    // Left empty here; rebuild finds the label by this object name and fills it in the current
    // language.
    auto* explanation = plainWrappedLabel(QString(), "driverLocationsExplanation", this);
    layout->addWidget(explanation);
    m_mapFrame = new QFrame(this);
    m_mapFrame->setObjectName(QStringLiteral("driverLocationsMapFrame"));
    auto* mapLayout = new QVBoxLayout(m_mapFrame);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(m_context.account->read(mapTileSourceProvider), m_mapFrame);
    m_map->setObjectName(QStringLiteral("driverLocationsMap"));
    m_map->setFixedHeight(kMapHeight);
    m_map->setAttribution(QStringLiteral("OpenStreetMap contributors"));
    mapLayout->addWidget(m_map);
    layout->addWidget(m_mapFrame);
    auto* cards = new QWidget(this);
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cards);
    // The marker carries only the worker id, so the row is looked up again; an id that is no
    // longer listed does nothing. selectDriverLocation rebuilds while this loop still runs, which
    // works because rebuild reads m_rows without changing it.
    connect(m_map, &TileMapWidget::markerClicked, this, [this](const QString& id) {
        for (const DriverLiveLocation& row : m_rows) {
            if (row.workerId == id)
                selectDriverLocation(row);
        }
    });
    // With no rows yet, this first pass hides the map and shows the text for an empty list.
    rebuild();
}

// The selection is not cleared: a driver who is still in the new list stays highlighted, and one
// who is gone simply matches no card.
void DriverLocationsView::setRows(QList<DriverLiveLocation> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void DriverLocationsView::selectDriverLocation(const DriverLiveLocation& row)
{
    m_selected = row.workerId;
    // A row without a position still becomes the selected one, but the camera and the selected
    // marker stay where they were.
    if (row.hasPosition()) {
        m_map->setCamera({*row.latitude, *row.longitude}, kDriverLocationSelectedZoom);
        m_map->setSelectedMarkerId(row.workerId);
    }
    rebuild();
}

void DriverLocationsView::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // One moment serves the whole pass, so a driver's marker and card can't disagree about being
    // fresh when the limit falls between the two loops.
    const Instant now = m_context.account->clock().now();
    findChild<QLabel*>(QStringLiteral("driverLocationsExplanation"))->setText(strings(driverLocationsViewsTexts::explanation));

    QList<MapMarker> markers;
    QList<webMercator::GeoPoint> points;
    const QColor muted = theme.scheme.onSurfaceVariant;
    for (const DriverLiveLocation& row : m_rows) {
        // Drivers without a position get no marker but still get a card in the loop further down.
        if (!row.hasPosition())
            continue;
        MapMarker marker;
        marker.id = row.workerId;
        marker.position = {*row.latitude, *row.longitude};
        marker.tooltip = row.workerName;
        marker.glyph = materialIcon::personPin;
        marker.color = row.isFresh(now) ? theme.scheme.primary : muted;
        marker.style = MapMarker::Style::glyph;
        marker.size = 48;
        marker.glyphSize = 38;
        markers.append(marker);
        points.append(marker.position);
    }
    m_map->setMarkers(markers);
    m_mapFrame->setVisible(!markers.isEmpty());
    // The camera is placed once, for the first list that has a located driver; later refreshes
    // leave the map where the user moved it. The flag stays false while nobody is located. One
    // point has no extent to fit, so it gets the fixed zoom of 12, while two or more are fitted
    // together.
    if (!markers.isEmpty() && !m_cameraPlaced) {
        m_cameraPlaced = true;
        if (points.size() == 1)
            m_map->setCamera(points.first(), kDriverLocationsInitialZoom);
        else
            m_map->fitToPoints(points, 36);
    }

    // rebuild may be running inside the tap callback of one of these very cards, so they must not
    // be destroyed on the spot.
    clearLayoutLater(m_cards);
    if (m_rows.isEmpty()) {
        m_cards->addWidget(plainWrappedLabel(strings(driverLocationsViewsTexts::empty), "driverLocationsEmpty", this));
        return;
    }
    const QLocale locale = localeOf(strings.language());
    for (const DriverLiveLocation& row : m_rows) {
        const bool located = row.hasPosition();
        const bool fresh = row.isFresh(now);
        QPointer<DriverLocationsView> self(this);
        // Stays empty for a driver without a position, as there is nowhere to move the map. The
        // callback holds its own copy of the row, because m_rows can be replaced while the card
        // exists.
        std::function<void()> tap;
        if (located) {
            tap = [self, row] {
                if (self)
                    self->selectDriverLocation(row);
            };
        }
        auto* card = new TappableFrame(tap, this);
        card->setProperty("workerId", row.workerId);
        const bool selected = row.workerId == m_selected;
        card->setProperty("selected", selected);
        QVBoxLayout* layout = listCardColumn(card, "driverLocationCard",
            selected ? theme.scheme.secondary : theme.scheme.outlineVariant,
            selected ? theme.scheme.secondaryContainer : theme.scheme.surface);
        auto* head = new QHBoxLayout;
        auto* icon = plainTextLabel(card);
        icon->setPixmap(materialIconOf(fresh ? materialIcon::myLocation : materialIcon::locationOff,
            fresh ? theme.scheme.primary : muted, 20).pixmap(20, 20));
        head->addWidget(icon);
        head->addWidget(boldWrappedLabel(row.workerName, "driverLocationName", card), 1);
        layout->addLayout(head);
        // The first match wins. Sharing that is off hides the question of age, even if a last
        // position is still listed below. With sharing on, a fresh row reads as recent, an older
        // position as stale, and a row with no position as waiting.
        const TextPair status = !row.enabled ? driverLocationsViewsTexts::sharingOff : fresh ? driverLocationsViewsTexts::recent : located ? driverLocationsViewsTexts::stale : driverLocationsViewsTexts::waiting;
        layout->addWidget(plainWrappedLabel(strings(status), "driverLocationStatus", card));
        // The coordinates may be dereferenced only under this check, and capturedAt relies on it
        // too. The time of receipt and the accuracy can be absent on their own, so each has its
        // own test.
        if (located) {
            layout->addWidget(plainWrappedLabel(strings(driverLocationsViewsTexts::captured) + driverAppDateTime(*row.capturedAt, strings.language(), true),
                "driverLocationCaptured", card));
            if (row.receivedAt)
                layout->addWidget(plainWrappedLabel(strings(driverLocationsViewsTexts::received) + driverAppDateTime(*row.receivedAt, strings.language(), true),
                    "driverLocationReceived", card));
            // Five decimals in the user's locale: 42.697712 and 23.321868 read "42.69771,
            // 23.32187" in English.
            layout->addWidget(plainWrappedLabel(locale.toString(*row.latitude, 'f', 5) + QStringLiteral(", ")
                    + locale.toString(*row.longitude, 'f', 5),
                "driverLocationCoordinates", card));
            // Rounding NaN or infinity to an integer has no defined result, so such values drop
            // the line. An accuracy of 12.6 shows as 13 m.
            if (row.accuracyMeters && std::isfinite(*row.accuracyMeters))
                layout->addWidget(plainWrappedLabel(strings(driverLocationsViewsTexts::accuracy) + QString::number(std::llround(*row.accuracyMeters))
                        + strings(driverLocationsViewsTexts::metres),
                    "driverLocationAccuracy", card));
        }
        m_cards->addWidget(card);
    }
}

void DriverLocationsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A look change needs a full rebuild, since marker colours, card colours and texts are all
    // fixed when they are created.
    rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuild(); });
}

// --- dialog -----------------------------------------------------------------------------------

} // namespace quorvane
