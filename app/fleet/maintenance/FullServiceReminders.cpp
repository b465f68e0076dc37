/*
 * Finds the full-service lines of invoices, ties them to trucks and, once the user has confirmed,
 * records the services through the maintenance service. Each match gets a proposed odometer figure
 * from an earlier record, the GPS history of the invoice's day or the truck's own readings, in
 * that order. The GPS lookup is a provider of its own that keeps recent answers, and a shared
 * limiter bounds how many history calls run at once. Nothing is written before the confirmation,
 * and afterwards the affected caches and views are refreshed even when a write failed.
 */
#include "fleet/maintenance/FullServiceReminders.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/FleetRows.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/maintenance/VehicleHistoryFeed.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

// Adds up only the lines matched to this truck, so other items on the same invoice do not enter
// the cost of the service.
double FullServiceResetCandidate::cost() const
{
    double sum = 0;
    for (const InvoiceLineItem& line : lines)
        sum += line.netAmount();
    return sum;
}

// Ignores case and outer spaces but needs the whole type to match: " Full Service " counts, "full
// service kit" does not.
bool isFullServiceLine(const InvoiceLineItem& line)
{
    return line.itemType && line.itemType->trimmed().toLower() == u"full service"_s;
}

// Besides a matching line, the invoice must be of the credit kind and have an id that is not
// empty. The reset below reads the id without checking it again and relies on this filter.
bool hasFullServiceLine(const Invoice& invoice)
{
    if (invoice.paymentType != PaymentType::credit || !invoice.id || invoice.id->isEmpty())
        return false;
    return std::any_of(invoice.items.begin(), invoice.items.end(), isFullServiceLine);
}

// Ties each full-service line to one truck, by vehicle identity first and by plate second. Lines
// of one invoice for the same truck are gathered in one match, while an invoice covering two
// trucks gives two matches. The unmatched figure counts lines, not invoices.
FullServiceMatchResult matchFullServiceLinesToTrucks(const QList<Invoice>& invoices, const QList<Truck>& trucks)
{
    QHash<QString, Truck> byIdentity;
    QHash<QString, QList<Truck>> byPlate;
    for (const Truck& truck : trucks) {
        if (truck.vehicleIdentityId && !truck.vehicleIdentityId->trimmed().isEmpty())
            byIdentity.insert(truck.vehicleIdentityId->trimmed(), truck);
        // Every holder of a plate is kept, so that a plate shared by two vehicles can be
        // recognised as ambiguous below.
        byPlate[normalizePlateNumber(truck.plateNumber)].append(truck);
    }
    FullServiceMatchResult result;
    QHash<QString, qsizetype> matchByKey;
    for (const Invoice& invoice : invoices) {
        for (const InvoiceLineItem& line : invoice.items) {
            if (!isFullServiceLine(line))
                continue;
            std::optional<Truck> truck;
            // A line with no identity, or with one that no truck has, falls through to the plate
            // search.
            const QString identity = line.vehicleIdentityId.value_or(QString()).trimmed();
            if (!identity.isEmpty() && byIdentity.contains(identity))
                truck = byIdentity.value(identity);
            if (!truck) {
                const QStringList plates = extractPlatesWithFallback(line.description, line.vehicle);
                // A plate decides only when the line names exactly one and exactly one vehicle
                // holds it. With two of either, the line stays unmatched rather than being booked
                // on a guess.
                if (plates.size() == 1) {
                    const QList<Truck> holders = byPlate.value(plates.first());
                    if (holders.size() == 1)
                        truck = holders.first();
                }
            }
            // The vehicle found may be a trailer, which counts as unmatched too.
            if (!truck || !isTruck(*truck)) {
                ++result.unmatched;
                continue;
            }
            // Invoice "42" and truck "7" give the key "42:7". The hash holds a position in the
            // matches and not a pointer, because appending may move the list's elements.
            const QString key = invoice.id.value_or(QString()) + u':' + truck->id;
            const auto found = matchByKey.constFind(key);
            if (found != matchByKey.constEnd()) {
                result.matches[*found].lines.append(line);
                continue;
            }
            // The size before the append is the position the new match will get, so this line must
            // come first.
            matchByKey.insert(key, result.matches.size());
            result.matches.append(FullServiceInvoiceMatch{invoice, *truck, {line}});
        }
    }
    return result;
}

// The points may come in any order, since the latest moment wins and not the last element; of two
// at the same moment the first stays. With 1000 at 08:00, 1240 at 17:30 and 1251 just after the
// next midnight in Sofia, the result for the first day is 1240. Points without a finite odometer
// are passed over, and a day with no usable point gives none.
std::optional<double> lastOdometerAtDate(const QList<GpsHistoryPoint>& points, QDate day)
{
    const GpsHistoryPoint* last = nullptr;
    for (const GpsHistoryPoint& point : points) {
        if (!point.cbKmmeter || !std::isfinite(*point.cbKmmeter) || sofiaCalendarDay(point.happens) != day)
            continue;
        if (!last || last->happens.toUtc() < point.happens.toUtc())
            last = &point;
    }
    return last ? last->cbKmmeter : std::nullopt;
}

