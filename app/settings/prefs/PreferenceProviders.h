#pragma once

// The holders of the settings screen's local preferences. The invoicing defaults are kept per
// company and user and rebuilt (loading again) when the account scope changes; the work-order
// language is the device's; the GPS map mode follows the user across companies. The invoicing
// screens read the same holders, so a change applies to the next document.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "settings/prefs/LocalPreference.h"
#include "settings/prefs/TrafficBanAlertCountries.h"

namespace quorvane {

// A holder under `key` that starts loading at once.
std::unique_ptr<LocalPreference> startLocalPreference(Ref& ref, const LocalPreferenceDefinition& definition, const QString& key);

// A holder under the definition's base key scoped to the signed-in company and user.
std::unique_ptr<LocalPreference> startScopedPreference(Ref& ref, const LocalPreferenceDefinition& definition);

#define QUORVANE_SCOPED_PREFERENCE(NAME, DEFINITION)                                                                      \
    inline const Provider<LocalPreference> NAME{#NAME, ProviderScope::account,                                      \
        [](Ref& ref) { return startScopedPreference(ref, preferenceDefinitions::DEFINITION); }};

QUORVANE_SCOPED_PREFERENCE(invoiceLanguageControllerProvider, invoiceLanguage)
QUORVANE_SCOPED_PREFERENCE(invoicePaymentMethodControllerProvider, invoicePaymentMethod)
QUORVANE_SCOPED_PREFERENCE(invoiceQuantityTypeControllerProvider, invoiceQuantityType)
QUORVANE_SCOPED_PREFERENCE(invoiceNumberingModeControllerProvider, invoiceNumberingMode)
QUORVANE_SCOPED_PREFERENCE(invoiceAmountInWordsControllerProvider, invoiceAmountInWords)
QUORVANE_SCOPED_PREFERENCE(invoicePaymentTermsControllerProvider, invoicePaymentTerms)
QUORVANE_SCOPED_PREFERENCE(invoiceEmailAttachmentsControllerProvider, invoiceEmailAttachments)
QUORVANE_SCOPED_PREFERENCE(invoiceWorkOrderNumberControllerProvider, invoiceWorkOrderNumber)
QUORVANE_SCOPED_PREFERENCE(invoiceLoadCommentControllerProvider, invoiceLoadComment)
QUORVANE_SCOPED_PREFERENCE(invoiceTruckNumberControllerProvider, invoiceTruckNumber)
QUORVANE_SCOPED_PREFERENCE(defaultTaxRateControllerProvider, invoiceDefaultTaxRate)
QUORVANE_SCOPED_PREFERENCE(lastUsedInvoiceNumberControllerProvider, invoiceLastUsedNumber)

#undef QUORVANE_SCOPED_PREFERENCE

extern const Provider<LocalPreference> workOrderLanguageControllerProvider;

extern const Provider<LocalPreference> gpsMapModeControllerProvider;

// The alert countries of the account's user in the profile's company: built again when the
// profile's company changes; the first load starts at once for a user with a company.
extern const Provider<TrafficBanAlertCountries> trafficBanAlertCountriesProvider;

} // namespace quorvane
