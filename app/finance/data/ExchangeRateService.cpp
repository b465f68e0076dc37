/*
 * Delivers exchange rates per base currency and converts amounts with them, falling back step by
 * step when the rates service does not answer. Conversions and snapshots go through ratesOf, which
 * tries a fresh cache entry, then the network, then stale or built-in rates. Cache and client sit
 * in a shared core, so a running conversion can finish after the service object is gone. A failed
 * lookup does not fail a conversion: it ends at the fixed table of convertCurrency.
 */
#include "finance/api/ExchangeRateService.h"

#include "core/backend/ServiceClient.h"
#include "core/runtime/AppErrors.h"
#include "core/util/CurrencyConversion.h"
#include "core/encryption/FieldEncryption.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

constexpr auto kRatesLifetime = std::chrono::hours(6);

// Failures that lead to the stale cache and then the built-in table.
class RatesUnavailable : public AppError {
public:
    using AppError::AppError;
};

// A non-200 answer for a base the built-in table knows: those rates, not the stale cache.
struct BuiltInAnswer {};

bool isCurrencyCode(const QString& base)
{
    static const QRegularExpression code(u"^[A-Za-z]{3}$"_qs);
    return code.match(base).hasMatch();
}

// Without retries a failed request moves straight on to the fallbacks, so a caller waits for one
// attempt at most.
ServiceEndpoint endpointOf(const ExchangeRateSettings& settings)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = settings.host;
    endpoint.trustedRootsPem = settings.trustRootPem;
    endpoint.deadline = settings.timeout;
    endpoint.retry = ServiceRetryPolicy::never();
    endpoint.followRedirects = false;
    return endpoint;
}

ServiceErrors ratesErrors()
{
    ServiceErrors errors;
    errors.deadline = [](std::chrono::milliseconds) {
        return std::make_exception_ptr(RatesUnavailable(u"Currency API request timed out"_qs));
    };
    errors.transport = [](std::exception_ptr) {
        return std::make_exception_ptr(RatesUnavailable(u"Currency API request failed"_qs));
    };
    return errors;
}

// The "rates" object of a 200 answer; a rate text that does not parse is dropped.
RateMap parseRates(const QByteArray& body)
{
    Json json;
    try {
        json = parseJson(body);
    } catch (...) {
        throw RatesUnavailable(u"Currency API answered no JSON"_qs);
    }
    if (!json.is_object() || !json.contains("rates") || !json["rates"].is_object())
        throw RatesUnavailable(u"Currency API answered no rates"_qs);
    RateMap rates;
    for (auto it = json["rates"].begin(); it != json["rates"].end(); ++it) {
        if (it->is_number()) {
            rates.insert(QString::fromStdString(it.key()), it->get<double>());
        } else if (const auto parsed = parseRealText(QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump()))) {
            rates.insert(QString::fromStdString(it.key()), *parsed);
        }
    }
    return rates;
}

} // namespace

namespace {

// The lev is pegged to the euro: between the two the fixed rate holds, whatever a live table says.
RateMap withPeggedLev(const QString& base, RateMap rates)
{
    const double levPerEuro = fixedEuroRates().value(u"BGN"_qs);
    if (base == u"EUR"_qs)
        rates.insert(u"BGN"_qs, levPerEuro);
    else if (base == u"BGN"_qs)
        rates.insert(u"EUR"_qs, 1 / levPerEuro);
    return rates;
}

bool isLevAndEuro(const QString& a, const QString& b)
{
    return (a == u"BGN"_qs && b == u"EUR"_qs) || (a == u"EUR"_qs && b == u"BGN"_qs);
}

} // namespace

// For EUR this table is the regular answer of ratesOf; for GBP and USD it is a fallback. Other
// bases have none, and callers must handle that.
std::optional<RateMap> builtInExchangeRates(const QString& base)
{
    if (base == u"EUR"_qs)
        return RateMap{{u"DKK"_qs, 7.46}, {u"GBP"_qs, 0.85}, {u"CHF"_qs, 0.96}, {u"USD"_qs, 1.1}};
    if (base == u"GBP"_qs)
        return RateMap{{u"EUR"_qs, 1.18}, {u"USD"_qs, 1.3}};
    if (base == u"USD"_qs)
        return RateMap{{u"EUR"_qs, 0.91}, {u"GBP"_qs, 0.77}};
    return std::nullopt;
}

// The two hashes share their keys and are filled together after a 200 answer. Entries are not
// removed, so an expired one can still serve as the stale fallback. The clock is held by reference
// and must outlive the core.
struct ExchangeRateService::Core {
    Clock& clock;
    ServiceClient service;
    QHash<QString, RateMap> cache;
    QHash<QString, Instant> fetchedAt;

    Core(const ExchangeRateSettings& settings, Clock& c, std::shared_ptr<BackendHttpClient> transport)
        : clock(c), service(endpointOf(settings), c, ServiceClientOptions{ratesErrors(), std::move(transport), nullptr})
    {
    }
};