// With a slot free, the caller takes it here and goes on without suspending. Otherwise false makes
// it suspend, and the count is left alone.
bool ConcurrencyLimiter::Turn::await_ready()
{
    if (limiter.m_running >= limiter.m_max)
        return false;
    ++limiter.m_running;
    return true;
}

void ConcurrencyLimiter::release()
{
    // The running count drops only when nobody waits. With a limit of 3, three running and one
    // waiting, it stays at 3: the waiter inherits the slot and does not pass await_ready again,
    // and a newcomer cannot slip in before it resumes.
    if (m_waiters.isEmpty()) {
        --m_running;
        return;
    }
    // The slot passes to the first waiter, which starts on the next turn of the event loop, not
    // inside the ending task's unwinding.
    const std::coroutine_handle<> next = m_waiters.takeFirst();
    QTimer::singleShot(0, qApp, [next] { next.resume(); });
}

ConcurrencyLimiter& gpsHistoryCallLimiter()
{
    // One static instance serves all callers, so the limit of three holds across vehicles and
    // accounts together.
    static ConcurrencyLimiter limiter(3);
    return limiter;
}

namespace {

// How long a day's reading is kept.
constexpr std::int64_t kOdometerKeptSeconds = 300;

// An empty odometer is an answer as well: the day was read and had no usable figure. It is kept
// like a number, so the same question does not start another call while it is fresh.
struct KeptOdometer {
    Instant readAt;
    std::optional<double> odometer;
};

QCoro::Task<QList<GpsHistoryPoint>> readDayHistory(Ref ref, QString accountId, QString vehicleId, QDate day)
{
    // The Sofia day, to its last millisecond.
    const Instant from = sofiaDayStartUtc(day);
    // The end is counted back one millisecond from the start of the next day, not forward by 24
    // hours, so days of 23 or 25 hours at the clock changes are covered exactly.
    const Instant to = sofiaDayStartUtc(day.addDays(1)).addMicros(-1000);
    // The registry is read when the turn comes: an account that ended meanwhile fails the read.
    std::function<QCoro::Task<QList<GpsHistoryPoint>>()> read = [ref, accountId, vehicleId, from, to]() mutable {
        return ref.read(gpsAccountRegistryProvider).history(accountId, vehicleId, from, to);
    };
    return gpsHistoryCallLimiter().run(std::move(read));
}

// The day's reading of the truck's GPS vehicle, from what is kept for that vehicle while it is
// fresh. Ref and the kept readings are copied into the frame: the lookup may outlive the provider
// instance that made it.
QCoro::Task<std::optional<double>> keptOdometerAtDate(Ref ref, std::shared_ptr<QHash<QString, KeptOdometer>> kept,
    QString truckId, QDate day)
{
    std::optional<double> odometer;
    try {
        const std::optional<FleetVehicleRow>& row = ref.read(fleetVehicleRowProvider(truckId));
        if (!row || !row->gpsVehicle)
            co_return std::nullopt;
        const QString accountId = row->gpsVehicle->accountId.value_or(QString()).trimmed();
        const QString vehicleId = row->gpsVehicle->id;
        // These cases answer none without calling for history and without keeping the answer, so
        // an account connected later is picked up on the next lookup.
        if (accountId.isEmpty() || vehicleId.isEmpty() || !ref.read(gpsAccountRegistryProvider).hasClientForAccount(accountId))
            co_return std::nullopt;
        // Kept by the vehicle it was read from: a truck linked anew reads again.
        const QString key = accountId + u'|' + vehicleId + u'|' + day.toString(Qt::ISODate);
        // Taken before the history call, so a reading ages from when it was asked for. One asked
        // for at 10:00:00 is used up to, but not at, 10:05:00.
        const Instant now = ref.clock().now().toUtc();
        if (const auto found = kept->constFind(key);
            found != kept->constEnd() && now < found->readAt.addSecs(kOdometerKeptSeconds))
            co_return found->odometer;
        auto reading = readDayHistory(ref, accountId, vehicleId, day);
        const QList<GpsHistoryPoint> points = co_await std::move(reading);
        odometer = lastOdometerAtDate(points, day);
        // After the wait the provider instance may have been replaced. The caller still gets the
        // figure, but it is kept only for a current instance. A failed call jumps past this line,
        // so the next lookup tries again.
        if (ref.isCurrent())
            kept->insert(key, KeptOdometer{now, odometer});
    } catch (...) {
        // A lookup that cannot be made (refused, the account ended) knows nothing; callers fall
        // back to the truck's own readings.
        odometer.reset();
    }
    co_return odometer;
}

} // namespace

const Provider<OdometerAtDate> mileageAtDateProvider{"mileageAtDate", ProviderScope::account,
    [](Ref& ref) {
        // The kept readings belong to this provider instance and are shared by the lookups it
        // hands out; a rebuilt provider starts with none.
        auto kept = std::make_shared<QHash<QString, KeptOdometer>>();
        return std::make_unique<OdometerAtDate>([ref, kept](QString truckId, QDate day) {
            return keptOdometerAtDate(ref, kept, std::move(truckId), day);
        });
    }};

