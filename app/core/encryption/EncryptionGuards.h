#pragma once

// Key-readiness guards that repositories run before they read or write encrypted columns.

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AccountScope;
class CompanyKeyLoader;
class EncryptionService;

inline constexpr char kTripEncryptionNotReady[] = "Encryption is not initialized for trip access";
inline constexpr char kCustomerEncryptionNotReady[] = "Encryption is not initialized for customer access";
inline constexpr char kTruckEncryptionNotReady[] = "Encryption is not initialized for truck access";
inline constexpr char kInvoiceEncryptionUnavailable[] = "Encryption is unavailable";

// When no key is held, loads it with `loader`; throws StateError(`failureMessage`) only when the
// load did not succeed and still no key is held.
QCoro::Task<void> ensureEncryptionReady(CompanyKeyLoader& loader, QString failureMessage);

QCoro::Task<void> ensureCustomerEncryptionReady(CompanyKeyLoader& loader);
QCoro::Task<void> ensureTruckEncryptionReady(CompanyKeyLoader& loader);

// Checks the repository's account, always runs the key load into `service` (quick when the right
// key is held) with a new loader on the scope's client, and checks the account again; StateError
// "Encryption is unavailable" when the load fails.
QCoro::Task<void> ensureInvoiceEncryptionReady(const AccountScope& scope, EncryptionService& service);

// When no key is held, tries to load it and never fails: readers then see the envelopes.
QCoro::Task<void> ensureFinanceEncryptionReady(CompanyKeyLoader& loader);

} // namespace quorvane
