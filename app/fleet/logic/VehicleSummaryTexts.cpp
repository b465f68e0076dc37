/*
 * Turns one vehicle's record, an optional live odometer and a given day into the display texts and
 * column counts of the vehicle summary. Small local helpers settle the locale, the dash for
 * missing values and the joined make, model and year, so the public functions agree on them. The
 * current day is passed in rather than read from a clock, so the results depend only on the
 * arguments.
 */
#include "fleet/logic/VehicleSummaryTexts.h"

#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckViewModels.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

namespace {
constexpr TextPair kMake{"Make/Brand", "Марка/Бранд"};
const QString kSummaryDash = QStringLiteral("—");

// The interface's locales (the shell's component locales; this library stays below the shell).
QLocale localeOf(Language language)
{
    return language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                                           : QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// An empty text counts as missing, so a field that was cleared shows the dash and not a blank.
QString orDash(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : kSummaryDash;
}

QString joinPresent(const Truck& vehicle)
{
    QStringList parts;
    if (vehicle.make && !vehicle.make->isEmpty())
        parts.append(*vehicle.make);
    if (vehicle.model && !vehicle.model->isEmpty())
        parts.append(*vehicle.model);
    if (vehicle.year)
        parts.append(QString::number(*vehicle.year));
    return parts.join(u" · ");
}
} // namespace

// Expects a finite figure, since rounding to a whole number has no defined result for NaN or
// infinity. 1234.5 rounds to 1235 and reads "1,235" in English.
QString formatKilometres(double km, Language language)
{
    return localeOf(language).toString(qint64(std::llround(km)));
}

QString formatShortDate(const QDate& date, Language language)
{
    // The quotes in the Bulgarian pattern keep "г." as literal text after the year.
    return localeOf(language).toString(
        date, language == Language::english ? QStringLiteral("d MMM yyyy") : QStringLiteral("d.MM.yyyy 'г.'"));
}

QString vehicleMakeModelYear(const Truck& vehicle)
{
    return joinPresent(vehicle);
}

QString vehicleSummarySubtitle(const Truck& vehicle, Language language)
{
    const QString facts = joinPresent(vehicle);
    const QString kind = (isTruck(vehicle) ? commonTexts::truck : commonTexts::trailer).pick(language);
    // The kind is there for every vehicle, so a record without make, model and year still reads
    // "Truck" or "Trailer", with no separator in front.
    return facts.isEmpty() ? kind : facts + u" · "_qs + kind;
}

VehicleOdometerReading vehicleOdometerReading(const Truck& vehicle, std::optional<double> gpsOdometerKm)
{
    // currentOdometerKm returns only the figure, not its source, so the condition under which the
    // GPS figure wins is tested again here. The two must stay in step, or a stored figure would be
    // marked live.
    const bool live = gpsOdometerKm && std::isfinite(*gpsOdometerKm) && *gpsOdometerKm >= 0;
    return {currentOdometerKm(vehicle, gpsOdometerKm), live};
}

int summaryTileColumns(int width)
{
    return width >= 1000 ? 4 : width >= 560 ? 2 : 1;
}

int factColumns(int width)
{
    return width >= 440 ? 3 : width >= 250 ? 2 : 1;
}

double flowItemWidth(int width, int columns, int gap)
{
    // There is one gap fewer than there are columns: 460 px in 3 columns with a gap of 10 gives
    // (460 - 20) / 3, about 146.67. The division is done in double to keep the fraction; columns
    // must be at least 1.
    return (width - (columns - 1) * gap) / double(columns);
}

QList<std::pair<QString, QString>> vehicleFactPairs(const Truck& vehicle, Language language)
{
    return {
        {fleetSharedTexts::plateNumber.pick(language), vehicle.plateNumber},
        {kMake.pick(language), orDash(vehicle.make)},
        {commonTexts::model.pick(language), orDash(vehicle.model)},
        {commonTexts::year.pick(language), vehicle.year ? QString::number(*vehicle.year) : kSummaryDash},
        {fleetSharedTexts::operatorText.pick(language), vehicle.workerName && !vehicle.workerName->isEmpty() ? *vehicle.workerName
                                                                                         : commonTexts::unassigned.pick(language)},
        {commonTexts::trailer.pick(language), orDash(vehicle.trailerPlateNumber)},
    };
}

NextFullServiceView nextFullServiceView(const TruckViewModel& model, std::optional<double> liveOdometerKm,
    const QDate& today, Language language)
{
    const bool english = language == Language::english;
    NextFullServiceView view;
    view.configured = model.nextFullServiceDueKm || model.nextFullServiceDueDate;
    const std::optional<double> current = currentOdometerKm(model.truck, liveOdometerKm);
    view.mileageUnavailable = !current;
    view.target = model.nextFullServiceDueKm ? formatKilometres(*model.nextFullServiceDueKm, language) + u" km"_qs : kSummaryDash;
    if (model.nextFullServiceDueKm && current) {
        const double left = *model.nextFullServiceDueKm - *current;
        // The sign is tested before rounding, and exactly on target still counts as left. Due at
        // 120,000 with 119,250 on the odometer gives 750, so "750 km left".
        view.kilometresOverdue = left < 0;
        const QString figure = formatKilometres(std::fabs(left), language);
        if (view.kilometresOverdue)
            view.kilometres = english ? figure + u" km overdue"_qs : u"Просрочени км: "_qs + figure;
        else
            view.kilometres = english ? figure + u" km left"_qs : u"Оставащи км: "_qs + figure;
    }
    if (model.nextFullServiceDueDate) {
        // The due moment is first turned into its calendar day in Sofia, so that whole days are
        // compared. Due on the 7th with today the 10th gives -3, shown as "3d overdue"; due today
        // gives 0 and is not overdue.
        const QDate due = sofiaCalendarDay(*model.nextFullServiceDueDate);
        view.dueDate = formatShortDate(due, language);
        const qint64 daysLeft = today.daysTo(due);
        view.dateOverdue = daysLeft < 0;
        if (view.dateOverdue)
            view.daysOverdue = QString::number(-daysLeft) + (english ? u"d overdue"_qs : u"д просрочие"_qs);
    } else {
        view.dueDate = kSummaryDash;
    }
    return view;
}

} // namespace quorvane
