/*
 * Instantiates once the equality, hash and text form of the company records, for the rest of the
 * program.
 */
#include "core/models/catalogue/CompanyRecords.h"

QUORVANE_CATALOGUE_INSTANTIATE(quorvane::Company)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::CompanyMember)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::UserProfile)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::CompanyInvitation)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::CompanyProfile)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::BankAccount)
