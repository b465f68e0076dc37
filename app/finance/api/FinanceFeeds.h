#pragma once

// The live finance feeds: the company's invoice list re-read when invoices or their lines change,
// and the change events of one note table's pages.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

class BackendClient;
class InvoiceRepository;

// Every invoice of the company (InvoiceRepository::getInvoices), re-read at once, coalesced, after
// each change heard on `invoices` or `invoice_line_items`; after a failure the error, the last
// list, and another read 2 s later.
class InvoiceListFeed : public QObject {
    Q_OBJECT
public:
    explicit InvoiceListFeed(InvoiceRepository& repository, QObject* parent = nullptr);
    ~InvoiceListFeed() override;

    const std::optional<QList<Invoice>>& invoices() const;
    const std::optional<QString>& error() const;
    bool isSubscribed() const;

signals:
    void changed();

private:
    friend struct InvoiceListFeedRun;
    struct State;
    std::shared_ptr<State> m_state;
};

// One event without data per change of the table, on the channel "<table>-pages-<µs>".
class FinancePageChanges : public QObject {
    Q_OBJECT
public:
    FinancePageChanges(BackendClient& client, const QString& table, QObject* parent = nullptr);
    ~FinancePageChanges() override;

signals:
    void changed();

private:
    BackendClient& m_client;
    class RealtimeChannel* m_channel = nullptr;
};

} // namespace quorvane
