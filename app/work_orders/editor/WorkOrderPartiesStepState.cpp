#include "work_orders/editor/WorkOrderPartiesStepState.h"

#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

WorkOrderPartiesStepState::WorkOrderPartiesStepState(ProviderContainer& container, LoadContacts loadContacts)
    : m_container(container), m_loadContacts(std::move(loadContacts))
{
    if (!m_loadContacts) {
        ProviderContainer* c = &m_container;
        m_loadContacts = [c](QString customerId) { return c->read(customersRepositoryProvider).loadContractors(customerId); };
    }
}

QCoro::Task<void> WorkOrderPartiesStepState::loadSupplierContacts(QString supplierId, bool autoSelect, std::optional<Customer> fallback)
{
    return loadContacts(Side::supplier, std::move(supplierId), autoSelect, std::move(fallback));
}

QCoro::Task<void> WorkOrderPartiesStepState::loadCarrierContacts(QString customerId, bool autoSelect, std::optional<Customer> fallback)
{
    return loadContacts(Side::carrier, std::move(customerId), autoSelect, std::move(fallback));
}

QCoro::Task<void> WorkOrderPartiesStepState::loadContacts(Side side, QString partyId, bool autoSelect, std::optional<Customer> fallback)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    const bool supplier = side == Side::supplier;
    const int request = supplier ? ++m_supplierRequest : ++m_carrierRequest;
    (supplier ? supplierContactsLoading : carrierContactsLoading) = true;
    std::optional<QList<CustomerContractor>> contacts;
    try {
        contacts = co_await m_loadContacts(partyId);
    } catch (...) {
    }
    if (!alive || !m_mounted || request != (supplier ? m_supplierRequest : m_carrierRequest))
        co_return;
    bool& loading = supplier ? supplierContactsLoading : carrierContactsLoading;
    QList<CustomerContractor>& list = supplier ? supplierContacts : carrierContacts;
    if (!contacts) {
        list.clear();
        loading = false;
        if (autoSelect && fallback)
            applyFallback(side, *fallback);
        co_return;
    }
    const std::optional<Customer> picked = m_container.read(supplier ? editorSupplierProvider : editorCustomerProvider);
    loading = false;
    // Another party was picked meanwhile: this list is not its.
    if (!picked || picked->id != partyId)
        co_return;
    list = *contacts;
    if (!autoSelect)
        co_return;
    if (!list.isEmpty())
        select(side, list.first());
    else if (fallback)
        applyFallback(side, *fallback);
}

void WorkOrderPartiesStepState::selectSupplierContact(const CustomerContractor& contact)
{
    select(Side::supplier, contact);
}

void WorkOrderPartiesStepState::selectCarrierContact(const CustomerContractor& contact)
{
    select(Side::carrier, contact);
}

void WorkOrderPartiesStepState::applySupplierFallback(const Customer& party)
{
    applyFallback(Side::supplier, party);
}

void WorkOrderPartiesStepState::applyCarrierFallback(const Customer& party)
{
    applyFallback(Side::carrier, party);
}

void WorkOrderPartiesStepState::select(Side side, const CustomerContractor& contact)
{
    ProviderContainer& c = m_container;
    if (side == Side::supplier) {
        c.set(editorSupplierContractorProvider, std::optional<CustomerContractor>(contact));
        c.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>(contact.id));
        c.set(editorSupplierContractorNameProvider, std::optional<QString>(contact.contractorName));
        c.set(editorSupplierContractorPhoneProvider, contact.phoneNumber);
        c.set(editorSupplierContractorEmailProvider, contact.email);
        c.set(editorSupplierContactUnresolvedProvider, false);
        supplierContactNameText = contact.contractorName;
        supplierContactPhoneText = contact.phoneNumber.value_or(QString());
        supplierContactEmailText = contact.email.value_or(QString());
    } else {
        c.set(editorContractorProvider, std::optional<CustomerContractor>(contact));
        c.set(editorContractorIdProvider, std::optional<QString>(contact.id));
        c.set(editorContractorNameProvider, std::optional<QString>(contact.contractorName));
        c.set(editorContractorPhoneProvider, contact.phoneNumber);
        c.set(editorContractorEmailProvider, contact.email);
        carrierContactNameText = contact.contractorName;
        carrierContactPhoneText = contact.phoneNumber.value_or(QString());
        carrierContactEmailText = contact.email.value_or(QString());
    }
}

void WorkOrderPartiesStepState::applyFallback(Side side, const Customer& party)
{
    ProviderContainer& c = m_container;
    const std::optional<QString> name = trimToNull(party.responsiblePerson);
    const std::optional<QString> phone = trimToNull(party.phoneNumber);
    const std::optional<QString> email = trimToNull(party.email);
    if (side == Side::supplier) {
        c.set(editorSupplierContractorProvider, std::optional<CustomerContractor>());
        c.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>());
        c.set(editorSupplierContactUnresolvedProvider, false);
        c.set(editorSupplierContractorNameProvider, name);
        c.set(editorSupplierContractorPhoneProvider, phone);
        c.set(editorSupplierContractorEmailProvider, email);
        supplierContactNameText = name.value_or(QString());
        supplierContactPhoneText = phone.value_or(QString());
        supplierContactEmailText = email.value_or(QString());
    } else {
        c.set(editorContractorProvider, std::optional<CustomerContractor>());
        c.set(editorContractorIdProvider, std::optional<QString>());
        c.set(editorContractorNameProvider, name);
        c.set(editorContractorPhoneProvider, phone);
        c.set(editorContractorEmailProvider, email);
        carrierContactNameText = name.value_or(QString());
        carrierContactPhoneText = phone.value_or(QString());
        carrierContactEmailText = email.value_or(QString());
    }
}

} // namespace quorvane
