#pragma once

// The editor's two parties as the party picker shows them: each party's field text (a chosen
// customer's name or a typed name that the save turns into a customer), the list of each party's
// saved contacts (the last request wins, an answer for a party no longer picked is dropped), the
// choice of one, and the fallback to the party's own responsible person. The carrier side edits
// the customer fields (in an own order the ordering party), the supplier side the supplier fields.

#include "domain/catalogue/CustomerRecords.h"
#include "core/runtime/AsyncGuard.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class WorkOrderPartiesStepState {
public:
    using LoadContacts = std::function<QCoro::Task<QList<CustomerContractor>>(QString customerId)>;

    // `loadContacts` empty: the account's customers repository.
    explicit WorkOrderPartiesStepState(ProviderContainer& container, LoadContacts loadContacts = {});
    ~WorkOrderPartiesStepState();

    enum class Side { supplier, carrier };
    struct Hooks {
        // The picker shows the state again.
        std::function<void()> changed = [] {};
        std::function<void(Side)> hideSuggestions = [](Side) {};
        // Runs the call once the current frame is done (while an import fills the form); by
        // default at the next turn of the event loop, and not at all once the state is gone.
        std::function<void(std::function<void()>)> afterFrame;
    };
    void setHooks(Hooks hooks);

    // Starts following the party, name and contact fields, then shows what they hold: the field
    // texts, the contact texts and, for a chosen party, its saved contacts without choosing one.
    void start();
    // The user typed into a party field (the raw text).
    void typePartyName(Side side, const QString& text);
    // A customer was chosen from the suggestions, the sheet or the search.
    void pickParty(Side side, const Customer& customer);
    // The field's clear button.
    void clearParty(Side side);
    void clearContact(Side side);
    // Close the suggestion list of the customer (carrier) field, of the supplier field.
    void hideCarrierNameSuggestions() { m_hooks.hideSuggestions(Side::carrier); }
    void hideSupplierNameSuggestions() { m_hooks.hideSuggestions(Side::supplier); }
    // The user typed into a contact field: stored as typed, none when empty; a chosen saved
    // contact stays chosen.
    enum class ContactField { name, phone, email };
    void typeContact(Side side, ContactField field, const QString& text);

    const QString& partyText(Side side) const { return side == Side::supplier ? supplierText : carrierText; }
    bool partyIsNew(Side side) const { return side == Side::supplier ? supplierIsNew : carrierIsNew; }
    // The contact block takes no space: no party chosen, none typed and no contact text.
    bool contactBlockHidden(Side side) const;
    // Typed contact values and no saved contact chosen (an imported contact).
    bool contactTypedWithoutSelection(Side side) const;

    QCoro::Task<void> loadSupplierContacts(QString supplierId, bool autoSelect = false, std::optional<Customer> fallback = std::nullopt);
    QCoro::Task<void> loadCarrierContacts(QString customerId, bool autoSelect = false, std::optional<Customer> fallback = std::nullopt);
    void selectSupplierContact(const CustomerContractor& contact);
    void selectCarrierContact(const CustomerContractor& contact);
    void unmount() { m_mounted = false; }

    QList<CustomerContractor> supplierContacts;
    QList<CustomerContractor> carrierContacts;
    bool supplierContactsLoading = false;
    bool carrierContactsLoading = false;
    // The picker's three contact inputs of each party.
    QString supplierContactNameText, supplierContactPhoneText, supplierContactEmailText;
    QString carrierContactNameText, carrierContactPhoneText, carrierContactEmailText;
    // The party fields' texts and whether each holds a typed name and no chosen customer.
    QString supplierText, carrierText;
    bool supplierIsNew = false;
    bool carrierIsNew = false;

private:
    void onPartyChanged(Side side);
    void onPartyNameChanged(Side side);
    void syncContactTexts(Side side);
    void dropContactList(Side side);
    void later(std::function<void()> call);
    QCoro::Task<void> loadContacts(Side side, QString partyId, bool autoSelect, std::optional<Customer> fallback);
    void select(Side side, const CustomerContractor& contact);
    void applyFallback(Side side, const Customer& party);

    ProviderContainer& m_container;
    LoadContacts m_loadContacts;
    int m_supplierRequest = 0;
    int m_carrierRequest = 0;
    bool m_mounted = true;
    Hooks m_hooks;
    // The party each side last showed, for the listeners' "same as before" test.
    std::optional<Customer> m_lastSupplier, m_lastCarrier;
    std::optional<QString> m_lastSupplierName, m_lastCarrierName;
    std::vector<std::unique_ptr<ProviderSubscription>> m_listeners;
    AsyncGuard m_guard;
};

} // namespace quorvane
