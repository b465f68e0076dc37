#pragma once

// The account user's traffic-ban alert countries as a plain set, for areas that match against
// them: built again whenever the set changes.

#include "core/runtime/ProviderContainer.h"

#include <QSet>
#include <QString>

namespace quorvane {

extern const Provider<QSet<QString>> trafficBanAlertCodesProvider;

} // namespace quorvane
