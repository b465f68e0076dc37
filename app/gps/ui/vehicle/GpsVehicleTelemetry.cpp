/*
 * Shows a vehicle's telemetry as titled boxes of label and value rows, in an embeddable view and
 * in a dialog. Both collect rows in lists, which lineBox() lays out and section() puts under a
 * title; values are made wrappable on the way. The dialog first shows the vehicle it was given,
 * then starts over with rebuild() as each background read delivers. Reads write only to members
 * and rebuild() makes the widgets from them, so no read touches a label. The dialog embeds the
 * view when the shown vehicle carries telemetry.
 */
#include "gps/ui/vehicle/GpsVehicleTelemetry.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ScreenState.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/BackgroundTask.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/vehicle/GpsTachoDriverList.h"
#include "gps/ui/vehicle/GpsTachoViews.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

namespace {

// One row of a box. The value is plain text; lineBox() adds the break chances, so the code that
// fills rows needn't care about width. A color given as {} is an invalid QColor and means the row
// asks for none of its own.
struct TelemetryLine {
    QString label;
    QString value;
    QColor color;
};

// A value as its row shows it. A provider's value may run on without a break chance (an address or
// a list of codes written together): a run wider than kValueRunWidth gets a break chance after each
// separator in it, and a piece still that wide after each character, so that it wraps within its
// row rather than widening the view into a sideways scroll. A number stays whole: no break chance
// falls between its digits, and the spaces between its digit groups do not break.
constexpr int kValueRunWidth = 120;

// Splits the value at white space into runs and passes each through addRun; the white space itself
// is copied over. An empty value gives one empty run and so an empty result.
QString telemetryValueText(const QString& value, const QFontMetrics& metrics)
{
    constexpr QChar breakChance(0x200B);
    // The bounds check lets the helpers below be asked about i - 1 and i + 1 at either end of the
    // value, where they answer false.
    const auto within = [&](qsizetype i) { return i >= 0 && i < value.size(); };
    const auto digit = [&](qsizetype i) { return within(i) && value.at(i).isDigit(); };
    // A digit, or a group or decimal separator between two digits.
    const auto ofNumber = [&](qsizetype i) {
        if (!within(i))
            return false;
        const QChar c = value.at(i);
        return c.isDigit() || ((c == u' ' || c == u'.' || c == u',') && digit(i - 1) && digit(i + 1));
    };
    const auto breakableAfter = [&](qsizetype i) {
        // A break chance after a high surrogate would come between the two halves of one character
        // and leave invalid text, so the pair is kept together.
        return !(ofNumber(i) && ofNumber(i + 1)) && !value.at(i).isHighSurrogate();
    };
    QString out;
    // An estimate only: a run broken after each character can need up to twice its length, and the
    // string then grows by itself.
    out.reserve(value.size() + value.size() / 2);
    // A run that fits is copied unchanged, so ordinary words and numbers carry no hidden
    // characters. A wider one is cut after its separators: "AB12/CD34;EF" gives the pieces
    // "AB12/", "CD34;" and "EF", with a break chance after the first two.
    const auto addRun = [&](qsizetype start, qsizetype end) {
        if (metrics.horizontalAdvance(value.mid(start, end - start)) <= kValueRunWidth) {
            out += value.mid(start, end - start);
            return;
        }
        qsizetype piece = start;
        const auto addPiece = [&](qsizetype pieceEnd) {
            // The width is measured again for the piece alone, since cutting at separators is
            // often enough. Only a piece that is still too wide is also broken between its
            // characters.
            const bool wide = metrics.horizontalAdvance(value.mid(piece, pieceEnd - piece)) > kValueRunWidth;
            for (qsizetype i = piece; i < pieceEnd; ++i) {
                out += value.at(i);
                // The first case breaks inside a wide piece, the second after a piece that another
                // follows. The last piece of a run gets none at its end, as white space or the end
                // of the value comes next.
                if ((wide && i + 1 < pieceEnd && breakableAfter(i)) || (i + 1 == pieceEnd && pieceEnd < end))
                    out += breakChance;
            }
            piece = pieceEnd;
        };
        for (qsizetype i = start; i < end; ++i) {
            const QChar c = value.at(i);
            const bool separator = c == u',' || c == u';' || c == u'|' || c == u'/' || c == u'-' || c == u'.' || c == u':' || c == u'_';
            // A point or comma between two digits belongs to the number and ends no piece: "1.5/2"
            // is cut after the slash, not after the point. Colons, hyphens and slashes do cut,
            // even between digits.
            if (separator && !ofNumber(i))
                addPiece(i + 1);
        }
        // Nothing is left over when the run ends in a separator, because the loop has then already
        // added its last piece.
        if (piece < end)
            addPiece(end);
    };
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (!value.at(i).isSpace())
            continue;
        // A space between two digits doesn't end the run: "12 345 km" is split only before "km".
        // No break chance is put next to such a space either, so digit, space and digit still
        // stand side by side in `out` for the last loop to find.
        if (ofNumber(i))
            continue;
        addRun(runStart, i);
        out += value.at(i);
        runStart = i + 1;
    }
    addRun(runStart, value.size());
    // The spaces that group a number's digits hold them on one line.
    for (qsizetype i = 1; i + 1 < out.size(); ++i)
        if (out.at(i) == u' ' && out.at(i - 1).isDigit() && out.at(i + 1).isDigit())
            out[i] = QChar(0x00A0);
    return out;
}