ExchangeRateService::ExchangeRateService(ExchangeRateSettings settings, Clock& clock, QString defaultCurrency,
    std::shared_ptr<BackendHttpClient> transport)
    : m_core(std::make_shared<Core>(settings, clock, std::move(transport))),
      m_defaultCurrency(defaultCurrency.isEmpty() ? u"EUR"_qs : std::move(defaultCurrency))
{
}

ExchangeRateService::~ExchangeRateService()
{
    // A running ratesOf may still hold the core, so the client is closed here instead of waiting
    // for the last owner to let go.
    m_core->service.close();
}

QCoro::Task<RateMap> ExchangeRateService::ratesFor(QString base)
{
    return ratesOf(m_core, std::move(base));
}

// Takes the core by value and touches no member of the service, so it stays valid across the await
// even if the service is destroyed.
QCoro::Task<RateMap> ExchangeRateService::ratesOf(std::shared_ptr<Core> core, QString base)
{
    if (base == u"EUR"_qs)
        co_return *builtInExchangeRates(base);
    const Instant now = core->clock.now();
    // Rates fetched at 12:00 are served until just before 18:00; at exactly six hours they are
    // requested again.
    if (const auto at = core->fetchedAt.constFind(base); at != core->fetchedAt.constEnd()
        && now.microsSinceEpoch() - at->microsSinceEpoch() < std::chrono::microseconds(kRatesLifetime).count())
        co_return core->cache.value(base);
    bool builtInFirst = false;
    try {
        // The code goes into the path: anything but three letters is never sent.
        if (!isCurrencyCode(base))
            throw RatesUnavailable(u"Not a currency code"_qs);
        ServiceCall call;
        call.url = core->service.endpoint().url(u"/v6/latest/"_qs + base);
        // Another status comes back as a value, not an exception, so that the code below can
        // choose between the built-in table and the stale cache.
        auto exchange = core->service.call(std::move(call), [](const BackendResponse& answer) -> std::pair<int, RateMap> {
            if (answer.statusCode != 200)
                return {answer.statusCode, RateMap()};
            return {200, parseRates(answer.body)};
        });
        const auto [status, rates] = co_await std::move(exchange);
        if (status == 200) {
            core->cache.insert(base, rates);
            // The clock is read again, so the lifetime counts from the arrival of the answer, not
            // from the request.
            core->fetchedAt.insert(base, core->clock.now());
            co_return rates;
        }
        // After an answer other than 200 the built-in rates come before a stale cache entry.
        if (builtInExchangeRates(base))
            builtInFirst = true;
        else
            throw RatesUnavailable(u"Failed to load exchange rates: "_qs + QString::number(status));
    } catch (...) {
    }
    if (builtInFirst) {
        if (const auto builtIn = builtInExchangeRates(base))
            co_return *builtIn;
    }
    // Reached after a time-out, a transport failure, an unusable body, or a refusal for a base
    // without built-in rates. The entry's age no longer matters here.
    if (const auto cached = core->cache.constFind(base); cached != core->cache.constEnd())
        co_return *cached;
    if (const auto builtIn = builtInExchangeRates(base))
        co_return *builtIn;
    throw StateError(u"Failed to get exchange rates for "_qs + base);
}

// Does not fail for an unknown base: the map is then empty, apart from the euro rate when the base
// is BGN. The time is that of the call, also when the rates come from the cache.
QCoro::Task<RateSnapshot> ExchangeRateService::ratesSnapshot(QString base)
{
    const Instant now = m_core->clock.now();
    try {
        RateMap rates = co_await ratesFor(base);
        co_return RateSnapshot{withPeggedLev(base, std::move(rates)), now};
    } catch (...) {
    }
    co_return RateSnapshot{withPeggedLev(base, builtInExchangeRates(base).value_or(RateMap())), now};
}

QCoro::Task<double> ExchangeRateService::convert(QString from, QString to, double amount)
{
    const QString source = normalizeCurrencyCode(from);
    const QString target = normalizeCurrencyCode(to);
    if (source == target)
        co_return amount;
    // Computed first, as it serves both as the lev-euro result and as the last resort.
    const double fallback = convertCurrency(source, target, amount);
    if (isLevAndEuro(source, target))
        co_return fallback;
    // The rates' core outlives the service (made anew when the profile changes): the second read
    // needs nothing of it.
    const std::shared_ptr<Core> core = m_core;
    try {
        const RateMap rates = co_await ratesOf(core, source);
        if (!rates.contains(target))
            throw RatesUnavailable(u"Exchange rate not available for "_qs + target);
        // 100 EUR to USD uses the EUR table: 100 * 1.1 = 110.
        co_return amount * rates.value(target);
    } catch (...) {
    }
    // Tries the opposite direction by dividing. If the target's table gives 0.25 for the source,
    // 100 becomes 100 / 0.25 = 400. A zero rate is skipped, as it cannot be divided by.
    try {
        const RateMap rates = co_await ratesOf(core, target);
        if (rates.contains(source) && rates.value(source) != 0)
            co_return amount / rates.value(source);
    } catch (...) {
    }
    co_return fallback;
}

QCoro::Task<double> ExchangeRateService::convertToDefaultCurrency(QString from, double amount)
{
    co_return co_await convert(std::move(from), m_defaultCurrency, amount);
}

} // namespace quorvane
