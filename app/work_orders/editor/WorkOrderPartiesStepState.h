#pragma once

// The contact persons of the editor's two parties as the party picker shows them: the list of
// each party's saved contacts (the last request wins, an answer for a party no longer picked is
// dropped), the choice of one, and the fallback to the party's own responsible person.

#include "domain/catalogue/CustomerRecords.h"
#include "core/runtime/AsyncGuard.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class WorkOrderPartiesStepState {
public:
    using LoadContacts = std::function<QCoro::Task<QList<CustomerContractor>>(QString customerId)>;

    // `loadContacts` empty: the account's customers repository.
    explicit WorkOrderPartiesStepState(ProviderContainer& container, LoadContacts loadContacts = {});

    QCoro::Task<void> loadSupplierContacts(QString supplierId, bool autoSelect = false, std::optional<Customer> fallback = std::nullopt);
    QCoro::Task<void> loadCarrierContacts(QString customerId, bool autoSelect = false, std::optional<Customer> fallback = std::nullopt);
    void selectSupplierContact(const CustomerContractor& contact);
    void selectCarrierContact(const CustomerContractor& contact);
    void applySupplierFallback(const Customer& party);
    void applyCarrierFallback(const Customer& party);
    void unmount() { m_mounted = false; }

    QList<CustomerContractor> supplierContacts;
    QList<CustomerContractor> carrierContacts;
    bool supplierContactsLoading = false;
    bool carrierContactsLoading = false;
    // The picker's three contact inputs of each party.
    QString supplierContactNameText, supplierContactPhoneText, supplierContactEmailText;
    QString carrierContactNameText, carrierContactPhoneText, carrierContactEmailText;

private:
    enum class Side { supplier, carrier };
    QCoro::Task<void> loadContacts(Side side, QString partyId, bool autoSelect, std::optional<Customer> fallback);
    void select(Side side, const CustomerContractor& contact);
    void applyFallback(Side side, const Customer& party);

    ProviderContainer& m_container;
    LoadContacts m_loadContacts;
    int m_supplierRequest = 0;
    int m_carrierRequest = 0;
    bool m_mounted = true;
    AsyncGuard m_guard;
};

} // namespace quorvane
