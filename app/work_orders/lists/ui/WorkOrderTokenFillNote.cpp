/*
 * Puts the progress of a token fill into words and gives the base class a function that does so,
 * along with the runs to follow.
 */
#include "work_orders/lists/ui/WorkOrderTokenFillNote.h"

#include "core/encryption/SearchTokenFill.h"
#include "core/runtime/TextPair.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair searchPass{"Preparing the search: %1 of %2 work orders", "Подготовка на търсенето: %1 от %2 заявки"};
constexpr TextPair cellsPass{"Preparing the column filters: %1 of %2 work orders",
    "Подготовка на филтрите по колони: %1 от %2 заявки"};

} // namespace

QString workOrderTokenFillText(const WorkOrderTokenFillProgress& progress, Language language)
{
    // Any pass other than `search` gets the column filter text.
    const TextPair& text = progress.pass == WorkOrderTokenFillProgress::Pass::search ? searchPass : cellsPass;
    // The numbers go in in this order, done first: 120 of 900 in the search pass reads "Preparing
    // the search: 120 of 900 work orders".
    return text.pick(language).arg(progress.done).arg(progress.total);
}

// The function turns the general progress into the work orders' own before wording it. It captures
// nothing, so it does not depend on the lifetime of `backfill`.
WorkOrderTokenFillNote::WorkOrderTokenFillNote(WorkOrderSearchTokenBackfill& backfill, QWidget* parent)
    : SearchTokenFillNote(backfill.runs(),
          [](const SearchTokenFillProgress& progress, Language language) {
              return workOrderTokenFillText(workOrderTokenFillProgress(progress), language);
          },
          u"workOrderTokenFill"_s, parent)
{
}

} // namespace quorvane
