/*
 * Reads and writes the route_price_history table for the signed-in user's company. A lookup and a
 * recording both go through companyRows, which resolves the identity, then loads the
 * counterparty's rows, from the cache where possible, and routePriceHistoryRowsFor picks the row
 * of the route. Recording updates that row or inserts a new one, then drops the cached rows.
 * Concurrent callers share one read through a flight object, which has to be finished even when
 * the read fails or the service is gone. After an await, members may be touched only once the
 * guard's ticket has been checked.
 */
#include "work_orders/editor/RoutePriceHistoryService.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/AccountScope.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/JsonReader.h"
#include "core/util/TextHelpers.h"
#include "domain/catalogue/DomainErrors.h"
#include "work_orders/records/TripDerivedValues.h"

namespace quorvane {

namespace {

// The ticket turns false once the service's guard is gone. Called after an await and before the
// next member access, this ends the coroutine with an error instead of letting it use a destroyed
// service.
void requireOpen(const AsyncGuard::Ticket& alive)
{
    if (!alive)
        throw RoutePriceHistoryError(u"Route price history was closed while it was being read."_qs);
}

// Rethrows the stored exception to get at its type. Anything but a BackendException gives false,
// so the error of requireOpen, raised inside the same try block in readRows, is passed on and does
// not trigger the fallback.
bool isMissingRoleColumn(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& e) {
        const QString message = e.message().toLower();
        return e.code() == u"42703"_qs || e.code() == u"PGRST204"_qs ||
               (message.contains(u"counterparty_role"_qs) && (message.contains(u"does not exist"_qs) || message.contains(u"could not find"_qs)));
    } catch (...) {
        return false;
    }
}

} // namespace

// Returns the first match, which is the most recently updated one because readRows orders the rows
// newest first. Rows that lack an origin, a destination or the stop list are passed over, not
// treated as errors.
std::optional<Json> routePriceHistoryRowsFor(const QString& destination, const QString& origin,
    const QList<QString>& routeAddresses, const Json& rows)
{
    if (!rows.is_array())
        return std::nullopt;
    for (const Json& row : rows) {
        const JsonReader columns(row);
        const std::optional<QString> rowOrigin = columns.text("origin_address");
        const std::optional<QString> rowDestination = columns.text("destination_address");
        if (!rowOrigin || !rowDestination)
            continue;
        if (!looseNameMatch(*rowOrigin, origin) || !looseNameMatch(*rowDestination, destination))
            continue;
        const Json* stops = columns.array("route_addresses");
        // The stops are compared position by position, so the counts have to agree first: a row
        // with three stops does not match a route of two, even with the same origin and
        // destination.
        if (!stops || qsizetype(stops->size()) != routeAddresses.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < routeAddresses.size(); ++i)
            same = (*stops)[size_t(i)].is_string() && looseNameMatch(QString::fromStdString((*stops)[size_t(i)].get<std::string>()), routeAddresses[i]);
        if (same)
            return std::optional<Json>(std::in_place, row);
    }
    return std::nullopt;
}

// Tries the cached company, then a read already under way for the same user, and starts its own
// read last. A failed read is not cached, so a later call tries again.
QCoro::Task<RoutePriceHistoryService::Identity> RoutePriceHistoryService::resolveIdentity()
{
    const std::optional<QString> signedIn = signedInUserId(m_client);
    if (!signedIn)
        throw RoutePriceHistoryError(u"Cannot access route price history without an authenticated user."_qs);
    const QString user = *signedIn;
    // Taken before the read, so the 300 s run from its start and not from its end.
    const Instant now = m_clock.now();
    const auto alive = m_guard.ticket();
    // An empty company marks that nothing is cached for the user, as after a change of user or a
    // failed first read.
    if (user == m_identityUser && !m_identityCompany.isEmpty()
        && now.microsSinceEpoch() - m_identityLoadedAt.microsSinceEpoch() <= kIdentityLifetimeMicros)
        co_return Identity{user, m_identityCompany};
    if (m_identityInFlight && m_identityInFlightUser == user) {
        // The local pointer keeps the flight alive, since the reading call resets
        // m_identityInFlight before the waiters continue.
        const std::shared_ptr<IdentityFlight> flight = m_identityInFlight;
        co_await detail::CacheFlightAwaiter<IdentityFlight>(flight.get());
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return Identity{user, flight->result};
    }
    if (user != m_identityUser) {
        // Another user's rows must never answer this one's lookups, nor reads started for them.
        m_rows.clear();
        // A row read still under way no longer finds its flight in this map and so stores nothing,
        // while callers already waiting on it still get its result.
        m_rowLoadsInFlight.clear();
        m_identityCompany.clear();
        m_identityUser = user;
    }
    const auto flight = std::make_shared<IdentityFlight>();
    m_identityInFlight = flight;
    m_identityInFlightUser = user;
    try {
        auto reading = readCompany(user);
        flight->result = co_await std::move(reading);
    } catch (...) {
        // Kept rather than thrown on, because the flight must be finished first; otherwise the
        // callers waiting on it would never continue.
        flight->error = std::current_exception();
    }
    // A read for a newer user may have replaced the flight meanwhile, and that one has to stay
    // registered.
    if (alive && m_identityInFlight == flight) {
        m_identityInFlight.reset();
        m_identityInFlightUser.clear();
    }
    // A sign-in that changed while the profile was read keeps the newer user's identity.
    if (alive && !flight->error && m_identityUser == user) {
        m_identityCompany = flight->result;
        m_identityLoadedAt = now;
    }
    const QString company = flight->result;
    const std::exception_ptr error = flight->error;
    // Result and error are set before this, as the waiters read them once they wake. From here on
    // the code uses locals only.
    flight->finish();
    if (error)
        std::rethrow_exception(error);
    co_return Identity{user, company};
}