// A title row and, 8 below it, the rounded box of `box`.
QWidget* section(char16_t g, const QString& title, QWidget* box, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    auto* host = new QWidget(parent);
    host->setObjectName(key);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(icon(g, 18, theme.scheme.primary, host));
    QLabel* titleLabel = text(title, host, key + u"-title"_s);
    styleText(titleLabel, 14, QFont::DemiBold);
    titleRow->addWidget(titleLabel, 1);
    column->addLayout(titleRow);
    box->setParent(host);
    column->addWidget(box);
    return host;
}

// The two stretches share a row's width between label and value: 4 to 5 unless told otherwise,
// while the dialog asks for equal halves. An empty list would still give a bordered box, so
// callers leave out a section without rows.
QFrame* lineBox(const QList<TelemetryLine>& lines, QWidget* parent, int labelStretch = 4, int valueStretch = 5)
{
    const AppTheme& theme = themeOf(parent);
    auto* box = new QFrame(parent);
    box->setObjectName(u"gpsTelemetryBox"_s);
    // The selector names the object because QLabel is itself a QFrame: a rule for plain QFrame
    // would draw the border around each label in the box as well.
    box->setStyleSheet(u"QFrame#gpsTelemetryBox { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    for (const TelemetryLine& line : lines) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        QLabel* label = text(line.label, box, u"gpsTelemetryLineLabel"_s);
        styleText(label, 12, QFont::Normal, muted(theme));
        row->addWidget(label, labelStretch);
        QLabel* value = text(line.value, box, u"gpsTelemetryLineValue"_s);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        styleText(value, 13, QFont::DemiBold, line.color);
        // The text is set a second time, now with break chances. This comes after styleText() so
        // that the widths are measured with the metrics of the styled label, not with those of its
        // default font.
        value->setText(telemetryValueText(line.value, value->fontMetrics()));
        row->addWidget(value, valueStretch);
        column->addLayout(row);
    }
    return box;
}

} // namespace

GpsTelemetrySections::GpsTelemetrySections(GpsVehicle vehicle, Instant now, std::optional<qint64> drivingMinutes,
    std::optional<Instant> workPeriodStart, QWidget* parent)
    : GpsRebuildingView(parent), m_vehicle(std::move(vehicle)), m_now(now), m_drivingMinutes(drivingMinutes),
      m_workPeriodStart(workPeriodStart)
{
    setObjectName(u"gpsTelemetrySections"_s);
    // build() reads the four members, so the view is filled only once they are set. m_now stays as
    // given: a later rebuild still counts the age of the last report from that instant.
    rebuild();
}

