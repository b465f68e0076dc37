#pragma once

// The tariff price the editor proposes for work orders of the one tenant that bills a shipper
// under dated tariff tables: started by a reorder of the stops or "Retry", kept in step with the
// stops while active, stood down by a price edit or a change of the paying party, and awaited by
// a save until settled. The tables and their configuration enter through TariffLookup; without a
// configuration (NoTariffLookup) the controller stays idle.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/ActivityFormRow.h"
#endif

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TariffStopSummary {
    QString lastUnloadingAddress;
    QString firstLoadingAddress;
    std::optional<QDate> loadingDate;
    int unloadingCount = 0;
    friend bool operator==(const TariffStopSummary&, const TariffStopSummary&) = default;
};

struct TariffPricingInput {
    std::optional<QString> partyId;
    std::optional<QString> partyCompanyId;
    QString currency;
    bool isForwarder = false;
    TariffStopSummary stops;
    std::optional<QString> userId;
    friend bool operator==(const TariffPricingInput&, const TariffPricingInput&) = default;
};

// The tariff configuration of the tenant: its company and the customer its tariffs bill.
struct TariffImportConfig {
    QString companyId;
    QString baumitCustomerId;
};

// A lookup's answer: why it found no rate, or the rate's total and the surcharge for the extra
// unloading stops, in cents.
struct BaumitQuote {
    QString status;
    std::optional<qint64> totalCents;
    std::optional<qint64> surchargeCents;
    friend bool operator==(const BaumitQuote&, const BaumitQuote&) = default;
};

enum class BaumitWorkOrderPricingStatus { idle, loading, updated, failed };

struct TariffPricingState {
    BaumitWorkOrderPricingStatus status = BaumitWorkOrderPricingStatus::idle;
    std::optional<TariffPricingInput> input;
    std::optional<BaumitQuote> quote;
    bool currencyMismatch = false;
    friend bool operator==(const TariffPricingState&, const TariffPricingState&) = default;
};

// The tariff tables and their configuration.
class TariffLookup {
public:
    virtual ~TariffLookup() = default;
    // The tenant whose work orders are priced from the tables (the setting); none: no tenant.
    virtual std::optional<QString> tariffCompanyId() const = 0;
    virtual QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() = 0;
    // Loads the tables; throws when they cannot be read.
    virtual QCoro::Task<void> loadCatalogue() = 0;
    // The quote for the stops, from the loaded tables (the plant read from the loading address).
    virtual BaumitQuote quote(const TariffStopSummary& stops) = 0;
};

// No tenant, no configuration: every refresh resets.
class NoTariffLookup final : public TariffLookup {
public:
    std::optional<QString> tariffCompanyId() const override { return std::nullopt; }
    QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() override;
    QCoro::Task<void> loadCatalogue() override;
    BaumitQuote quote(const TariffStopSummary&) override { return {}; }
};

extern const Provider<TariffLookup> tariffLookupProvider;

TariffStopSummary summarizeTariffStops(const QList<ActivityFormRow>& rows);
// Whether two prices differ in what the tariff price sets or was computed for (rate, supplier
// price, price per kilometre, type, currency, forwarder flag); a NaN counts as a difference.
bool pricingDiffersForTariff(const PricingConfiguration& a, const PricingConfiguration& b);

class TariffPricingController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kLoadLimit{30};

    struct Inputs {
        std::function<QList<ActivityFormRow>()> rows = [] { return QList<ActivityFormRow>(); };
        std::function<std::optional<QString>()> signedInUserId = [] { return std::optional<QString>(); };
    };

    TariffPricingController(ProviderContainer& container, TariffLookup& lookup, Clock& clock, Inputs inputs);
    ~TariffPricingController() override;

    const TariffPricingState& state() const { return m_state; }
    bool active() const { return m_active; }

    // Starts a run for the current input (or resets, when no run can apply).
    void refresh();
    void reset();
    // What a drag reorder does: a run when the summary changed and the controller is inactive or
    // priced another input.
    void refreshAfterReorder(const TariffStopSummary& before);
    // The stops changed: while active, a run when their summary did.
    void stopsChanged();
    bool isTariffPricingSettled() const;
    // Waits while a run is pending; the settled answer, false once the controller is gone.
    QCoro::Task<bool> waitUntilSettled();
    void dispose();

    TariffPricingInput buildInput() const;

signals:
    void stateChanged();
    // Every start, end, reset and dispose: whoever waits looks again.
    void waitRestarted();

private:
    QCoro::Task<void> runRefresh(TariffPricingInput input, int generation, PricingConfiguration pricingAtStart);
    bool isRunCurrent(int generation, const TariffPricingInput& input, const PricingConfiguration& pricingAtStart);
    void setState(TariffPricingState state);
    void restartWait() { emit waitRestarted(); }
    void pricingChanged();
    void partyChanged();

    ProviderContainer& m_container;
    TariffLookup& m_lookup;
    Clock& m_clock;
    Inputs m_inputs;
    TariffPricingState m_state;
    int m_generation = 0;
    bool m_active = false;
    bool m_applying = false;
    bool m_runPending = false;
    bool m_mounted = true;
    std::optional<TariffStopSummary> m_lastSummary;
    std::optional<PricingConfiguration> m_lastPricing;
    std::optional<QString> m_lastCustomerId;
    std::optional<QString> m_lastSupplierId;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    AsyncGuard m_guard;
};

// Whether the editor's saves may go on: the controller's price settled (the save's
// tariffPricingSettled), and the wait that the screen's awaitTariffPrice runs.
struct TariffPricingGate {
    std::function<bool()> settled;
    std::function<QCoro::Task<bool>()> awaitPrice;
};
TariffPricingGate bindTariffPricingHooks(TariffPricingController& controller);

// The editor's controller over the account's route draft and signed-in user; it lives while the
// editor watches it.
extern const Provider<TariffPricingController> tariffPricingControllerProvider;

} // namespace quorvane
