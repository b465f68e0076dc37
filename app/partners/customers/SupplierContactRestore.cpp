/*
 * Puts a stored supplier contact back into an editor once the supplier's contacts have loaded,
 * either by matching its stored fields or by its id. The user may close the editor, change the
 * supplier or start another load meanwhile, so both coroutines check after the wait that the
 * result still applies.
 */
#include "partners/api/SupplierContactRestore.h"

#include "domain/customers/CustomersRepository.h"
#include "partners/api/ContactMatching.h"

#include <QPointer>

namespace quorvane {

ContractorLoader contractorLoader(CustomersRepository& repository)
{
    // The loader keeps only a reference, so the repository must outlive it.
    return [&repository](QString customerId) { return repository.loadContractors(std::move(customerId)); };
}

QCoro::Task<void> restoreSupplierContactByFields(SupplierContactEditor& editor, ContractorLoader load,
    int loadToken, StoredSupplierContact stored, QString supplierId)
{
    QPointer<QObject> alive(editor.lifetimeObject());
    editor.setSupplierContactsLoadFailed(false);
    try {
        auto task = load(supplierId);
        const QList<CustomerContractor> contacts = co_await std::move(task);
        // alive has to be tested first, since the editor may not be touched once it is gone. A
        // contact chosen during the load wins over the stored one.
        if (!alive || !editor.isCurrentLoad(loadToken) || editor.selectedSupplierId() != supplierId
            || editor.chosenSupplierContactId())
            co_return;
        if (const auto contact = findBestMatchingContact(stored.email, stored.name, stored.phone, contacts))
            editor.applySupplierContact(*contact, loadToken, stored);
    } catch (const std::exception&) {
        // A failure of a superseded load must not mark the newer one as failed.
        if (alive && editor.isCurrentLoad(loadToken))
            editor.setSupplierContactsLoadFailed(true);
    }
}

QCoro::Task<void> restoreSupplierContactById(SupplierContactEditor& editor, ContractorLoader load,
    QString contactId, QString supplierId, int loadToken, StoredSupplierContact stored)
{
    QPointer<QObject> alive(editor.lifetimeObject());
    QList<CustomerContractor> contacts;
    try {
        auto task = load(supplierId);
        contacts = co_await std::move(task);
    } catch (const std::exception&) {
        // A failed load says nothing about whether the contact still exists, so the choice stays
        // as it is.
        co_return;
    }
    if (!alive || !editor.isCurrentLoad(loadToken))
        co_return;
    if (editor.selectedSupplierId() != supplierId || editor.chosenSupplierContactId() != contactId)
        co_return;
    const auto it = std::find_if(contacts.begin(), contacts.end(),
        [&](const CustomerContractor& c) { return c.id == contactId; });
    // The list did load, so an id absent from it is cleared from the editor.
    if (it != contacts.end())
        editor.applySupplierContact(*it, loadToken, stored);
    else
        editor.clearSupplierContact();
}

} // namespace quorvane
