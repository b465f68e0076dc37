/*
 * Keeps the shown texts, typed-name flags and contact lists of two parties in step with the form
 * fields in the provider container. User actions write the container, and the listeners set up by
 * start() bring changes made elsewhere back into the texts; the remembered last party and name,
 * with text comparisons, end the echo of the state's own writes. Contact lists are loaded by a
 * coroutine that numbers its requests per side, so a late answer is dropped. Call setHooks()
 * before start(), which already reports through the hooks. Work put off or awaited checks a
 * lifetime ticket and the mounted flag before it touches the state.
 */
#include "work_orders/editor/WorkOrderPartiesStepState.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/editor/PartySideFields.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QTimer>

namespace quorvane {

namespace {

PartySideFields fieldsOf(WorkOrderPartiesStepState::Side side)
{
    return side == WorkOrderPartiesStepState::Side::supplier ? supplierPartyFields() : customerPartyFields();
}

// Blanks count as no text, so a contact field holding two spaces neither opens the contact block
// nor passes for a typed contact.
bool hasContactText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

// Defined here because the header only forward-declares ProviderSubscription, and destroying the
// unique_ptr listeners needs the complete type.
WorkOrderPartiesStepState::~WorkOrderPartiesStepState() = default;

void WorkOrderPartiesStepState::setHooks(Hooks hooks)
{
    // These two hooks are called without a test, so an empty function is replaced by one that does
    // nothing. An empty afterFrame is allowed: later() checks for it and uses a timer instead.
    if (!hooks.changed)
        hooks.changed = [] {};
    if (!hooks.hideSuggestions)
        hooks.hideSuggestions = [](Side) {};
    m_hooks = std::move(hooks);
}

void WorkOrderPartiesStepState::later(std::function<void()> call)
{
    if (m_hooks.afterFrame) {
        // The ticket is tested before m_mounted because the call can come after this object is
        // destroyed, when reading any member would be invalid. After unmount() the object may
        // still live, but the call is skipped.
        const AsyncGuard::Ticket alive = m_guard.ticket();
        m_hooks.afterFrame([this, alive, call = std::move(call)] {
            if (alive && m_mounted)
                call();
        });
        return;
    }
    QTimer::singleShot(0, [this, alive = m_guard.ticket(), call = std::move(call)] {
        if (alive && m_mounted)
            call();
    });
}

void WorkOrderPartiesStepState::start()
{
    // Drops the subscriptions of an earlier start(), which would otherwise stay beside the new
    // ones and handle each change twice.
    m_listeners.clear();
    for (Side side : {Side::carrier, Side::supplier}) {
        // The remembered party and name are filled from the form before listening. Without this,
        // removing a party that was there from the beginning would look to onPartyChanged() like
        // "none before, none now", and its name would stay in the field.
        const PartySideFields f = fieldsOf(side);
        (side == Side::supplier ? m_lastSupplier : m_lastCarrier) = m_container.read(f.party);
        (side == Side::supplier ? m_lastSupplierName : m_lastCarrierName) = m_container.read(f.name);
        m_listeners.push_back(m_container.listen(f.party, [this, side] { onPartyChanged(side); }));
        m_listeners.push_back(m_container.listen(f.name, [this, side] { onPartyNameChanged(side); }));
        for (const auto* field : {&f.contactName, &f.contactPhone, &f.contactEmail})
            m_listeners.push_back(m_container.listen(*field, [this, side] { syncContactTexts(side); }));
        // A chosen saved contact names its id.
        m_listeners.push_back(m_container.listen(f.contact, [this, f] {
            const std::optional<CustomerContractor> contact = m_container.read(f.contact);
            const std::optional<QString> id = contact ? std::optional<QString>(contact->id) : std::nullopt;
            // Follows the contact in both directions: a chosen contact writes its id and a removed
            // one empties it. The comparison avoids writing an id that is already there.
            if (m_container.read(f.contactId) != id)
                m_container.set(f.contactId, id);
        }));
    }
    // The carrier side first, as the section shows it.
    for (Side side : {Side::carrier, Side::supplier}) {
        const PartySideFields f = fieldsOf(side);
        QString& text = side == Side::supplier ? supplierText : carrierText;
        bool& isNew = side == Side::supplier ? supplierIsNew : carrierIsNew;
        // A chosen party takes precedence over a typed name; the name is looked at only when there
        // is no party.
        if (const std::optional<Customer> party = m_container.read(f.party)) {
            text = party->name;
            isNew = false;
            const QString id = party->id;
            // Loaded without automatic choice, so the contact values already in the form stay as
            // they are and only the list is filled.
            startOwnedTask(m_guard.ticket(), QStringLiteral("loadPartyContacts"), [this, side, id] {
                return side == Side::supplier ? loadSupplierContacts(id) : loadCarrierContacts(id);
            });
        } else if (const std::optional<QString> name = m_container.read(f.name); name && !name->isEmpty()) {
            text = *name;
            isNew = true;
        }
    }
    for (Side side : {Side::carrier, Side::supplier})
        syncContactTexts(side);
    m_hooks.changed();
}

// Copies the three contact fields of one side into the shown texts, and reports a change only if
// at least one differs. This is what ends the echo of typeContact() and select(), which set the
// texts themselves. A missing value and an empty text count as equal.
void WorkOrderPartiesStepState::syncContactTexts(Side side)
{
    const PartySideFields f = fieldsOf(side);
    const bool supplier = side == Side::supplier;
    // Both arrays keep the order name, phone, email, since the loop below pairs them by index.
    QString* texts[] = {supplier ? &supplierContactNameText : &carrierContactNameText,
        supplier ? &supplierContactPhoneText : &carrierContactPhoneText,
        supplier ? &supplierContactEmailText : &carrierContactEmailText};
    const std::optional<QString> values[] = {m_container.read(f.contactName), m_container.read(f.contactPhone),
        m_container.read(f.contactEmail)};
    bool differs = false;
    for (int i = 0; i < 3; ++i)
        differs = differs || *texts[i] != values[i].value_or(QString());
    if (!differs)
        return;
    // Reads the fields again instead of using the values compared above: when the call is put off
    // during an import, further fields may have been filled by then, and the texts should show the
    // latest state.
    auto apply = [this, side] {
        const PartySideFields g = fieldsOf(side);
        const bool s = side == Side::supplier;
        (s ? supplierContactNameText : carrierContactNameText) = m_container.read(g.contactName).value_or(QString());
        (s ? supplierContactPhoneText : carrierContactPhoneText) = m_container.read(g.contactPhone).value_or(QString());
        (s ? supplierContactEmailText : carrierContactEmailText) = m_container.read(g.contactEmail).value_or(QString());
        m_hooks.changed();
    };
    if (m_container.read(importInProgressProvider))
        later(std::move(apply));
    else
        apply();
}

// The field keeps the raw text while the form gets the trimmed one: "Ab " stays in the field and
// "Ab" is stored. The listeners compare with the trimmed text, so they do not take the trailing
// blank away while the user is still typing.
void WorkOrderPartiesStepState::typePartyName(Side side, const QString& raw)
{
    const PartySideFields f = fieldsOf(side);
    const QString trimmed = raw.trimmed();
    (side == Side::supplier ? supplierText : carrierText) = raw;
    (side == Side::supplier ? supplierIsNew : carrierIsNew) = !trimmed.isEmpty();
    // The name is written before the party is removed, because onPartyChanged() looks at the
    // stored name to decide between keeping the typed contact and clearing field and contact
    // together. In the other order, the first letter typed over a chosen party could be wiped.
    m_container.set(f.name, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    m_container.set(f.party, std::optional<Customer>());
    m_hooks.changed();
}

void WorkOrderPartiesStepState::pickParty(Side side, const Customer& customer)
{
    const PartySideFields f = fieldsOf(side);
    (side == Side::supplier ? supplierText : carrierText) = customer.name;
    (side == Side::supplier ? supplierIsNew : carrierIsNew) = false;
    // The listener then finds the party it already shows and leaves the contacts to this call.
    (side == Side::supplier ? m_lastSupplier : m_lastCarrier) = customer;
    (side == Side::supplier ? m_lastSupplierName : m_lastCarrierName) = std::nullopt;
    // The text and the remembered party set above must both match this customer for
    // onPartyChanged() to return early; otherwise it would clear the contact and start a second
    // load.
    m_container.set(f.party, std::optional<Customer>(customer));
    m_container.set(f.name, std::optional<QString>());
    m_hooks.hideSuggestions(side);
    // The previous party's contact goes before the load begins, so it is not shown beside the new
    // party while the answer is awaited.
    clearContact(side);
    // Loads with automatic choice: the first saved contact is taken, or the customer's own contact
    // details if the list is empty or the load fails. The customer is captured by value because
    // the task goes on after this call returns.
    startOwnedTask(m_guard.ticket(), QStringLiteral("loadPartyContacts"), [this, side, customer] {
        return side == Side::supplier ? loadSupplierContacts(customer.id, true, customer)
                                      : loadCarrierContacts(customer.id, true, customer);
    });
}

// Resets the texts and the remembered values first, so both listeners find nothing new and return.
// That is why the contact list and the contact have to be cleared here explicitly.
void WorkOrderPartiesStepState::clearParty(Side side)
{
    const PartySideFields f = fieldsOf(side);
    (side == Side::supplier ? supplierText : carrierText).clear();
    (side == Side::supplier ? supplierIsNew : carrierIsNew) = false;
    (side == Side::supplier ? m_lastSupplier : m_lastCarrier).reset();
    (side == Side::supplier ? m_lastSupplierName : m_lastCarrierName).reset();
    m_container.set(f.name, std::optional<QString>());
    m_container.set(f.party, std::optional<Customer>());
    dropContactList(side);
    clearContact(side);
    m_hooks.hideSuggestions(side);
}

void WorkOrderPartiesStepState::clearContact(Side side)
{
    const PartySideFields f = fieldsOf(side);
    m_container.set(f.contact, std::optional<CustomerContractor>());
    m_container.set(f.contactId, std::optional<QString>());
    m_container.set(f.contactName, std::optional<QString>());
    m_container.set(f.contactPhone, std::optional<QString>());
    m_container.set(f.contactEmail, std::optional<QString>());
    // Only the supplier side has this flag; without a contact there is nothing left to resolve.
    if (side == Side::supplier)
        m_container.set(editorSupplierContactUnresolvedProvider, false);
    syncContactTexts(side);
    // Reported even when the texts were already empty, a case in which syncContactTexts() returns
    // without calling the hook.
    m_hooks.changed();
}

void WorkOrderPartiesStepState::typeContact(Side side, ContactField field, const QString& text)
{
    const PartySideFields f = fieldsOf(side);
    const bool supplier = side == Side::supplier;
    // The text first: the field's listener then finds it equal.
    QString& shown = field == ContactField::name ? (supplier ? supplierContactNameText : carrierContactNameText)
        : field == ContactField::phone          ? (supplier ? supplierContactPhoneText : carrierContactPhoneText)
                                                : (supplier ? supplierContactEmailText : carrierContactEmailText);
    shown = text;
    const auto& provider = field == ContactField::name ? f.contactName : field == ContactField::phone ? f.contactPhone : f.contactEmail;
    // Unlike the party name, contact text is stored untrimmed, and only a truly empty text becomes
    // none.
    m_container.set(provider, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

// Raising the request number makes the answer of a load still under way outdated. Such a load
// returns without touching the loading flag, so the flag must be reset here.
void WorkOrderPartiesStepState::dropContactList(Side side)
{
    if (side == Side::supplier) {
        supplierContacts.clear();
        supplierContactsLoading = false;
        ++m_supplierRequest;
    } else {
        carrierContacts.clear();
        carrierContactsLoading = false;
        ++m_carrierRequest;
    }
}

bool WorkOrderPartiesStepState::contactBlockHidden(Side side) const
{
    const PartySideFields f = fieldsOf(side);
    const bool anyText = hasContactText(m_container.read(f.contactName)) || hasContactText(m_container.read(f.contactPhone))
        || hasContactText(m_container.read(f.contactEmail));
    return !m_container.read(f.party) && !partyIsNew(side) && !anyText;
}

bool WorkOrderPartiesStepState::contactTypedWithoutSelection(Side side) const
{
    const PartySideFields f = fieldsOf(side);
    const bool anyText = hasContactText(m_container.read(f.contactName)) || hasContactText(m_container.read(f.contactPhone))
        || hasContactText(m_container.read(f.contactEmail));
    return anyText && !m_container.read(f.contact);
}

// Brings a changed party into the field. Writes by pickParty() and clearParty() have updated the
// remembered party beforehand and end at the early returns; typePartyName() has not, so removing a
// chosen party by typing over it runs through the first branch.
void WorkOrderPartiesStepState::onPartyChanged(Side side)
{
    const PartySideFields f = fieldsOf(side);
    std::optional<Customer>& last = side == Side::supplier ? m_lastSupplier : m_lastCarrier;
    const std::optional<Customer> now = m_container.read(f.party);
    const std::optional<Customer> previous = last;
    last = now;
    QString& text = side == Side::supplier ? supplierText : carrierText;
    bool& isNew = side == Side::supplier ? supplierIsNew : carrierIsNew;
    if (!now) {
        // No party before and none now: a typed name, if there is one, is the business of
        // onPartyNameChanged().
        if (!previous)
            return;
        const std::optional<QString> name = m_container.read(f.name);
        const bool hasName = name && !name->isEmpty();
        if (hasName) {
            // Replaced only if it differs beyond surrounding blanks, so "Ab " in the field
            // survives a stored "Ab".
            if (text.trimmed() != *name)
                text = *name;
        } else {
            m_hooks.hideSuggestions(side);
            text.clear();
        }
        isNew = hasName;
        if (hasName) {
            // The typed contact stays; only the saved contact it came from is dropped.
            m_container.set(f.contact, std::optional<CustomerContractor>());
            m_container.set(f.contactId, std::optional<QString>());
            if (side == Side::supplier)
                m_container.set(editorSupplierContactUnresolvedProvider, false);
        } else {
            clearContact(side);
        }
        dropContactList(side);
        m_hooks.changed();
        return;
    }
    // Both id and name must match. A customer with the same id but a new name goes on, so that the
    // field shows the new name and the contacts are loaded again.
    if (previous && previous->id == now->id && text == now->name)
        return;
    // While any of these four flags is set, the contact fields are left alone and only the list is
    // loaded. Otherwise the contact is cleared and a new one chosen from the list or the party's
    // own details.
    const bool autoSelect = !m_container.read(importInProgressProvider) && !m_container.read(editorLoadedForEditProvider)
        && !m_container.read(editorResolvingPartyProvider) && !m_container.read(partyModeSwitchInProgressProvider);
    // Both flags are read now and captured. Read inside the delayed call, they could already show
    // a finished import, and the party would then be treated as a user's choice and its imported
    // contact cleared.
    const bool importing = m_container.read(importInProgressProvider);
    auto apply = [this, side, party = *now, autoSelect, importing] {
        m_hooks.hideSuggestions(side);
        (side == Side::supplier ? supplierText : carrierText) = party.name;
        (side == Side::supplier ? supplierIsNew : carrierIsNew) = false;
        m_hooks.changed();
        if (autoSelect && !importing)
            clearContact(side);
        const bool pick = autoSelect && !importing;
        startOwnedTask(m_guard.ticket(), QStringLiteral("loadPartyContacts"), [this, side, party, pick] {
            const std::optional<Customer> fallback = pick ? std::optional<Customer>(party) : std::nullopt;
            return side == Side::supplier ? loadSupplierContacts(party.id, pick, fallback)
                                          : loadCarrierContacts(party.id, pick, fallback);
        });
    };
    if (importing)
        later(std::move(apply));
    else
        apply();
}

// Brings a typed name set elsewhere into the field, and leaves the field alone when the change is
// an echo or a party is chosen.
void WorkOrderPartiesStepState::onPartyNameChanged(Side side)
{
    const PartySideFields f = fieldsOf(side);
    std::optional<QString>& last = side == Side::supplier ? m_lastSupplierName : m_lastCarrierName;
    const std::optional<QString> value = m_container.read(f.name);
    if (value == last)
        return;
    last = value;
    QString& text = side == Side::supplier ? supplierText : carrierText;
    bool& isNew = side == Side::supplier ? supplierIsNew : carrierIsNew;
    const bool empty = !value || value->isEmpty();
    if (empty) {
        // An empty name clears the field only without a party. With one, the name is empty as a
        // matter of course, since pickParty() removes it, and the field must keep the customer's
        // name.
        if (!m_container.read(f.party)) {
            m_hooks.hideSuggestions(side);
            text.clear();
            isNew = false;
            m_hooks.changed();
        }
        return;
    }
    // The echo of the user's own typing.
    if (text.trimmed() == *value)
        return;
    // A chosen customer keeps its name in the field: the typed name is not what the save uses.
    if (m_container.read(f.party))
        return;
    auto apply = [this, side, name = *value] {
        m_hooks.hideSuggestions(side);
        (side == Side::supplier ? supplierText : carrierText) = name;
        (side == Side::supplier ? supplierIsNew : carrierIsNew) = true;
        m_hooks.changed();
    };
    if (m_container.read(importInProgressProvider))
        later(std::move(apply));
    else
        apply();
}

WorkOrderPartiesStepState::WorkOrderPartiesStepState(ProviderContainer& container, LoadContacts loadContacts)
    : m_container(container), m_loadContacts(std::move(loadContacts))
{
    if (!m_loadContacts) {
        ProviderContainer* c = &m_container;
        // The repository is read from the container at each load, not once here.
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

// Loads one party's contacts and, if asked, chooses one. The parameters are taken by value because
// a coroutine keeps its own copies across the wait, while references could dangle.
QCoro::Task<void> WorkOrderPartiesStepState::loadContacts(Side side, QString partyId, bool autoSelect, std::optional<Customer> fallback)
{
    // The state belongs to the picker, which may outlive its account (a sign-out while the
    // contacts load): after the wait the account is touched only while both live.
    const AsyncGuard::Ticket alive = m_guard.ticket() & m_container.lifetimeTicket();
    const bool supplier = side == Side::supplier;
    // Example: loads 1 and 2 run together and the counter stands at 2. If answer 1 arrives last, 1
    // differs from 2 and it is dropped, so the list of request 2 stays.
    const int request = supplier ? ++m_supplierRequest : ++m_carrierRequest;
    (supplier ? supplierContactsLoading : carrierContactsLoading) = true;
    m_hooks.changed();
    // Stays without a value when the load throws, which keeps a failure apart from a party that
    // has no saved contacts, an empty list.
    std::optional<QList<CustomerContractor>> contacts;
    try {
        contacts = co_await m_loadContacts(partyId);
    } catch (...) {
    }
    // The ticket comes first, as the mounted flag and the counters are members and may be read
    // only while the object lives. An outdated request leaves the loading flag alone: it belongs
    // to the newer request, or dropContactList() has reset it.
    if (!alive || !m_mounted || request != (supplier ? m_supplierRequest : m_carrierRequest))
        co_return;
    bool& loading = supplier ? supplierContactsLoading : carrierContactsLoading;
    QList<CustomerContractor>& list = supplier ? supplierContacts : carrierContacts;
    if (!contacts) {
        list.clear();
        loading = false;
        if (autoSelect && fallback)
            applyFallback(side, *fallback);
        m_hooks.changed();
        co_return;
    }
    // The request number alone does not cover this case: during an import the form can already
    // hold another party while that party's own load is still waiting in later().
    const std::optional<Customer> picked = m_container.read(supplier ? editorSupplierProvider : editorCustomerProvider);
    // Reset before the party test, because this is the latest request and no other would end the
    // loading display.
    loading = false;
    // Another party was picked meanwhile: this list is not its.
    if (!picked || picked->id != partyId) {
        m_hooks.changed();
        co_return;
    }
    list = *contacts;
    // The first contact in the order delivered is chosen; the fallback is used only for an empty
    // list.
    if (autoSelect) {
        if (!list.isEmpty())
            select(side, list.first());
        else if (fallback)
            applyFallback(side, *fallback);
    }
    m_hooks.changed();
}

void WorkOrderPartiesStepState::selectSupplierContact(const CustomerContractor& contact)
{
    select(Side::supplier, contact);
}

void WorkOrderPartiesStepState::selectCarrierContact(const CustomerContractor& contact)
{
    select(Side::carrier, contact);
}

// Writes the contact to the form and straight into the shown texts, replacing whatever was typed.
// A missing phone or email is written as none, so nothing of an earlier contact remains. The
// changed hook is not called here; loadContacts() calls it afterwards.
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

// Fills the contact fields from the party's own record when there is no saved contact to choose. A
// value that is missing there empties the field and its text.
void WorkOrderPartiesStepState::applyFallback(Side side, const Customer& party)
{
    ProviderContainer& c = m_container;
    const std::optional<QString> name = trimToNull(party.responsiblePerson);
    const std::optional<QString> phone = trimToNull(party.phoneNumber);
    const std::optional<QString> email = trimToNull(party.email);
    if (side == Side::supplier) {
        // The responsible person is not a saved contact, so contact and id are emptied.
        // contactTypedWithoutSelection() is then true as soon as one of the three values holds
        // text.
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
        // The same steps for the carrier side, which has no unresolved flag to reset.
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
