#pragma once

// The settings' account repositories are replaced with the account (a sign-out, another
// company). A write that waited (on the backend, on the company's key) checks the ticket it took
// from its repository before it touches the repository again, and stops when it expired.

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"

#include <QString>

namespace quorvane {

// StateError "The account ended while <what> was being saved." once `repository` expired.
inline void throwIfSettingsAccountEnded(const AsyncGuard::Ticket& repository, const QString& what)
{
    if (!repository.isValid())
        throw StateError(QStringLiteral("The account ended while ") + what + QStringLiteral(" was being saved."));
}

} // namespace quorvane
