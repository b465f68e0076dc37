/*
 * Shows the figures of one vehicle in a panel with collapse and close buttons. The constructor
 * makes the lasting parts: name, plate, buttons and an empty column for the figures. Everything
 * that depends on the vehicle, the language, the theme or the collapsed state is set in rebuild,
 * which setVehicle, setCollapsed and changeEvent all call after storing what changed. The buttons
 * pass their clicks on through collapseToggled and closeRequested; a click does not itself change
 * m_collapsed, which setCollapsed does.
 */
#include "gps/dashboard/GpsVehicleDetailsPanel.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "gps/dashboard/GpsDashboardTexts.h"
#include "gps/folders/GpsVehicleOrdering.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kClose{"Close", "Затвори"};
constexpr TextPair kCollapse{"Collapse", "Свий"};
constexpr TextPair kExpand{"Expand", "Разгъни"};
constexpr TextPair kMoving{"Moving", "В движение"};
constexpr TextPair kIdle{"Idle", "На място с работещ двигател"};
constexpr TextPair kStopped{"Stopped", "Спрял"};
constexpr TextPair kStatus{"Status", "Състояние"};
constexpr TextPair kSpeed{"Speed", "Скорост"};
constexpr TextPair kLocation{"Location", "Местоположение"};
constexpr TextPair kLastReport{"Last update", "Последно обновяване"};
constexpr TextPair kOdometer{"Odometer", "Километраж"};
constexpr TextPair kFuel{"Fuel", "Гориво"};
constexpr TextPair kDriver{"Driver", "Шофьор"};
constexpr TextPair kNoReport{"No report yet", "Все още няма данни"};

} // namespace

GpsVehicleDetailsPanel::GpsVehicleDetailsPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"gpsVehicleDetailsPanel"_s);
    // Lets the panel paint the Window colour that rebuild puts in its palette.
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 8, 12);
    auto* top = new QHBoxLayout();
    auto* names = new QVBoxLayout();
    m_name = plainTextLabel(QString(), u"gpsVehicleDetailsName"_s, this);
    m_name->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
    m_plate = plainTextLabel(QString(), u"gpsVehicleDetailsPlate"_s, this);
    names->addWidget(m_name);
    names->addWidget(m_plate);
    top->addLayout(names, 1);
    // Icons and tooltips of both buttons are set in rebuild, since they follow the theme, the
    // language and the collapsed state.
    m_collapse = new QToolButton(this);
    m_collapse->setObjectName(u"gpsVehicleDetailsCollapse"_s);
    m_collapse->setAutoRaise(true);
    connect(m_collapse, &QToolButton::clicked, this, &GpsVehicleDetailsPanel::collapseToggled);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"gpsVehicleDetailsClose"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &GpsVehicleDetailsPanel::closeRequested);
    top->addWidget(m_collapse, 0, Qt::AlignTop);
    top->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(top);
    m_figures = new QWidget(this);
    m_figuresLayout = new QVBoxLayout(m_figures);
    m_figuresLayout->setContentsMargins(0, 8, 8, 0);
    column->addWidget(m_figures, 1);
}

// `now` is kept with the vehicle: later rebuilds measure the age of the last report against the
// same instant, so that age moves on only with the next call.
void GpsVehicleDetailsPanel::setVehicle(const GpsVehicle& vehicle, Instant now)
{
    m_vehicle = vehicle;
    m_now = now;
    rebuild();
}

// May come before the first vehicle: rebuild then updates the buttons and leaves the figures
// empty.
void GpsVehicleDetailsPanel::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    rebuild();
}

void GpsVehicleDetailsPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The test of m_figures covers change events that arrive while the constructor is still making
    // the parts rebuild uses.
    if (m_figures && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        rebuild();
}

void GpsVehicleDetailsPanel::mousePressEvent(QMouseEvent* event)
{
    // Taps on the panel stay here and do not reach the map below.
    event->accept();
}

