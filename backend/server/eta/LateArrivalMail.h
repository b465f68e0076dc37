#pragma once

#include "core/GmailDelivery.h"
#include "eta/EtaTrip.h"

#include <QString>

#include <optional>

namespace quorvane::backend::eta {

// "<plate> on WO <number> is predicted <n> min late", in English then Bulgarian, with the stop, the
// predicted arrival and the deadline on the stop's clock.
OutgoingMail lateArrivalMail(const TripRow &trip, const QString &address, qint64 arrivalMs, std::optional<qint64> deadlineMs,
                             const QString &zone, std::optional<qint64> marginSeconds);

} // namespace quorvane::backend::eta
