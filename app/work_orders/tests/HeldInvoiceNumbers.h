#pragma once

// The company's invoice numbers for the work-order screens: each read is held open until the test
// answers it (or fails it), and the numbers are read again whenever `reloads` is invalidated. A
// test ends every read it still holds with endEveryRead() before it ends: the reader's task keeps
// this fake alive, so a read left open would wait (and leak) for ever.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/SignalWait.h"
#include "work_orders/api/WorkOrderInvoicing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>

namespace quorvane::testing {

class HeldInvoiceNumbers : public WorkOrderInvoicing {
public:
    struct Read {
        std::unique_ptr<QTimer> gate = std::make_unique<QTimer>();
        QHash<QString, QString> numbers;
        bool fails = false;
        bool ended = false;
    };

    explicit HeldInvoiceNumbers(const Provider<int>& reloads) : m_reloads(reloads) {}

    void openInvoiceEditor(const PageContext&, const Trip&) const override {}
    void openInvoiceEditorForWorkOrders(const PageContext&, QList<Trip>) const override {}
    QCoro::Task<QHash<QString, QString>> invoiceNumbersByWorkOrder(ProviderContainer&) const override
    {
        reads.emplace_back();
        Read& read = reads.back();
        read.gate->setSingleShot(true);
        QTimer* gate = read.gate.get();
        // Woken without the signal, the read (and the fake) has ended.
        if (!co_await nextSignal(gate, &QTimer::timeout))
            throw std::runtime_error("the fake ended first");
        read.ended = true;
        if (read.fails)
            throw std::runtime_error("invoices unreadable");
        co_return read.numbers;
    }
    std::unique_ptr<ProviderSubscription> listenInvoiceNumbers(ProviderContainer& container, std::function<void()> changed) const override
    {
        return container.listen(m_reloads, std::move(changed));
    }

    void answer(std::size_t read, QHash<QString, QString> numbers, bool fails = false)
    {
        reads.at(read).numbers = std::move(numbers);
        reads.at(read).fails = fails;
        reads.at(read).gate->start(0);
    }

    // Fails every read not answered yet and lets them all end.
    void endEveryRead()
    {
        for (std::size_t read = 0; read < reads.size(); ++read) {
            if (!reads[read].gate->isActive() && !reads[read].ended)
                answer(read, {}, true);
        }
        QElapsedTimer waited;
        waited.start();
        while (!std::all_of(reads.begin(), reads.end(), [](const Read& read) { return read.ended; })
               && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Every read so far, the oldest first.
    mutable std::deque<Read> reads;

private:
    const Provider<int>& m_reloads;
};

} // namespace quorvane::testing
