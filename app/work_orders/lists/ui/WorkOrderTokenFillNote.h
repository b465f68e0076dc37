#pragma once

// The line over the work-order table while the stored work orders' tokens are filled in: until
// then the search and the column filters read those work orders the slower way, so the table
// says how far the fill-in has come ("N of M"). Hidden while nothing is filled in.

#include "core/shell/AppStrings.h"
#include "core/ui/SearchTokenFillNote.h"

namespace quorvane {

class WorkOrderSearchTokenBackfill;
struct WorkOrderTokenFillProgress;

// What the line says of a pass under way.
QString workOrderTokenFillText(const WorkOrderTokenFillProgress& progress, Language language);

class WorkOrderTokenFillNote : public SearchTokenFillNote {
    Q_OBJECT
public:
    WorkOrderTokenFillNote(WorkOrderSearchTokenBackfill& backfill, QWidget* parent = nullptr);
};

} // namespace quorvane
