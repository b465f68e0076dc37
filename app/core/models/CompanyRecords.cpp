/*
 * Compiles the operations of six records once; each line pairs with a QUORVANE_RECORD_EXTERN line
 * in the header.
 */
#include "core/models/CompanyRecords.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::Company)
QUORVANE_RECORD_INSTANTIATE(quorvane::CompanyMember)
QUORVANE_RECORD_INSTANTIATE(quorvane::UserProfile)
QUORVANE_RECORD_INSTANTIATE(quorvane::CompanyInvitation)
QUORVANE_RECORD_INSTANTIATE(quorvane::CompanyProfile)
QUORVANE_RECORD_INSTANTIATE(quorvane::BankAccount)
