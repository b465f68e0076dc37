#pragma once

// The user's default mode of the GPS maps ("normal" or "satellite"), chosen in the settings
// screen, for the maps that open in it.

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class ProviderContainer;

// Calls `apply` once with the signed-in user's default map mode as soon as the device's store has
// answered; nothing when `context` is gone by then.
void whenGpsDefaultMapModeKnown(ProviderContainer& account, QObject* context, std::function<void(const QString& mode)> apply);

} // namespace quorvane
