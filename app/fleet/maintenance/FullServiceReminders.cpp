#include "fleet/maintenance/FullServiceReminders.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "fleet/logic/FleetProviders.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr char kRecords[] = "maintenance_records";
constexpr char kSchedules[] = "maintenance_schedules";

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json dayOrNull(const std::optional<QDate>& day)
{
    if (!day)
        return nullptr;
    return Instant::fromDateTime(QDateTime(*day, QTime(0, 0))).toIsoUtc().toStdString();
}

QString normalizedName(const std::optional<QString>& name)
{
    return name.value_or(QString()).trimmed().toLower();
}

QDate localDay(const Instant& instant)
{
    return instant.toDateTime().toLocalTime().date();
}

} // namespace

double FullServiceResetCandidate::cost() const
{
    double sum = 0;
    for (const InvoiceLineItem& line : lines)
        sum += line.netAmount();
    return sum;
}

bool isFullServiceLine(const InvoiceLineItem& line)
{
    return line.itemType && line.itemType->trimmed().toLower() == u"full service"_s;
}

bool hasFullServiceLine(const Invoice& invoice)
{
    if (invoice.paymentType != PaymentType::credit || !invoice.id || invoice.id->isEmpty())
        return false;
    return std::any_of(invoice.items.begin(), invoice.items.end(), isFullServiceLine);
}

FullServiceMatchResult matchFullServiceLinesToTrucks(const QList<Invoice>& invoices, const QList<Truck>& trucks)
{
    QHash<QString, Truck> byIdentity;
    QHash<QString, QList<Truck>> byPlate;
    for (const Truck& truck : trucks) {
        if (truck.vehicleIdentityId && !truck.vehicleIdentityId->trimmed().isEmpty())
            byIdentity.insert(truck.vehicleIdentityId->trimmed(), truck);
        byPlate[normalizePlateNumber(truck.plateNumber)].append(truck);
    }
    FullServiceMatchResult result;
    QHash<QString, qsizetype> matchByKey;
    for (const Invoice& invoice : invoices) {
        for (const InvoiceLineItem& line : invoice.items) {
            if (!isFullServiceLine(line))
                continue;
            std::optional<Truck> truck;
            const QString identity = line.vehicleIdentityId.value_or(QString()).trimmed();
            if (!identity.isEmpty() && byIdentity.contains(identity))
                truck = byIdentity.value(identity);
            if (!truck) {
                const QStringList plates = extractPlatesWithFallback(line.description, line.vehicle);
                if (plates.size() == 1) {
                    const QList<Truck> holders = byPlate.value(plates.first());
                    if (holders.size() == 1)
                        truck = holders.first();
                }
            }
            if (!truck || !isTruck(*truck)) {
                ++result.unmatched;
                continue;
            }
            const QString key = invoice.id.value_or(QString()) + u':' + truck->id;
            const auto found = matchByKey.constFind(key);
            if (found != matchByKey.constEnd()) {
                result.matches[*found].lines.append(line);
                continue;
            }
            matchByKey.insert(key, result.matches.size());
            result.matches.append(FullServiceInvoiceMatch{invoice, *truck, {line}});
        }
    }
    return result;
}

QCoro::Task<std::optional<MaintenanceRecord>> findInvoiceFullServiceRecord(MaintenanceRepository& repository,
    QString invoiceId, QString truckId)
{
    RestQuery query = repository.client().from(QString::fromLatin1(kRecords));
    query.select(u"*"_s)
        .eq(u"source_invoice_id"_s, invoiceId)
        .eq(u"truck_id"_s, truckId)
        .eq(u"maintenance_type"_s, u"full_service"_s)
        .maybeSingle();
    const Json row = co_await query.execute();
    if (row.is_null() || (row.is_array() && row.empty()))
        co_return std::nullopt;
    co_return maintenanceRecordFromRow(row.is_array() ? row.front() : row);
}

