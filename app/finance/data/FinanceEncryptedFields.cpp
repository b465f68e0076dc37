/*
 * Names the columns of invoices, line items, adjustment notes, payments, expenses and
 * recurring-invoice emails that are treated as encrypted, each list being a function-local static
 * built on first call and then shared by reference.
 */
#include "finance/api/FinanceEncryption.h"

namespace quorvane {

const EncryptedFieldSchema& lineItemEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"description", "notes"});
    return schema;
}

const EncryptedFieldSchema& invoiceEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s = EncryptedFieldSchema::text({"iban", "client_vat_number", "client_eik", "client_address",
            "client_phone_number", "client_email", "client_name", "notes"});
        // Rows under "items" follow the line item schema. The stored pointer stays valid because
        // its target is a static that lives until the program ends.
        s.nestedFields = {{"items", &lineItemEncryptedFieldSchema()}};
        return s;
    }();
    return schema;
}

const EncryptedFieldSchema& adjustmentNoteEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = [] {
        // Not the same set as for invoices: client_mol is added, while client_eik and notes are
        // absent, so neither list can stand in for the other.
        EncryptedFieldSchema s = EncryptedFieldSchema::text({"client_vat_number", "client_address", "client_phone_number",
            "client_email", "client_name", "client_mol", "iban"});
        s.nestedFields = {{"items", &lineItemEncryptedFieldSchema()}};
        return s;
    }();
    return schema;
}

const EncryptedFieldSchema& invoicePaymentEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"reference", "note"});
    return schema;
}

const EncryptedFieldSchema& expenseEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"vendor_name"});
    return schema;
}

const EncryptedColumns& recurringInvoiceEmailFields()
{
    static const EncryptedColumns fields{"recipient_email", "email_subject", "email_body"};
    return fields;
}

} // namespace quorvane
