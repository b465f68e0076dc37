#pragma once

// After an invoice was saved, its client is made a customer of the register: the matching stored
// customer (by tax identifiers, the editor's linked customer, then name and e-mail) gets the
// invoice's values where it lacks them (all of them when the user chose it among the
// suggestions), a merged customer leads to its target, and an unknown client becomes a new
// customer. The editor then remembers the customer, unless its client changed meanwhile.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"

#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;
class InvoiceEditorController;
class InvoiceEditorFields;

// The client as the form shows it, every text trimmed.
struct InvoiceClientValues {
    QString name;
    QString email;
    QString phone;
    QString vatNumber;
    QString eik;
    QString address;
    QString iban;
    QString mol;
    friend bool operator==(const InvoiceClientValues&, const InvoiceClientValues&) = default;
};
InvoiceClientValues invoiceClientValues(const InvoiceEditorFields& fields);

// What the registration needs of the editor it runs for. The screen implements it; tests give
// their own.
class CustomerRegistrationSurface {
public:
    virtual ~CustomerRegistrationSurface() = default;

    virtual Language language() const = 0;
    // Throws when the account, company or key changed since the registration began.
    virtual void checkStillActive() = 0;
    // Whether the editor is still shown.
    virtual bool mounted() const = 0;
    // The customer list and count are read again.
    virtual void customersChanged() = 0;
    // Whether a new customer is announced ("New customer saved to customer list").
    virtual bool announcesNewCustomer() const = 0;
    virtual void showMessage(const QString& text) = 0;
    // Where a failure goes (nothing is shown).
    virtual QCoro::Task<void> report(std::exception_ptr failure) = 0;
};

// The registration for the editor's client; never fails (failures go to the surface's report).
// Runs after every registration started earlier over the same repository; the surface is used
// until the returned task ends.
QCoro::Task<void> registerInvoiceCustomer(InvoiceEditorController& controller, CustomersRepository& customers,
    CustomerRegistrationSurface& surface);

} // namespace quorvane
