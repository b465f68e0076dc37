// The work order's own mapping; those of the records nested in it are compiled in
// TripActivityJson.cpp and TripGoodsAndSettingsJson.cpp.

#include "work_orders/records/TripJson.h"

#include "core/models/RecordJson.h"

namespace quorvane {

QString recordIsoDateTime(Instant value)
{
    return QString::fromStdString(records::detail::instantToJsonText(value, kWorkOrderJsonRules));
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Trip)
