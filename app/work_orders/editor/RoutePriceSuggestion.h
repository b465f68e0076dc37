#pragma once

// The earlier price of the route being edited, for the pricing section: one suggestion per
// counterparty role, looked up 450 ms after the counterparty or the route last changed.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/RoutePriceHistoryService.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace quorvane {

class TripEditorState;

// The route key of the editor's rows: {"origin", "destination", "addresses"} as JSON text, each
// address normalised (normalizeSearchText), blank ones left out; origin the first loading stop,
// destination the last unloading stop. None unless there is more than one row, a loading and an
// unloading stop with non-empty addresses, and more than one non-empty address.
std::optional<QString> routePriceRouteKey(const QList<ActivityFormRow>& rows);

struct RoutePriceRoute {
    QString origin;
    QString destination;
    QList<QString> addresses;
};
// Throws RecordJsonException when the key is not the JSON that routePriceRouteKey writes.
RoutePriceRoute decodeRoutePriceRouteKey(const QString& key);

// The role whose prices a target reads: carrier for forwarderCarrier, else supplier.
CounterpartyRole routePriceRoleOf(RoutePriceSuggestionKind target);

std::unique_ptr<RoutePriceHistoryService> makeRoutePriceHistoryService(Ref& ref);
extern const Provider<RoutePriceHistoryService> routePriceHistoryRepositoryProvider;

// The route key of the editor's stops: routePriceRouteKey of the route draft's rows, published
// again only when an edit changes the key itself (so an edit of a note or a time does not restart
// the suggestions' wait). It keeps the route draft while it is followed.
std::optional<QString> followRoutePriceRouteKey(Ref& ref);
extern const Provider<std::optional<QString>> routePriceRouteKeyProvider;

inline constexpr std::chrono::milliseconds kRoutePriceSuggestionDelay{450};

// The suggestion of one target: the counterparty is the editor's supplier for forwarderSupplier
// and its customer for the other two (the customer holds the carrier of a forwarded order).
// Nothing without a counterparty or a route key (and no lookup); nothing when the counterparty or
// the key changes within the 450 ms wait. A failed lookup or an unreadable key is reported as a
// warning and fails the instance.
QCoro::Task<std::optional<RoutePriceHistoryEntry>> loadRoutePriceSuggestion(Ref ref, RoutePriceSuggestionKind target);
extern const FutureProviderFamily<std::optional<RoutePriceHistoryEntry>, RoutePriceSuggestionKind> routePriceSuggestionProvider;

// The instances the pricing section shows: the standard supplier's for an own work order, the
// forwarded supplier's and the carrier's for a forwarded one.
QList<RoutePriceSuggestionKind> routePriceSuggestionTargets(bool forwarded);

// After the route prices of a saved work order were stored: every instance looks again.
void refreshRoutePriceSuggestions(ProviderContainer& account);

inline constexpr TextPair kRoutePriceHistoryNotUpdated{"Work order saved, but route price history could not be updated.",
    "Заявката е запазена, но историята на цените по маршрута не може да бъде обновена."};

// After an editor's save: the route prices of the saved work order recorded, a customer or
// supplier that the work order leaves out taken from the editor's pickers; the suggestions look
// again while the editor is there. Never fails: a failure is reported as a warning and, while the
// editor is there, shown as an error message.
QCoro::Task<void> recordRoutePriceHistoryAfterSave(TripEditorState& editor, Trip saved,
    std::function<void(const QString& text, bool error)> showMessage, Language language);
// The same started in the background, tied to the editor's account container; what an editor
// action hands its price-history step.
void startRoutePriceHistoryAfterSave(TripEditorState& editor, const Trip& saved,
    std::function<void(const QString& text, bool error)> showMessage, Language language);

// The pricing section's hold on the suggestions: it follows the instances of the work order's
// kind (switching when editorIsForwarderProvider changes) and calls `changed` whenever what it
// would show changes.
class RoutePriceSuggestionFollower {
public:
    RoutePriceSuggestionFollower(ProviderContainer& account, std::function<void()> changed);
    ~RoutePriceSuggestionFollower();
    RoutePriceSuggestionFollower(const RoutePriceSuggestionFollower&) = delete;
    RoutePriceSuggestionFollower& operator=(const RoutePriceSuggestionFollower&) = delete;

    QList<RoutePriceSuggestionKind> followed() const { return m_targets; }
    // The earlier price for the target; none while it loads, when it failed, when nothing matched
    // or when the target is not followed for this kind of work order.
    std::optional<RoutePriceHistoryEntry> suggestion(RoutePriceSuggestionKind target) const;

private:
    void follow();

    ProviderContainer& m_account;
    std::function<void()> m_changed;
    std::unique_ptr<ProviderSubscription> m_kind;
    QList<RoutePriceSuggestionKind> m_targets;
    std::vector<std::unique_ptr<ProviderSubscription>> m_instances;
};

} // namespace quorvane
