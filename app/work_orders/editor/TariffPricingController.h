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
#include "domain/catalogue/TariffEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/api/TariffLookup.h"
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

struct TariffPricingInput {
    std::optional<QString> partyId;
    std::optional<QString> partyCompanyId;
    QString currency;
    bool isForwarder = false;
    TariffStopSummary stops;
    std::optional<QString> userId;
    friend bool operator==(const TariffPricingInput&, const TariffPricingInput&) = default;
};

struct TariffPricingState {
    BaumitWorkOrderPricingStatus status = BaumitWorkOrderPricingStatus::idle;
    std::optional<TariffPricingInput> input;
    std::optional<BaumitQuote> quote;
    bool currencyMismatch = false;
    friend bool operator==(const TariffPricingState&, const TariffPricingState&) = default;
};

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
