/*
 * Gives the note editor page's source files one header to include and a set of English and
 * Bulgarian labels for credit and debit notes. The labels are inline constexpr, so several source
 * files can include them and still share a single definition of each.
 */
#pragma once

// What the NoteEditorPage files share: their texts and small helpers.

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "finance/ui/DialogMessageHost.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/ui/notes/NoteEditorPage.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"
#include "finance/ui/notes/NoteTotalsCard.h"
#include "finance/ui/notes/NoteUnlinkedDialogs.h"

#include <QApplication>
#include <QProgressBar>
#include <QScrollArea>

namespace quorvane {

namespace nepPt {
// English comes first and Bulgarian second; both are string literals, so a swapped pair would
// still compile and show the wrong language. The Cyrillic needs this file to stay UTF-8.
inline constexpr TextPair creditNumber{"Credit Note Number", "Номер на кредитно известие"};
inline constexpr TextPair debitNumber{"Debit Note Number", "Номер на дебитно известие"};
inline constexpr TextPair currencyFromInvoice{"Currency (from invoice)", "Валута (от фактурата)"};
inline constexpr TextPair creditDetails{"Credit Note Details", "Данни за кредитно известие"};
inline constexpr TextPair debitDetails{"Debit Note Details", "Данни за дебитно известие"};
inline constexpr TextPair originalNumber{"Original Invoice Number", "Номер на оригинална фактура"};
// Tells the user that a blank original number is acceptable, so it has to agree with what the save
// checks accept.
inline constexpr TextPair originalHint{"Optional — leave blank if not imported yet",
    "По избор — оставете празно, ако все още не е импортирано"};
inline constexpr TextPair lookUp{"Look up invoice", "Търси фактура"};
inline constexpr TextPair originalType{"Original Document Type", "Тип оригинален документ"};
// Limits the type's effect to notes without a linked original invoice.
inline constexpr TextPair originalTypeHelp{
    "Used for revenue/expense classification when the original invoice is not linked.",
    "Използва се за класифициране като приход/разход, когато оригиналната фактура не е свързана."};
// Both languages end in a colon and a space, so names can follow directly: with missingNumber
// appended it reads "Company details missing: number".
inline constexpr TextPair missingDetails{"Company details missing: ", "Липсват фирмени данни: "};
// Lower case in both languages, to fit mid-sentence.
inline constexpr TextPair missingNumber{"number", "номер"};
} // namespace nepPt

} // namespace quorvane
