/*
 * Draws the live GPS vehicles as a scrolling list of cards or, when one is selected, as that
 * vehicle's details with telemetry, work order and import button. The setters compare new input
 * with what is stored and rebuild the card only on a change. Taps travel the other way as signals,
 * and the view switches between list and details only when showVehicle is called. Open addresses
 * and the scroll position are kept in the browser card, because a rebuild replaces the widgets
 * that show them.
 */
#include "gps/ui/vehicle/GpsVehicleBrowser.h"
#include "core/ui/FilledButtonIcon.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/GpsTruckImportDialog.h"
#include "gps/ui/vehicle/GpsVehicleTelemetry.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

namespace {

// The tappable "Address: " line that expands to the whole address.
QWidget* addressRow(GpsVehicleInfoRows* rows, const QString& address, bool expanded, bool large, QWidget* parent)
{
    // A tap changes nothing here. It is passed on as the rows' addressToggled signal, and the
    // browser card flips the stored state and rebuilds, which creates this row again in its other
    // form.
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* row = new GpsTapArea(parent);
    row->setObjectName(u"gpsAddressRow"_s);
    // The object name in the selector keeps the tint on the row itself, so the label and the icon
    // inside don't each paint it again.
    if (expanded)
        row->setStyleSheet(u"QFrame#gpsAddressRow { background: %1; border-radius: 4px; }"_s.arg(cssColor(withAlpha(theme.scheme.surfaceVariant, 0.3))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* label = text(s({"Address: ", "Адрес: "}) + address, row, u"gpsAddressRowText"_s);
    styleText(label, large ? 14 : 12, QFont::Normal, muted(theme));
    // Collapsed, the address stays on one line. The Ignored policy drops the text's own width from
    // the layout, so a long address is cut at the row's edge instead of widening the card.
    if (!expanded) {
        label->setWordWrap(false);
        label->setMinimumWidth(0);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    layout->addWidget(label, 1);
    layout->addWidget(icon(expanded ? materialIcon::expandLess : materialIcon::expandMore, large ? 20 : 16, muted(theme), row));
    QObject::connect(row, &GpsTapArea::clicked, rows, &GpsVehicleInfoRows::addressToggled);
    return row;
}

// The work order's number, progress, next stop and customer on a card tinted with the primary colour.
QWidget* activeOrderCard(const Trip& trip, QWidget* parent)
{
    // The trip is read only while the card is being built. Nothing keeps a reference to it, so a
    // changed order needs a new card.
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* card = new QFrame(parent);
    card->setObjectName(u"gps-browser-active-order"_s);
    card->setStyleSheet(u"QFrame#gps-browser-active-order { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.primary, 0.10)), cssColor(withAlpha(theme.scheme.primary, 0.30))));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(icon(materialIcon::work, 16, theme.scheme.primary, card));
    QLabel* title = text(s({"Active Work Order", "Активна заявка"}), card);
    styleText(title, 13, QFont::DemiBold, theme.scheme.primary);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    QLabel* number = text(trip.tripNumber, card, u"gpsBrowserOrderNumber"_s);
    styleText(number, 14, QFont::Bold);
    column->addWidget(number);
    // One pass counts the finished activities and copies the first unfinished one in list order.
    // With done, open, done the count is 2/3 and the second activity is the next stop, even though
    // a later one is already finished.
    int completed = 0;
    std::optional<TripActivity> next;
    for (const TripActivity& activity : trip.activities) {
        if (activity.isCompleted)
            ++completed;
        else if (!next)
            next = activity;
    }
    const int total = int(trip.activities.size());
    auto* progressRow = new QHBoxLayout();
    auto* bar = new QProgressBar(card);
    bar->setObjectName(u"gpsBrowserOrderProgress"_s);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // The bar counts in thousandths, because whole activities would be too coarse a unit for a
    // smooth share. Integer division rounds down: 3 of 7 gives 3000 / 7 = 428.
    bar->setRange(0, 1000);
    // A trip without activities would divide by zero, so it shows an empty bar beside the text
    // 0/0.
    bar->setValue(total == 0 ? 0 : completed * 1000 / total);
    progressRow->addWidget(bar, 1);
    QLabel* count = text(QString::number(completed) + u'/' + QString::number(total), card, u"gpsBrowserOrderProgressText"_s);
    styleText(count, 12, QFont::Bold);
    progressRow->addWidget(count);
    column->addLayout(progressRow);
    // With every activity finished, or none at all, there is no next stop and both of its lines
    // are left out.
    if (next) {
        QLabel* nextLabel = text(s({"Next: ", "Следваща: "}) + tripActivityTypeLabel(s.language(), next->type), card, u"gpsBrowserOrderNext"_s);
        styleText(nextLabel, 12, QFont::DemiBold);
        column->addWidget(nextLabel);
        QLabel* address = text(next->address, card, u"gpsBrowserOrderNextAddress"_s);
        styleText(address, 12, QFont::Normal, muted(theme));
        limitLines(address, 2);
        column->addWidget(address);
    }
    // A name can be present and still not be fit to show: displayableCustomerName then returns
    // nothing and the line is left out, rather than appearing with an empty value.
    if (trip.customerName) {
        const std::optional<QString> customer = displayableCustomerName(trip.customerName);
        if (customer) {
            QLabel* customerLabel = text(s({"Customer: ", "Клиент: "}) + *customer, card, u"gpsBrowserOrderCustomer"_s);
            styleText(customerLabel, 12, QFont::Normal);
            column->addWidget(customerLabel);
        }
    }
    return card;
}

} // namespace

QColor gpsVehicleAccentColor(const AppTheme& theme, GpsProvider provider)
{
    if (provider == GpsProvider::rangeGps)
        return theme.scheme.primary;
    // A theme may leave the tertiary colour unset. An invalid QColor would give the chip and the
    // detail box no usable accent, so the secondary colour steps in.
    return theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
}

QString rangeGpsMetricsText(Language language, const GpsVehicle& v)
{
    // The empty text is also the signal to the list that it should add neither the metrics line
    // nor the gap above it.
    if (v.provider != GpsProvider::rangeGps)
        return {};
    const bool en = language == Language::english;
    // Parts are collected first and joined last, so a missing value leaves no stray separator. A
    // level of 56.4 % and a temperature of 88.6 with no CAN speed give "Fuel 56% • Temp 89°C".
    QStringList items;
    // The percentage from telemetry wins over the litres of the vehicle itself, so the line has
    // one fuel figure at most. Litres appear only when telemetry or its level is missing.
    if (v.telemetry && v.telemetry->fuelLevelPercent)
        items.append((en ? u"Fuel "_s : u"Гориво "_s) + QString::number(std::round(*v.telemetry->fuelLevelPercent), 'f', 0) + u'%');
    else if (v.fuel)
        items.append(formatSpaceGroupedNumber(*v.fuel, 0) + (en ? u" L"_s : u" л"_s));
    // Presence is tested, not the value, so a temperature of 0 is still listed.
    if (v.temperature1)
        items.append((en ? u"Temp "_s : u"Темп. "_s) + QString::number(std::round(*v.temperature1), 'f', 0) + u"°C"_s);
    if (v.telemetry && v.telemetry->canSpeedKmh)
        items.append((en ? u"CAN Speed "_s : u"CAN скорост "_s) + QString::number(std::round(*v.telemetry->canSpeedKmh), 'f', 0) + (en ? sharedTexts::kmPerHour.english() : sharedTexts::kmPerHour.bulgarian()));
    return items.join(u" • "_s);
}

QWidget* gpsVehicleHeader(const GpsVehicle& vehicle, const QColor& accent, bool listSize, QWidget* parent)
{
    // listSize chooses between the two forms: a smaller name of up to four lines, aligned to the
    // top, for the list, and a larger one of up to two lines, centred beside the badges, for the
    // details.
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* header = new QWidget(parent);
    header->setObjectName(u"gpsVehicleHeader"_s);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* name = text(gpsVehicleShownName(vehicle, s.language()), header, u"gpsVehicleHeaderName"_s);
    styleText(name, listSize ? 16 : 22, QFont::Bold);
    limitLines(name, listSize ? 4 : 2);
    // The name takes all the stretch, so the column of chips keeps its natural width at the right
    // and a long name wraps instead of pushing it out.
    row->addWidget(name, 1, listSize ? Qt::AlignTop : Qt::AlignVCenter);
    auto* side = new QVBoxLayout();
    side->setSpacing(0);
    auto* chip = new QFrame(header);
    chip->setObjectName(u"gpsVehicleProviderChip"_s);
    chip->setStyleSheet(u"QFrame#gpsVehicleProviderChip { background: %1; border-radius: 6px; }"_s.arg(cssColor(accent)));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 2, 8, 2);
    QLabel* provider = text(gpsProviderDisplayName(vehicle.provider), chip, u"gpsVehicleProviderChipText"_s);
    provider->setWordWrap(false);
    styleText(provider, 11, QFont::DemiBold, theme.scheme.onPrimary);
    chipRow->addWidget(provider);
    side->addWidget(chip, 0, Qt::AlignRight);
    // The account label is left out of the list even when the vehicle has one, which keeps the
    // right column of a list card to two badges.
    if (!listSize && vehicle.accountLabel) {
        side->addSpacing(4);
        QLabel* account = text(*vehicle.accountLabel, header, u"gpsVehicleAccountLabel"_s);
        account->setAlignment(Qt::AlignRight);
        styleText(account, 11, QFont::Medium, accent);
        side->addWidget(account, 0, Qt::AlignRight);
    }
    side->addSpacing(6);
    // One status colour drives the whole badge: 15 % for the fill, 30 % for the border and full
    // strength for the text, so the three cannot drift apart.
    const QColor statusColor = gpsVehicleStatusColor(vehicle);
    auto* status = new QFrame(header);
    status->setObjectName(u"gpsVehicleStatusBadge"_s);
    status->setStyleSheet(u"QFrame#gpsVehicleStatusBadge { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        cssColor(withAlpha(statusColor, 0.15)), cssColor(withAlpha(statusColor, 0.30))));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(8, 2, 8, 2);
    QLabel* statusText = text(gpsVehicleStatusLabel(s.language(), vehicle).toUpper(), status, u"gpsVehicleStatusBadgeText"_s);
    statusText->setWordWrap(false);
    styleText(statusText, 11, QFont::Bold, statusColor);
    // The spacing is added to the font that styleText has already set. Starting from the label's
    // current font keeps that size and weight, so this step has to come after the styling.
    QFont spaced = statusText->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    statusText->setFont(spaced);
    statusRow->addWidget(statusText);
    side->addWidget(status, 0, Qt::AlignRight);
    row->addLayout(side);
    return header;
}

GpsVehicleInfoRows::GpsVehicleInfoRows(GpsVehicle vehicle, bool addressExpanded, bool detailed, QWidget* parent)
    : GpsRebuildingView(parent), m_vehicle(std::move(vehicle)), m_expanded(addressExpanded), m_detailed(detailed)
{
    // The members are set in the initialiser list before rebuild runs, since build reads all three
    // of them. They are not changed afterwards: other data or another address state needs a new
    // object.
    setObjectName(u"gpsVehicleInfoRows"_s);
    rebuild();
}

void GpsVehicleInfoRows::build()
{
    const AppTheme& th = theme();
    const GpsVehicle& v = m_vehicle;
    const int size = m_detailed ? 14 : 12;
    column()->setSpacing(m_detailed ? 4 : 1);
    // Captures by reference, which is sound because the lambda is used only inside this call.
    // Without a colour argument it passes an invalid QColor on to styleText.
    const auto line = [&](const QString& value, const QString& key, const QColor& color = {}, int weight = QFont::Normal) {
        QLabel* label = text(value, this, key);
        styleText(label, size, weight, color);
        column()->addWidget(label);
    };
    // Tests whether the state is known, not whether the ignition is on. A known "off" still gets
    // its line, in red instead of green, while an unknown state gets none.
    if (v.ignition)
        line(t({"Ignition: ", "Запалване: "}) + gpsIgnitionText(strings().language(), v.ignition), u"gpsInfoIgnition"_s,
            *v.ignition ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36), QFont::Medium);
    // This line and the ones below appear only for values the vehicle has. A known zero counts as
    // a value, so an empty tank is shown as 0 and not hidden.
    if (v.fuel)
        line(t({"Fuel Left: ", "Остатъчно гориво: "}) + formatSpaceGroupedNumber(*v.fuel, 1) + t({" L", " л"}), u"gpsInfoFuel"_s);
    if (v.odometerKm)
        line(t({"Odometer: ", "Километраж: "}) + formatSpaceGroupedNumber(*v.odometerKm, 0) + t({" km", " км"}), u"gpsInfoOdometer"_s);
    if (v.speed)
        line(t({"Speed: ", "Скорост: "}) + QString::number(*v.speed, 'f', 1) + t({" km/h", " км/ч"}), u"gpsInfoSpeed"_s);
    if (v.temperature1)
        line(t({"Engine Temp: ", "Темп. на двигателя: "}) + QString::number(*v.temperature1, 'f', 1) + u'C', u"gpsInfoEngineTemp"_s);
    // The row's signal is this object's own addressToggled, so the owner needs no access to the
    // row, which is replaced with the rest.
    if (v.address) {
        column()->addWidget(addressRow(this, *v.address, m_expanded, m_detailed, this));
        column()->addSpacing(m_detailed ? 4 : 1);
    }
    // The coordinates have no condition, so this line is there even for a vehicle without any of
    // the optional values.
    auto* coordinates = new QWidget(this);
    coordinates->setObjectName(u"gpsInfoCoordinates"_s);
    auto* row = new QHBoxLayout(coordinates);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The same string is shown and copied, so the clipboard holds exactly the pair on screen,
    // without the translated "Coordinates: " in front.
    const QString pair = gpsCoordinateText(v.position);
    QLabel* label = text(t({"Coordinates: ", "Координати: "}) + pair, coordinates, u"gpsInfoCoordinatesText"_s);
    label->setWordWrap(false);
    // In a narrow card the text gives way and the copy button keeps its place, because the label's
    // own width no longer counts in the layout.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    styleText(label, size, QFont::Normal, muted(th));
    row->addWidget(label, 1);
    QToolButton* copy = iconToolButton(u"gpsInfoCopyCoordinates"_s, materialIcon::contentCopy, th.scheme.primary, t(gpsSharedTexts::copyCoordinatesToClipboard), coordinates);
    copy->setIconSize(QSize(m_detailed ? 18 : 16, m_detailed ? 18 : 16));
    fixToolButtonSize(copy, m_detailed ? QSize(26, 26) : QSize(22, 22));
    // The list copies without a message.
    connect(copy, &QToolButton::clicked, this, [pair] { QApplication::clipboard()->setText(pair); });
    row->addWidget(copy);
    column()->addWidget(coordinates);
}

GpsVehicleBrowserCard::GpsVehicleBrowserCard(ImportVehicle importVehicle, Clock& clock, QWidget* parent)
    : GpsRebuildingView(parent), m_importVehicle(std::move(importVehicle)), m_clock(clock)
{
    // The clock is held by reference and must outlive the card. The import function may be empty:
    // the card still works, with its import button disabled.
    setObjectName(u"gpsVehicleBrowserCard"_s);
    rebuild();
}

// The dashboard hands the card its inputs at every live refresh: only a change builds it again, so
// that a list scrolled down stays where it is.
void GpsVehicleBrowserCard::setVehicles(QList<GpsVehicle> vehicles)
{
    // List comparison includes the order, so the same vehicles in another order also rebuild the
    // card. That holds while details are shown too, where the header still displays the count.
    if (vehicles == m_vehicles)
        return;
    m_vehicles = std::move(vehicles);
    rebuild();
}

void GpsVehicleBrowserCard::showVehicle(std::optional<GpsVehicle> vehicle)
{
    // Newer data for the same vehicle passes this test and rebuilds, but its key is unchanged, so
    // the scroll position survives. Only another vehicle, or a switch between list and details,
    // goes back to the top.
    if (vehicle == m_selected)
        return;
    // The list and a vehicle's details each start at their top.
    if (!vehicle || !m_selected || vehicle->key() != m_selected->key())
        m_scrollValue = 0;
    // The scroll value has to be settled before this point, as it needs the old selection for the
    // comparison and rebuild restores whatever is stored.
    m_selected = std::move(vehicle);
    rebuild();
}

void GpsVehicleBrowserCard::setActiveWorkOrder(std::optional<Trip> trip)
{
    // Two empty values compare equal, so repeated calls without an order cost nothing.
    if (trip == m_activeWorkOrder)
        return;
    m_activeWorkOrder = std::move(trip);
    rebuild();
}

void GpsVehicleBrowserCard::setDaySummary(std::optional<qint64> drivingMinutes, std::optional<Instant> workPeriodStart)
{
    // Both values are compared together and stored before the single rebuild, so the telemetry
    // sections never see a new driving time beside an old period start.
    if (drivingMinutes == m_drivingMinutes && workPeriodStart == m_workPeriodStart)
        return;
    m_drivingMinutes = drivingMinutes;
    m_workPeriodStart = workPeriodStart;
    rebuild();
}

void GpsVehicleBrowserCard::toggleAddress(const QString& vehicleId)
{
    // A vehicle not yet in the table counts as collapsed, so its first tap stores true. The state
    // is kept by vehicle id and is therefore shared by the list and the details of the same
    // vehicle.
    m_expandedById[vehicleId] = !m_expandedById.value(vehicleId, false);
    rebuild();
}

void GpsVehicleBrowserCard::runImport()
{
    // m_importing turns away further clicks while one import is under way, so a double click
    // starts it only once.
    if (!m_selected || m_importing || !m_importVehicle)
        return;
    m_importing = true;
    QPointer<GpsVehicleBrowserCard> self(this);
    // The task works on its own copies of the vehicle and the function. The selection may change
    // or be cleared while the import waits, and the message must still name the vehicle it began
    // with.
    startOwnedTask(this, u"gpsBrowserImport"_s, [self, vehicle = *m_selected, importVehicle = m_importVehicle]() -> QCoro::Task<void> {
        bool created = false;
        // An exception ends like a cancelled import, with no message. Catching it here also makes
        // sure that the code below runs and clears m_importing.
        try {
            created = co_await importVehicle(vehicle);
        } catch (...) {
            created = false;
        }
        // The card can be destroyed during the wait, so the guarded pointer is checked before any
        // member is touched.
        if (!self)
            co_return;
        // Cleared before the test of the result, so a cancelled or failed import can be started
        // again.
        self->m_importing = false;
        if (!created)
            co_return;
        const QString message = vehicle.plate + self->t({" imported to Fleet", " е импортиран в автопарка"});
        if (MessageHost* host = MessageHost::of(self.data()))
            host->showMessage(message, MessageHost::Tone::success);
    });
}

void GpsVehicleBrowserCard::build()
{
    // The header stays outside the scroll area and remains in view. Below it the body is filled
    // with either the list or the details, and the scroll position is restored last.
    const AppTheme& th = theme();
    auto* header = new QWidget(this);
    header->setObjectName(u"gpsVehicleBrowserHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->setSpacing(8);
    // The back button only emits backRequested. The selection stays until showVehicle is called
    // without a vehicle.
    if (m_selected) {
        QToolButton* back = iconToolButton(u"gpsVehicleBrowserBack"_s, materialIcon::arrowBack, th.scheme.onSurface, QString(), header);
        connect(back, &QToolButton::clicked, this, &GpsVehicleBrowserCard::backRequested);
        headerRow->addWidget(back);
    } else {
        headerRow->addWidget(icon(materialIcon::list, 20, th.scheme.primary, header));
    }
    QLabel* title = text(m_selected ? gpsVehicleShownName(*m_selected, AppStrings::of(this).language()) : t({"Vehicle Details", "Детайли за превозното средство"}), header,
        u"gpsVehicleBrowserTitle"_s);
    // Beside the count the title has what is left of a narrow card: it takes a second line there
    // rather than running under the count.
    title->setWordWrap(true);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    styleText(title, 16, QFont::Bold);
    headerRow->addWidget(title, 1);
    QLabel* count = text(QString::number(m_vehicles.size()) + t({" vehicles", " превозни средства"}), header, u"gpsVehicleBrowserCount"_s);
    count->setWordWrap(false);
    styleText(count, 12, QFont::Medium, muted(th));
    headerRow->addWidget(count);
    column()->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"gpsVehicleBrowserBody"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 8, 16, 16);
    bodyColumn->setSpacing(8);

    if (!m_selected) {
        for (const GpsVehicle& vehicle : m_vehicles) {
            auto* card = new GpsTapArea(body);
            outlineFrame(card, u"gps-vehicle-list-card-"_s + vehicle.id, th.scheme.outlineVariant, 8);
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(16, 16, 16, 16);
            cardColumn->setSpacing(0);
            cardColumn->addWidget(gpsVehicleHeader(vehicle, gpsVehicleAccentColor(th, vehicle.provider), true, card));
            if (vehicle.name.size() > 10)
                cardColumn->addSpacing(4);
            // The rows are told their address state at construction, read from the card's table by
            // id, which is how an opened address survives the next live refresh.
            auto* rows = new GpsVehicleInfoRows(vehicle, addressExpanded(vehicle.id), false, card);
            // The id is copied, since the loop's reference to the vehicle ends long before a tap
            // can arrive.
            connect(rows, &GpsVehicleInfoRows::addressToggled, this, [this, id = vehicle.id] { toggleAddress(id); });
            cardColumn->addWidget(rows);
            const QString metrics = rangeGpsMetricsText(strings().language(), vehicle);
            if (!metrics.isEmpty()) {
                cardColumn->addSpacing(4);
                QLabel* metricsLabel = text(metrics, card, u"gpsRangeGpsMetricsLine"_s);
                metricsLabel->setWordWrap(false);
                metricsLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                styleText(metricsLabel, 12, QFont::Normal, muted(th));
                cardColumn->addWidget(metricsLabel);
            }
            // The handler holds its own copy of the vehicle, so the signal doesn't depend on
            // m_vehicles still having the same contents.
            connect(card, &GpsTapArea::clicked, this, [this, vehicle] { emit vehicleSelected(vehicle); });
            bodyColumn->addWidget(card);
        }
    } else {
        const GpsVehicle& vehicle = *m_selected;
        auto* backLink = new GpsTapArea(body);
        backLink->setObjectName(u"gpsVehicleBrowserBackLink"_s);
        auto* backRow = new QHBoxLayout(backLink);
        backRow->setContentsMargins(0, 4, 0, 4);
        backRow->addWidget(icon(materialIcon::arrowBack, 16, th.scheme.primary, backLink));
        QLabel* backText = text(t({"Back to all vehicles", "Обратно към всички превозни средства"}), backLink);
        styleText(backText, 13, QFont::DemiBold, th.scheme.primary);
        backRow->addWidget(backText, 1);
        connect(backLink, &GpsTapArea::clicked, this, &GpsVehicleBrowserCard::backRequested);
        bodyColumn->addWidget(backLink);
        const QColor accent = gpsVehicleAccentColor(th, vehicle.provider);
        auto* box = new QFrame(body);
        box->setObjectName(u"gpsVehicleBrowserDetail"_s);
        box->setStyleSheet(u"QFrame#gpsVehicleBrowserDetail { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            cssColor(withAlpha(accent, 0.10)), cssColor(withAlpha(accent, 0.30))));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(16, 16, 16, 16);
        boxColumn->setSpacing(0);
        boxColumn->addWidget(gpsVehicleHeader(vehicle, accent, false, box));
        if (vehicle.name.size() > 10)
            boxColumn->addSpacing(4);
        auto* rows = new GpsVehicleInfoRows(vehicle, addressExpanded(vehicle.id), true, box);
        connect(rows, &GpsVehicleInfoRows::addressToggled, this, [this, id = vehicle.id] { toggleAddress(id); });
        boxColumn->addWidget(rows);
        // The sections get the time of this build and both day values. Without telemetry they are
        // left out together, so the day summary has no place to appear.
        if (vehicle.telemetry) {
            boxColumn->addSpacing(12);
            boxColumn->addWidget(new GpsTelemetrySections(vehicle, m_clock.now(), m_drivingMinutes, m_workPeriodStart, box));
        }
        bodyColumn->addWidget(box);
        if (m_activeWorkOrder)
            bodyColumn->addWidget(activeOrderCard(*m_activeWorkOrder, body));
        bodyColumn->addWidget(hairline(body, th.scheme.outlineVariant));
        // Without an import function the button is shown but disabled. runImport checks for the
        // function again before it calls it.
        QPushButton* import = variantButton(u"gpsVehicleBrowserImport"_s, t({"Import to Fleet", "Импортирай в автопарка"}), "filled", body);
        import->setIcon(filledButtonIconOf(materialIcon::addLocation, th.scheme, 18));
        import->setEnabled(static_cast<bool>(m_importVehicle));
        connect(import, &QPushButton::clicked, this, &GpsVehicleBrowserCard::runImport);
        bodyColumn->addWidget(import);
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // body.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // A card built again keeps the place the user scrolled to, once its body has its height.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Registered before the handlers are connected. A bar from an earlier build may still report
    // changes while it goes away, and the comparison below keeps those from overwriting the stored
    // position.
    m_scrollBar = bar;
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (bar == m_scrollBar)
            m_scrollValue = value;
    });
    // A new body has no height at first. With 300 stored, a maximum of 0 leaves the bar alone, and
    // once the maximum reaches 500 the bar is set to 300.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_scrollValue <= maximum && bar->value() != m_scrollValue)
            bar->setValue(m_scrollValue);
    });
    column()->addWidget(scroll, 1);
}

QCoro::Task<bool> importGpsVehicleToFleet(QWidget* parent, GpsVehicle vehicle, std::function<QCoro::Task<bool>(QString plate)> plateExists,
    std::function<QCoro::Task<Truck>(VehicleValues)> createTruck)
{
    // Not a coroutine itself: the arguments are moved straight into the dialog's task, and that
    // task is returned to the caller to await.
    return showGpsTruckImportDialog(parent, std::move(vehicle), std::move(plateExists), std::move(createTruck));
}

} // namespace quorvane