QCoro::Task<QString> RoutePriceHistoryService::readCompany(QString userId)
{
    const Json profile = co_await m_client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, userId).maybeSingle().execute();
    // A blank company is refused here, so an identity that is handed out has a company to filter
    // by.
    const QString company = JsonReader(profile).textOr("company_id").trimmed();
    if (company.isEmpty())
        throw RoutePriceHistoryError(u"Cannot access route price history without a company."_qs);
    co_return company;
}

QCoro::Task<Json> RoutePriceHistoryService::loadRows(QString companyId, QString role, QString counterpartyId)
{
    // recordPrice builds the same key to drop the entry, so the order of the parts and the
    // separator must be changed in both places.
    const QString key = companyId + u'|' + counterpartyId + u'|' + role;
    const Instant now = m_clock.now();
    const auto alive = m_guard.ticket();
    // readAt is the time the read began: rows requested at 10:00:00 and received at 10:00:02 are
    // served until 10:01:00.
    if (const auto it = m_rows.constFind(key); it != m_rows.constEnd() && now.microsSinceEpoch() - it->readAt.microsSinceEpoch() <= 60'000'000)
        co_return Json(it->rows);
    if (const auto it = m_rowLoadsInFlight.constFind(key); it != m_rowLoadsInFlight.constEnd()) {
        const std::shared_ptr<RowsFlight> flight = *it;
        co_await detail::CacheFlightAwaiter<RowsFlight>(flight.get());
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return Json(flight->result);
    }
    const auto flight = std::make_shared<RowsFlight>();
    m_rowLoadsInFlight.insert(key, flight);
    try {
        auto reading = readRows(companyId, role, counterpartyId);
        flight->result = co_await std::move(reading);
    } catch (...) {
        flight->error = std::current_exception();
    }
    // A read another user's sign-in dropped meanwhile stores nothing.
    if (alive) {
        // The key may have been dropped, or taken by a newer read, so the flight itself is
        // compared before anything is removed or cached. A failure clears the entry but caches no
        // rows.
        if (const auto it = m_rowLoadsInFlight.find(key); it != m_rowLoadsInFlight.end() && *it == flight) {
            m_rowLoadsInFlight.erase(it);
            if (!flight->error)
                m_rows.insert(key, Cached{now, flight->result});
        }
    }
    Json rows = flight->result;
    const std::exception_ptr error = flight->error;
    flight->finish();
    if (error)
        std::rethrow_exception(error);
    co_return rows;
}

