/*
 * Models three separate loads as closed sets of cases, so that a state is in exactly one case and
 * a message or record can be read only from the case that carries it. Code that consumes a state
 * picks the case through the variant, for example with std::visit, and then reads its fields. The
 * loading case stands first in each variant, so a default-constructed state is loading; reordering
 * the alternatives would change that.
 */
#pragma once

// The states of the signed-in user's company, profile and company profile loaders.

#include "core/models/CompanyRecords.h"
#include "core/models/StateUnion.h"

#include <QString>

#include <variant>

namespace quorvane {

// The current company.
struct CompanyStateLoading { QUORVANE_UNION_CASE(CompanyStateLoading, CompanyState, loading) };
struct CompanyStateError {
    QUORVANE_UNION_CASE(CompanyStateError, CompanyState, error,
        (QString) message)
};
struct CompanyStateSuccess {
    QUORVANE_UNION_CASE(CompanyStateSuccess, CompanyState, success,
        (Company) company)
};
using CompanyState = std::variant<CompanyStateLoading, CompanyStateError, CompanyStateSuccess>;

// The signed-in user's profile.
struct ProfileStateLoading { QUORVANE_UNION_CASE(ProfileStateLoading, ProfileState, loading) };
struct ProfileStateError {
    QUORVANE_UNION_CASE(ProfileStateError, ProfileState, error,
        (QString) message)
};
struct ProfileStateSuccess {
    QUORVANE_UNION_CASE(ProfileStateSuccess, ProfileState, success,
        (UserProfile) profile)
};
using ProfileState = std::variant<ProfileStateLoading, ProfileStateError, ProfileStateSuccess>;

// The tenant's company profile; empty when none has been set up.
struct CompanyProfileStateLoading { QUORVANE_UNION_CASE(CompanyProfileStateLoading, CompanyProfileState, loading) };
struct CompanyProfileStateError {
    QUORVANE_UNION_CASE(CompanyProfileStateError, CompanyProfileState, error,
        (QString) message)
};
struct CompanyProfileStateSuccess {
    QUORVANE_UNION_CASE(CompanyProfileStateSuccess, CompanyProfileState, success,
        (CompanyProfile) profile)
};
// Carries no payload: a tenant without a profile is neither a failure with a message nor a success
// holding blank fields.
struct CompanyProfileStateEmpty { QUORVANE_UNION_CASE(CompanyProfileStateEmpty, CompanyProfileState, empty) };
using CompanyProfileState = std::variant<CompanyProfileStateLoading, CompanyProfileStateError, CompanyProfileStateSuccess, CompanyProfileStateEmpty>;

} // namespace quorvane
