/*
 * Gives two amount fields their wording and object names. Neither class adds logic here: the text
 * model, the change callback and the parent go straight on to AmountOverrideField.
 */
#include "finance/ui/notes/NoteAmountFields.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/AmountOverrideField.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NoteEditorSectionsParts.h"

#include <QProgressBar>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// The four text pairs are matched by position: label, help line, the way back to the calculated
// value, error message. In each pair English comes first and Bulgarian second, and a swapped pair
// would still compile.
VatAmountField::VatAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent)
    : AmountOverrideField(text,
          {{"VAT amount", "Сума на ДДС"},
              {"Leave blank to calculate from the VAT rate.", "Оставете празно за изчисляване по ставката."},
              {"Use calculated VAT", "Използвай изчисления ДДС"},
              {"Enter zero or a positive amount.", "Въведете нула или положителна сума."}},
          "vatAmountField", std::move(changed), parent)
{
}

// Same order of texts as in the VAT field. As the help line tells the user, an empty field means
// net plus VAT: 100.00 and 20.00 give 120.00.
FinalAmountField::FinalAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent)
    : AmountOverrideField(text,
          {{"Final amount", "Крайна сума"},
              {"Leave empty to calculate from net and VAT", "Оставете празно за изчисляване от нетната сума и ДДС"},
              {"Use calculated total", "Използвай изчислената сума"},
              {"Enter a valid final amount", "Въведете валидна крайна сума"}},
          "finalAmountField", std::move(changed), parent)
{
}

} // namespace quorvane