QCoro::Task<MaintenanceSchedule> ensureMaintenanceSchedule(MaintenanceRepository& repository, QString companyId,
    MaintenanceType type, QString truckId, std::optional<QString> customTypeName)
{
    auto loading = repository.loadActiveMaintenanceSchedules(truckId);
    const QList<MaintenanceSchedule> schedules = co_await std::move(loading);
    const QString wanted = normalizedName(customTypeName);
    for (const MaintenanceSchedule& schedule : schedules) {
        if (schedule.maintenanceType == type && normalizedName(schedule.customTypeName) == wanted)
            co_return schedule;
    }
    if (type != MaintenanceType::custom) {
        for (const MaintenanceSchedule& schedule : schedules) {
            if (schedule.maintenanceType == type)
                co_return schedule;
        }
    }
    const MaintenanceTypeDefaults& defaults = maintenanceTypeDefaults(type);
    MaintenanceSchedule created;
    created.truckId = truckId;
    created.companyId = companyId;
    created.maintenanceType = type;
    created.customTypeName = customTypeName;
    created.intervalKm = double(defaults.intervalKm);
    created.intervalDays = defaults.intervalDays;
    created.remindersEnabled = true;
    created.isActive = true;
    Json row = maintenanceScheduleToRow(created);
    for (const char* generated : {"id", "created_at", "updated_at"})
        row.erase(generated);
    RestQuery query = repository.client().from(QString::fromLatin1(kSchedules));
    query.insert(std::move(row)).select(u"*"_s).single();
    const Json stored = co_await query.execute();
    repository.notifyChanged();
    co_return maintenanceScheduleFromRow(stored);
}

NextServiceDue computeNextServiceDue(const MaintenanceSchedule& schedule, const QDate& serviceDay, double odometer)
{
    NextServiceDue due;
    due.km = odometer + schedule.intervalKm;
    if (schedule.intervalDays)
        due.date = serviceDay.addDays(*schedule.intervalDays);
    return due;
}

QCoro::Task<MaintenanceRecord> applyFullServiceReset(MaintenanceRepository& repository, FullServiceReset reset)
{
    auto ensuring = ensureMaintenanceSchedule(repository, reset.companyId, MaintenanceType::fullService, reset.truckId);
    const MaintenanceSchedule schedule = co_await std::move(ensuring);
    const NextServiceDue due = computeNextServiceDue(schedule, localDay(reset.serviceDate), reset.odometer);
    auto finding = findInvoiceFullServiceRecord(repository, reset.invoiceId, reset.truckId);
    const std::optional<MaintenanceRecord> existing = co_await std::move(finding);

    Json values = Json::object();
    values["schedule_id"] = schedule.id.toStdString();
    values["source_invoice_id"] = reset.invoiceId.toStdString();
    values["maintenance_type"] = "full_service";
    values["custom_type_name"] = nullptr;
    values["service_date"] = reset.serviceDate.toIsoUtc().toStdString();
    values["odometer_at_service"] = reset.odometer;
    values["cost"] = reset.cost;
    values["currency"] = reset.currency.toStdString();
    values["service_provider"] = textOrNull(reset.serviceProvider);
    values["next_service_due_km"] = due.km;
    values["next_service_due_date"] = dayOrNull(due.date);
    RestQuery query = repository.client().from(QString::fromLatin1(kRecords));
    // The backend stamps the row's times itself, on insert and on every update.
    if (existing) {
        // A second booking of the same invoice: its notes and parts stay as the user left them.
        values["notes"] = textOrNull(existing->notes);
        values["parts_replaced"] = maintenanceRecordToRow(*existing).value("parts_replaced", Json::array());
        query.update(std::move(values)).eq(u"id"_s, existing->id).select(u"*"_s).single();
    } else {
        values["truck_id"] = reset.truckId.toStdString();
        values["company_id"] = reset.companyId.toStdString();
        values["notes"] = nullptr;
        values["parts_replaced"] = Json::array();
        query.insert(std::move(values)).select(u"*"_s).single();
    }
    const Json stored = co_await query.execute();
    repository.notifyChanged();
    co_return maintenanceRecordFromRow(stored);
}