void GpsTelemetrySections::build()
{
    column()->setSpacing(16);
    // For another provider, or without telemetry, the view stays empty, so a caller may add it
    // without checking the provider first.
    if (m_vehicle.provider != GpsProvider::rangeGps || !m_vehicle.telemetry)
        return;
    const Language language = strings().language();
    const AppTheme& th = theme();
    const GpsVehicleTelemetry& tel = *m_vehicle.telemetry;
    const QString litres = t(sharedTexts::litres);

    // Each row depends on its own optional, so a reported zero is shown and only a missing value
    // drops its row. The section goes too when no row is left.
    QList<TelemetryLine> fuel;
    if (tel.fuelLevelLitres)
        fuel.append({t({"Fuel Level", "Ниво на гориво"}), formatSpaceGroupedNumber(*tel.fuelLevelLitres, 1) + litres, {}});
    if (tel.fuelLevelPercent)
        fuel.append({t({"Fuel Level (%)", "Ниво на гориво (%)"}), QString::number(*tel.fuelLevelPercent, 'f', 0) + u'%', {}});
    if (tel.totalFuelBurnedLitres)
        fuel.append({t({"Total Burned", "Общо изгорено"}), formatSpaceGroupedNumber(*tel.totalFuelBurnedLitres, 0) + litres, {}});
    if (tel.odometerKm)
        fuel.append({t({"Odometer", "Километраж"}), formatSpaceGroupedNumber(*tel.odometerKm, 0) + t(sharedTexts::km), {}});
    if (tel.acceleratorPercent)
        fuel.append({t({"Accelerator", "Педал на газта"}), QString::number(*tel.acceleratorPercent, 'f', 0) + u'%', {}});
    if (!fuel.isEmpty())
        column()->addWidget(section(materialIcon::localGasStation, t({"Fuel & Odometer", "Гориво и километраж"}), lineBox(fuel, this), this,
            u"gps-telemetry-fuel-section"_s));

    if (!tel.temperatures.isEmpty()) {
        QList<TelemetryLine> temperatures;
        // At most the first six readings are shown, numbered from 1 by their place in the list.
        for (int i = 0; i < tel.temperatures.size() && i < 6; ++i) {
            const double value = tel.temperatures.at(i);
            // NaN is caught first because QString::number would write it as "nan". The others are
            // rounded with halves going away from zero, so 3.5 shows as 4 and -3.5 as -4.
            const QString shown = std::isnan(value) ? u"NaN"_s : QString::number(std::round(value), 'f', 0);
            temperatures.append({t({"Temp ", "Темп. "}) + QString::number(i + 1), shown + u"°C"_s, {}});
        }
        column()->addWidget(section(materialIcon::whatshot, t({"Temperature", "Температура"}), lineBox(temperatures, this), this,
            u"gps-telemetry-temperature-section"_s));
    }

    QList<TelemetryLine> motion;
    // This row is added whatever the data holds, so the motion box is never empty and needs no
    // check like that of the fuel section.
    motion.append({t({"Ignition", "Запалване"}), gpsIgnitionText(language, m_vehicle.ignition), {}});
    // The vehicle's own speed and the one in the telemetry are separate values; when both are
    // present, both rows appear.
    if (m_vehicle.speed)
        motion.append({t({"Speed", "Скорост"}), QString::number(*m_vehicle.speed, 'f', 0) + t(sharedTexts::kmPerHour), {}});
    if (tel.canSpeedKmh)
        motion.append({t({"CAN Speed", "CAN скорост"}), QString::number(*tel.canSpeedKmh, 'f', 0) + t(sharedTexts::kmPerHour), {}});
    if (m_vehicle.lastReportAt)
        motion.append({t({"Last Update", "Последна актуализация"}), formatRelativeUpdateTime(language, *m_vehicle.lastReportAt, m_now), {}});
    // Trimming serves the test alone: an address of nothing but spaces gets no row, any other is
    // shown in full as it came. The dialog's status box shortens it instead.
    if (m_vehicle.address && !m_vehicle.address->trimmed().isEmpty())
        motion.append({t({"Location", "Местоположение"}), *m_vehicle.address, {}});
    if (tel.country && !tel.country->code.isEmpty())
        motion.append({t({"Country", "Държава"}), tel.country->code, {}});
    column()->addWidget(section(materialIcon::speed, t({"Motion & CAN", "Движение и CAN"}), lineBox(motion, this), this,
        u"gps-telemetry-motion-section"_s));

    QList<GpsDriverTachoState> reporting;
    // Drivers without activity durations from the provider are left out, and if none remains, so
    // is the section.
    for (const GpsDriverTachoState& driver : tel.drivers)
        if (hasProviderActivityDurations(driver))
            reporting.append(driver);
    if (!reporting.isEmpty()) {
        TachoCardOptions options;
        options.flat = false;
        options.showDriverName = true;
        options.compact = false;
        options.showWorkToday = true;
        // One set of options serves the whole list, so these two values go with each driver in it.
        // They are empty when the dialog embeds this view.
        options.drivingMinutes = m_drivingMinutes;
        options.workPeriodStart = m_workPeriodStart;
        auto* driverSection = new QWidget(this);
        driverSection->setObjectName(u"gps-telemetry-driver-section"_s);
        auto* driverColumn = new QVBoxLayout(driverSection);
        driverColumn->setContentsMargins(0, 0, 0, 0);
        driverColumn->setSpacing(8);
        driverColumn->addWidget(sectionHeader(materialIcon::permIdentity, t({"Driver", "Шофьор"}), nullptr, false, driverSection));
        driverColumn->addWidget(new GpsTachoDriverList(reporting, options, driverSection));
        column()->addWidget(driverSection);
    }

    const QList<GpsCanWarning> warnings = activeCanWarnings(language, tel.warnings);
    if (!warnings.isEmpty()) {
        // The same frame as in lineBox(), including the object name its style rule needs, but
        // holding chips instead of rows.
        auto* box = new QFrame(this);
        box->setObjectName(u"gpsTelemetryBox"_s);
        box->setStyleSheet(u"QFrame#gpsTelemetryBox { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
            cssColor(th.scheme.surface), cssColor(th.scheme.outlineVariant)));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 12, 12, 12);
        auto* chips = new QWidget(box);
        QLayout* flow = wrapRow(chips, 8);
        for (const GpsCanWarning& warning : warnings) {
            auto* chip = new QFrame(chips);
            chip->setObjectName(u"gps-telemetry-alert-chip"_s);
            chip->setStyleSheet(u"QFrame#gps-telemetry-alert-chip { background: %1; border-radius: 6px; }"_s.arg(
                cssColor(withAlpha(th.scheme.errorContainer, 0.75))));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(12, 8, 12, 8);
            QLabel* label = text(warning.text, chip, u"gpsTelemetryAlertText"_s);
            // A chip keeps its text on one line; when space runs out, whole chips move to the next
            // row of the flow.
            label->setWordWrap(false);
            styleText(label, 12, QFont::DemiBold, th.scheme.onErrorContainer);
            chipRow->addWidget(label);
            flow->addWidget(chip);
        }
        inner->addWidget(chips);
        column()->addWidget(section(materialIcon::warning, t({"Alerts", "Сигнали"}), box, this, u"gps-telemetry-alerts-section"_s));
    }
}

