/*
 * Builds the customer trips service with a row parser that decrypts through the watched field
 * encryption.
 */
#include "work_orders/repository/CustomerTripsOverride.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CustomerTrips.h"
#include "work_orders/records/TripRows.h"

namespace quorvane {

std::unique_ptr<CustomerTripsService> makeCustomerTripsService(Ref& ref)
{
    const FieldEncryption& encryption = ref.watch(fieldEncryptionProvider);
    // The parser holds the encryption by reference, so that object must outlive the service.
    return std::make_unique<CustomerTripsService>(ref.watch(backendClientProvider),
        [&encryption](const Json& rows) { return decryptAndParseTrips(encryption, rows); });
}

} // namespace quorvane
