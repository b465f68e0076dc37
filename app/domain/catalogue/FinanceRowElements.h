#pragma once

// Finance rows read straight from a parsed answer (see core/models/RecordJsonDom.h), as fromJson
// reads the documents of the same rows; the forms of their fields live with their JSON mapping.

#include "core/models/RecordJsonDom.h"
#include "domain/catalogue/FinanceRecords.h"

#include <optional>
#include <span>
#include <string_view>

namespace quorvane {

// A row of invoices. `given` and `others` as records::fromElement takes them.
Invoice invoiceFromElement(records::JsonElement row, std::span<const Json* const> given,
    std::span<const records::OtherDocument> others);
// A row of invoice_line_items.
InvoiceLineItem invoiceLineFromElement(records::JsonElement line, std::span<const Json* const> given);

// A line of a credit or debit note row, as the note lines' form reads it (NoteLineItemJson).
InvoiceLineItem noteLineFromElement(records::JsonElement line, std::span<const Json* const> given);

// A row of credit_notes or debit_notes, its lines apart (read as `items` of the row otherwise).
CreditNote creditNoteFromElement(records::JsonElement row, std::span<const Json* const> given);
DebitNote debitNoteFromElement(records::JsonElement row, std::span<const Json* const> given);

// The position of the field that reads a key of the row (records::jsonKeyIndex); none for a key
// no field reads.
std::optional<std::size_t> invoiceFieldOfKey(std::string_view key);
std::optional<std::size_t> invoiceLineFieldOfKey(std::string_view key);
std::optional<std::size_t> noteLineFieldOfKey(std::string_view key);
std::optional<std::size_t> creditNoteFieldOfKey(std::string_view key);
std::optional<std::size_t> debitNoteFieldOfKey(std::string_view key);

} // namespace quorvane
