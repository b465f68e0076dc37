#include "work_orders/views/TripStatusLook.h"

#include "core/shell/AppPalette.h"

namespace quorvane {

QString tripStatusLabel(TripStatus status, Language language)
{
    return enumLabel(status, language);
}

QColor tripStatusColor(TripStatus status, const AppPalette& palette)
{
    // The invoice statuses carry the same five colours in both palettes; they are shared.
    switch (status) {
    case TripStatus::draft:
        return palette.statusDraft;
    case TripStatus::active:
        return palette.statusSent;
    case TripStatus::inProgress:
        return palette.statusUpcoming;
    case TripStatus::completed:
        return palette.statusPaid;
    case TripStatus::cancelled:
        return palette.statusOverdue;
    }
    return palette.statusSent;
}

} // namespace quorvane
