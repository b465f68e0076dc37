#pragma once

#include "core/models/CompanyStates.h"
#include "core/runtime/AsyncGuard.h"

namespace quorvane {

class CompanyKeyLoader;
class EncryptionService;

// Follows the company controller: a loaded company starts the key load when no key is held (its
// outcome is not waited for; it ends with the account), a failed one drops the held key. The key
// is dropped when the account ends.
struct EncryptionWarmUp {
    static void onCompanyState(const CompanyState& state, EncryptionService& service, CompanyKeyLoader& loader,
                               AsyncGuard::Ticket account);
};

} // namespace quorvane