const Provider<OdometerAtDate> fullServiceOdometerAtDateProvider{"fullServiceOdometerAtDate", ProviderScope::account,
    [](Ref&) {
        return std::make_unique<OdometerAtDate>([](QString, QDate) -> QCoro::Task<std::optional<double>> {
            co_return std::nullopt;
        });
    }};

QCoro::Task<int> resetFullServiceRemindersFromInvoice(ProviderContainer& account, FullServiceResetSurface surface,
    QList<Invoice> invoices)
{
    QList<Invoice> kept;
    for (const Invoice& invoice : invoices) {
        if (hasFullServiceLine(invoice))
            kept.append(invoice);
    }
    if (kept.isEmpty())
        co_return 0;
    TrucksNotifier& trucks = account.read(trucksNotifierProvider);
    if (trucks.trucks().isEmpty()) {
        auto reloading = trucks.reload();
        co_await std::move(reloading);
    }
    const FullServiceMatchResult result = matchFullServiceLinesToTrucks(kept, trucks.trucks());
    if (!surface.mounted())
        co_return 0;
    if (result.unmatched > 0)
        surface.showMessage(QString::number(result.unmatched) + fullServiceTexts::unmatched.pick(surface.language), false);
    if (result.matches.isEmpty())
        co_return 0;

    MaintenanceRepository& repository = account.read(maintenanceRepositoryProvider);
    const QDate today = localDay(account.clock().now());
    QList<FullServiceResetCandidate> candidates;
    for (const FullServiceInvoiceMatch& match : result.matches) {
        auto finding = findInvoiceFullServiceRecord(repository, *match.invoice.id, match.truck.id);
        const std::optional<MaintenanceRecord> existing = co_await std::move(finding);
        std::optional<double> proposed;
        if (existing)
            proposed = existing->odometerAtService;
        if (!proposed) {
            // A GPS reading that cannot be had only drops the proposal; the user types it.
            try {
                const OdometerAtDate& lookup = account.read(fullServiceOdometerAtDateProvider);
                auto reading = lookup(match.truck.id, localDay(match.invoice.issueDate));
                proposed = co_await std::move(reading);
            } catch (...) {
                proposed.reset();
            }
        }
        if (!proposed)
            proposed = localDay(match.invoice.issueDate) == today ? match.truck.lastOdometer : match.truck.mileage;
        candidates.append(FullServiceResetCandidate{match.truck, match.invoice, match.lines, existing, proposed});
    }
    if (!surface.mounted() || !surface.confirm)
        co_return 0;
    auto confirming = surface.confirm(candidates);
    const std::optional<QList<FullServiceResetChoice>> choices = co_await std::move(confirming);
    if (!choices || choices->isEmpty())
        co_return 0;
    for (const FullServiceResetChoice& choice : *choices) {
        const FullServiceResetCandidate& candidate = choice.candidate;
        if (!candidate.truck.companyId || candidate.truck.companyId->isEmpty())
            throw StateError(u"The vehicle has no company."_s);
        FullServiceReset reset{*candidate.truck.companyId, candidate.invoice.currency, *candidate.invoice.id,
            candidate.invoice.issueDate, candidate.invoice.clientName.trimmed().isEmpty()
                ? std::nullopt : std::optional<QString>(candidate.invoice.clientName),
            candidate.cost(), choice.odometer, candidate.truck.id};
        auto applying = applyFullServiceReset(repository, std::move(reset));
        co_await std::move(applying);
        account.invalidate(truckMaintenanceSchedulesProvider(candidate.truck.id));
    }
    if (surface.mounted())
        surface.showMessage(fullServiceTexts::updated.pick(surface.language).arg(choices->size()), true);
    co_return int(choices->size());
}

std::optional<double> parseOdometerText(const QString& text)
{
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || value < 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace quorvane