void GpsVehicleDetailsPanel::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme.scheme.surface);
    // A changed colour sends a PaletteChange at once, which enters rebuild again through
    // changeEvent. The inner run sets an equal palette, which sends no event, so it stops there.
    // This has to stay ahead of the clearing below: the outer run then removes the inner run's
    // labels instead of adding a second set.
    setPalette(background);
    m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 20));
    m_close->setToolTip(s(kClose));
    m_collapse->setIcon(materialIconOf(m_collapsed ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.onSurface, 20));
    m_collapse->setToolTip(s(m_collapsed ? kExpand : kCollapse));
    // takeAt hands over the item but not its widget, so each is disposed of separately. Labels
    // live until the event loop deletes them; until then they are hidden and nameless, so a search
    // by object name finds the new ones. The stretch at the end has no widget.
    while (QLayoutItem* item = m_figuresLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_vehicle)
        return;
    const GpsVehicle& v = *m_vehicle;
    setLabelText(m_name, v.name);
    setLabelText(m_plate, v.plate.trimmed());
    // The plate is left out when blank or when it only repeats the name, spaces at the ends aside.
    m_plate->setVisible(!v.plate.trimmed().isEmpty() && v.plate.trimmed() != v.name.trimmed());
    m_plate->setStyleSheet(u"color: "_s + cssColor(theme.scheme.onSurfaceVariant) + u';');
    QList<std::pair<QString, QString>> figures;
    // The rank is used directly as the index, so it must be 0, 1 or 2 and this order must match
    // it: 0 reads "Moving", 2 "Stopped".
    const TextPair motion[] = {kMoving, kIdle, kStopped};
    figures.append({u"status"_s, s(kStatus) + u": "_s + s(motion[gpsVehicleActivityRank(v)])});
    const QLocale locale(s.isEnglish() ? QLocale::English : QLocale::Bulgarian);
    // A vehicle without a speed reads 0 km/h; 63.5 rounds to 64.
    figures.append({u"speed"_s, s(kSpeed) + u": "_s + QString::number(qRound(v.speed.value_or(0))) + u" km/h"_s});
    if (v.lastReportAt)
        figures.append({u"lastReport"_s, s(kLastReport) + u": "_s + formatGpsUpdateAge(*v.lastReportAt, m_now, s.language())});
    else
        figures.append({u"lastReport"_s, s(kLastReport) + u": "_s + s(kNoReport)});
    // Collapsed, the panel keeps status, speed and last report; the rest is added only when
    // expanded.
    if (!m_collapsed) {
        const QString place = v.address.value_or(QString()).trimmed();
        // A blank address falls back to the coordinates, with five decimals and a point in either
        // language: "42.69770, 23.32190".
        figures.append({u"location"_s, s(kLocation) + u": "_s
                                           + (place.isEmpty() ? QString::number(v.position.latitude, 'f', 5) + u", "_s
                                                                    + QString::number(v.position.longitude, 'f', 5)
                                                              : place)});
        // A figure the vehicle lacks gets no line. The odometer is rounded to whole kilometres and
        // grouped by the locale: 123456.7 reads "123,457 km" in English.
        if (v.odometerKm)
            figures.append({u"odometer"_s, s(kOdometer) + u": "_s + locale.toString(qRound64(*v.odometerKm)) + u" km"_s});
        if (v.fuel)
            figures.append({u"fuel"_s, s(kFuel) + u": "_s + QString::number(*v.fuel, 'f', 0)});
        if (v.driver && !v.driver->trimmed().isEmpty())
            figures.append({u"driver"_s, s(kDriver) + u": "_s + v.driver->trimmed()});
    }
    for (const auto& [name, text] : figures) {
        auto* label = plainTextLabel(text, u"gpsVehicleFigure-"_s + name, m_figures);
        label->setWordWrap(true);
        m_figuresLayout->addWidget(label);
    }
    // Takes up the spare height so the labels stay together at the top.
    m_figuresLayout->addStretch(1);
}

} // namespace quorvane
