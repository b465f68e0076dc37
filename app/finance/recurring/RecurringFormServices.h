#pragma once

#include "finance/recurring/RecurringScheduleForm.h"

namespace quorvane {

class ProviderContainer;

// The form's services from the account's providers: its repository (read once), the invoice
// reads, the company profile, the stored numbering and PDF preferences, the invoice PDF layout and
// today in Sofia on the backend client's clock.
std::shared_ptr<RecurringFormServices> recurringFormServices(ProviderContainer& account);

} // namespace quorvane
