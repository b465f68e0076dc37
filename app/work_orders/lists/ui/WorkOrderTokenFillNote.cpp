#include "work_orders/lists/ui/WorkOrderTokenFillNote.h"

#include "core/runtime/TextPair.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair searchPass{"Preparing the search: %1 of %2 work orders", "Подготовка на търсенето: %1 от %2 заявки"};
constexpr TextPair cellsPass{"Preparing the column filters: %1 of %2 work orders",
    "Подготовка на филтрите по колони: %1 от %2 заявки"};

} // namespace

QString workOrderTokenFillText(const WorkOrderTokenFillProgress& progress, Language language)
{
    const TextPair& text = progress.pass == WorkOrderTokenFillProgress::Pass::search ? searchPass : cellsPass;
    return text.pick(language).arg(progress.done).arg(progress.total);
}

WorkOrderTokenFillNote::WorkOrderTokenFillNote(WorkOrderSearchTokenBackfill& backfill, QWidget* parent)
    : QWidget(parent), m_backfill(&backfill)
{
    setObjectName(u"workOrderTokenFillNote"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(busyBar(u"workOrderTokenFillBusy"_s, this), 0, Qt::AlignVCenter);
    m_text = plainTextLabel(this);
    m_text->setObjectName(u"workOrderTokenFillText"_s);
    row->addWidget(m_text, 1);
    connect(&backfill, &WorkOrderSearchTokenBackfill::progressChanged, this, &WorkOrderTokenFillNote::refresh);
    refresh();
}

void WorkOrderTokenFillNote::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void WorkOrderTokenFillNote::refresh()
{
    const std::optional<WorkOrderTokenFillProgress> progress = m_backfill ? m_backfill->progressUnderWay() : std::nullopt;
    if (progress)
        m_text->setText(workOrderTokenFillText(*progress, AppStrings::of(this).language()));
    setVisible(progress.has_value());
}

} // namespace quorvane
