/*
 * Keeps a searchable, growing list of customers that is read page by page behind a cursor. A new
 * text, a reload and a request for more all go through read, which either replaces the rows or
 * appends to them and emits changed when it starts and when its result is in. Each read makes the
 * earlier ones stale, so only the latest may write the shared rows, cursor and error. Realtime
 * events on the customers table lead to the same reload.
 */
#include "partners/api/CustomerListPages.h"

#include "core/backend/RealtimeClient.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/customers/CustomersRepository.h"

#include <algorithm>

namespace quorvane {

CustomerListPages::CustomerListPages(CustomersRepository& repository, CustomerListOrder order, QObject* parent)
    : QObject(parent), m_repository(repository), m_order(order)
{
}

CustomerListPages::~CustomerListPages()
{
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

void CustomerListPages::setText(const QString& text)
{
    // Trimming comes before the comparison, so typing a trailing blank starts no new read. The
    // first call reads even for an empty text, unless a reload has already started the list.
    const QString trimmed = text.trimmed();
    if (m_started && trimmed == m_text)
        return;
    m_started = true;
    m_text = trimmed;
    m_answered = false;
    read(kPage, false);
}

void CustomerListPages::reload()
{
    m_started = true;
    // Reads at least a page and otherwise as many customers as are loaded, from the beginning, so
    // a list grown by loadMore does not shrink back to its first page.
    read(std::max<int>(kPage, int(m_customers.size())), false);
}

void CustomerListPages::loadMore()
{
    // Without a cursor there is nothing further to read; during a read the cursor may be about to
    // change, so the call is dropped, not queued.
    if (!m_next || m_loading)
        return;
    read(kPage, true);
}

void CustomerListPages::read(int limit, bool append)
{
    // Advancing first makes the tickets of earlier reads stale; the ticket taken next also covers
    // the lifetime of this object.
    m_reads.advance();
    const AsyncGuard::Ticket current = m_reads.ticket() & AsyncGuard::ticketFor(this);
    m_loading = true;
    emit changed();
    CustomerSearch search;
    search.text = m_text;
    search.order = m_order;
    if (m_rule)
        search.matches = m_rule(m_text);
    if (m_latinNameForm)
        search.latinNameForm = m_latinNameForm(m_text);
    std::optional<CustomerPageCursor> after = append ? m_next : std::nullopt;
    startOwnedTask(current, QStringLiteral("customerListPage"),
        [this, current, search = std::move(search), after = std::move(after), limit, append]() -> QCoro::Task<void> {
            std::optional<CustomerPage> page;
            std::exception_ptr failure;
            try {
                auto reading = m_repository.searchCustomers(search, after, limit);
                page = co_await std::move(reading);
            } catch (...) {
                failure = std::current_exception();
            }
            // Must come before any member is used: past the wait the object may be gone, or a
            // newer read may own m_loading and the rows.
            if (!current)
                co_return;
            m_loading = false;
            // A success clears the previous error. A failure leaves the rows and the cursor as
            // they were.
            m_error = failure;
            if (page) {
                if (append)
                    m_customers.append(page->customers);
                else
                    m_customers = std::move(page->customers);
                m_next = page->next;
                m_answered = true;
                m_everAnswered = true;
                // A page that ended on its read limit before it found anything goes on at once; a
                // text too short for the search tokens narrows nothing, and ends there instead of
                // reading the whole register.
                if (m_customers.isEmpty() && m_next) {
                    if (!m_text.isEmpty() && m_text.size() < kSearchTokenPieceUnits) {
                        m_next.reset();
                    } else {
                        // The nested read makes this task's ticket stale and emits changed itself,
                        // so the task ends here.
                        read(kPage, true);
                        co_return;
                    }
                }
            }
            emit changed();
        });
}

AsyncValue<QList<Customer>> CustomerListPages::offered() const
{
    // An error wins over rows already loaded. Once a read has succeeded, later reads keep offering
    // the present rows, so loading appears only before the first answer.
    if (m_error)
        return AsyncValue<QList<Customer>>::failure(m_error);
    if (m_everAnswered)
        return AsyncValue<QList<Customer>>::data(m_customers);
    return AsyncValue<QList<Customer>>::loading();
}

void CustomerListPages::follow(RealtimeClient& realtime)
{
    m_realtime = &realtime;
    m_channel = realtime.channel(QStringLiteral("customer-pages-") + QString::number(reinterpret_cast<quintptr>(this)));
    // Both handlers hold a plain pointer to this object, which is why the channel has to be
    // removed in the destructor.
    m_channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("customers"), [this](const Json&) { reload(); })
        .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                reload();
        });
}

} // namespace quorvane
