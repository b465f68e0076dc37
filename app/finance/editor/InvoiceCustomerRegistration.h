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
#include <functional>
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

struct CustomerRegistrationHooks {
    Language language = Language::english;
    // Throws when the account, company or key changed since the registration began.
    std::function<void()> checkStillActive;
    // Whether the editor is still shown; none counts as shown.
    std::function<bool()> mounted;
    // The customer list and count are read again.
    std::function<void()> customersChanged;
    // "New customer saved to customer list", only with `notify`.
    std::function<void(const QString& text)> showMessage;
    // Where a failure goes (nothing is shown).
    std::function<QCoro::Task<void>(std::exception_ptr failure)> report;
    bool notify = true;
};

// The registration for the editor's client; never fails (failures go to `report`). Runs after
// every registration started earlier over the same repository.
QCoro::Task<void> registerInvoiceCustomer(InvoiceEditorController& controller, CustomersRepository& customers,
    CustomerRegistrationHooks hooks);

} // namespace quorvane
