#include "core/encryption/EncryptedFieldSchema.h"

namespace quorvane {

EncryptedColumns EncryptedFieldSchema::topLevelFields() const
{
    EncryptedColumns fields;
    fields.reserve(textFields.size() + numberFields.size() + integerFields.size());
    fields.insert(fields.end(), textFields.begin(), textFields.end());
    fields.insert(fields.end(), numberFields.begin(), numberFields.end());
    fields.insert(fields.end(), integerFields.begin(), integerFields.end());
    return fields;
}

NestedEncryptedColumns EncryptedFieldSchema::nestedColumns() const
{
    NestedEncryptedColumns nested;
    nested.reserve(nestedFields.size());
    for (const auto& [column, inner] : nestedFields)
        nested.emplace_back(column, inner->topLevelFields());
    return nested;
}

namespace {
EncryptedFieldSchema textOnly(EncryptedColumns fields)
{
    EncryptedFieldSchema schema;
    schema.textFields = std::move(fields);
    return schema;
}
} // namespace

const EncryptedFieldSchema& lineItemEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"description", "notes"});
    return schema;
}

const EncryptedFieldSchema& tripEncryptedFieldSchema()
{
    static const EncryptedFieldSchema goods = textOnly({"additionalInfo"});
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s = textOnly({"contractor_phone", "contractor_email", "supplier_contractor_name",
            "supplier_contractor_phone", "supplier_contractor_email", "driver_phone", "customer_name",
            "contractor_name", "driver_name", "additional_comments", "truck_plate_number",
            "trailer_plate_number"});
        s.numberFields = {"supplier_price", "client_price", "forwarder_profit"};
        s.nestedFields = {{"goods", &goods}};
        return s;
    }();
    return schema;
}

const EncryptedFieldSchema& customerEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema =
        textOnly({"iban", "eik", "address", "phone_number", "email", "responsible_person"});
    return schema;
}

const EncryptedFieldSchema& workerEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"phone", "email", "job_title"});
    return schema;
}

const EncryptedFieldSchema& truckEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"make", "model", "vin", "engine_number"});
    return schema;
}

const EncryptedFieldSchema& companyProfileEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema =
        textOnly({"iban", "bank_account_number", "bank_swift_code", "vat_number", "eik"});
    return schema;
}

const EncryptedFieldSchema& bankAccountEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"iban", "swift_code"});
    return schema;
}

const EncryptedFieldSchema& invoiceEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s = textOnly({"iban", "client_vat_number", "client_eik", "client_address",
            "client_phone_number", "client_email", "client_name", "notes"});
        s.nestedFields = {{"items", &lineItemEncryptedFieldSchema()}};
        return s;
    }();
    return schema;
}

const EncryptedFieldSchema& adjustmentNoteEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = [] {
        EncryptedFieldSchema s = textOnly({"client_vat_number", "client_address", "client_phone_number",
            "client_email", "client_name", "client_mol", "iban"});
        s.nestedFields = {{"items", &lineItemEncryptedFieldSchema()}};
        return s;
    }();
    return schema;
}

const EncryptedFieldSchema& invoicePaymentEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"reference", "note"});
    return schema;
}

const EncryptedFieldSchema& driverAdvanceEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"note"});
    return schema;
}

const EncryptedFieldSchema& expenseEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"vendor_name"});
    return schema;
}

const EncryptedFieldSchema& vehicleHistoryEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = textOnly({"description", "notes", "counterpart_name"});
    return schema;
}

const EncryptedColumns& recurringInvoiceEmailFields()
{
    static const EncryptedColumns fields{"recipient_email", "email_subject", "email_body"};
    return fields;
}

} // namespace quorvane
