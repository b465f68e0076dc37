#pragma once

// The customer list a screen shows, a page at a time: the rows of a typed search in the list's
// order, read from the backend as the list scrolls (loadMore), never the whole register at once.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/customers/CustomerSearch.h"
#endif

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace quorvane {

class CustomersRepository;
class RealtimeChannel;
class RealtimeClient;

class CustomerListPages : public QObject {
    Q_OBJECT
public:
    // Customers read at a time.
    static constexpr int kPage = 100;

    CustomerListPages(CustomersRepository& repository, CustomerListOrder order, QObject* parent = nullptr);
    ~CustomerListPages() override;

    // A new search from its first page when the trimmed text differs from the one shown (and at
    // the first call); the rows shown stay until its answer comes. A page that finds nothing is
    // followed by the next at once, except for a text shorter than a search-token piece (1 or 2
    // characters): its search reads only the first page (about 1,200 customers in the list's
    // order), and when none of those matches it shows no rows and has no more.
    void setText(const QString& text);
    // The rows shown read again, as many as are shown (at least a page); a read under way is
    // overtaken.
    void reload();
    // The next page, when there is one and no read is under way.
    void loadMore();
    // Reads the rows again on every change of the `customers` table and every error of that
    // subscription.
    void follow(RealtimeClient& realtime);
    // The rule that decides for each customer read, made for each text; none: the customer list's
    // own (customerMatchesSearch).
    using Rule = std::function<std::function<bool(const Customer&)>(const QString& text)>;
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // The Latin form of each text that a customer's name may hold instead (CustomerSearch's
    // latinNameForm); none: the text alone narrows.
    void setLatinNameForm(std::function<QString(const QString&)> form) { m_latinNameForm = std::move(form); }

    const QString& text() const { return m_text; }
    const QList<Customer>& customers() const { return m_customers; }
    // Whether the first page of the current text came (the rows are its answer).
    bool hasAnswer() const { return m_answered; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_next.has_value(); }
    // The last read's failure; none after a read that came.
    std::exception_ptr error() const { return m_error; }
    // The rows as a field that follows the typed text offers them: the last read's failure while
    // it stands, else loading until the first answer, then the rows shown, which stay while the
    // read of a newer text is under way.
    AsyncValue<QList<Customer>> offered() const;

signals:
    // After every answer or failure, and when a read starts.
    void changed();

private:
    void read(int limit, bool append);

    CustomersRepository& m_repository;
    CustomerListOrder m_order;
    Rule m_rule;
    std::function<QString(const QString&)> m_latinNameForm;
    QString m_text;
    bool m_started = false;
    QList<Customer> m_customers;
    std::optional<CustomerPageCursor> m_next;
    bool m_answered = false;
    bool m_everAnswered = false;
    bool m_loading = false;
    std::exception_ptr m_error;
    AsyncGuard m_reads;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

// The account's customer lists read their rows again when a screen saved or deleted a customer
// (reloadCustomerLists), before the table's change reaches them.
class CustomerListReloads : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void request() { emit requested(); }

signals:
    void requested();
};

} // namespace quorvane
