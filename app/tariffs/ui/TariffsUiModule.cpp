#include "tariffs/ui/TariffsUiModule.h"

#include "core/shell/AppModules.h"
#include "finance/api/InvoiceListEntries.h"
#include "tariffs/ui/TariffEntries.h"

namespace quorvane {

namespace {
class TariffInvoiceListEntries final : public InvoiceListEntries {
public:
    QList<QWidget*> makeEntries(ProviderContainer& account, bool compact, QWidget* parent) const override
    {
        return makeTariffEntries(account, compact, parent);
    }
};
} // namespace

void registerTariffsUiModule(AppModules& modules)
{
    modules.implement(invoiceListEntriesPoint, [](Ref&) { return std::make_shared<TariffInvoiceListEntries>(); });
}

} // namespace quorvane
