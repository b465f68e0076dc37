/*
 * Holds fixed label pairs, English first and Bulgarian second, as compile-time constants that are
 * shared by every source file including them. Some entries are whole sentences or labels, others
 * are fragments to be joined with a number, a name or an error text, and their leading or trailing
 * spaces belong to the text. A change here shows on every screen that uses the entry, so both
 * languages should keep the same meaning and the same spacing.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of finance show alike, each once with its English and Bulgarian form.
namespace quorvane::financeSharedTexts {

inline constexpr TextPair addItem{"Add Item", "Добави артикул"};
inline constexpr TextPair amountAdjustment{"Amount adjustment", "Корекция на сумата"};
inline constexpr TextPair clientName{"Client Name", "Име на клиента"};
inline constexpr TextPair companyInformation{"Company Information", "Фирмена информация"};
inline constexpr TextPair companyProfileNotFound{"Company profile not found. Please set up your profile first.",
                                                 "Фирменият профил не е намерен. Моля, първо настройте профила си."};
inline constexpr TextPair createCreditNote{"Create Credit Note", "Създай кредитно известие"};
inline constexpr TextPair creditNote{"Credit Note", "Кредитно известие"};
inline constexpr TextPair debitNote{"Debit Note", "Дебитно известие"};
// The Bulgarian text speaks of orders in the plural, so it fits a difference over several work
// orders as well as over one.
inline constexpr TextPair differenceTitle{"Work-order price difference", "Разлика в цената на заявките"};
inline constexpr TextPair dueDate{"Due Date", "Краен срок"};
inline constexpr TextPair duplicateInvoice{"Duplicate Invoice", "Дублирай фактура"};
inline constexpr TextPair duplicateInvoices{"Duplicate Invoices", "Дублирай фактури"};
inline constexpr TextPair eik{"EIK", "ЕИК"};
inline constexpr TextPair emailCreditNote{"Email Credit Note", "Изпрати кредитно известие по имейл"};
// The Bulgarian label says only "send by email" and does not name the invoice, unlike
// emailCreditNote.
inline constexpr TextPair emailInvoice{"Email Invoice", "Изпрати по имейл"};
inline constexpr TextPair errorLoadingInvoices{"Error loading invoices", "Грешка при зареждане на фактурите"};
// Ends in a colon and a space in both languages, so the reason can follow directly.
inline constexpr TextPair failedToDeleteInvoices{"Failed to delete invoices: ", "Грешка при изтриване на фактурите: "};
inline constexpr TextPair firstInvoice{"Create your first invoice to get started",
                                       "Създайте първата си фактура за да започнете"};
inline constexpr TextPair importCreditNote{"Import Credit Note", "Импорт на кредитно известие"};
inline constexpr TextPair importEurowag{"Import Eurowag", "Импорт от Eurowag"};
inline constexpr TextPair importFromPdfOrScan{"Import from PDF or scan", "Импортирай от PDF или сканирай"};
inline constexpr TextPair importInvoice{"Import Invoice", "Импорт на фактура"};
// Promises one expense invoice for all reviewed transactions and that the originals stay attached;
// the wording has to change if that behaviour does.
inline constexpr TextPair intro{
    "One expense invoice will contain all reviewed transactions. The original documents remain attached.",
    "Всички проверени транзакции ще се запишат в една разходна фактура. Оригиналните документи остават прикачени."};
// The trailing space lets a number follow directly: with 17 it reads "Invoice 17". It is a prefix,
// not a label to show alone.
inline constexpr TextPair invoice{"Invoice ", "Фактура "};
// Warns but does not forbid: it tells the user that going on invoices the same work order a second
// time.
inline constexpr TextPair invoicedText{
    "One or more selected work orders are linked to another active invoice. Continuing will invoice the same work order again.",
    "Една или повече избрани заявки са свързани с друга активна фактура. Ако продължите, същата заявка ще бъде фактурирана отново."};
inline constexpr TextPair invoicePdf{"Invoice PDF", "PDF на фактура"};
inline constexpr TextPair issueDate{"Issue Date", "Дата на издаване"};
inline constexpr TextPair lineItems{"Line Items", "Артикули"};
inline constexpr TextPair linesVatNote{"VAT rates and amounts are preserved for each imported transaction.",
                                       "Ставката и сумата на ДДС се запазват за всяка внесена транзакция."};
inline constexpr TextPair loadTemplate{"Load template", "Зареждане на шаблон"};
inline constexpr TextPair manualEntry{"Manual Entry", "Ръчно въвеждане"};
// Tells the user that extracted values and the original document are kept, so it fits only where a
// failed or partial extraction discards neither.
inline constexpr TextPair missingFields{
    "Complete the missing fields. Extracted values and the original document have been kept.",
    "Попълнете липсващите полета. Разпознатите данни и оригиналният документ са запазени."};
inline constexpr TextPair newInvoice{"New Invoice", "Нова фактура"};
inline constexpr TextPair noInvoicesYet{"No invoices yet", "Все още няма фактури"};
inline constexpr TextPair note{"Note", "Бележка"};
inline constexpr TextPair notesLabel{"Notes (optional)", "Бележки (незадължително)"};
// Starts with a space to follow a name or number. The Bulgarian form is feminine and agrees with
// "Фактура", so another noun may need its own text.
inline constexpr TextPair notFoundAfter{" not found", " не е намерена"};
inline constexpr TextPair pickPrompt{"Extract a credit note from PDF, image, scanner, or camera with OCR",
                                     "Извлечи кредитно известие от PDF, изображение, скенер или камера чрез OCR"};
inline constexpr TextPair preparingPrint{"Preparing print...", "Подготовка за печат..."};
inline constexpr TextPair print{"Print", "Принтирай"};
inline constexpr TextPair recurringInvoices{"Recurring invoices", "Периодични фактури"};
inline constexpr TextPair savePdf{"Save & Generate PDF", "Запази и генерирай PDF"};
// The colon is part of the text here and in `total`, so a caller must not add one; the other field
// labels, such as unitPrice, have none.
inline constexpr TextPair subtotal{"Subtotal:", "Междинна сума:"};
inline constexpr TextPair termSettingsFailed{
    "Could not load payment-date settings. Retry before changing dates.",
    "Настройките за датите на плащане не се заредиха. Опитайте отново, преди да променяте датите."};
// Follows a count directly, as in "5 new invoices."; both languages use the plural, so it does not
// suit a count of one.
inline constexpr TextPair textManyEnd{" new invoices.", " нови фактури."};
inline constexpr TextPair total{"Total:", "Общо:"};
inline constexpr TextPair unitPrice{"Unit Price", "Единична цена"};
// Pairs with usePdfTotal as the two answers to one question: which total to keep when the
// calculated one and the PDF's differ.
inline constexpr TextPair useCalculatedTotal{"Use calculated total", "Използвай изчислената сума"};
inline constexpr TextPair usePdfTotal{"Use PDF total", "Използвай сумата от PDF"};
inline constexpr TextPair vatFromInvoiceLines{"VAT from invoice lines", "ДДС от редовете на фактурата"};
inline constexpr TextPair voidPayment{"Void payment", "Анулирай плащането"};

} // namespace quorvane::financeSharedTexts
