#pragma once

// The company profile the documents are made with (the invoices' letterhead, the payslips'): the
// settings area keeps it and fills the reader in; the finance and people areas read it. Empty:
// the documents have no letterhead.

#ifndef Q_MOC_RUN
#include "core/models/CompanyRecords.h"
#endif
#include "core/runtime/ProviderContainer.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

extern const Provider<std::function<QCoro::Task<std::optional<CompanyProfile>>()>> financeCompanyProfileProvider;

} // namespace quorvane