VehicleTelemetryDialog::VehicleTelemetryDialog(GpsVehicle vehicle, std::shared_ptr<GpsVehicleDetailReads> reads, Clock& clock, QWidget* parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_reads(std::move(reads)), m_clock(clock)
{
    setObjectName(u"gpsVehicleTelemetryDialog"_s);
    // The maximum equals the opening size, so the dialog can be made smaller but not larger.
    setMaximumSize(400, 600);
    resize(400, 600);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The order matters: the layout exists before a read can end in rebuild(), which uses it, and
    // the loading flags are set before the first rebuild(), which shows them as "Loading...".
    startLoads();
    rebuild();
}

VehicleTelemetryDialog::~VehicleTelemetryDialog() = default;

void VehicleTelemetryDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Texts and colors are written into the widgets when they are made, so a new language or
    // palette needs a full rebuild.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void VehicleTelemetryDialog::startLoads()
{
    if (!m_reads)
        return;
    // The dialog may be closed and deleted while a read is under way. The tasks therefore hold a
    // QPointer and test it after co_await, before they touch a member; the reads and the vehicle
    // are captured by value.
    QPointer<VehicleTelemetryDialog> self(this);
    startOwnedTask(this, u"gpsTelemetryFreshVehicle"_s, [self, reads = m_reads, v = m_vehicle]() -> QCoro::Task<void> {
        std::optional<GpsVehicle> fresh;
        try {
            fresh = co_await reads->freshVehicle(v.id, v.provider, v.accountId);
        } catch (...) {
        }
        // A failed read and an empty answer end alike: m_latest stays as it was and nothing is
        // redrawn.
        if (!self || !fresh)
            co_return;
        self->m_latest = std::move(fresh);
        self->rebuild();
    });
    // The battery and consumption reads need an account. Without one their flags are not raised,
    // so the rows don't wait for a figure that no task will bring.
    if (!m_vehicle.accountId)
        return;
    // Raised before the tasks start: if a read finished at once, raising its flag afterwards would
    // leave "Loading..." standing for good.
    m_batteryLoading = true;
    m_consumptionLoading = true;
    loadFigure(u"gpsTelemetryBattery"_s, &GpsVehicleDetailReads::batteryVoltage, &VehicleTelemetryDialog::m_battery,
        &VehicleTelemetryDialog::m_batteryLoading);
    loadFigure(u"gpsTelemetryConsumption"_s, &GpsVehicleDetailReads::fuelConsumption30Days,
        &VehicleTelemetryDialog::m_consumption, &VehicleTelemetryDialog::m_consumptionLoading);
}

// A failed read shows as no figure ("-"), as an account that does not report it does.
void VehicleTelemetryDialog::loadFigure(const QString& operation, FigureRead read, std::optional<double> VehicleTelemetryDialog::*figure,
    bool VehicleTelemetryDialog::*loading)
{
    QPointer<VehicleTelemetryDialog> self(this);
    // The member pointers say which read to call and which figure and flag it fills, so battery
    // and consumption share one task body. An exception leaves `value` empty, and the flag is
    // lowered either way, so the row always leaves its loading state.
    startOwnedTask(this, operation, [self, reads = m_reads, v = m_vehicle, read, figure, loading]() -> QCoro::Task<void> {
        std::optional<double> value;
        try {
            value = co_await ((*reads).*read)(v.id, v.accountId);
        } catch (...) {
        }
        if (!self)
            co_return;
        (*self).*figure = value;
        (*self).*loading = false;
        self->rebuild();
    });
}

void VehicleTelemetryDialog::rebuild()
{
    // Setting titles and styles can send change events, which may lead back here through
    // changeEvent(). Such a nested call is dropped, not queued. The flag is cleared only at the
    // very end, so an early return added in between must clear it as well.
    if (m_building)
        return;
    m_building = true;
    const AppStrings& s = AppStrings::of(this);
    const Language language = s.language();
    const AppTheme& theme = themeOf(this);
    const GpsVehicle& v = shownVehicle();
    setWindowTitle(s({"Vehicle Details", "Детайли за превозно средство"}));
    QLayout* outer = layout();
    // The outer layout is kept and only its content replaced, so header and body are added afresh
    // each time.
    clearLayoutLater(outer);
    const QColor grey(0x9E, 0x9E, 0x9E);
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor orange(0xFF, 0x98, 0x00);

    auto* header = new QWidget(this);
    header->setObjectName(u"gpsTelemetryDialogHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 8, 8);
    auto* dot = new QFrame(header);
    dot->setObjectName(u"gpsTelemetryDialogDot"_s);
    dot->setFixedSize(10, 10);
    // The color is also kept as a property, where it can be read without parsing the style sheet.
    dot->setProperty("dotColor", gpsTelemetryDotColor(v).name());
    dot->setStyleSheet(u"QFrame#gpsTelemetryDialogDot { background: %1; border-radius: 5px; }"_s.arg(gpsTelemetryDotColor(v).name()));
    headerRow->addWidget(dot);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    QLabel* caption = text(s({"Vehicle Details", "Детайли за превозно средство"}), header, u"gpsTelemetryDialogCaption"_s);
    styleText(caption, 11, QFont::Medium, muted(theme));
    titles->addWidget(caption);
    QLabel* name = text(gpsVehicleShownName(v, s.language()), header, u"gpsTelemetryDialogName"_s);
    styleText(name, 16, QFont::Bold);
    titles->addWidget(name);
    if (v.model) {
        QLabel* model = text(*v.model, header, u"gpsTelemetryDialogModel"_s);
        styleText(model, 12, QFont::Normal, muted(theme));
        titles->addWidget(model);
    }
    headerRow->addLayout(titles, 1);
    QToolButton* close = iconToolButton(u"gpsTelemetryDialogClose"_s, materialIcon::close, muted(theme), s({"Close", "Затвори"}), header);
    // The button ends the dialog through reject(), the same way the Escape key does.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    outer->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"gpsTelemetryDialogBody"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);
    // Adds one titled box to the body. The title is given in both languages and resolved here, and
    // the key becomes the section's object name.
    const auto add = [&](char16_t g, const TextPair& title, const QList<TelemetryLine>& lines, const char* key) {
        column->addWidget(section(g, s(title), lineBox(lines, body, 1, 1), body, QString::fromLatin1(key)));
    };
    const QString dash = u"-"_s;
    const QString loading = s({"Loading...", "Зареждане..."});
    const QString litres = s(sharedTexts::litres);

    QList<TelemetryLine> status;
    // An unknown ignition state gets the same grey as "off"; the text function is given the
    // optional itself and can still tell the two apart.
    status.append({s({"Ignition", "Запалване"}), gpsIgnitionText(language, v.ignition), v.ignition.value_or(false) ? green : grey});
    status.append({s({"Speed", "Скорост"}), (v.speed ? QString::number(*v.speed, 'f', 0) : dash) + s(sharedTexts::kmPerHour), {}});
    // The clock is asked on each rebuild, so the age is counted from the latest redraw, not from
    // when the dialog opened.
    status.append({s({"Last Update", "Последна актуализация"}),
        v.lastReportAt ? formatRelativeUpdateTime(language, *v.lastReportAt, m_clock.now()) : dash, {}});
    if (v.address)
        status.append({s({"Location", "Местоположение"}), shortenedGpsAddress(*v.address), {}});
    add(materialIcon::speed, {"Status", "Статус"}, status, "gps-vehicle-details-status");

    QList<TelemetryLine> fuel;
    fuel.append({s({"Fuel Level", "Ниво на гориво"}), v.fuel ? QString::number(*v.fuel, 'f', 1) + litres : dash, {}});
    fuel.append({s({"Total Burned", "Общо изгорено"}), v.totalFuel ? formatCompactNumber(*v.totalFuel) + litres : dash, {}});
    // Three states: still loading, a figure, or a dash for none. The optional is tested for
    // presence, not for its value, so a consumption of 0 shows as "0.0 L/100km" and not as a dash.
    fuel.append({s({"Avg. Consumption", "Ср. разход"}),
        m_consumptionLoading ? loading : (m_consumption ? QString::number(*m_consumption, 'f', 1) + s({" L/100km", " л/100км"}) : dash), {}});
    fuel.append({s({"Odometer", "Километраж"}), v.odometerKm ? formatCompactNumber(*v.odometerKm) + s(sharedTexts::km) : dash, {}});
    if (v.weight)
        fuel.append({s({"Weight", "Тегло"}), formatCompactNumber(*v.weight) + s({" kg", " кг"}), {}});
    add(materialIcon::localGasStation, {"Fuel & Odometer", "Гориво и километраж"}, fuel, "gps-vehicle-details-fuel");

    // Both temperature rows are always shown, with a dash for a missing reading.
    const auto temperature = [&](std::optional<double> value) { return value ? QString::number(*value, 'f', 0) + u"°C"_s : dash; };
    add(materialIcon::whatshot, {"Temperature", "Температура"},
        {{s({"Temp 1", "Темп. 1"}), temperature(v.temperature1), {}}, {s({"Temp 2", "Темп. 2"}), temperature(v.temperature2), {}}},
        "gps-vehicle-details-temperature");

    // An empty string counts as missing, so it gets no row. The outer check uses the same three
    // tests as the rows, which keeps an empty driver box from being added.
    const auto present = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    if (present(v.driver) || present(v.secondDriver) || present(v.driverCard)) {
        QList<TelemetryLine> drivers;
        if (present(v.driver))
            drivers.append({s({"Driver 1", "Шофьор 1"}), *v.driver, {}});
        if (present(v.secondDriver))
            drivers.append({s({"Driver 2", "Шофьор 2"}), *v.secondDriver, {}});
        if (present(v.driverCard))
            drivers.append({s({"Card", "Карта"}), *v.driverCard, {}});
        add(materialIcon::person, {"Driver", "Шофьор"}, drivers, "gps-vehicle-details-driver");
    }

    // The dialog has no driving minutes or start of the work period to pass on, hence the two
    // empty values.
    if (v.telemetry)
        column->addWidget(new GpsTelemetrySections(v, m_clock.now(), std::nullopt, std::nullopt, body));

    QList<TelemetryLine> device;
    // The row starts as a dash and is overwritten while loading or once a figure is there. Only a
    // figure brings a color, chosen from the unrounded voltage: 12.64 is shown as "12.6 V" but
    // judged as 12.64.
    TelemetryLine battery{s({"Battery", "Батерия"}), dash, {}};
    if (m_batteryLoading)
        battery.value = loading;
    else if (m_battery) {
        battery.value = QString::number(*m_battery, 'f', 1) + u" V"_s;
        battery.color = gpsBatteryColor(*m_battery);
    }
    device.append(battery);
    if (present(v.deviceType))
        device.append({s({"Type", "Тип"}), *v.deviceType, {}});
    device.append({s({"Provider", "Доставчик"}), gpsProviderDisplayName(v.provider), {}});
    if (v.accountLabel)
        device.append({s({"Account", "Акаунт"}), *v.accountLabel, {}});
    add(materialIcon::router, {"Device Info", "Информация за устройство"}, device, "gps-vehicle-details-device");

    if (present(v.obdError3) || present(v.obdError7)) {
        QList<TelemetryLine> diagnostics;
        if (present(v.obdError3))
            diagnostics.append({s({"OBD Errors (Type 3)", "OBD грешки (Тип 3)"}), *v.obdError3, orange});
        if (present(v.obdError7))
            diagnostics.append({s({"OBD Errors (Type 7)", "OBD грешки (Тип 7)"}), *v.obdError7, orange});
        add(materialIcon::warning, {"Diagnostics", "Диагностика"}, diagnostics, "gps-vehicle-details-diagnostics");
    }
    // The body is stretched to fill the scroll area, so the spare height is collected here and the
    // sections stay together at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    m_building = false;
}

QCoro::Task<void> showVehicleTelemetryDialog(QWidget* parent, GpsVehicle vehicle, std::shared_ptr<GpsVehicleDetailReads> reads, Clock& clock)
{
    // The dialog belongs to `parent`, which may delete it while this coroutine waits. The QPointer
    // then reads as null and the clean-up below is skipped.
    QPointer<VehicleTelemetryDialog> dialog = new VehicleTelemetryDialog(std::move(vehicle), std::move(reads), clock, parent);
    auto closing = openAndAwait(dialog.data());
    co_await std::move(closing);
    if (dialog)
        dialog->deleteLater();
}

} // namespace quorvane
