#pragma once

// The outcomes of inviting a member to the company and of accepting an invitation.

#include "core/models/StateUnion.h"

#include <QString>

#include <variant>

namespace quorvane {

// A created invitation with its code and expiry, or the failure.
struct InvitationResultSuccess {
    QUORVANE_UNION_CASE(InvitationResultSuccess, InvitationResult, success,
        (QString) invitationId,
        (QString) inviteCode,
        (Instant) expiresAt)
};
struct InvitationResultError {
    QUORVANE_UNION_CASE(InvitationResultError, InvitationResult, error,
        (QString) error)
};
using InvitationResult = std::variant<InvitationResultSuccess, InvitationResultError>;

// The company joined and the role received, or the failure.
struct AcceptInvitationResultSuccess {
    QUORVANE_UNION_CASE(AcceptInvitationResultSuccess, AcceptInvitationResult, success,
        (QString) companyId,
        (QString) role)
};
struct AcceptInvitationResultError {
    QUORVANE_UNION_CASE(AcceptInvitationResultError, AcceptInvitationResult, error,
        (QString) error)
};
using AcceptInvitationResult = std::variant<AcceptInvitationResultSuccess, AcceptInvitationResultError>;

} // namespace quorvane
