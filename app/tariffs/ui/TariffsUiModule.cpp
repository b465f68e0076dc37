/*
 * Plugs the tariff screens into the extension points of the invoice list, the work-order editor
 * and the new-work-order chooser. The implementations hold no state: account, parent widget and
 * page context come in with each call. For the table imports the order matters: prepare awaits two
 * configuration reads, and options then looks at what they hold without waiting, offering one
 * entry per configuration present. Running an entry opens an import dialog that deletes itself on
 * close and reaches the router through a guarded pointer.
 */
#include "tariffs/ui/TariffsUiModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"
#include "finance/api/InvoiceListEntries.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/DateHelpers.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/ui/AustrotermOrderImportDialog.h"
#include "tariffs/ui/AustrotermTariffPanel.h"
#include "tariffs/ui/BaumitOrderImportDialog.h"
#include "tariffs/ui/TariffEntries.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/api/WorkOrderEditorTariffPanels.h"

#include <QApplication>
#include <QPointer>

namespace quorvane {

namespace {
// The work-order editor of a work order the backend returned.
QString workOrderEditorLocation(const QString& id)
{
    return QStringLiteral("/transport/work-orders/edit-trip/") + id;
}

class TariffInvoiceListEntries final : public InvoiceListEntries {
public:
    QList<QWidget*> makeEntries(ProviderContainer& account, bool compact, QWidget* parent) const override
    {
        return makeTariffEntries(account, compact, parent);
    }
};

// The Austroterm suggestion under the Baumit price of the work-order editor.
class TariffEditorPanels final : public WorkOrderEditorTariffPanels {
public:
    // Never null: the panel is made for any account and hides itself while the editor's customer
    // is not the one its tariff is for. Its Qt parent owns it.
    QWidget* austrotermSuggestion(ProviderContainer& account, QWidget* parent) const override
    {
        return new AustrotermTariffPanel(account, parent);
    }
};

// The new-work-order options of the tariff company: its shippers' order tables.
class TariffOrderTableImports final : public WorkOrderTariffImports {
    // Bounds the awaiting in prepare. A configuration that kept being rebuilt would otherwise hold
    // the chooser back for good; after the last round the options are built from whatever is
    // there.
    static constexpr int kSettleRounds = 3;

public:
    // Brings both reads to an end so that options finds values. A failed read ends its own try
    // block and is not reported from here.
    QCoro::Task<void> prepare(ProviderContainer& account) const override
    {
        // Each read on its own: a failure of one still lets the other's entry show.
        const AsyncGuard::Ticket alive = account.lifetimeTicket();
        for (int round = 0; round < kSettleRounds; ++round) {
            try {
                auto reading = readFuture(account, baumitImportConfigProvider);
                co_await std::move(reading);
            } catch (...) {
            }
            // The account may have ended during the await, and the next read would go through a
            // container that is gone, so the ticket is asked after each one.
            if (!alive)
                co_return;
            try {
                auto reading = readFuture(account, austrotermConfigProvider);
                co_await std::move(reading);
            } catch (...) {
            }
            if (!alive)
                co_return;
            // A read can be rebuilt while it was awaited (the sign-in's state or the tariff settings
            // arriving just then): the sheet is built from settled values, so a read begun again
            // is awaited once more.
            if (!account.read(baumitImportConfigProvider).isLoading() && !account.read(austrotermConfigProvider).isLoading())
                co_return;
        }
    }
    // A configuration that is still loading, failed, or read as absent gives no entry: hasValue
    // covers the first two, has_value the last. Called before prepare, the list can therefore be
    // empty for a company that has both.
    QList<Option> options(ProviderContainer& account) const override
    {
        QList<Option> offered;
        const AsyncValue<std::optional<BaumitImportConfig>>& baumit = account.read(baumitImportConfigProvider);
        if (baumit.hasValue() && baumit.value().has_value())
            offered.append(Option{baumitOrderImportTitle, baumitOrderImportIntro, [](const PageContext& context) {
                if (context.account == nullptr)
                    return;
                auto* dialog = new BaumitOrderImportDialog(*context.account, context.chooser, QApplication::activeWindow());
                // Nothing here keeps the pointer, so closing has to delete the dialog.
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                // The router is held weakly: should it end before the dialog, opening a saved
                // order does nothing.
                dialog->setWorkOrderOpener([router = QPointer<AppRouter>(context.router)](const QString& id) {
                    if (router)
                        router->go(workOrderEditorLocation(id));
                });
                dialog->open();
            }});
        const AsyncValue<std::optional<AustrotermImportConfig>>& austroterm = account.read(austrotermConfigProvider);
        if (austroterm.hasValue() && austroterm.value().has_value())
            offered.append(Option{{"Import Austroterm table", "Импорт на таблица Аустротерм"},
                {"Paste an email table or upload a screenshot", "Поставете таблица от имейл или качете снимка"},
                [](const PageContext& context) {
                    if (context.account == nullptr)
                        return;
                    // The orders of a table are loaded tomorrow unless the user picks another day.
                    const QDate loading = startOfTomorrow(context.account->clock()).toDateTime().date();
                    auto* dialog = new AustrotermOrderImportDialog(*context.account, loading, context.chooser,
                        QApplication::activeWindow());
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->setWorkOrderOpener([router = QPointer<AppRouter>(context.router)](const QString& id, bool onTop) {
                        if (!router)
                            return;
                        if (onTop)
                            router->push(workOrderEditorLocation(id));
                        else
                            router->go(workOrderEditorLocation(id));
                    });
                    dialog->open();
                }});
        return offered;
    }
};
} // namespace

std::shared_ptr<WorkOrderTariffImports> makeTariffOrderTableImports()
{
    return std::make_shared<TariffOrderTableImports>();
}

// Hands each extension point a factory, so nothing is built until a container asks for the point.
void registerTariffsUiModule(AppModules& modules)
{
    modules.implement(workOrderTariffImportsPoint, [](Ref&) { return makeTariffOrderTableImports(); });
    modules.implement(workOrderEditorTariffPanelsPoint, [](Ref&) { return std::make_shared<TariffEditorPanels>(); });
    modules.implement(invoiceListEntriesPoint, [](Ref&) { return std::make_shared<TariffInvoiceListEntries>(); });
}

} // namespace quorvane
