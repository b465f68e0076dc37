#pragma once

// The account user's traffic-ban alert countries as a plain set, for areas that match against
// them: built again whenever the set changes.

#include "core/runtime/ProviderContainer.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

extern const Provider<QSet<QString>> trafficBanAlertCodesProvider;

// Adds or removes one alert country of the account's user after the changes asked for before it;
// raises the change's own failure, and the set stays as it was.
QCoro::Task<void> setTrafficBanAlertCountry(ProviderContainer& account, QString code, bool enabled);

} // namespace quorvane