QCoro::Task<Json> RoutePriceHistoryService::readRows(QString companyId, QString role, QString counterpartyId)
{
    const auto alive = m_guard.ticket();
    // The flag has three states. While it is empty, nothing is known yet and the query with the
    // role is tried; only a stored false skips it.
    if (m_roleColumnSupported != false) {
        std::exception_ptr failure;
        try {
            Json rows = co_await m_client.from(u"route_price_history"_qs)
                            .select(u"*"_qs)
                            .eq(u"company_id"_qs, companyId)
                            .eq(u"customer_id"_qs, counterpartyId)
                            .eq(u"counterparty_role"_qs, role)
                            .order(u"updated_at"_qs, RestOrder::desc())
                            .execute();
            requireOpen(alive);
            m_roleColumnSupported = true;
            co_return rows;
        } catch (...) {
            // A coroutine cannot await inside a catch handler, so the failure is carried out of it
            // and the second query runs below.
            failure = std::current_exception();
        }
        if (!isMissingRoleColumn(failure))
            std::rethrow_exception(failure);
        requireOpen(alive);
        // Remembered so that later reads go straight to the query without the role, and
        // recordPrice leaves the column out of what it writes.
        m_roleColumnSupported = false;
    }
    // Without the role column every row is a supplier's, and no carrier price is kept.
    if (role != u"supplier"_qs)
        co_return Json::array();
    Json rows = co_await m_client.from(u"route_price_history"_qs)
                    .select(u"*"_qs)
                    .eq(u"company_id"_qs, companyId)
                    .eq(u"customer_id"_qs, counterpartyId)
                    .order(u"updated_at"_qs, RestOrder::desc())
                    .execute();
    co_return rows;
}

// Checks the ticket after each of its two awaits, so a caller that resumes with a result can go on
// to use members until its own next await.
QCoro::Task<RoutePriceHistoryService::CompanyRows> RoutePriceHistoryService::companyRows(QString role,
    QString counterpartyId)
{
    const auto alive = m_guard.ticket();
    auto resolving = resolveIdentity();
    const Identity identity = co_await std::move(resolving);
    requireOpen(alive);
    CompanyRows read{identity.companyId, Json::array()};
    auto loading = loadRows(read.companyId, role, counterpartyId);
    read.rows = co_await std::move(loading);
    requireOpen(alive);
    co_return read;
}

QCoro::Task<void> RoutePriceHistoryService::recordPrice(QString role, QString counterpartyId, QString destination,
    QString origin, PricingConfiguration pricing, QList<QString> routeAddresses)
{
    const auto alive = m_guard.ticket();
    auto reading = companyRows(role, counterpartyId);
    // Must come before the flag is tested: the read behind these rows, even cached ones, has
    // settled whether the role column exists.
    const CompanyRows read = co_await std::move(reading);
    const QString& company = read.companyId;
    const Json& rows = read.rows;
    // Without the column, a carrier's price would be stored as a row that later reads take for a
    // supplier's.
    if (m_roleColumnSupported == false && role == u"carrier"_qs)
        co_return;
    const std::optional<Json> existing = routePriceHistoryRowsFor(destination, origin, routeAddresses, rows);
    const bool perKm = pricing.pricingType == PricingType::kilometerBased;
    Json values = Json::object();
    values["customer_id"] = counterpartyId.toStdString();
    values["origin_address"] = origin.toStdString();
    values["destination_address"] = destination.toStdString();
    Json route = Json::array();
    for (const QString& address : routeAddresses)
        route.push_back(address.toStdString());
    values["route_addresses"] = route;
    values["price"] = pricing.calculatedTotal;
    values["currency"] = pricing.currency.toStdString();
    values["pricing_type"] = storedValue(pricing.pricingType).toStdString();
    // A flat price writes null here and below instead of leaving the keys out, so updating a row
    // that was per kilometre clears its old rate and distance.
    values["price_per_km"] = perKm ? Json(pricing.pricePerKilometer) : Json();
    values["total_kilometers"] = perKm ? Json(pricing.totalKilometers) : Json();
    values["user_id"] = requireCurrentUserId(m_client).toStdString();
    values["company_id"] = company.toStdString();
    values["updated_at"] = m_clock.now().toUtc().toIsoUtc().toStdString();
    if (m_roleColumnSupported != false)
        values["counterparty_role"] = role.toStdString();
    if (!existing) {
        co_await m_client.from(u"route_price_history"_qs).insert(values).execute();
    } else {
        const QString id = JsonReader(*existing).textOr("id");
        // Without an id the update would be narrowed only by company, counterparty and perhaps
        // role, and would overwrite the prices of other routes too.
        if (id.isEmpty())
            throw RoutePriceHistoryError(u"Route price history contained an entry without an id."_qs);
        RestQuery update = m_client.from(u"route_price_history"_qs)
                               .update(values)
                               .eq(u"id"_qs, id)
                               .eq(u"company_id"_qs, company)
                               .eq(u"customer_id"_qs, counterpartyId);
        if (m_roleColumnSupported != false)
            update.eq(u"counterparty_role"_qs, role);
        co_await update.execute();
    }
    // The write is done by now; if the service has gone meanwhile, the caller still gets an error
    // although the price is stored.
    requireOpen(alive);
    // Makes the next lookup read the new price instead of rows up to 60 s old.
    m_rows.remove(company + u'|' + counterpartyId + u'|' + role);
}

