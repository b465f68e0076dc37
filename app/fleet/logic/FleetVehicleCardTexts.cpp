/*
 * Builds the texts and status flags of one grid card from a TruckViewModel, the availability, the
 * language and a given time. fleetVehicleCardTexts fills the facts, GPS state and status first,
 * and returns early when there is no maintenance to show. Otherwise it picks one warning and words
 * it through the title and description functions. Those two recognise fixed English phrases and
 * pass anything else through unchanged, so a reworded phrase at its source would appear
 * untranslated.
 */
#include "fleet/logic/FleetVehicleCardTexts.h"

#include "fleet/logic/FleetAvailabilityViews.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace quorvane {

namespace {

// The TextPair parameter lets callers write a braced pair of texts in place.
QString pick(Language language, const TextPair& pair)
{
    return pair.pick(language);
}

// The due date is kept as midnight UTC of its calendar day.
QString dateText(const Instant& instant)
{
    // The date must be taken in UTC: midnight UTC on 5 March is still 4 March in a zone behind
    // UTC, and the card would show a day too early.
    return instant.toUtc().toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The checks run from link to vehicle to sample time to age, and each relies on the ones before
// it. The age can only be computed once a sample time is known to exist.
QString gpsLinkStateLabel(Language language, const Instant& now, bool linked, bool hasGpsVehicle,
    const std::optional<Instant>& sampleAt)
{
    if (!linked) {
        return pick(language, hasGpsVehicle ? TextPair{"Match available · link required", "Намерено съвпадение · свържете GPS"}
                                            : TextPair{"Not linked", "Няма GPS връзка"});
    }
    if (!hasGpsVehicle)
        return pick(language, {"Linked · no live data", "Свързан · няма текущи данни"});
    if (!sampleAt)
        return pick(language, {"Linked · sample time unavailable", "Свързан · неизвестно време на данните"});
    // Both in UTC: a sample tagged with local wall time is the same instant.
    const double age = double(now.toUtc().microsSinceEpoch() - sampleAt->toUtc().microsSinceEpoch()) / 1e6;
    // The age is in seconds with its fraction, and both bounds count as recent: 300 is recent,
    // 300.5 is stale. A negative age is a sample stamped ahead of `now`, accepted up to a minute
    // to absorb clock differences.
    if (age < -60 || age > 300)
        return pick(language, {"Linked · stale data", "Свързан · стари данни"});
    return pick(language, {"Linked · recent data", "Свързан · актуални данни"});
}

QString maintenanceWarningTitleLabel(Language language, const MaintenanceWarning& warning)
{
    static const struct {
        const char* title;
        TextPair label;
    } known[] = {{"Service", {"Service", "Сервиз"}}, {"Oil Change", {"Oil change", "Смяна на масло"}},
        {"Tire Rotation", {"Tire Rotation", "Ротация на гуми"}}, {"Brake Inspection", {"Brake Inspection", "Проверка на спирачки"}},
        {"Air Filter", {"Air filter", "Въздушен филтър"}}, {"Fuel Filter", {"Fuel filter", "Горивен филтър"}},
        {"Transmission Service", {"Transmission Service", "Обслужване на скоростна кутия"}},
        {"Coolant Flush", {"Coolant Flush", "Промиване на охладителна течност"}},
        {"Full Service", {"Full Service", "Пълно обслужване"}}, {"Custom", {"Custom", "Персонализирано"}}};
    // The comparison is exact and case-sensitive, so "Oil change" with a small c is not found and
    // is returned as it came.
    for (const auto& entry : known) {
        if (warning.title == QLatin1String(entry.title))
            return entry.label.pick(language);
    }
    return warning.title;
}

// Translates each part on its own and joins them again with the same separator. In Bulgarian
// "Overdue by 1200 km · 3 days overdue" becomes "Просрочено с 1200 км · Просрочено с 3 дни". A
// part that no pattern matches stays as it is.
QString maintenanceWarningDescriptionLabel(Language language, const QString& description)
{
    if (description.isEmpty())
        return {};
    // The patterns are anchored at both ends, so "3 days overdue" cannot be taken for the plain
    // "days" form whatever their order. Being static, they are constructed once and not for every
    // card.
    static const struct {
        QRegularExpression pattern;
        TextPair form; // "%1" is the number
        TextPair one;  // the form for 1, where the noun takes another
    } forms[] = {{QRegularExpression(QStringLiteral("^Overdue by (\\d+) km$")), {"Overdue by %1 km", "Просрочено с %1 км"}, {}},
        {QRegularExpression(QStringLiteral("^Due in (\\d+) km$")), {"Due in %1 km", "Остават %1 км"}, {}},
        {QRegularExpression(QStringLiteral("^(\\d+) days overdue$")), {"%1 days overdue", "Просрочено с %1 дни"},
            {"%1 day overdue", "Просрочено с %1 ден"}},
        {QRegularExpression(QStringLiteral("^(\\d+) days$")), {"%1 days", "%1 дни"}, {"%1 day", "%1 ден"}}};
    QStringList parts = description.split(QStringLiteral(" · "));
    for (QString& part : parts) {
        for (const auto& form : forms) {
            const QRegularExpressionMatch match = form.pattern.match(part);
            if (match.hasMatch()) {
                // Only the day forms have a wording for 1, so "1 days overdue" reads "1 day
                // overdue". The captured digits are inserted as text; a run too long for
                // toLongLong converts to 0 and takes the general form.
                const bool one = match.captured(1).toLongLong() == 1 && *form.one.en;
                part = (one ? form.one : form.form).pick(language).arg(match.captured(1));
                break;
            }
        }
    }
    return parts.join(QStringLiteral(" · "));
}

FleetVehicleCardTexts fleetVehicleCardTexts(const TruckViewModel& model, FleetAvailability availability, const Instant& now,
    Language language)
{
    const Truck& truck = model.truck;
    FleetVehicleCardTexts texts;
    texts.plate = truck.plateNumber;
    // Absent facts are left out before joining, so no doubled blanks appear.
    QStringList facts;
    if (truck.make)
        facts.append(*truck.make);
    if (truck.model)
        facts.append(*truck.model);
    if (truck.year)
        facts.append(QString::number(*truck.year));
    texts.subtitle = facts.join(u' ');
    // The view model's "Unassigned" stands for no driver and is the only operator text translated;
    // names pass through.
    texts.operatorText = model.operatorName == u"Unassigned" ? pick(language, {"Unassigned", "Неназначени"}) : model.operatorName;
    // hasMileage decides, not the number, so a real reading of 0 shows as "0 km".
    texts.mileage = model.hasMileage ? QString::number(qint64(std::llround(model.mileage))) + QStringLiteral(" km") : QStringLiteral("—");
    texts.gps = gpsLinkStateLabel(language, now, model.hasGpsLink, model.hasGpsMatch, model.gpsSampleAt);
    texts.gpsMatched = model.hasGpsMatch;
    texts.availability = fleetAvailabilityLabel(availability, language);
    texts.trailerPlate = truck.trailerPlateNumber.value_or(QString());
    // The date appears only beside a due reading. A service known by date alone leaves
    // nextFullService unset.
    if (model.nextFullServiceDueKm) {
        QString service = QString::number(qint64(std::llround(*model.nextFullServiceDueKm))) + QStringLiteral(" km");
        if (model.nextFullServiceDueDate)
            service += QStringLiteral(" · ") + dateText(*model.nextFullServiceDueDate);
        texts.nextFullService = service;
    }

    const QList<MaintenanceWarning>& warnings = model.warnings;
    texts.anyAlert = std::any_of(warnings.begin(), warnings.end(), [](const MaintenanceWarning& warning) {
        return warning.status == MaintenanceStatus::alert;
    });
    // An alert wins even when data or mileage is missing. The ok status needs maintenance data, at
    // least one warning entry and a mileage.
    if (texts.anyAlert)
        texts.status = FleetCardStatus::alert;
    else if (!model.hasMaintenanceData || warnings.isEmpty() || !model.hasMileage)
        texts.status = FleetCardStatus::unknown;
    else
        texts.status = FleetCardStatus::ok;

    // Missing mileage is not tested here, so a card can have unknown status and still show its
    // warning line.
    texts.needsData = warnings.isEmpty() || !model.hasMaintenanceData;
    if (texts.needsData)
        return texts;
    const auto alert = std::find_if(warnings.begin(), warnings.end(), [](const MaintenanceWarning& warning) {
        return warning.status == MaintenanceStatus::alert;
    });
    // The first alert in list order, or else the first warning; the return above guarantees that
    // one exists. With three warnings of which the second is the alert, the second is shown and
    // the count says 3.
    const MaintenanceWarning& shown = alert != warnings.end() ? *alert : warnings.first();
    if (warnings.size() > 1) {
        texts.warningCount = QString::number(warnings.size()) + pick(language, {" maintenance items", " елемента за поддръжка"});
        texts.showMoreHint = true;
    }
    texts.warningLine = maintenanceWarningTitleLabel(language, shown) + QStringLiteral(": ")
        + maintenanceWarningDescriptionLabel(language, shown.description);
    texts.warningLineAlert = shown.status == MaintenanceStatus::alert;
    return texts;
}

double fleetGridCardHeight(double scaledFourteenPixels)
{
    // At 14 the height is 295, and at 16 it is 295 + 14 * 2 = 323.
    return 295 + 14 * (scaledFourteenPixels - 14);
}

} // namespace quorvane
