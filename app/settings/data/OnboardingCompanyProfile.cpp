/*
 * Creates the company through the profile controller with a VAT result obtained beforehand, and
 * finishes when createFromVat does.
 */
#include "settings/api/OnboardingCompanyProfile.h"

#include "settings/api/CompanyProfileControllers.h"
#include "settings/data/SettingsDataProviders.h"

namespace quorvane {

QCoro::Task<void> storeOnboardingCompanyProfile(ProviderContainer& account, QString vatNumber, QString companyName,
                                                QString address, VatCheckResult verified)
{
    CompanyProfileController& controller = account.read(companyProfileControllerProvider);
    // Ignores both arguments and answers `verified`, so createFromVat gets the earlier result
    // whatever number it passes in.
    VatCheck alreadyChecked = [verified](QString, QString) -> QCoro::Task<VatCheckResult> { co_return verified; };
    co_await controller.createFromVat(vatNumber, address, companyName, alreadyChecked);
}

} // namespace quorvane
