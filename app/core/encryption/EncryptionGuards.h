#pragma once

// Key-readiness guards that repositories run before they read or write encrypted columns; each
// area words the failure of its own.

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AccountScope;
class CompanyKeyLoader;
class EncryptionService;

// When no key is held, loads it with `loader`; throws StateError(`failureMessage`) only when the
// load did not succeed and still no key is held.
QCoro::Task<void> ensureEncryptionReady(CompanyKeyLoader& loader, QString failureMessage);

// Checks the repository's account, always runs the key load into `service` (quick when the right
// key is held) with a new loader on the scope's client, and checks the account again;
// StateError(`failureMessage`) when the load fails.
QCoro::Task<void> ensureAccountKeyLoaded(const AccountScope& scope, EncryptionService& service, QString failureMessage);

// When no key is held, tries to load it and never fails: readers then see the envelopes.
QCoro::Task<void> loadEncryptionKeyIfMissing(CompanyKeyLoader& loader);

} // namespace quorvane
