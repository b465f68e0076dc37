#pragma once

// Invoicing preferences a test sets: each unset one reads as nothing stored (monthly numbering,
// no last number, the PDF switches and texts unset, the default work-order line settings, no
// default tax rate).

#include "core/runtime/ProviderContainer.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane::testing {

class FixedInvoicePreferences : public InvoiceServicePreferences {
public:
    QCoro::Task<InvoiceNumberingMode> numberingMode() const override { co_return mode; }
    QCoro::Task<std::optional<qint64>> lastUsedNumber() const override { co_return lastUsed; }
    std::optional<bool> showAmountInWords() const override { return amountInWords; }
    std::optional<bool> showPaymentTerms() const override { return paymentTerms; }
    std::optional<QString> invoiceLanguage() const override { return language; }
    std::optional<QString> paymentMethod() const override { return method; }
    void watchPdfPreferences(QObject*, std::function<void()>) const override {}
    QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() const override { co_return lineOptions; }
    QCoro::Task<std::optional<double>> defaultTaxRate() const override { co_return taxRate; }

    InvoiceNumberingMode mode = InvoiceNumberingMode::monthly;
    std::optional<qint64> lastUsed;
    std::optional<bool> amountInWords;
    std::optional<bool> paymentTerms;
    std::optional<QString> language;
    std::optional<QString> method;
    WorkOrderLineOptions lineOptions;
    std::optional<double> taxRate;
};

// The override that gives a container these preferences.
inline ProviderOverride fixedInvoicePreferences(FixedInvoicePreferences preferences = {})
{
    return invoiceServicePreferencesProvider.overrideWith(
        [preferences](Ref&) { return std::make_unique<FixedInvoicePreferences>(preferences); });
}

} // namespace quorvane::testing
