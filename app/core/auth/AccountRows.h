#pragma once

// The backend rows of the account records: companies, memberships, invitations, read and written
// with records::fromJson and records::toJson (core/models/RecordJson.h), their mappings compiled
// once in AccountRows.cpp. Reading fails as a whole (RecordJsonException) when a required field is
// missing, null or of the wrong type; instants are written in UTC with a zone designator.
//
// - A company's `driver_app_enabled` missing or null reads as false.
// - A member's `name` and `avatar_url` are not columns of company_members: team lists copy them in
//   from the member's profile; a plain row reads with both absent and writes both as null.
// - The invitation look-up's row: the inviting company's name arrives under "company_name".

#include "core/models/CompanyRecords.h"
#include "core/models/RecordJsonOptions.h"

QUORVANE_RECORD_JSON_EXTERN(quorvane::Company)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CompanyMember)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CompanyInvitation)
