#pragma once

// Live exchange rates per base currency from the exchange-rate web service
// (GET <host>/v6/latest/<BASE>), kept 6 h per base, with the built-in rates and the last fetched
// ones as fallbacks; the rate snapshot stored on a new invoice; conversions that never fail.

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;

struct ExchangeRateSettings {
    // The service's origin; "/v6/latest/<BASE>" is appended.
    QUrl host;
    // The roots its chain must end in (PEM); none: the system's.
    std::optional<QByteArray> trustRootPem;
    std::chrono::milliseconds timeout{15000};
};

using RateMap = QMap<QString, double>;

// The built-in rates of the live service's fallback (EUR, GBP and USD bases).
std::optional<RateMap> builtInExchangeRates(const QString& base);

struct RateSnapshot {
    RateMap rates;
    Instant timestamp;
};

class ExchangeRateService {
public:
    // `defaultCurrency`: the user's default currency, "EUR" when none. `transport` replaces the
    // network in tests.
    ExchangeRateService(ExchangeRateSettings settings, Clock& clock, QString defaultCurrency = QStringLiteral("EUR"),
        std::shared_ptr<BackendHttpClient> transport = nullptr);
    ~ExchangeRateService();

    const QString& defaultCurrency() const { return m_defaultCurrency; }

    // EUR from the built-in table without a request; a base fetched less than 6 h ago from the
    // cache. Only a code of three Latin letters is requested. After an answer other than 200 the
    // built-in rates come first; after a failure the last fetched ones. Fails with "Failed to get
    // exchange rates for " and the base when nothing is left.
    QCoro::Task<RateMap> ratesFor(QString base);
    // Never fails: the built-in rates, or none, when ratesFor does. A snapshot of the lev or the
    // euro holds the other at the fixed rate.
    QCoro::Task<RateSnapshot> ratesSnapshot(QString base);
    // Never fails: lev and euro at their fixed rate; otherwise the source's rates, else the
    // target's inverted, else the fixed euro table.
    QCoro::Task<double> convert(QString from, QString to, double amount);
    QCoro::Task<double> convertToDefaultCurrency(QString from, double amount);

private:
    struct Core;
    // ratesFor on the core alone.
    static QCoro::Task<RateMap> ratesOf(std::shared_ptr<Core> core, QString base);

    std::shared_ptr<Core> m_core;
    QString m_defaultCurrency;
};

} // namespace quorvane