// Gives an empty result when no row fits the route, which includes a carrier lookup on a backend
// without the role column, where the rows are empty.
QCoro::Task<std::optional<RoutePriceHistoryEntry>> RoutePriceHistoryService::findSuggestion(QString role,
    QString counterpartyId, QString destination, QString origin, QList<QString> routeAddresses)
{
    auto reading = companyRows(role, counterpartyId);
    const CompanyRows read = co_await std::move(reading);
    std::optional<RoutePriceHistoryEntry> out;
    const std::optional<Json> row = routePriceHistoryRowsFor(destination, origin, routeAddresses, read.rows);
    if (!row)
        co_return out;
    out = records::fromJson<RoutePriceHistoryEntry>(*row);
    co_return out;
}

QCoro::Task<void> RoutePriceHistoryService::recordForwarderPrices(std::optional<QString> carrierId, QString currency,
    QString destination, QString origin, QList<QString> routeAddresses, double carrierPrice,
    std::optional<double> supplierPrice, std::optional<QString> supplierId)
{
    // Sets calculatedTotal beside ratePrice because recordPrice stores the total. The rateBased
    // type makes it write null for the rate per kilometre and the distance.
    const auto flat = [&](double price) {
        PricingConfiguration p;
        p.pricingType = PricingType::rateBased;
        p.ratePrice = price;
        p.calculatedTotal = price;
        p.currency = currency;
        return p;
    };
    // Both sides start before either is awaited; each runs to its end, the supplier's first.
    std::vector<QCoro::Task<void>> sides;
    // With a supplier price of 950 and a carrier price of 0, one row is written, the supplier's.
    // The two sides use different roles, so their cached rows have separate keys, and they can
    // share one identity read.
    if (supplierId && supplierPrice && *supplierPrice > 0)
        sides.push_back(recordPrice(u"supplier"_qs, *supplierId, destination, origin, flat(*supplierPrice), routeAddresses));
    if (carrierId && carrierPrice > 0)
        sides.push_back(recordPrice(u"carrier"_qs, *carrierId, destination, origin, flat(carrierPrice), routeAddresses));
    QCoro::Task<void> recording = awaitEvery(std::move(sides));
    co_await std::move(recording);
}

// Takes the origin from the first loading stop and the destination from the last unloading stop:
// loading in A and B, then unloading in C and D, is recorded as A to D with the route A, B, C, D.
// Returns without recording when the pricing, one of these two stops or its address is missing.
QCoro::Task<void> recordRoutePriceHistoryAfterSave(RoutePriceHistoryService& service, Trip saved)
{
    const auto& stops = saved.activities;
    if (!saved.pricingConfiguration || stops.size() < 2)
        co_return;
    const TripActivity* firstLoading = nullptr;
    const TripActivity* lastUnloading = nullptr;
    QList<QString> route;
    for (const TripActivity& stop : stops) {
        if (!firstLoading && isLoadingStop(stop))
            firstLoading = &stop;
        if (isUnloadingStop(stop))
            lastUnloading = &stop;
        // Stops of any kind add their address to the route. Blank ones are left out, so they do
        // not count when a later route is compared with the stored one.
        if (!stop.address.trimmed().isEmpty())
            route.append(stop.address.trimmed());
    }
    if (!firstLoading || !lastUnloading)
        co_return;
    const QString origin = firstLoading->address.trimmed();
    const QString destination = lastUnloading->address.trimmed();
    // There is no fallback to another stop: if the first loading stop has a blank address, nothing
    // is recorded even when a second one has an address.
    if (origin.isEmpty() || destination.isEmpty())
        co_return;
    const PricingConfiguration pricing = *saved.pricingConfiguration;
    if (isForwardedTrip(saved)) {
        // The price saved on the work order itself takes precedence; the one in the pricing is
        // used when it has none.
        const double supplierPrice = saved.supplierPrice.value_or(pricing.supplierPrice);
        co_await service.recordForwarderPrices(saved.customerId, pricing.currency, destination, origin, route,
            tripCarrierCost(saved), supplierPrice, saved.supplierId);
        co_return;
    }
    // Rows are stored per counterparty id, so an own order whose customer has no id leaves no
    // history.
    if (!saved.customerId)
        co_return;
    const QString role = u"supplier"_qs;
    co_await service.recordPrice(role, *saved.customerId, destination, origin, pricing, route);
}

} // namespace quorvane
