#include "finance/editor/DocumentNumberSuggestions.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<QString> nextDocumentNumberSuggestion(DocumentNumberSources sources, QDate day)
{
    QCoro::Task<InvoiceNumberingMode> readingMode = sources.numberingMode();
    const InvoiceNumberingMode mode = co_await readingMode;
    if (mode != InvoiceNumberingMode::consecutive) {
        QCoro::Task<QString> monthly = sources.nextMonthlyNumber(day);
        co_return co_await monthly;
    }
    QCoro::Task<qint64> readingLast = sources.lastUsedNumber();
    const qint64 last = co_await readingLast;
    QCoro::Task<QString> consecutive = sources.nextConsecutiveNumber(last);
    co_return co_await consecutive;
}

DocumentNumberSuggestions::DocumentNumberSuggestions(std::function<QCoro::Task<QString>(QDate)> compute, QObject* parent)
    : QObject(parent), m_compute(std::move(compute))
{
}

void DocumentNumberSuggestions::watch(QDate day)
{
    if (!m_states.contains(day))
        start(day);
}

void DocumentNumberSuggestions::refresh(QDate day)
{
    start(day);
}

std::optional<DocumentNumberSuggestions::State> DocumentNumberSuggestions::state(QDate day) const
{
    const auto found = m_states.constFind(day);
    if (found == m_states.cend())
        return std::nullopt;
    return *found;
}

void DocumentNumberSuggestions::start(QDate day)
{
    const quint64 generation = ++m_generations[day];
    m_states.insert(day, {Phase::loading, {}});
    emit changed(day);
    startOwnedTask(this, u"documentNumberSuggestion"_s, [this, day, generation]() -> QCoro::Task<void> {
        const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
        State next{Phase::failed, {}};
        try {
            QCoro::Task<QString> computing = m_compute(day);
            // Named before it is used: GCC 12 destroys temporaries around an awaited expression twice.
            const QString number = co_await computing;
            next = {Phase::ready, number};
        } catch (...) {
            // No message: the field offers Retry, and the number is given at save time anyway.
        }
        // An older run that ends after a Retry changes nothing.
        if (!alive || m_generations.value(day) != generation)
            co_return;
        m_states.insert(day, next);
        emit changed(day);
    });
}

} // namespace quorvane
