#include "work_orders/editor/WorkOrderSaveServices.h"

#include "core/data/DataProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/util/TextHelpers.h"
#include "partners/MatchingNormalForms.h"
#include "work_orders/repository/WorkOrderProviders.h"

namespace quorvane {

std::optional<Customer> findCustomerMatch(const QList<Customer>& customers, const QString& typedName)
{
    const QString typed = typedName.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const QString wanted = normalizeCompanyName(typed);
    if (!wanted.isEmpty()) {
        for (const Customer& c : customers) {
            if (!c.isDeleted && normalizeCompanyName(c.name) == wanted)
                return c;
        }
    }
    for (const Customer& c : customers) {
        if (!c.isDeleted && looseNameMatch(c.name, typed))
            return c;
    }
    return std::nullopt;
}

WorkOrderSaveHooks workOrderSaveServices(ProviderContainer& container, std::function<void(const Customer&)> onCustomerCreated)
{
    WorkOrderSaveHooks hooks;
    ProviderContainer* account = &container;
    hooks.resolveTypedParty = [account, onCustomerCreated](QString typedName, bool) -> QCoro::Task<std::optional<ResolvedParty>> {
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        const QList<Customer> known = co_await customers.loadCustomers();
        std::optional<Customer> match = findCustomerMatch(known, typedName);
        if (!match) {
            Customer fresh;
            fresh.name = typedName.trimmed();
            match = co_await customers.createCustomer(fresh);
            account->invalidate(customersListProvider);
            onCustomerCreated(*match);
        }
        co_return ResolvedParty{match->id, match->name};
    };
    hooks.saveContractorContact = [account](ContactToStore contact, bool) -> QCoro::Task<std::optional<QString>> {
        const bool named = contact.name && !contact.name->trimmed().isEmpty();
        const bool known = contact.contactId && !contact.contactId->trimmed().isEmpty();
        if (!named && !known)
            co_return std::nullopt;
        if (contact.customerId.trimmed().isEmpty())
            throw StateError(QStringLiteral("A customer is required to save a contractor contact"));
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        // The customer's own company is the scope's; the repository fills it. Every argument is
        // named: GCC 12 destroys a temporary that an awaited call takes by value twice.
        const std::optional<QString> company;
        const std::optional<QString> contactId = known ? contact.contactId : std::nullopt;
        const QString name = contact.name.value_or(QString()).trimmed();
        const QString customerId = contact.customerId.trimmed();
        const CustomerContractor stored =
            co_await customers.saveContractor(company, contactId, name, customerId, contact.email, contact.phone);
        co_return stored.id;
    };
    return hooks;
}

void putSavedTripInLoadedLists(ProviderContainer& container, const Trip& saved)
{
    if (container.exists(tripListProvider)) {
        TripListController& list = container.read(tripListProvider);
        const auto& items = list.state().items;
        const bool loaded = std::any_of(items.begin(), items.end(), [&](const Trip& t) { return t.id == saved.id; });
        if (loaded)
            list.replaceTrip(saved);
        else
            list.addTrip(saved);
    }
    if (container.exists(tripsNotifierProvider))
        container.read(tripsNotifierProvider).putFirst(saved);
}

} // namespace quorvane
