/*
 * Asks for an invoice's direction and then how to create it, and hands both back as one optional
 * value. A coroutine builds the first dialog with two tiles and waits on it; clicking a tile runs
 * the second question over that dialog. The answer of the second question is written into a shared
 * slot, which the coroutine reads once its wait ends. Direction and creation way are stored
 * together, so a half-made choice never reaches the caller.
 */
#include "finance/ui/InvoiceTypeChooser.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/ChooserDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace chooserTexts {
// In each pair the English text comes first and the Bulgarian second.
constexpr TextPair selectType{"Select Invoice Type", "Изберете тип фактура"};
constexpr TextPair whichType{"What type of invoice do you want to create?", "Какъв тип фактура искате да създадете?"};
constexpr TextPair debit{"Debit Invoice", "Дебитна фактура"};
constexpr TextPair debitText{"Standard invoice for services or goods sold", "Стандартна фактура за продадени услуги или стоки"};
constexpr TextPair credit{"Credit Invoice", "Кредитна фактура"};
constexpr TextPair creditText{"Invoice for purchases from suppliers", "Фактура за покупки от доставчици"};
constexpr TextPair createDebit{"Create Debit Invoice", "Създай дебитна фактура"};
constexpr TextPair createCredit{"Create Credit Invoice", "Създай кредитна фактура"};
constexpr TextPair howDebit{"How would you like to create the debit invoice?", "Как искате да създадете дебитната фактура?"};
constexpr TextPair howCredit{"How do you want to create the credit invoice?", "Как искате да създадете кредитната фактура?"};
constexpr TextPair manualText{"Create invoice from scratch", "Създай фактура от нулата"};
} // namespace chooserTexts


// The second dialog, in place of the first: import or manual; none on Cancel, and the first shows again.
QCoro::Task<std::optional<InvoiceCreationType>> askCreation(QDialog* typeDialog, PaymentType type)
{
    // Looked up again from the dialog, since this runs on a click, while the caller's coroutine is
    // suspended.
    const AppStrings& strings = AppStrings::of(typeDialog);
    const bool isDebit = type == PaymentType::debit;
    // The braces are positional: four object names, then seven translated texts. Two texts swapped
    // would still compile and show in the wrong place.
    return askCreationWayInPlaceOf<InvoiceCreationType>(typeDialog,
        {"invoiceCreationDialog", "invoiceTypeCancel", "invoiceCreationImport", "invoiceCreationManual",
            strings(commonTexts::cancel), strings(isDebit ? chooserTexts::createDebit : chooserTexts::createCredit),
            strings(isDebit ? chooserTexts::howDebit : chooserTexts::howCredit), strings(financeSharedTexts::importInvoice),
            strings(financeSharedTexts::importFromPdfOrScan), strings(financeSharedTexts::manualEntry), strings(chooserTexts::manualText)});
}

} // namespace

// The context is used only before the co_await, so nothing here touches it after the wait has
// begun.
QCoro::Task<std::optional<InvoiceTypeChoice>> showInvoiceTypeChooser(QWidget* context)
{
    const AppStrings& strings = AppStrings::of(context);
    QVBoxLayout* options = nullptr;
    QPointer<QDialog> dialog = chooserDialog(context, "invoiceTypeDialog", "invoiceTypeCancel", strings(commonTexts::cancel), strings(chooserTexts::selectType),
        strings(chooserTexts::whichType), options);
    // Shared ownership keeps the slot alive for as long as a click handler still holds a copy.
    auto chosen = std::make_shared<std::optional<InvoiceTypeChoice>>();
    // Credit followed by manual entry stores {PaymentType::credit, InvoiceCreationType::manual}.
    // Without an answer to the second question the slot stays as it was.
    const auto direction = [dialog, chosen](PaymentType type) {
        askOverChooser<InvoiceCreationType>(dialog, u"invoiceCreationChoice"_s,
            [type](QDialog* over) { return askCreation(over, type); },
            [chosen, type](InvoiceCreationType creation) { *chosen = InvoiceTypeChoice{type, creation}; });
    };
    QPushButton* debit = optionTile(dialog, "invoiceTypeDebit", materialIcon::removeCircleOutline, QColor(0x4C, 0xAF, 0x50),
        strings(chooserTexts::debit), strings(chooserTexts::debitText));
    QPushButton* credit = optionTile(dialog, "invoiceTypeCredit", materialIcon::addCircleOutline, QColor(0xFF, 0x98, 0x00),
        strings(chooserTexts::credit), strings(chooserTexts::creditText));
    // The handlers copy the lambda, and with it the dialog pointer and the slot, instead of
    // referring to a local.
    QObject::connect(debit, &QPushButton::clicked, dialog, [direction] { direction(PaymentType::debit); });
    QObject::connect(credit, &QPushButton::clicked, dialog, [direction] { direction(PaymentType::credit); });
    QCoro::Task<bool> waiting = openChooserWithTiles(dialog, options, {debit, credit});
    // A false result returns nothing, whatever the slot holds.
    if (!co_await waiting)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace quorvane