// Returns the number of confirmed services written, or 0 when the run ends early: no suitable
// invoice, no match, no confirmation, or a surface that is gone. The surface is tested again after
// waits, because the user may have left the page meanwhile. An error during the writes is passed
// on to the caller.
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
    // An empty list may only mean that the trucks are not loaded yet. Without this reload every
    // line would be reported as unmatched.
    if (trucks.trucks().isEmpty()) {
        auto reloading = trucks.reload();
        co_await std::move(reloading);
    }
    const FullServiceMatchResult result = matchFullServiceLinesToTrucks(kept, trucks.trucks());
    if (!surface.mounted())
        co_return 0;
    // Shown before the test for no matches, so the user learns of unmatched lines even when there
    // is nothing to confirm.
    if (result.unmatched > 0)
        surface.showMessage(QString::number(result.unmatched) + fullServiceTexts::unmatched.pick(surface.language), false);
    if (result.matches.isEmpty())
        co_return 0;

    MaintenanceRepository& repository = account.read(maintenanceRepositoryProvider);
    MaintenanceService& maintenance = account.read(maintenanceServiceProvider);
    const QDate today = sofiaCalendarDay(account.clock().now());
    QList<FullServiceResetCandidate> candidates;
    for (const FullServiceInvoiceMatch& match : result.matches) {
        // An invoice may have been recorded before. Its record supplies the first proposal and
        // travels with the candidate, so the confirmation can tell a repeat from a first entry.
        auto finding = repository.findInvoiceFullServiceRecord(*match.invoice.id, match.truck.id);
        const std::optional<MaintenanceRecord> existing = co_await std::move(finding);
        std::optional<double> proposed;
        if (existing)
            proposed = existing->odometerAtService;
        if (!proposed) {
            // A GPS reading that cannot be had only drops the proposal; the user types it.
            try {
                const OdometerAtDate& lookup = account.read(mileageAtDateProvider);
                auto reading = lookup(match.truck.id, sofiaCalendarDay(match.invoice.issueDate));
                proposed = co_await std::move(reading);
            } catch (...) {
                proposed.reset();
            }
        }
        // The last resort is the truck's own reading: lastOdometer for an invoice issued today in
        // Sofia, mileage for one from any other day. Both may be missing, and the candidate then
        // goes to the confirmation without a proposal.
        if (!proposed)
            proposed = sofiaCalendarDay(match.invoice.issueDate) == today ? match.truck.lastOdometer : match.truck.mileage;
        candidates.append(FullServiceResetCandidate{match.truck, match.invoice, match.lines, existing, proposed});
    }
    if (!surface.mounted() || !surface.confirm)
        co_return 0;
    // All candidates go into one call, so the user decides on them together. No result and an
    // empty list both end the run with nothing written.
    auto confirming = surface.confirm(candidates);
    const std::optional<QList<FullServiceResetChoice>> choices = co_await std::move(confirming);
    if (!choices || choices->isEmpty())
        co_return 0;
    // The views are refreshed after the writes whether they all went through or not: a failure
    // leaves the records written before it, which the views must show.
    std::exception_ptr failure;
    try {
        for (const FullServiceResetChoice& choice : *choices) {
            const FullServiceResetCandidate& candidate = choice.candidate;
            // A truck without a company stops the loop at this choice: later choices are not
            // written, and the error comes out after the refresh below.
            if (!candidate.truck.companyId || candidate.truck.companyId->isEmpty())
                throw StateError(u"The vehicle has no company."_s);
            // The odometer is the one the user confirmed, not the proposal, and the service is
            // dated by the invoice and not by today.
            FullServiceReset reset{*candidate.truck.companyId, candidate.invoice.currency, *candidate.invoice.id,
                candidate.invoice.issueDate, std::nullopt, candidate.cost(), choice.odometer, candidate.truck.id};
            if (!candidate.invoice.clientName.trimmed().isEmpty())
                reset.serviceProvider = candidate.invoice.clientName;
            auto applying = maintenance.applyFullServiceReset(std::move(reset));
            co_await std::move(applying);
            // Done after each write rather than once at the end, so trucks already written are
            // refreshed even if a later one fails.
            forgetTruckMaintenanceRecords(account);
            account.invalidate(truckMaintenanceSchedulesProvider(candidate.truck.id));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    account.read(invoiceRepositoryProvider).clearVehicleCostCache();
    // The cast passes the family itself rather than the page of one request.
    account.invalidate(static_cast<const ProviderFamily<AsyncValue<VehicleHistoryPage>, VehicleHistoryRequest>&>(
        vehicleHistoryPageProvider));
    account.invalidate(fleetMaintenanceRowsProvider);
    // Thrown only now, after the refresh, which also keeps the success message below from being
    // shown.
    if (failure)
        std::rethrow_exception(failure);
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
