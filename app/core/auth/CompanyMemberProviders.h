#pragma once

// The signed-in user's membership in the current company and the owner flag derived from it:
// what screens read to decide what a user may see or change (the server decides again).

#include "core/models/CompanyRecords.h"
#include "core/runtime/FutureProvider.h"

#include <QString>

#include <optional>

namespace quorvane {

// The signed-in user's membership row, or none; read again whenever the storage scope (user or
// company) changes, and gone with the account's container.
extern const FutureProvider<std::optional<CompanyMember>> currentCompanyMemberProvider;

// True only for the role "owner" exactly ("Owner" is not the owner).
bool isCompanyOwnerRole(const std::optional<CompanyMember>& member);

// Derived from the membership above, so it follows an account or company switch with it (it is
// never a value kept from the previous account). A failed membership read is a failure here,
// which readers take as "not the owner".
extern const FutureProvider<bool> isCompanyOwnerProvider;

} // namespace quorvane
