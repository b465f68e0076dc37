#pragma once

// How a work order's status is shown: its label in a language and its colour in a palette.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QColor>
#include <QString>

namespace quorvane {

struct AppPalette;

QString tripStatusLabel(TripStatus status, Language language);
QColor tripStatusColor(TripStatus status, const AppPalette& palette);

} // namespace quorvane
