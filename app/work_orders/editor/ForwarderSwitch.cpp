#include "work_orders/editor/ForwarderSwitch.h"

#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ForwarderDefaultForm.h"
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

OrderingParty readOwnMode(ProviderContainer& c)
{
    return {c.read(editorCustomerProvider), c.read(editorCustomerNameProvider), c.read(editorContractorProvider),
        c.read(editorContractorIdProvider), c.read(editorContractorNameProvider), c.read(editorContractorPhoneProvider),
        c.read(editorContractorEmailProvider), c.read(editorPaymentTermsProvider), c.read(editorCustomPaymentTermsProvider)};
}

OrderingParty readForwarderMode(ProviderContainer& c)
{
    return {c.read(editorSupplierProvider), c.read(editorSupplierNameProvider), c.read(editorSupplierContractorProvider),
        c.read(editorSupplierContractorSelectionIdProvider), c.read(editorSupplierContractorNameProvider),
        c.read(editorSupplierContractorPhoneProvider), c.read(editorSupplierContractorEmailProvider),
        c.read(editorSupplierPaymentTermsProvider), c.read(editorCustomSupplierPaymentTermsProvider)};
}

void clearPartyFields(ProviderContainer& c)
{
    c.set(editorCustomerNameProvider, std::nullopt);
    c.set(editorCustomerProvider, std::nullopt);
    c.set(editorContractorProvider, std::nullopt);
    c.set(editorContractorIdProvider, std::nullopt);
    c.set(editorContractorNameProvider, std::nullopt);
    c.set(editorContractorPhoneProvider, std::nullopt);
    c.set(editorContractorEmailProvider, std::nullopt);
    c.set(editorSupplierNameProvider, std::nullopt);
    c.set(editorSupplierProvider, std::nullopt);
    c.set(editorSupplierContractorProvider, std::nullopt);
    c.set(editorSupplierContractorSelectionIdProvider, std::nullopt);
    c.set(editorSupplierContractorNameProvider, std::nullopt);
    c.set(editorSupplierContractorPhoneProvider, std::nullopt);
    c.set(editorSupplierContractorEmailProvider, std::nullopt);
}

void writeForwarderMode(ProviderContainer& c, const OrderingParty& p)
{
    c.set(editorSupplierProvider, p.customer);
    c.set(editorSupplierNameProvider, p.name);
    c.set(editorSupplierContractorProvider, p.contact);
    c.set(editorSupplierContractorSelectionIdProvider, p.contactId);
    c.set(editorSupplierContractorNameProvider, p.contactName);
    c.set(editorSupplierContractorPhoneProvider, p.contactPhone);
    c.set(editorSupplierContractorEmailProvider, p.contactEmail);
    c.set(editorSupplierPaymentTermsProvider, std::optional<QString>(p.paymentTerms.value_or(u"30"_qs)));
    c.set(editorCustomSupplierPaymentTermsProvider, p.customPaymentDays);
}

void writeOwnMode(ProviderContainer& c, const OrderingParty& p)
{
    c.set(editorCustomerProvider, p.customer);
    c.set(editorCustomerNameProvider, p.name);
    c.set(editorContractorProvider, p.contact);
    c.set(editorContractorIdProvider, p.contactId);
    c.set(editorContractorNameProvider, p.contactName);
    c.set(editorContractorPhoneProvider, p.contactPhone);
    c.set(editorContractorEmailProvider, p.contactEmail);
    c.set(editorPaymentTermsProvider, p.paymentTerms);
    c.set(editorCustomPaymentTermsProvider, p.customPaymentDays);
}

} // namespace

void switchPartyFieldsForForwarderMode(ProviderContainer& container, bool forwarder)
{
    if (container.read(editorIsForwarderProvider) == forwarder)
        return;
    const OrderingParty leaving = forwarder ? readOwnMode(container) : readForwarderMode(container);
    container.set(partyModeSwitchInProgressProvider, true);
    struct ResetFlag {
        ProviderContainer& c;
        ~ResetFlag() { c.set(partyModeSwitchInProgressProvider, false); }
    } reset{container};
    clearPartyFields(container);
    if (forwarder)
        writeForwarderMode(container, leaving);
    else
        writeOwnMode(container, leaving);
    container.set(editorClientPaymentTermsProvider, std::optional<QString>(u"30"_qs));
    container.set(editorCustomClientPaymentTermsProvider, std::nullopt);
    EditorPricingNotifier pricing(container);
    pricing.setPricingForwarderMode(forwarder);
    if (forwarder)
        pricing.setPricingSupplierOrderNumber(container.read(editorSupplierOrderNumberProvider));
    container.set(editorIsForwarderProvider, forwarder);
}

QCoro::Task<bool> applyForwarderSwitch(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder)
{
    switchPartyFieldsForForwarderMode(editor.container(), forwarder);
    co_return co_await setForwarderModeDefault(editor, forwarderDefault, forwarder);
}

void applySupplierOrderNumberText(ProviderContainer& container, const QString& text)
{
    const QString trimmed = text.trimmed();
    const std::optional<QString> number = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    container.set(editorSupplierOrderNumberProvider, number);
    EditorPricingNotifier(container).setPricingSupplierOrderNumber(number);
}

} // namespace quorvane
