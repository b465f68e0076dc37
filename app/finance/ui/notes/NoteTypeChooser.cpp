/*
 * Asks in one or two steps which kind of note to create and gives the answer as a coroutine
 * result. Both tiles write into one shared slot: the debit tile fills it and accepts the dialog at
 * once, while the credit tile first asks how the credit note is made. The slot is read only after
 * the dialog's wait has ended in acceptance.
 */
#include "finance/ui/notes/NoteTypeChooser.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/ChooserDialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace noteChooserTexts {
constexpr TextPair selectType{"Select Note Type", "Изберете тип бележка"};
constexpr TextPair whichType{"What type of note do you want to create?", "Какъв тип бележка искате да създадете?"};
constexpr TextPair debitText{"Increase the amount owed by customer", "Увеличи дължимата сума от клиента"};
constexpr TextPair creditText{"Reduce the amount owed by customer", "Намали дължимата сума от клиента"};
constexpr TextPair howCredit{"How do you want to create the credit note?", "Как искате да създадете кредитното известие?"};
constexpr TextPair manualText{"Create credit note from scratch", "Създай кредитно известие от нулата"};
} // namespace noteChooserTexts


// How the credit note is created, asked in place of the type dialog: none on Cancel or closing,
// and the type dialog shows again.
QCoro::Task<std::optional<CreditNoteCreationType>> chooseCreditNoteWay(QDialog* typeDialog)
{
    const AppStrings& strings = AppStrings::of(typeDialog);
    // The braces fill the parts by position: four object names (dialog, cancel, import, manual),
    // then the texts. Swapping two texts would still compile and put them on the wrong button.
    return askCreationWayInPlaceOf<CreditNoteCreationType>(typeDialog,
        {"creditNoteCreationDialog", "creditNoteCreationCancel", "creditNoteCreationImport", "creditNoteCreationManual",
            strings(commonTexts::cancel), strings(financeSharedTexts::createCreditNote), strings(noteChooserTexts::howCredit),
            strings(financeSharedTexts::importCreditNote), strings(financeSharedTexts::pickPrompt),
            strings(financeSharedTexts::manualEntry), strings(noteChooserTexts::manualText)});
}

} // namespace

QCoro::Task<std::optional<NoteTypeChoice>> showNoteTypeChooser(QWidget* context)
{
    const AppStrings& strings = AppStrings::of(context);
    QVBoxLayout* options = nullptr;
    QPointer<QDialog> dialog = chooserDialog(context, "noteTypeDialog", "noteTypeCancel", strings(commonTexts::cancel),
        strings(noteChooserTexts::selectType), strings(noteChooserTexts::whichType), options);
    // Shared by the coroutine and the click handlers, so the slot lives until its last holder is
    // gone, in whatever order they end.
    auto chosen = std::make_shared<std::optional<NoteTypeChoice>>();
    QPushButton* debit = optionTile(dialog, "noteTypeDebit", materialIcon::addCard, QColor(0xF4, 0x43, 0x36),
        strings(financeSharedTexts::debitNote), strings(noteChooserTexts::debitText));
    QPushButton* credit = optionTile(dialog, "noteTypeCredit", materialIcon::creditCardOff, QColor(0x21, 0x96, 0xF3),
        strings(financeSharedTexts::creditNote), strings(noteChooserTexts::creditText));
    // The dialog is the connection's context object, so the handler goes with it and the raw
    // pointer is not used afterwards. The slot is filled before accept(), because accepting ends
    // the wait that reads it. A debit click thus answers {debit, manual}, where `manual` carries
    // no meaning.
    QObject::connect(debit, &QPushButton::clicked, dialog, [d = dialog.data(), chosen] {
        *chosen = NoteTypeChoice{NoteType::debit, CreditNoteCreationType::manual};
        d->accept();
    });
    // Nothing is accepted here: the slot is filled only once the second question has an answer.
    QObject::connect(credit, &QPushButton::clicked, dialog, [dialog, chosen] {
        askOverChooser<CreditNoteCreationType>(dialog, u"creditNoteCreationChoice"_s, chooseCreditNoteWay,
            [chosen](CreditNoteCreationType way) { *chosen = NoteTypeChoice{NoteType::credit, way}; });
    });
    QCoro::Task<bool> waiting = openChooserWithTiles(dialog, options, {debit, credit});
    if (!co_await waiting)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace quorvane
