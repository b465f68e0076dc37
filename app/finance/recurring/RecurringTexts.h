/*
 * Compile-time constants, each holding the English wording first and the Bulgarian one second, so
 * the choice of language is left to the code that shows the text. RecurringScheduleForm keeps its
 * errors and field messages as such pairs, which lets a message set by a failed save still be
 * shown in either language. Both halves are plain strings, so the compiler cannot notice when they
 * are swapped. Nothing is formatted here: some entries are beginnings that end in a space for a
 * value to follow, and the double-brace tokens are ordinary text.
 */
#pragma once

// The texts of recurring schedules, their form, the source picker and the generated documents.

#include "core/runtime/TextPair.h"

namespace quorvane::recurringTexts {

inline constexpr TextPair loadFailed{"Could not load recurring invoices.", "Периодичните фактури не можаха да се заредят."};

// Generated-document states.
inline constexpr TextPair statusWaiting{"Waiting", "В изчакване"};
inline constexpr TextPair statusProcessing{"Processing", "Обработва се"};
inline constexpr TextPair statusPdfReady{"PDF ready", "PDF е готов"};
inline constexpr TextPair statusEmailed{"Emailed", "Изпратен по имейл"};
inline constexpr TextPair statusNeedsAttention{"Needs attention", "Нуждае се от внимание"};
// Worded as a request to look, not as a failure, in line with deliveryUncertain below: the
// document may already have gone out.
inline constexpr TextPair statusCheckDelivery{"Check delivery", "Проверете изпращането"};

// The schedule form.
inline constexpr TextPair addSchedule{"Add schedule", "Добавяне на периодичност"};
inline constexpr TextPair editSchedule{"Edit schedule", "Редакция на периодичност"};
inline constexpr TextPair scheduleName{"Schedule name", "Име на периодичността"};
inline constexpr TextPair chooseInvoice{"Choose invoice", "Избор на фактура"};
// Adjacent literals are joined with nothing between them, so each piece but the last ends in a
// space; without it "work" and "orders" would run together. The comma after the English part is
// what separates the languages. Dropping it would merge both into one string.
inline constexpr TextPair sourceNote{
    "The saved customer or supplier, line items, prices, VAT, bank details and notes are reused. Original work "
    "orders, attachments and payment status are not copied. Choose another source to refresh the saved content.",
    "Използват се запазените клиент или доставчик, позиции, цени, ДДС, банкови данни и бележки. Заявките, "
    "приложенията и статусът на плащане от оригинала не се копират. Изберете отново източник, за да обновите "
    "съдържанието."};
inline constexpr TextPair dayOfMonth{"Day of the month", "Ден от месеца"};
// Explains a billing day the month does not have: day 31 falls on 30 April, and on 28 or 29
// February.
inline constexpr TextPair shorterMonths{"For shorter months, the last day of the month is used.",
    "В по-кратките месеци се използва последният ден от месеца."};
inline constexpr TextPair noEndDate{"No end date", "Без крайна дата"};
// Ends in a space in both languages so that the date can be appended directly; the same holds for
// sendFrom and everyMonthOnDay.
inline constexpr TextPair nextDocument{"Next document: ", "Следващ документ: "};
// The reference pattern is spelled out in both texts: R, a four-digit year, a two-digit month and
// a four-digit counter, so the first one for March 2025 reads R2025030001. A change of the
// numbering has to be carried into both halves.
inline constexpr TextPair creditNumberingNote{
    "Credit invoices use a separate internal reference (RYYYYMM0001). Replace it with the supplier's invoice number "
    "when received.",
    "Кредитните фактури използват отделен вътрешен номер (RYYYYMM0001). Заменете го с номера на фактурата от "
    "доставчика, когато я получите."};
inline constexpr TextPair numberingNote{"New schedules use your current automatic invoice numbering setting.",
    "Новите периодичности използват текущата настройка за автоматично номериране на фактури."};
inline constexpr TextPair invoiceLanguage{"Invoice Language", "Език на фактурата"};
inline constexpr TextPair autoEmail{"Email each document automatically", "Автоматично изпращане на всеки документ по имейл"};
inline constexpr TextPair sendFrom{"Send from ", "Изпращане от "};
inline constexpr TextPair connectGmail{"Connect Gmail in your company profile to enable automatic sending.",
    "Свържете Gmail в профила на фирмата, за да включите автоматичното изпращане."};
inline constexpr TextPair reviewRecipient{
    "Review this recipient and message once. Each new PDF will be attached automatically.",
    "Проверете получателя и съобщението. Всеки нов PDF ще се прилага и изпраща автоматично."};
inline constexpr TextPair emailSubject{"Email subject", "Тема на имейла"};
inline constexpr TextPair emailMessage{"Email message", "Съобщение на имейла"};
// The tokens are the same in both languages and must not be translated, because the user copies
// them literally into the subject or message. A token added or renamed has to appear in both
// halves.
inline constexpr TextPair placeholders{"Available placeholders: {{number}}, {{issue_date}}, {{due_date}}",
    "Достъпни заместители: {{number}}, {{issue_date}}, {{due_date}}"};
inline constexpr TextPair enterValue{"Enter a value.", "Въведете стойност."};
// Says "listed above", so it makes sense only where the placeholders line stands higher up in the
// same view.
inline constexpr TextPair onlyPlaceholders{"Use only the placeholders listed above in the message.",
    "Използвайте в съобщението само посочените по-горе заместители."};
inline constexpr TextPair oneEmail{"Enter one valid email address.", "Въведете един валиден имейл адрес."};
// The general message, naming several possible causes. invalidDates and changedWhileOpen below
// each name a single cause and tell the user what to do about it.
inline constexpr TextPair saveFailed{
    "Could not save the schedule. Check the source invoice, your Gmail connection and the dates, then try again.",
    "Периодичността не можа да се запази. Проверете фактурата източник, връзката с Gmail и датите и опитайте "
    "отново."};
inline constexpr TextPair invalidDates{"Choose valid dates and a next document date within the schedule period.",
    "Изберете валидни дати и дата за следващия документ в периода на периодичността."};
inline constexpr TextPair changedWhileOpen{
    "The invoice or schedule changed while this form was open. Reload it before saving.",
    "Фактурата или периодичността е променена, докато формулярът е отворен. Заредете я отново преди запазване."};

// The source picker.
inline constexpr TextPair searchByNumber{"Search by invoice number", "Търсене по номер на фактура"};
inline constexpr TextPair noInvoicesFound{"No invoices found. Save a customer or supplier invoice first.",
    "Няма намерени фактури. Първо запазете фактура към клиент или от доставчик."};

// The schedules dialog.
inline constexpr TextPair dialogNote{
    "Generate customer or supplier invoices and pro formas every month, even while the app is closed. Dates follow "
    "Europe/Sofia.",
    "Автоматично създаване на фактури или проформи към клиенти или от доставчици всеки месец, дори когато "
    "приложението е затворено. Датите са по часовата зона Europe/Sofia."};
inline constexpr TextPair emptySchedules{"Create a schedule from a saved customer or supplier invoice.",
    "Създайте периодичност от запазена фактура към клиент или от доставчик."};
// A promise about behaviour, not only a label: a schedule paused through March and April and
// resumed in May does not catch up on those two months.
inline constexpr TextPair pauseNote{"Pausing stops future documents and pending emails. Resuming skips paused months.",
    "Паузата спира бъдещите документи и неизпратените имейли. При възобновяване месеците в пауза се пропускат."};
inline constexpr TextPair everyMonthOnDay{"Every month on day ", "Всеки месец на ден "};
inline constexpr TextPair finished{"Finished", "Приключена"};
inline constexpr TextPair senderUnavailable{
    "The sender is no longer available. Edit the schedule to select your Gmail account.",
    "Изпращачът вече не е наличен. Редактирайте периодичността, за да използвате своя Gmail профил."};
inline constexpr TextPair pause{"Pause", "Пауза"};
inline constexpr TextPair resume{"Resume", "Възобновяване"};
inline constexpr TextPair generatedDocuments{"Generated documents", "Създадени документи"};
inline constexpr TextPair scheduleSaved{"Recurring invoice schedule saved.", "Периодичността е запазена."};
inline constexpr TextPair actionFailed{"Could not update this schedule or delivery. Try again.",
    "Периодичността или изпращането не можа да се обнови. Опитайте отново."};

// The generated documents.
inline constexpr TextPair latestFifty{
    "The latest 50 documents are shown. Failed runs can be retried without creating another invoice.",
    "Показват се последните 50 документа. Неуспешните обработки могат да се повторят, без да се създава нова "
    "фактура."};
inline constexpr TextPair noDocuments{"No documents have been generated yet.", "Все още няма създадени документи."};
// The Bulgarian folder name stands in typographic quotes; plain double quotes would end the
// literal unless escaped.
inline constexpr TextPair deliveryUncertain{
    "Delivery may have succeeded. Check Gmail Sent before retrying to avoid sending the document twice.",
    "Документът може вече да е изпратен. Проверете „Изпратени“ в Gmail, преди да повторите, за да избегнете "
    "двойно изпращане."};
inline constexpr TextPair invoiceEdited{
    "This generated invoice was edited. Open it to review and send the current document.",
    "Създадената фактура е редактирана. Отворете я, за да прегледате и изпратите актуалния документ."};
inline constexpr TextPair retryProcessing{"Retry processing", "Повторна обработка"};
inline constexpr TextPair confirmDelivered{"Confirm delivered", "Потвърждаване на изпращането"};

} // namespace quorvane::recurringTexts
