#pragma once

// The invoice of the work order being edited, made without saving it: the editor's values are
// checked for invoicing and turned into an unsaved work order that the invoice editor takes.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>

#include <functional>
#include <optional>

namespace quorvane {

class Clock;
class TripEditorState;

inline constexpr TextPair kInvoiceNeedsTruckAndNumber{"Please enter a truck plate number and work order number",
    "Въведете регистрационен номер на камион и номер на заявка"};
inline constexpr TextPair kInvoiceNeedsCompleteActivity{"Please add at least one complete activity",
    "Добавете поне една завършена дейност"};
inline constexpr TextPair kErrorProcessingInvoice{"Error processing invoice: ", "Грешка при обработка на фактурата: "};

// The rows with a type, a time and an address, in editor order; none (after saying why) when the
// editor has no truck or number, or no such row.
std::optional<QList<ActivityFormRow>> invoiceSourceRows(const TripEditorState& editor, const QList<ActivityFormRow>& rows,
    Language language, const std::function<void(const QString&, bool)>& showMessage);

// The editor's values as a work order that was never saved (a "temp-" id unless the editor has a
// saved one), with the complete rows as its stops.
Trip buildUnsavedTripForInvoice(const TripEditorState& editor, const QList<ActivityFormRow>& completeRows, const Clock& clock);

} // namespace quorvane
