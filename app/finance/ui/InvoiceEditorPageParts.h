/*
 * Declares pairs of English and Bulgarian texts, and functions that make the labels, cards, icon
 * buttons and line edits of the editor's sections. A caller picks the text for the current
 * language first and passes the finished string, so the functions themselves know nothing of
 * languages.
 */
#pragma once

// What the invoice editor page's files share: its texts and the small pieces its sections are built of.

#include "core/runtime/TextPair.h"

#include <QString>

// Forward declarations are enough while only pointers are named here. A file that calls methods on
// the returned widgets has to include their Qt headers itself.
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace quorvane {

class InvoiceEditorText;

namespace invoiceEditorPageParts {

namespace pageTexts {
// English comes first and Bulgarian second in each pair; swapping them compiles but shows the
// wrong language.
inline constexpr TextPair preparing{"Preparing invoice...", "Подготовка на фактурата..."};
inline constexpr TextPair proformaTip{"When enabled, this will be a proforma invoice with status locked to Draft",
    "Когато е включено, това ще бъде проформа фактура със статус заключен на Чернова"};
inline constexpr TextPair copyTip{"When enabled, the invoice will be marked as a copy",
    "Когато е включено, фактурата ще бъде маркирана като копие"};
inline constexpr TextPair paymentType{"Payment Type", "Тип плащане"};
inline constexpr TextPair details{"Invoice Details", "Данни за фактура"};
inline constexpr TextPair invoiceNumber{"Invoice Number", "Номер на фактура"};
inline constexpr TextPair numberRequired{"Please enter an invoice number", "Моля, въведете номер на фактура"};
inline constexpr TextPair dates{"Date Information", "Информация за дати"};
inline constexpr TextPair reviewDate{"Choose the date from the original document.", "Изберете датата от оригиналния документ."};
inline constexpr TextPair paymentTermsHint{"e.g. 30", "напр. 30"};
inline constexpr TextPair clearClient{"Clear all client information", "Изчисти информацията за клиента"};
inline constexpr TextPair searchVat{"Search VAT number", "Търси ДДС номер"};
inline constexpr TextPair eikHint{"Auto-filled for BG companies", "Попълва се автоматично за български фирми"};
inline constexpr TextPair bank{"Bank Details", "Банкови данни"};
inline constexpr TextPair notesHint{"Enter any additional notes for this invoice", "Въведете допълнителни бележки за тази фактура"};
inline constexpr TextPair optional{"(Optional)", "(Незадължително)"};
inline constexpr TextPair loadingWorkOrders{"Loading linked work orders…", "Зареждане на свързаните заявки…"};
// Ends with an open bracket on purpose: the caller adds the count and the closing one, so three
// orders give "Linked work orders (3)".
inline constexpr TextPair linkedWorkOrders{"Linked work orders (", "Свързани заявки ("};
inline constexpr TextPair importForPeriod{"Import company work orders for a period", "Импортиране на фирмени заявки за период"};
inline constexpr TextPair removeWorkOrder{"Remove work order", "Премахване на заявка"};
} // namespace pageTexts

// A null name leaves the object name empty. Points and weight of 0 are passed on unchanged to the
// shared label function.
QLabel* pagePlain(const QString& text, QWidget* parent, const char* name = nullptr, double points = 0, int weight = 0);
QLabel* pageHeading(const QString& text, QWidget* parent);
QFrame* pageCard(QWidget* parent, const char* name);
QToolButton* pageIconButton(char16_t glyph, const QString& tip, const char* name, QWidget* parent);
// The editors' bound line edit, with its placeholder.
QLineEdit* pageBoundEdit(InvoiceEditorText& text, const QString& placeholder, const char* name, QWidget* parent);

} // namespace invoiceEditorPageParts

} // namespace quorvane
