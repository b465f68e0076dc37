#pragma once

// Restoring the supplier's contact person when the work-order editor reopens a saved work order:
// by the stored id, or by the stored name, phone and e-mail. The editor implements the small
// interface below; late answers (another load, another supplier, another contact chosen) change
// nothing.

#include "domain/catalogue/CustomerRecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;

// The contact values a saved work order stored for its supplier.
struct StoredSupplierContact {
    std::optional<QString> email;
    std::optional<QString> name;
    std::optional<QString> phone;
};

class SupplierContactEditor {
public:
    virtual ~SupplierContactEditor() = default;
    // The object whose destruction ends the editor; nothing is read from the editor after it.
    virtual QObject* lifetimeObject() = 0;
    // On screen and the token still the current load's.
    virtual bool isCurrentLoad(int loadToken) const = 0;
    virtual std::optional<QString> selectedSupplierId() const = 0;
    virtual std::optional<QString> chosenSupplierContactId() const = 0;
    // The editor's own rule: fills empty contact fields when the work order stored none, then
    // chooses the contact.
    virtual void applySupplierContact(const CustomerContractor& contact, int loadToken,
        const StoredSupplierContact& stored) = 0;
    // Clears the chosen contact and its id.
    virtual void clearSupplierContact() = 0;
    virtual void setSupplierContactsLoadFailed(bool failed) = 0;
};

using ContractorLoader = std::function<QCoro::Task<QList<CustomerContractor>>(QString customerId)>;
ContractorLoader contractorLoader(CustomersRepository& repository);

// The work order stored no contact id: the best match of the stored values is chosen unless a
// contact is chosen by then. A failed load sets the editor's load-failed flag.
QCoro::Task<void> restoreSupplierContactByFields(SupplierContactEditor& editor, ContractorLoader load,
    int loadToken, StoredSupplierContact stored, QString supplierId);

// The work order stored a contact id: that contact is chosen again, or, when it was deleted
// since, the choice is cleared. Failures are ignored.
QCoro::Task<void> restoreSupplierContactById(SupplierContactEditor& editor, ContractorLoader load,
    QString contactId, QString supplierId, int loadToken, StoredSupplierContact stored);

} // namespace quorvane
