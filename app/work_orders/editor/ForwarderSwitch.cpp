/*
 * Moves the ordering party between the customer fields and the supplier fields when the mode of a
 * work order changes. The party is read into a snapshot, both sides are emptied, and the snapshot
 * is written to the side being entered; client terms and pricing follow. The mode itself is set
 * last, because the early return compares against it. An editor switch then stores the new mode as
 * the default.
 */
#include "work_orders/editor/ForwarderSwitch.h"

#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ForwarderDefaultForm.h"
#include "work_orders/editor/PartySideFields.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

const Provider<bool> partyModeSwitchInProgressProvider{"partyModeSwitchInProgressProvider", ProviderScope::account,
    [](Ref&) { return false; }, Retention::untilContainerEnds()};

namespace {

// The nine values of the ordering party, in the order of the moves.
struct OrderingParty {
    std::optional<Customer> customer;
    std::optional<QString> name;
    std::optional<CustomerContractor> contact;
    std::optional<QString> contactId;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;
    std::optional<QString> contactEmail;
    std::optional<QString> paymentTerms;
    std::optional<qint64> customPaymentDays;
};

// Where one mode keeps the ordering party, in the order of the moves, and the payment terms it
// takes when the party brings none.
struct PartyProviders {
    PartySideFields party;
    const Provider<std::optional<QString>>& paymentTerms;
    const Provider<std::optional<qint64>>& customPaymentDays;
    std::optional<QString> paymentTermsWhenNone;
};

PartyProviders ownMode()
{
    return {customerPartyFields(), editorPaymentTermsProvider, editorCustomPaymentTermsProvider, std::nullopt};
}

PartyProviders forwarderMode()
{
    // A forwarded order starts with terms of "30" when the party brings none.
    return {supplierPartyFields(), editorSupplierPaymentTermsProvider, editorCustomSupplierPaymentTermsProvider,
        u"30"_qs};
}

OrderingParty readParty(ProviderContainer& c, const PartyProviders& m)
{
    const PartySideFields& f = m.party;
    // The braces fill OrderingParty by position, so this order must match its members. Several of
    // them share a type, so a swapped pair would still compile and land in the wrong field.
    return {c.read(f.party), c.read(f.name), c.read(f.contact), c.read(f.contactId), c.read(f.contactName),
        c.read(f.contactPhone), c.read(f.contactEmail), c.read(m.paymentTerms), c.read(m.customPaymentDays)};
}

// The party's own values; the payment terms stay as they are.
void clearParty(ProviderContainer& c, const PartySideFields& f)
{
    c.set(f.name, std::nullopt);
    c.set(f.party, std::nullopt);
    c.set(f.contact, std::nullopt);
    c.set(f.contactId, std::nullopt);
    c.set(f.contactName, std::nullopt);
    c.set(f.contactPhone, std::nullopt);
    c.set(f.contactEmail, std::nullopt);
}

void writeParty(ProviderContainer& c, const PartyProviders& m, const OrderingParty& p)
{
    const PartySideFields& f = m.party;
    c.set(f.party, p.customer);
    c.set(f.name, p.name);
    c.set(f.contact, p.contact);
    c.set(f.contactId, p.contactId);
    c.set(f.contactName, p.contactName);
    c.set(f.contactPhone, p.contactPhone);
    c.set(f.contactEmail, p.contactEmail);
    // Entering forwarder mode with terms "45" keeps "45", and with none gives "30". Entering own
    // mode with none writes none.
    c.set(m.paymentTerms, p.paymentTerms ? p.paymentTerms : m.paymentTermsWhenNone);
    c.set(m.customPaymentDays, p.customPaymentDays);
}

} // namespace

void switchPartyFieldsForForwarderMode(ProviderContainer& container, bool forwarder)
{
    if (container.read(editorIsForwarderProvider) == forwarder)
        return;
    const PartyProviders leavingMode = forwarder ? ownMode() : forwarderMode();
    const PartyProviders enteringMode = forwarder ? forwarderMode() : ownMode();
    // The snapshot must come before the clearing below, which empties the side being left as well.
    const OrderingParty leaving = readParty(container, leavingMode);
    container.set(partyModeSwitchInProgressProvider, true);
    // The destructor lowers the flag on every way out, an exception included. On the normal way
    // that happens after the mode has been set, so whoever reacts to the field changes or to the
    // mode change still sees the flag raised.
    struct ResetFlag {
        ProviderContainer& c;
        ~ResetFlag() { c.set(partyModeSwitchInProgressProvider, false); }
    } reset{container};
    clearParty(container, customerPartyFields());
    clearParty(container, supplierPartyFields());
    writeParty(container, enteringMode, leaving);
    // The client's terms restart at "30" without custom days on each real change of mode, in both
    // directions.
    container.set(editorClientPaymentTermsProvider, std::optional<QString>(u"30"_qs));
    container.set(editorCustomClientPaymentTermsProvider, std::nullopt);
    EditorPricingNotifier pricing(container);
    pricing.setPricingForwarderMode(forwarder);
    // The number is copied into the pricing only on entering forwarder mode; the way back passes
    // none.
    if (forwarder)
        pricing.setPricingSupplierOrderNumber(container.read(editorSupplierOrderNumberProvider));
    container.set(editorIsForwarderProvider, forwarder);
}

QCoro::Task<bool> applyForwarderSwitch(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder)
{
    // The move is finished before the first wait, so the form shows the new mode without waiting
    // for the store. If the write is refused, the fields stay moved and the result is false.
    switchPartyFieldsForForwarderMode(editor.container(), forwarder);
    co_return co_await setForwarderModeDefault(editor, forwarderDefault, forwarder);
}

void applySupplierOrderNumberText(ProviderContainer& container, const QString& text)
{
    const QString trimmed = text.trimmed();
    // One value goes to both places: " A12 " becomes "A12" in the field and in the pricing, and
    // blanks become none in both.
    const std::optional<QString> number = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    container.set(editorSupplierOrderNumberProvider, number);
    EditorPricingNotifier(container).setPricingSupplierOrderNumber(number);
}

} // namespace quorvane
