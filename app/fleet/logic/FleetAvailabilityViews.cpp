/*
 * Builds the text and numbers shown for fleet availability from a FleetOperationsSnapshot, in the
 * requested language. The label helpers at the top translate enum values and stored strings, and
 * the larger builders reuse them, so a status reads the same in the truck panel and in the
 * attention tiles. truckAvailabilityText gathers what concerns one truck, while
 * fleetAvailabilityCounts and fleetAttentionItems go through a list of trucks against the same
 * snapshot. Nothing is kept between calls: each function depends only on its arguments.
 */
#include "core/util/SofiaTime.h"
#include "fleet/logic/FleetAvailabilityViews.h"

#include <QHash>
#include <QSet>
#include <QStringView>

#include <initializer_list>

namespace quorvane {

namespace {

// Two decimals with a dot whatever the system locale, so 1234.5 gives "1234.50". The callers put
// the euro sign in front themselves.
QString euros(std::optional<double> amount)
{
    return amount ? QString::number(*amount, 'f', 2) : QStringLiteral("—");
}

struct StoredValueLabel {
    QStringView stored;
    TextPair label;
};

// The label of a stored value; "Unavailable" for a value not listed.
QString storedValueLabel(const QString& value, std::initializer_list<StoredValueLabel> labels, Language language)
{
    // The comparison is exact and case-sensitive: "major" finds its label, while "Major" falls
    // through to the fallback below.
    for (const StoredValueLabel& entry : labels) {
        if (value == entry.stored)
            return entry.label.pick(language);
    }
    return TextPair{"Unavailable", "Няма данни"}.pick(language);
}

} // namespace

QString fleetAvailabilityLabel(FleetAvailability availability, Language language)
{
    switch (availability) {
    case FleetAvailability::available:
        return TextPair{"Available", "В готовност"}.pick(language);
    case FleetAvailability::inWorkshop:
        return TextPair{"In workshop", "В сервиз"}.pick(language);
    case FleetAvailability::outOfService:
        return TextPair{"Out of service", "Извън експлоатация"}.pick(language);
    // Leaves the switch for the shared return below, which also answers a value outside the
    // enumerators.
    case FleetAvailability::unknown:
        break;
    }
    return TextPair{"Unavailable", "Няма данни"}.pick(language);
}

QString defectSeverityLabel(const QString& severity, Language language)
{
    return storedValueLabel(severity,
        {
            {u"minor", {"Minor", "Незначителен"}},
            {u"major", {"Major", "Сериозен"}},
            {u"critical", {"Critical · blocks dispatch", "Критичен · спира изпращането"}},
        },
        language);
}

QString maintenanceStatusLabel(const QString& status, Language language)
{
    return storedValueLabel(status,
        {
            {u"planned", {"Planned", "Планиран"}},
            {u"in_progress", {"In progress", "В процес"}},
            {u"completed", {"Completed", "Завършен"}},
            {u"cancelled", {"Cancelled", "Отменен"}},
        },
        language);
}

QString fleetTimeText(const std::optional<Instant>& time)
{
    return time ? sofiaWallDateTime(*time).toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("—");
}

QStringList repairJobLines(const FleetRepairJob& job, Language language)
{
    QStringList lines;
    if (job.serviceProvider && !job.serviceProvider->isEmpty())
        lines.append(*job.serviceProvider);
    if (job.expectedReturnAt)
        lines.append(TextPair{"Expected return", "Очаквано връщане"}.pick(language) + QStringLiteral(": ") + fleetTimeText(job.expectedReturnAt));
    if (job.appointmentAt)
        lines.append(TextPair{"Workshop appointment", "Час за ремонт"}.pick(language) + QStringLiteral(": ") + fleetTimeText(job.appointmentAt));
    // approvedAt decides between this line and the next: a job shows at most one of them. An
    // approved job shows its budget even when requiresApproval is false, and a job that neither
    // needs approval nor has it shows neither line.
    if (job.requiresApproval && !job.approvedAt)
        lines.append(TextPair{"Awaiting budget approval", "Очаква одобрение на бюджета"}.pick(language));
    // The approval date is what is tested, not the amount, so an approval without a budget reads
    // "€—". The estimate below is tested itself and therefore never shows the dash.
    if (job.approvedAt)
        lines.append(TextPair{"Budget approved", "Бюджетът е одобрен"}.pick(language) + QStringLiteral(": €") + euros(job.approvedBudget));
    if (job.estimatedCost)
        lines.append(TextPair{"Estimated Cost", "Прогн. цена"}.pick(language) + QStringLiteral(": €") + euros(job.estimatedCost));
    return lines;
}

TruckAvailabilityText truckAvailabilityText(const FleetOperationsSnapshot& snapshot, const QString& truckId, Language language)
{
    TruckAvailabilityText text;
    // Only the first state of the truck is used, because the loop stops at it. A truck without a
    // state keeps the default availability, unknown, and gets no reason or return line.
    for (const FleetVehicleState& state : snapshot.states) {
        if (state.truckId != truckId)
            continue;
        text.availability = state.state;
        if (state.reason && !state.reason->isEmpty())
            text.stateLines.append(*state.reason);
        if (state.expectedReturnAt)
            text.stateLines.append(TextPair{"Expected return", "Очаквано връщане"}.pick(language) + QStringLiteral(": ")
                + fleetTimeText(state.expectedReturnAt));
        break;
    }
    const QList<FleetDowntime> downtime = snapshot.downtimeOf(truckId);
    // first() must not be called on an empty list, hence the test. Only the start of the first
    // entry is shown, so the order downtimeOf returns decides which downtime that is.
    if (!downtime.isEmpty())
        text.stateLines.append(TextPair{"Downtime", "Престой"}.pick(language) + QStringLiteral(": ") + fleetTimeText(downtime.first().startedAt));
    const QList<FleetInspection> inspections = snapshot.inspectionsOf(truckId);
    if (inspections.isEmpty()) {
        text.inspection = TextPair{"No recorded inspection", "Няма записана проверка"}.pick(language);
    } else {
        // Taken from the front of the list, so the text describes the latest inspection only as
        // long as inspectionsOf puts the newest first. The reference stays valid because the list
        // is a local that is not changed.
        const FleetInspection& last = inspections.first();
        text.inspection = TextPair{"Safety inspection", "Проверка за безопасност"}.pick(language) + QStringLiteral(": ")
            + (last.passed ? TextPair{"Passed", "Успешна"} : TextPair{"Failed · repair required", "Неуспешна · необходим ремонт"}).pick(language)
            + QStringLiteral(" · ") + fleetTimeText(last.performedAt);
        if (last.note && !last.note->isEmpty())
            text.inspection += u'\n' + *last.note;
    }
    // One string per defect. The driver's remark, when there is a source report, follows after a
    // line break in the same string, so the number of entries equals the number of defects.
    for (const FleetDefect& defect : snapshot.defectsOf(truckId)) {
        QString line = defectSeverityLabel(defect.severity, language) + QStringLiteral(" · ") + defect.summary;
        if (defect.sourceReportId)
            line += u'\n' + TextPair{"Reported by driver", "Докладван от шофьор"}.pick(language);
        text.defects.append(line);
    }
    for (const FleetRepairJob& job : snapshot.repairsOf(truckId))
        text.repairs.append({maintenanceStatusLabel(job.status, language) + QStringLiteral(" · ") + job.description, repairJobLines(job, language)});
    // Has to come after both loops, since it tests what they appended. In the other case
    // nothingOpen stays empty.
    if (text.defects.isEmpty() && text.repairs.isEmpty())
        text.nothingOpen = TextPair{"No open defects or repair jobs", "Няма отворени дефекти или ремонти"}.pick(language);
    return text;
}

// The four availability counts add up to trucks.size(), because each listed truck raises exactly
// one of them. withoutInspection is counted separately and overlaps with them: an available truck
// that was never inspected raises both.
FleetAvailabilityCounts fleetAvailabilityCounts(const QList<Truck>& trucks, const FleetOperationsSnapshot& snapshot)
{
    FleetAvailabilityCounts counts;
    const QHash<QString, FleetAvailability> states = snapshot.availabilityByTruck();
    // A set, so that a truck with several inspections is looked up once by id and the snapshot's
    // inspections are not scanned again for each truck.
    QSet<QString> inspected;
    for (const FleetInspection& inspection : snapshot.inspections)
        inspected.insert(inspection.truckId);
    for (const Truck& truck : trucks) {
        // A truck missing from the snapshot's states counts as unknown. With three trucks of which
        // one is available, one is in the workshop and one has no state, the result is available
        // 1, inWorkshop 1, unknown 1.
        switch (states.value(truck.id, FleetAvailability::unknown)) {
        case FleetAvailability::available:
            ++counts.available;
            break;
        case FleetAvailability::inWorkshop:
            ++counts.inWorkshop;
            break;
        case FleetAvailability::outOfService:
            ++counts.outOfService;
            break;
        case FleetAvailability::unknown:
            ++counts.unknown;
            break;
        }
        counts.withoutInspection += inspected.contains(truck.id) ? 0 : 1;
    }
    // Totals of the whole snapshot, not narrowed to the trucks passed in.
    counts.defects = int(snapshot.defects.size());
    counts.repairs = int(snapshot.repairs.size());
    return counts;
}

QList<FleetAttentionItem> fleetAttentionItems(const QList<Truck>& trucks, const FleetOperationsSnapshot& snapshot, Language language)
{
    QList<FleetAttentionItem> items;
    // Serves two purposes in the later loops: it supplies the plate for the subtitle, and its keys
    // tell which defects and repair jobs belong to a listed truck. The others are left out.
    QHash<QString, QString> plates;
    for (const Truck& truck : trucks)
        plates.insert(truck.id, truck.plateNumber);
    // Trucks form the outer loop so that these tiles follow the order of the list passed in, not
    // that of the snapshot.
    for (const Truck& truck : trucks) {
        for (const FleetVehicleState& state : snapshot.states) {
            if (state.truckId != truck.id
                || (state.state != FleetAvailability::outOfService && state.state != FleetAvailability::inWorkshop))
                continue;
            items.append({truck.id, truck.plateNumber,
                fleetAvailabilityLabel(state.state, language) + QStringLiteral(" · ") + state.reason.value_or(QString())});
        }
    }
    // Here the severity is the title and the plate moves to the subtitle, the reverse of the state
    // tiles above. Defects and repair jobs keep the snapshot's order.
    for (const FleetDefect& defect : snapshot.defects) {
        if (plates.contains(defect.truckId))
            items.append({defect.truckId, defectSeverityLabel(defect.severity, language),
                plates.value(defect.truckId) + QStringLiteral(" · ") + defect.summary});
    }
    for (const FleetRepairJob& job : snapshot.repairs) {
        if (plates.contains(job.truckId))
            items.append({job.truckId, maintenanceStatusLabel(job.status, language), plates.value(job.truckId) + QStringLiteral(" · ") + job.description});
    }
    return items;
}

} // namespace quorvane
