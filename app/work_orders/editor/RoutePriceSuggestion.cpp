/*
 * Turns the edited stops into a text key, looks up an earlier price for that route and keeps those
 * who show it up to date. The key provider listens to the route draft and publishes a key that
 * differs from the last. A suggestion instance watches that key and a counterparty, so a change in
 * either starts its lookup afresh. The follower holds the instances that fit the kind of order and
 * passes their changes on. After a save, the prices are recorded in the background and the
 * instances are invalidated.
 */
#include "work_orders/editor/RoutePriceSuggestion.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/util/TextHelpers.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"

namespace quorvane {

// One pass over the rows collects everything. Loading A, unloading B, loading C, unloading D gives
// origin A, destination D and the addresses A, B, C, D in row order, so swapping two middle stops
// makes a different key.
std::optional<QString> routePriceRouteKey(const QList<ActivityFormRow>& rows)
{
    if (rows.size() < 2)
        return std::nullopt;
    const ActivityFormRow* firstLoading = nullptr;
    const ActivityFormRow* lastUnloading = nullptr;
    Json addresses = Json::array();
    for (const ActivityFormRow& row : rows) {
        if (!firstLoading && row.activity == ActivityType::loading)
            firstLoading = &row;
        // There is no guard here as there is for loading: each later unloading row replaces the
        // one before, which leaves the last.
        if (row.activity == ActivityType::unloading)
            lastUnloading = &row;
        const QString normalized = normalizeSearchText(row.address);
        if (!normalized.isEmpty())
            addresses.push_back(normalized.toStdString());
    }
    // The size counts non-blank addresses, not distinct ones, so two rows with the same address
    // are enough.
    if (!firstLoading || !lastUnloading || addresses.size() < 2)
        return std::nullopt;
    const QString origin = normalizeSearchText(firstLoading->address);
    const QString destination = normalizeSearchText(lastUnloading->address);
    // Two other rows may have supplied the addresses while the first loading or last unloading
    // stop is itself blank, so both ends are tested on their own.
    if (origin.isEmpty() || destination.isEmpty())
        return std::nullopt;
    Json key = Json::object();
    key["origin"] = origin.toStdString();
    key["destination"] = destination.toStdString();
    key["addresses"] = std::move(addresses);
    return QString::fromStdString(key.dump());
}

// The first value is returned; later ones are pushed by the draft listener through setSelf.
std::optional<QString> followRoutePriceRouteKey(Ref& ref)
{
    RouteDraftController& draft = ref.watch(routeDraftProvider);
    // Shared with the listener, which outlives this call and needs the last published key to
    // compare against.
    auto published = std::make_shared<std::optional<QString>>(routePriceRouteKey(draft.rows()));
    const int listener = draft.addListener([ref, &draft, published]() mutable {
        std::optional<QString> key = routePriceRouteKey(draft.rows());
        if (!ref.isCurrent() || key == *published)
            return;
        *published = key;
        ref.setSelf(std::move(key));
    });
    // The draft goes after this instance, so the listener is still there to remove.
    ref.onDispose([&draft, listener] { draft.removeListener(listener); });
    return *published;
}

// Parsing runs with exceptions switched off, so malformed text comes back as a discarded value and
// is turned into the same exception type as a wrong field.
RoutePriceRoute decodeRoutePriceRouteKey(const QString& key)
{
    const Json json = Json::parse(key.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw records::RecordJsonException("", "the route key is not a JSON object");
    const auto text = [&](const char* name) {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            throw records::RecordJsonException(name, "must be a text");
        return QString::fromStdString(it->get<std::string>());
    };
    RoutePriceRoute route;
    route.origin = text("origin");
    route.destination = text("destination");
    const auto list = json.find("addresses");
    if (list == json.end() || !list->is_array())
        throw records::RecordJsonException("addresses", "must be a list");
    // An empty list passes here; the minimum of two addresses is kept by routePriceRouteKey.
    for (const Json& address : *list) {
        if (!address.is_string())
            throw records::RecordJsonException("addresses", "must hold texts");
        route.addresses.append(QString::fromStdString(address.get<std::string>()));
    }
    return route;
}

CounterpartyRole routePriceRoleOf(RoutePriceSuggestionKind target)
{
    return target == RoutePriceSuggestionKind::forwarderCarrier ? CounterpartyRole::carrier
                                                                  : CounterpartyRole::supplier;
}

QList<RoutePriceSuggestionKind> routePriceSuggestionTargets(bool forwarded)
{
    using Target = RoutePriceSuggestionKind;
    return forwarded ? QList<Target>{Target::forwarderSupplier, Target::forwarderCarrier}
                     : QList<Target>{Target::standardSupplier};
}

// The instances of both kinds of order are invalidated, not just the followed ones, so that
// switching the kind later does not bring back a value from before the save.
void refreshRoutePriceSuggestions(ProviderContainer& account)
{
    using Target = RoutePriceSuggestionKind;
    for (Target target : {Target::standardSupplier, Target::forwarderSupplier, Target::forwarderCarrier})
        account.invalidate(routePriceSuggestionProvider(target));
}

// The trip is taken by value, so the ids filled in below change this copy and not the caller's
// work order.
QCoro::Task<void> recordRoutePriceHistoryAfterSave(TripEditorState& editor, Trip saved,
    std::function<void(const QString& text, bool error)> showMessage, Language language)
{
    // The editor and its account can each end while the recording is awaited, so each has its own
    // ticket. The account reference is taken now because the editor may be gone when it is needed.
    const AsyncGuard::Ticket editorAlive = editor.ticket();
    ProviderContainer& account = editor.container();
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    if (!saved.customerId) {
        if (const std::optional<Customer> customer = account.read(editorCustomerProvider))
            saved.customerId = customer->id;
    }
    if (!saved.supplierId) {
        if (const std::optional<Customer> supplier = account.read(editorSupplierProvider))
            saved.supplierId = supplier->id;
    }
    // Kept rather than handled in the catch block, so that the lifetime checks below come first
    // for success and failure alike.
    std::exception_ptr failure;
    try {
        RoutePriceHistoryService& service = account.read(routePriceHistoryRepositoryProvider);
        auto recording = recordRoutePriceHistoryAfterSave(service, std::move(saved));
        co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!accountAlive)
        co_return;
    // The ticket has to be tested first: the short circuit keeps mounted() from being called on an
    // editor that no longer exists.
    const bool mounted = editorAlive && editor.mounted();
    if (!failure) {
        if (mounted)
            refreshRoutePriceSuggestions(account);
        co_return;
    }
    AppErrorReporter& reporter = account.read(appErrorReporterProvider);
    // Started as a task of its own, so the message below does not wait for the report to be
    // delivered.
    startOwnedTask(accountAlive, QStringLiteral("routePriceHistoryReport"), [&reporter, failure]() -> QCoro::Task<> {
        co_await reporter.report(failure, QStringLiteral("transport_route_price_history"),
                                 QStringLiteral("save_route_price_history"), QStringLiteral("warning"));
    });
    if (mounted)
        showMessage(kRoutePriceHistoryNotUpdated.pick(language), true);
}

void startRoutePriceHistoryAfterSave(TripEditorState& editor, const Trip& saved,
    std::function<void(const QString& text, bool error)> showMessage, Language language)
{
    // The lambda copies the trip, since the caller's reference may not last as long as the task.
    startOwnedTask(editor.container().lifetimeTicket(), QStringLiteral("recordRoutePriceHistoryAfterSave"),
        [&editor, saved, showMessage = std::move(showMessage), language] {
            return recordRoutePriceHistoryAfterSave(editor, saved, showMessage, language);
        });
}

// The callback is called without a check, so it must not be empty. It is not called for the first
// follow() here, only for later changes.
RoutePriceSuggestionFollower::RoutePriceSuggestionFollower(ProviderContainer& account, std::function<void()> changed)
    : m_account(account), m_changed(std::move(changed))
{
    m_kind = account.listen(editorIsForwarderProvider, [this] {
        follow();
        m_changed();
    });
    follow();
}

// Members go in reverse order of declaration, so the subscriptions are released before the
// callback and the target list that their listeners use.
RoutePriceSuggestionFollower::~RoutePriceSuggestionFollower() = default;

void RoutePriceSuggestionFollower::follow()
{
    const QList<RoutePriceSuggestionKind> targets = routePriceSuggestionTargets(m_account.read(editorIsForwarderProvider));
    // A signal that leaves the kind as it was keeps the present subscriptions, and with them any
    // lookup under way.
    if (targets == m_targets && !m_instances.empty())
        return;
    m_targets = targets;
    // The new instances are held before the old ones are let go, so a shared one stays.
    std::vector<std::unique_ptr<ProviderSubscription>> instances;
    for (RoutePriceSuggestionKind target : targets) {
        // A changed instance is read again at once, so that its next value starts loading.
        instances.push_back(m_account.listen(routePriceSuggestionProvider(target), [this, target] {
            m_account.read(routePriceSuggestionProvider(target));
            m_changed();
        }));
        // The first read starts the lookup without waiting for somebody to call suggestion().
        m_account.read(routePriceSuggestionProvider(target));
    }
    m_instances = std::move(instances);
}

std::optional<RoutePriceHistoryEntry> RoutePriceSuggestionFollower::suggestion(RoutePriceSuggestionKind target) const
{
    if (!m_targets.contains(target))
        return std::nullopt;
    const AsyncValue<std::optional<RoutePriceHistoryEntry>>& value = m_account.read(routePriceSuggestionProvider(target));
    return value.hasValue() ? value.value() : std::nullopt;
}

// The backend client is watched, so a new client leads to a new service.
std::unique_ptr<RoutePriceHistoryService> makeRoutePriceHistoryService(Ref& ref)
{
    return std::make_unique<RoutePriceHistoryService>(ref.watch(backendClientProvider), ref.clock());
}

QCoro::Task<std::optional<RoutePriceHistoryEntry>> loadRoutePriceSuggestion(Ref ref, RoutePriceSuggestionKind target)
{
    RoutePriceHistoryService& history = ref.watch(routePriceHistoryRepositoryProvider);
    const std::optional<Customer> counterparty = target == RoutePriceSuggestionKind::forwarderSupplier
                                                     ? ref.watch(editorSupplierProvider)
                                                     : ref.watch(editorCustomerProvider);
    // Watched before the early return below, so that a run that ends for lack of a counterparty
    // still starts again when the route changes.
    const std::optional<QString> key = ref.watch(routePriceRouteKeyProvider);
    if (!counterparty || counterparty->id.isEmpty() || !key)
        co_return std::nullopt;
    AppErrorReporter& reporter = ref.read(appErrorReporterProvider);
    Clock& clock = ref.clock();
    const auto ticket = ref.ticket();
    // A burst of stop edits changes the key each time; only the last one waits this out.
    co_await clock.sleep(kRoutePriceSuggestionDelay);
    if (!ticket)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        // Decoded inside the try, so an unreadable key takes the same path as a failed lookup.
        const RoutePriceRoute route = decodeRoutePriceRouteKey(*key);
        // The destination goes before the origin; both are texts, so the compiler would not notice
        // a swap.
        auto finding = history.findSuggestion(enumName(routePriceRoleOf(target)), counterparty->id,
                                              route.destination, route.origin, route.addresses);
        co_return co_await std::move(finding);
    } catch (...) {
        failure = std::current_exception();
    }
    // The reporter records the event at once; its delivery runs on by itself.
    startOwnedTask(ticket, QStringLiteral("routePriceSuggestionReport"), [&reporter, failure]() -> QCoro::Task<> {
        co_await reporter.report(failure, QStringLiteral("transport_route_price_history"),
                                 QStringLiteral("load_route_price_suggestion"), QStringLiteral("warning"));
    });
    std::rethrow_exception(failure);
}

} // namespace quorvane

namespace quorvane {

const Provider<RoutePriceHistoryService> routePriceHistoryRepositoryProvider{
    "routePriceHistoryRepository", ProviderScope::account, makeRoutePriceHistoryService};

// Disposed as soon as nobody follows it, which takes its listener off the draft.
const Provider<std::optional<QString>> routePriceRouteKeyProvider{
    "routePriceRouteKey", ProviderScope::account, followRoutePriceRouteKey, Retention::disposeImmediately()};

const FutureProviderFamily<std::optional<RoutePriceHistoryEntry>, RoutePriceSuggestionKind>
    routePriceSuggestionProvider{"routePriceSuggestion", ProviderScope::account, loadRoutePriceSuggestion};

} // namespace quorvane
