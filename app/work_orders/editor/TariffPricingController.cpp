/*
 * Prices a work order from a tariff and writes the result into the editor's pricing. A refresh
 * captures its input and the current pricing, then loads the configuration and the catalogue, each
 * under a time limit, and asks for a quote. A generation counter and a comparison with the
 * captured values decide after each wait whether the run still counts. Edits to the price or the
 * relevant party drop the tariff price, while changed stops start a new run if one is active.
 * Callers such as a save can test or await the outcome through the gate at the end.
 */
#include "work_orders/editor/TariffPricingController.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/TimeLimit.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/api/RouteDraftController.h"

#include <QDebug>
#include <QPointer>

#include <cmath>

namespace quorvane {

// Without a configuration a run ends in reset(), so with this lookup no price is ever written.
QCoro::Task<std::optional<TariffImportConfig>> NoTariffLookup::loadImportConfig()
{
    co_return std::nullopt;
}

QCoro::Task<void> NoTariffLookup::loadCatalogue()
{
    co_return;
}

const Provider<TariffLookup> tariffLookupProvider{"tariffLookup", ProviderScope::account,
    [](Ref&) { return std::make_unique<NoTariffLookup>(); }};

// Middle stops count only through the number of unloadings: loading A, unloading B, unloading C
// gives A, C and 2. The date comes from the first loading stop alone and stays unset when that
// stop has no time, even if a later one has.
TariffStopSummary summarizeTariffStops(const QList<ActivityFormRow>& rows)
{
    TariffStopSummary summary;
    const ActivityFormRow* firstLoading = nullptr;
    const ActivityFormRow* lastUnloading = nullptr;
    for (const ActivityFormRow& row : rows) {
        if (row.activity == ActivityType::loading && !firstLoading)
            firstLoading = &row;
        if (row.activity == ActivityType::unloading) {
            lastUnloading = &row;
            ++summary.unloadingCount;
        }
    }
    if (firstLoading) {
        summary.firstLoadingAddress = firstLoading->address.trimmed();
        if (firstLoading->dateTime)
            summary.loadingDate = firstLoading->dateTime->toDateTime().date();
    }
    if (lastUnloading)
        summary.lastUnloadingAddress = lastUnloading->address.trimmed();
    return summary;
}

// Compares just the fields that matter to a tariff price. A change to any other field neither ends
// a run nor drops its price.
bool pricingDiffersForTariff(const PricingConfiguration& a, const PricingConfiguration& b)
{
    // `!(x == y)` so that a NaN on either side counts as a difference.
    const auto differ = [](double x, double y) { return !(x == y); };
    return differ(a.ratePrice, b.ratePrice) || differ(a.supplierPrice, b.supplierPrice)
           || differ(a.pricePerKilometer, b.pricePerKilometer) || a.pricingType != b.pricingType || a.currency != b.currency
           || a.isForwarder != b.isForwarder;
}

namespace {

// A configuration that comes after the time limit lands in the shared slot nobody reads any more.
QCoro::Task<void> loadImportConfigInto(TariffLookup& lookup, std::shared_ptr<std::optional<TariffImportConfig>> into)
{
    *into = co_await lookup.loadImportConfig();
}

std::optional<QString> idOf(const std::optional<Customer>& customer)
{
    return customer ? std::optional<QString>(customer->id) : std::nullopt;
}

} // namespace

TariffPricingController::TariffPricingController(ProviderContainer& container, TariffLookup& lookup, Clock& clock, Inputs inputs)
    : m_container(container), m_lookup(lookup), m_clock(clock), m_inputs(std::move(inputs))
{
    // The starting values are recorded before any subscription exists, so the first change
    // signalled has something to be compared with.
    m_lastPricing = m_container.read(editorPricingProvider);
    m_lastCustomerId = idOf(m_container.read(editorCustomerProvider));
    m_lastSupplierId = idOf(m_container.read(editorSupplierProvider));
    m_lastSummary = summarizeTariffStops(m_inputs.rows());
    const auto keep = [this](auto& provider, std::function<void()> onChange) {
        auto subscription = m_container.listen(provider);
        // Naming this object as the context ends the connection when the controller is destroyed.
        QObject::connect(subscription.get(), &ProviderSubscription::changed, this, std::move(onChange));
        m_subscriptions.push_back(std::move(subscription));
    };
    keep(editorPricingProvider, [this] { pricingChanged(); });
    keep(editorCustomerProvider, [this] { partyChanged(); });
    keep(editorSupplierProvider, [this] { partyChanged(); });
    // Read by every run; listened to so that the form keeps it while the controller lives.
    keep(editorIsForwarderProvider, [] {});
}

TariffPricingController::~TariffPricingController()
{
    dispose();
}

// Built at the start of a refresh and again at each check of a run, so it must give equal results
// for an unchanged form.
TariffPricingInput TariffPricingController::buildInput() const
{
    TariffPricingInput input;
    input.isForwarder = m_container.read(editorIsForwarderProvider);
    const std::optional<Customer> party =
        input.isForwarder ? m_container.read(editorSupplierProvider) : m_container.read(editorCustomerProvider);
    if (party) {
        input.partyId = party->id;
        input.partyCompanyId = party->companyId;
        const std::optional<QString> tenant = m_lookup.tariffCompanyId();
        // The user is filled in only when the party has no company or belongs to the tariff's own.
        // Otherwise it stays empty, and refresh() takes that as a reason to reset.
        if (!party->companyId || party->companyId->isEmpty() || party->companyId == tenant)
            input.userId = m_inputs.signedInUserId();
    }
    // Trimmed and put in upper case so that " eur " passes the comparison with EUR in
    // runRefresh().
    input.currency = m_container.read(editorPricingProvider).currency.trimmed().toUpper();
    input.stops = summarizeTariffStops(m_inputs.rows());
    return input;
}

void TariffPricingController::setState(TariffPricingState state)
{
    // An equal state is dropped silently, so repeated resets do not signal again.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void TariffPricingController::refresh()
{
    if (!m_mounted)
        return;
    const TariffPricingInput input = buildInput();
    if (!input.userId || input.userId->isEmpty() || !input.partyId || input.partyId->isEmpty()) {
        reset();
        return;
    }
    if (input.partyCompanyId && !input.partyCompanyId->isEmpty() && input.partyCompanyId != m_lookup.tariffCompanyId()) {
        reset();
        return;
    }
    // This outdates any earlier run. If run 4 is in flight and this one becomes 5, run 4 fails its
    // next check and its finish() leaves the pending flag to run 5.
    const int generation = ++m_generation;
    const PricingConfiguration pricingAtStart = m_container.read(editorPricingProvider);
    m_active = true;
    setState(TariffPricingState{BaumitWorkOrderPricingStatus::idle, input, std::nullopt, false});
    // Set before the task starts, because a run that finishes at once clears it; setting it
    // afterwards would leave waiters with a run that never ends.
    m_runPending = true;
    startOwnedTask(m_guard.ticket(), QStringLiteral("tariffPriceRefresh"),
        [this, input, generation, pricingAtStart] { return runRefresh(input, generation, pricingAtStart); });
    restartWait();
}

// Raising the generation abandons a run in flight without cancelling it: it carries on to its next
// check and stops there. The flags are cleared before the state is set, so that listeners to the
// change find no run pending.
void TariffPricingController::reset()
{
    ++m_generation;
    m_runPending = false;
    m_active = false;
    setState(TariffPricingState{});
    restartWait();
}

// Can be called more than once; the destructor calls it as well. Waiters woken at the end see that
// the controller is no longer mounted and get false.
void TariffPricingController::dispose()
{
    if (!m_mounted)
        return;
    ++m_generation;
    m_runPending = false;
    m_mounted = false;
    m_subscriptions.clear();
    restartWait();
}

// More than a test: when the run is the latest but the form has moved on, it resets the
// controller. An outdated run gets false without a reset, so it cannot disturb the one that
// replaced it.
bool TariffPricingController::isRunCurrent(int generation, const TariffPricingInput& input, const PricingConfiguration& pricingAtStart)
{
    if (!m_mounted || generation != m_generation)
        return false;
    if (buildInput() == input && !pricingDiffersForTariff(pricingAtStart, m_container.read(editorPricingProvider)))
        return true;
    reset();
    return false;
}

// The arguments are held by value in the coroutine's frame, so they stay as they were at the start
// however long the loads take.
QCoro::Task<void> TariffPricingController::runRefresh(TariffPricingInput input, int generation, PricingConfiguration pricingAtStart)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    // Every way out of a run that is still the current one wakes the waiters.
    const auto finish = [this, alive, generation] {
        if (alive && generation == m_generation && m_mounted) {
            m_runPending = false;
            restartWait();
        }
    };
    try {
        const auto loaded = std::make_shared<std::optional<TariffImportConfig>>();
        if (!co_await waitWithin(loadImportConfigInto(m_lookup, loaded), m_clock, kLoadLimit))
            throw TimeoutError(QStringLiteral("the tariff configuration did not load"), kLoadLimit);
        const std::optional<TariffImportConfig> config = *loaded;
        // The ticket comes first because isRunCurrent() uses the controller's members. If that
        // call has just reset, the generation has moved on and finish() does nothing; the reset
        // has already woken the waiters.
        if (!alive || !isRunCurrent(generation, input, pricingAtStart)) {
            finish();
            co_return;
        }
        // A configuration for another company or party means that the tariff does not apply, which
        // is a reset and not a failure.
        if (!config || config->companyId != m_lookup.tariffCompanyId() || config->baumitCustomerId != input.partyId) {
            reset();
            co_return;
        }
        setState(TariffPricingState{BaumitWorkOrderPricingStatus::loading, input, std::nullopt, false});
        // Checked only after the configuration has matched, so a party without a tariff gets no
        // failed state for using another currency.
        if (input.currency != u"EUR") {
            setState(TariffPricingState{BaumitWorkOrderPricingStatus::failed, input, std::nullopt, true});
            finish();
            co_return;
        }
        if (!co_await waitWithin(m_lookup.loadCatalogue(), m_clock, kLoadLimit))
            throw TimeoutError(QStringLiteral("the tariff tables did not load"), kLoadLimit);
        // The catalogue load is a second wait during which the form can change, so the check is
        // repeated before anything is written.
        if (!alive || !isRunCurrent(generation, input, pricingAtStart)) {
            finish();
            co_return;
        }
        const BaumitQuote quote = m_lookup.quote(input.stops);
        if (quote.totalCents && quote.surchargeCents) {
            // Added as whole cents and divided once: 12345 and 678 make 13023, which becomes
            // 130.23.
            const double price = double(*quote.totalCents + *quote.surchargeCents) / 100.0;
            // Read again instead of using the pricing from the start, so that edits made meanwhile
            // to fields outside the comparison are kept.
            PricingConfiguration next = m_container.read(editorPricingProvider);
            next.pricingType = PricingType::rateBased;
            next.ratePrice = price;
            next.isForwarder = input.isForwarder;
            if (input.isForwarder)
                next.supplierPrice = price;
            // Setting the provider can call pricingChanged(), which would take the new price for a
            // manual edit and reset this run. The flag holds that off and is cleared on the
            // exception path too, so that later edits are still noticed.
            m_applying = true;
            try {
                m_container.set(editorPricingProvider, pricingRecalculated(next));
            } catch (...) {
                m_applying = false;
                throw;
            }
            m_applying = false;
            // Read back after recalculation, so the next change is measured against what was
            // actually stored.
            m_lastPricing = m_container.read(editorPricingProvider);
            setState(TariffPricingState{BaumitWorkOrderPricingStatus::updated, input, quote, false});
        } else {
            // A quote lacking either amount is a failure and leaves the pricing untouched, but the
            // quote stays in the state.
            setState(TariffPricingState{BaumitWorkOrderPricingStatus::failed, input, quote, false});
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Baumit work-order price refresh failed: "_qs + QString::fromUtf8(error.what());
        // Timeouts end up here as well. The failure is shown only if the run still counts; one
        // that has been replaced is logged and nothing more.
        if (alive && isRunCurrent(generation, input, pricingAtStart))
            setState(TariffPricingState{BaumitWorkOrderPricingStatus::failed, input, std::nullopt, false});
    }
    finish();
}

// A failed state does not count as settled, even with no run pending.
bool TariffPricingController::isTariffPricingSettled() const
{
    return !m_runPending
           && (m_state.status == BaumitWorkOrderPricingStatus::idle || m_state.status == BaumitWorkOrderPricingStatus::updated);
}

QCoro::Task<bool> TariffPricingController::waitUntilSettled()
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    // A wake-up may also mean that a new run has begun, so the conditions are tested again and the
    // wait goes on for that one.
    while (alive && m_mounted && m_runPending) {
        co_await nextSignal(this, &TariffPricingController::waitRestarted);
    }
    co_return alive && m_mounted && isTariffPricingSettled();
}

// The caller passes the summary from before the move. Unlike stopsChanged(), this also starts a
// run when none is active.
void TariffPricingController::refreshAfterReorder(const TariffStopSummary& before)
{
    const TariffStopSummary after = summarizeTariffStops(m_inputs.rows());
    m_lastSummary = after;
    if (after == before)
        return;
    // If the draft's own listener has already started a run for the new order, its input equals
    // the current one and a second run is not started.
    if (!m_active || !m_state.input || !(*m_state.input == buildInput()))
        refresh();
}

// With loading A and unloadings B, C and D, swapping B and C leaves the summary as it was, so the
// price stands.
void TariffPricingController::stopsChanged()
{
    const TariffStopSummary now = summarizeTariffStops(m_inputs.rows());
    const bool changed = !m_lastSummary || !(*m_lastSummary == now);
    m_lastSummary = now;
    if (m_active && changed)
        refresh();
}

void TariffPricingController::pricingChanged()
{
    const PricingConfiguration now = m_container.read(editorPricingProvider);
    const std::optional<PricingConfiguration> previous = m_lastPricing;
    // Moves on even while a tariff price is being applied, so the next edit is compared with the
    // latest pricing.
    m_lastPricing = now;
    if (!m_applying && previous && pricingDiffersForTariff(*previous, now))
        reset();
}

void TariffPricingController::partyChanged()
{
    const std::optional<QString> customer = idOf(m_container.read(editorCustomerProvider));
    const std::optional<QString> supplier = idOf(m_container.read(editorSupplierProvider));
    const bool forwarder = m_container.read(editorIsForwarderProvider);
    const bool customerChanged = customer != m_lastCustomerId;
    const bool supplierChanged = supplier != m_lastSupplierId;
    // Both ids are remembered whichever one counts now. Otherwise a supplier changed on an order
    // that is not forwarded would show up as a change later, after a switch to forwarded.
    m_lastCustomerId = customer;
    m_lastSupplierId = supplier;
    if ((forwarder && supplierChanged) || (!forwarder && customerChanged))
        reset();
}

namespace {

// A coroutine of its own (not a capturing lambda's), so that its frame holds what it reads.
QCoro::Task<bool> waitForTariffPrice(QPointer<TariffPricingController> controller)
{
    if (!controller)
        co_return false;
    co_return co_await controller->waitUntilSettled();
}

} // namespace

// The hooks hold a guarded pointer and may outlive the controller. Once it is gone, settled
// answers true, so nothing is held up, while awaitPrice answers false.
TariffPricingGate bindTariffPricingHooks(TariffPricingController& controller)
{
    QPointer<TariffPricingController> guarded(&controller);
    TariffPricingGate gate;
    gate.settled = [guarded] { return !guarded || guarded->isTariffPricingSettled(); };
    gate.awaitPrice = [guarded] { return waitForTariffPrice(guarded); };
    return gate;
}

const Provider<TariffPricingController> tariffPricingControllerProvider{"tariffPricingController", ProviderScope::account,
    [](Ref& ref) {
        RouteDraftController& draft = ref.watch(routeDraftProvider);
        ProviderContainer& container = ref.container();
        TariffPricingController::Inputs inputs;
        inputs.rows = [&draft] { return draft.rows(); };
        inputs.signedInUserId = [&container] { return container.read(signedInUserIdProvider); };
        auto controller = std::make_unique<TariffPricingController>(container, ref.watch(tariffLookupProvider), ref.clock(), inputs);
        TariffPricingController* raw = controller.get();
        // The listener holds a plain pointer to the controller, so it is taken off the draft when
        // this instance is disposed.
        const int listener = draft.addListener([raw] { raw->stopsChanged(); });
        ref.onDispose([&draft, listener] { draft.removeListener(listener); });
        return controller;
    },
    Retention::disposeImmediately()};

} // namespace quorvane
