// Steps that every walk through the real window starts with.
#pragma once

#include "RealApp.h"

#include <QString>

namespace quorvane::testing {

// Generous: the local backend and the fakes answer on a loaded machine; a sanitizer build runs
// several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlow = 90000;
#else
inline constexpr int kSlow = 30000;
#endif

// The new user's sign-in, for a walk that signs out and back in.
struct JourneyAccount {
    QString email;
    QString password;
};

// Registers a new user, confirms the address through the outbox, signs in and creates the company
// from its VAT number: ends on the new company's dashboard.
void startCompany(RealApp& app, JourneyAccount& account);

} // namespace quorvane::testing
