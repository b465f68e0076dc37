/*
 * Fills in missing search tokens for the signed-in company's customers. run() first finds the
 * company, then hands fill() to m_runs under that company's id. fill() counts the customers left,
 * publishes the count as the progress total and works through them in pages. Both take a ticket on
 * m_lifetime before their first wait and check it afterwards, because the object may be gone when
 * they resume.
 */
#include "partners/customers/CustomerSearchTokenBackfill.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "core/runtime/WorkerThread.h"
#include "domain/customers/CustomersRepository.h"


namespace quorvane {

CustomerSearchTokenBackfill::CustomerSearchTokenBackfill(CustomersRepository& customers) : m_customers(customers)
{
    connect(&m_runs, &SearchTokenFillRuns::completed, this, [this](const QString&, int stored) {
        if (stored > 0)
            emit filled();
    });
}

CustomerSearchTokenBackfill::~CustomerSearchTokenBackfill() = default;

QCoro::Task<int> CustomerSearchTokenBackfill::run()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    std::optional<QString> company;
    try {
        auto context = m_customers.customerAccessContext();
        const CustomerAccessScope scope = co_await std::move(context);
        company = scope.companyId();
    } catch (const std::exception&) {
        co_return 0; // no key or no company yet: the next opening of the list tries again
    }
    // Stops before m_runs is touched if the object went away during the wait.
    if (!alive || !company)
        co_return 0;
    QCoro::Task<int> running = m_runs.run(*company, [this, companyId = *company] { return fill(companyId); });
    co_return co_await std::move(running);
}

QCoro::Task<int> CustomerSearchTokenBackfill::fill(QString companyId)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    CustomersRepository& customers = m_customers;
    auto counting = customers.countCustomersWithoutSearchTokens();
    const qint64 left = co_await std::move(counting);
    // Throwing keeps a vanished owner distinct from the 0 that means nothing was left to fill.
    if (!alive)
        throw OwnerGoneError();
    SearchTokenFillProgress progress;
    progress.total = left;
    // With no customer left, the run ends before any progress is shown.
    if (progress.total == 0)
        co_return 0;
    m_runs.showProgress(companyId, progress);
    SearchTokenFillRuns& runs = m_runs;
    auto filling = fillSearchTokenPages(m_runs, companyId, progress, kPage,
        [&customers, &runs](QString after) { return customers.readSearchTokenFill(runs, after, kPage); }, alive);
    co_return co_await std::move(filling);
}

QString customerSearchTokenFillText(const SearchTokenFillProgress& progress, Language language)
{
    static constexpr TextPair text{"Preparing the search: %1 of %2 customers", "Подготовка на търсенето: %1 от %2 клиента"};
    return text.pick(language).arg(progress.done).arg(progress.total);
}

} // namespace quorvane
