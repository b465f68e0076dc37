/*
 * Shows a searchable list of vehicles with tick boxes and passes taps on to its owner.
 * setVehicles, a new search text and a language or palette change all end in rebuild, which
 * replaces the rows using the stored vehicles, keys, links and query. A tap travels the other way:
 * VehicleRow clicks its check box, whose handler restores the stored tick and emits toggled. A
 * tick therefore changes for good only when setVehicles brings another set of keys.
 */
#include "gps/ui/GeofenceVehicleSelector.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/accounts/GpsVehicleMerge.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {


// One vehicle's row: a tap anywhere on an enabled row is a tap on its tick.
class VehicleRow : public QWidget {
public:
    VehicleRow(QCheckBox* tick, QWidget* parent) : QWidget(parent), m_tick(tick) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt delivers a release to where the press began, even if the pointer has left since, so
        // the position is tested too: dragging off the row cancels the tap. A release that an
        // enabled check box handled itself is not passed on to the row, so the tap does not count
        // twice.
        if (event->button() == Qt::LeftButton && m_tick->isEnabled() && rect().contains(event->position().toPoint()))
            m_tick->click();
        QWidget::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_tick;
};

} // namespace

GeofenceVehicleSelector::GeofenceVehicleSelector(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"geofence-vehicle-selector"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_heading = plainTextLabel(QString(), u"geofence-vehicle-heading"_s, this);
    m_heading->setStyleSheet(u"font-weight: 700;"_s);
    column->addWidget(m_heading);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"geofence-vehicle-search"_s);
    m_search->setClearButtonEnabled(true);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Only the rows are replaced on a keystroke; the search field itself stays, and with it the
    // focus and cursor. The clear button comes through here too and brings the full list back.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_query = text;
        rebuild();
    });
    column->addWidget(m_search);
    m_box = new QScrollArea(this);
    m_box->setObjectName(u"geofence-vehicle-list"_s);
    m_box->setWidgetResizable(true);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget(m_box);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(4, 4, 4, 4);
    m_rowsLayout->setSpacing(0);
    m_box->setWidget(m_rows);
    column->addWidget(m_box);
    rebuild();
}

void GeofenceVehicleSelector::setVehicles(const QList<GpsVehicle>& vehicles, const QSet<QString>& selectedKeys,
    const QHash<QString, bool>& linkedByKey)
{
    m_vehicles = vehicles;
    m_selected = selectedKeys;
    m_linked = linkedByKey;
    rebuild();
}

void GeofenceVehicleSelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // An event can come before the constructor has made the scroll area, and rebuild would then
    // work on null pointers.
    if (m_box && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        rebuild();
}

void GeofenceVehicleSelector::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setLabelText(m_heading, s(gpsSharedTexts::selectVehicles));
    m_search->setPlaceholderText(s(commonTexts::search));
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 16));
    m_box->setStyleSheet(u"QScrollArea#geofence-vehicle-list { border: 1px solid %1; border-radius: 8px; background: transparent; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));

    // The row being tapped may be the one replaced: it goes after the event.
    clearLayoutLater(m_rowsLayout);
    // Case does not matter: "ca 12" finds "CA 1234". The text is not trimmed, so a single space
    // keeps just the names containing a space. The match is on vehicle.name, while the row's title
    // comes from gpsVehicleShownName.
    const QString query = m_query.toLower();
    int listed = 0;
    for (const GpsVehicle& vehicle : std::as_const(m_vehicles)) {
        if (!query.isEmpty() && !vehicle.name.toLower().contains(query))
            continue;
        ++listed;
        const QString key = gpsVehicleKey(vehicle);
        const bool linked = m_linked.value(key, false);
        auto* tick = new QCheckBox;
        tick->setObjectName(u"geofence-target-"_s + key);
        // Ticked and linked are independent: a selected key without a link shows a ticked box that
        // cannot be tapped.
        tick->setChecked(m_selected.contains(key));
        tick->setEnabled(linked);
        auto* row = new VehicleRow(tick, m_rows);
        row->setObjectName(u"geofence-target-row"_s);
        row->setProperty("vehicleKey", key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 3, 4, 3);
        line->setSpacing(8);
        // The row's constructor needs the tick first, so the tick starts without a parent; from
        // here the row owns and deletes it.
        tick->setParent(row);
        line->addWidget(tick, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel(gpsVehicleShownName(vehicle, AppStrings::of(this).language()), 1, row);
        title->setObjectName(u"geofence-target-title"_s);
        texts->addWidget(title);
        if (!linked) {
            QLabel* hint = plainTextLabel(s(gpsSharedTexts::linkTruck), u"geofence-target-hint"_s, row);
            hint->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
            texts->addWidget(hint);
            title->setEnabled(false);
        }
        line->addLayout(texts, 1);
        // The owner decides the tick: it is put back here and comes again with the owner's keys.
        const GpsVehicle tapped = vehicle;
        // The handler keeps its own copy of the vehicle, because the loop's reference points into
        // m_vehicles, which the owner may replace while toggled is being emitted.
        connect(tick, &QCheckBox::clicked, this, [this, tick, tapped, key] {
            // The click has already flipped the box, so this goes before the signal: the owner may
            // call setVehicles from within it. setChecked does not emit clicked, so the handler
            // does not run again.
            tick->setChecked(m_selected.contains(key));
            emit toggled(tapped);
        });
        m_rowsLayout->addWidget(row);
        // Shown now, so that the box is measured with it.
        row->show();
    }
    // Matches are counted, not vehicles: an empty list and a query without hits both end here.
    if (listed == 0) {
        QLabel* empty = plainTextLabel(s(gpsSharedTexts::noVehiclesFound), u"geofence-vehicle-empty"_s, m_rows);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(u"color: %1; padding: 12px;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        m_rowsLayout->addWidget(empty);
        empty->show();
    }
    m_rowsLayout->addStretch(1);
    // The box grows with its rows up to its limit.
    m_rows->adjustSize();
    // With a frame width of 1, rows needing 150 px give 150 + 2 + 2 = 154; rows needing 300 px
    // give 304, which is cut to 210 and scrolls.
    const int content = m_rowsLayout->sizeHint().height() + 2 * m_box->frameWidth() + 2;
    m_box->setFixedHeight(std::min(content, kMaxListHeight));
}

} // namespace quorvane
