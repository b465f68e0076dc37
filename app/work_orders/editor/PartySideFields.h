#pragma once

#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

// The editor values of one side's party and its contact, so that one body serves either side: the
// customer fields (the own mode's ordering party) or the supplier fields (the forwarder mode's).
struct PartySideFields {
    const EditorValueProvider<std::optional<Customer>>& party;
    const EditorValueProvider<std::optional<QString>>& name;
    const EditorValueProvider<std::optional<CustomerContractor>>& contact;
    const EditorValueProvider<std::optional<QString>>& contactId;
    const EditorValueProvider<std::optional<QString>>& contactName;
    const EditorValueProvider<std::optional<QString>>& contactPhone;
    const EditorValueProvider<std::optional<QString>>& contactEmail;
};

inline PartySideFields customerPartyFields()
{
    return {editorCustomerProvider, editorCustomerNameProvider, editorContractorProvider, editorContractorIdProvider,
        editorContractorNameProvider, editorContractorPhoneProvider, editorContractorEmailProvider};
}

inline PartySideFields supplierPartyFields()
{
    return {editorSupplierProvider, editorSupplierNameProvider, editorSupplierContractorProvider,
        editorSupplierContractorSelectionIdProvider, editorSupplierContractorNameProvider,
        editorSupplierContractorPhoneProvider, editorSupplierContractorEmailProvider};
}

} // namespace quorvane
