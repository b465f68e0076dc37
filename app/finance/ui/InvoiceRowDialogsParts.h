/*
 * Keeps the wording of the invoice row dialogs in one place as English and Bulgarian pairs,
 * English first. The constants are inline, so every source that includes them shares one
 * definition. The second namespace holds only a using directive, which brings the u""_s literals
 * to code inside it without opening them to all of quorvane.
 */
#pragma once

// What the InvoiceRowDialogs files share: their texts and small helpers.

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/OpeningClickGuard.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "partners/api/CustomerTrips.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

namespace quorvane {

namespace rowDialogTexts {
inline constexpr TextPair chooseAction{"Choose an action:", "Изберете действие:"};
inline constexpr TextPair editInvoice{"Edit Invoice Details", "Редактирай фактура"};
inline constexpr TextPair relatedHeading{"Related credit/debit notes", "Свързани кредитни/дебитни известия"};
// Kept apart from relatedFailed so that an invoice without notes and a failed load don't read the
// same.
inline constexpr TextPair noRelated{"No credit or debit notes linked to this invoice.",
    "Няма кредитни или дебитни известия, свързани с тази фактура."};
inline constexpr TextPair relatedFailed{"Related notes could not be loaded.", "Свързаните известия не можаха да се заредят."};
// Ends at the number sign with no space after it, so a note number can be joined on directly.
inline constexpr TextPair creditNote{"Credit Note #", "Кредитно известие #"};
inline constexpr TextPair debitNote{"Debit Note #", "Дебитно известие #"};
inline constexpr TextPair deleteTitle{"Delete Invoice", "Изтриване на фактура"};
// Both languages stop at the number sign, so the invoice number and any closing punctuation have
// to be added where the text is used.
inline constexpr TextPair deleteText{"Are you sure you want to delete invoice #", "Сигурни ли сте, че искате да изтриете фактура №"};
inline constexpr TextPair viewPdf{"View PDF", "Виж PDF"};
inline constexpr TextPair editCredit{"Edit Credit Note Details", "Редактирай данни на кредитно известие"};
inline constexpr TextPair editDebit{"Edit Debit Note Details", "Редактирай данни на дебитно известие"};
inline constexpr TextPair emailDebit{"Email Debit Note", "Изпрати дебитно известие по имейл"};
} // namespace rowDialogTexts

namespace invoiceRowDialogsParts {

using namespace Qt::StringLiterals;


} // namespace invoiceRowDialogsParts

} // namespace quorvane
