/*
 * Instantiates the record templates that the header's extern macros only declare.
 */
#include "core/auth/AccountRows.h"

#include "core/models/RecordJson.h"

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Company)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CompanyMember)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CompanyInvitation)
