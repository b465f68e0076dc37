#pragma once

// The company profile a new company's owner starts with: onboarding has already checked the VAT
// number with VIES, so Settings shows those details instead of asking for the number again.

#include "core/runtime/ProviderContainer.h"
#include "partners/api/VatCheckResult.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Writes (or merges into) the signed-in user's company profile from the VAT number and the answer
// VIES gave during onboarding, without asking VIES again; the account's company profile then holds
// it. Fails as the write fails.
QCoro::Task<void> storeOnboardingCompanyProfile(ProviderContainer& account, QString vatNumber, QString companyName,
                                                QString address, VatCheckResult verified);

} // namespace quorvane
