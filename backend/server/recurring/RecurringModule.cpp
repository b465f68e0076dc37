#include "recurring/RecurringModule.h"

#include "core/GmailDelivery.h"
#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "recurring/RecurringInvoicesJob.h"
#include "core/SealingKey.h"
#include "recurring/TemplateFill.h"
#include "storage/StorageService.h"

#include <QDebug>

#include <chrono>

namespace quorvane::backend {

namespace {

constexpr char kJobName[] = "recurring-invoices";

} // namespace

void registerRecurringModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    const Config &config = services.config();
    // Issuing and filling go on without the key; only deliveries, which need it, fail.
    const std::shared_ptr<const SealingKey> key = loadServerSealingKey(config, "recurring");
    recurring::RecurringInvoicesJob::Settings settings;
    settings.google = googleSettingsOf(config);
    settings.limits = recurring::TemplateLimits::of(config);
    settings.fillWorkers = config.recurringFillWorkers;
    // A run fills on its own thread and on a helper for each further worker.
    services.addThreadsOnDemand(settings.fillWorkers - 1);
    settings.fillsPerCompany = config.recurringFillsPerCompany;
    const auto storage = storage::StorageService::of(services);
    const auto job = std::make_shared<recurring::RecurringInvoicesJob>(services, storage, key, settings);
    // A template is held to the same limits when it is uploaded as when it is filled.
    storage->setContentCheck(QStringLiteral("recurring_invoice_templates"), [limits = settings.limits](const QByteArray &bytes) {
        try {
            recurring::checkRecurringTemplate(bytes, limits);
        } catch (const recurring::TemplateInvalid &error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    });
    // Every --recurring-interval-s seconds; one run at a time in this process, the claims keep other
    // processes apart. A stopping server interrupts the fills, whoever started the run.
    services.jobs().every(
        QString::fromLatin1(kJobName), std::chrono::seconds(config.recurringIntervalSeconds),
        [job](JobRegistry::Context &context) { return job->run(context.connection); },
        {.runAtStart = false, .stop = [job] { job->stop(); }});

    services.onStarted([&services, key] {
        if (!key)
            return;
        try {
            PgConnection connection(services.appConnInfo());
            CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
            PgParams p;
            tx.execAndCommit("insert into public.backend_sealing_keys (name, public_key) values ('jobs', " +
                                 p.add(key->publicKeyBase64()) +
                                 ") on conflict (name) do update set public_key = excluded.public_key, updated_at = now()",
                             p);
        } catch (const std::exception &error) {
            qWarning().noquote() << "recurring: the sealing key could not be published:" << error.what();
        }
    });
}

} // namespace quorvane::backend
