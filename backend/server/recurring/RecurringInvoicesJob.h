#pragma once

#include "core/GmailDelivery.h"
#include "recurring/TemplateFill.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

namespace quorvane::backend {
class SealingKey;
class PgConnection;
class ServerServices;
namespace storage {
class StorageService;
}
} // namespace quorvane::backend

namespace quorvane::backend::recurring {

// One run of the "recurring-invoices" job: issue every due occurrence (2271's procedure), fill
// each new run's template and store it as the invoice's PDF, then e-mail the runs that wait for
// it through their sender's Gmail. Each step claims its rows, so overlapping runs (two servers,
// the timer and the test hook) share the work instead of repeating it. The fills of one batch run
// on a few threads at once, each company's on at most its share of them, so that one company's
// templates never hold up another's; each fill is held to the template limits and a deadline.
class RecurringInvoicesJob
{
public:
    struct Settings
    {
        GoogleSettings google;
        int batch = 100;
        TemplateLimits limits;
        int fillWorkers = 4;
        int fillsPerCompany = 1;
    };

    RecurringInvoicesJob(ServerServices &services, std::shared_ptr<storage::StorageService> storage,
                         std::shared_ptr<const SealingKey> key, Settings settings);

    // {"issued", "skipped", "issue_failed", "filled", "fill_failed", "emailed", "delivery_unknown",
    // "delivery_failed"}. Throws PgError when the database cannot be reached.
    nlohmann::json run(PgConnection &connection);

    // The server is stopping: a fill under way ends within moments (its run is given back to be
    // filled after the next start), and no further batch is claimed.
    void stop() { m_stopping.store(true); }

private:
    struct ClaimedFill
    {
        QString run;
        QString company;
        QString number;
        QDate issueDate;
        QDate dueDate;
        QString templatePath;
    };
    enum class FillEnd { filled, failed, interrupted };
    FillEnd fillOne(PgConnection &connection, const ClaimedFill &row, const QString &claim);

    void issue(PgConnection &connection, nlohmann::json &report);
    // Each handles one claimed batch and returns how many rows it claimed.
    int fill(PgConnection &connection, nlohmann::json &report);
    int deliver(PgConnection &connection, nlohmann::json &report);

    ServerServices &m_services;
    std::shared_ptr<storage::StorageService> m_storage;
    std::shared_ptr<const SealingKey> m_key;
    Settings m_settings;
    std::atomic<bool> m_stopping{false};
};

// The text of a subject or body with {{number}}, {{issue_date}} and {{due_date}} filled in.
QString fillRecurringPlaceholders(QString text, const QString &number, const QDate &issueDate, const QDate &dueDate);
// The plain text of a message as HTML: every character escaped, line breaks kept.
QString plainTextAsHtml(const QString &text);
// One address: a name, "@", a domain with a dot; no blanks, commas, semicolons or angle brackets.
bool isSingleEmailAddress(const QString &text);

} // namespace quorvane::backend::recurring
