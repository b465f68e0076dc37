/*
 * Works out which document number to hint for an issue day and keeps one state per day for the
 * fields that show it. A request enters through start, which marks the day as loading, signals the
 * change and launches a coroutine; its number or its failure is stored and signalled in turn. The
 * compute function passed in hides the sources, and the provider at the end fills it with the
 * account's preferences and repository. A counter per day decides which of several overlapping
 * runs may store its result.
 */
#include "finance/editor/DocumentNumberSuggestions.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"

#include <QDateTime>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Each source is asked only when its branch needs it, so monthly numbering never reads the last
// used number. An exception from any awaited call leaves through the returned task.
QCoro::Task<QString> nextDocumentNumberSuggestion(DocumentNumberSources sources, QDate day)
{
    QCoro::Task<InvoiceNumberingMode> readingMode = sources.numberingMode();
    const InvoiceNumberingMode mode = co_await readingMode;
    if (mode != InvoiceNumberingMode::consecutive) {
        QCoro::Task<QString> monthly = sources.nextMonthlyNumber(day);
        co_return co_await monthly;
    }
    // The last used number goes on unchanged as the minimum: with 41 stored, nextConsecutiveNumber
    // receives 41, not 42.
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
    // A failed day also has an entry, so watching it again starts nothing.
    if (!m_states.contains(day))
        start(day);
}

void DocumentNumberSuggestions::refresh(QDate day)
{
    start(day);
}

void DocumentNumberSuggestions::refreshAll()
{
    // A copy of the keys, because start writes to m_states and emits changed, whose slots may add
    // days while the loop runs.
    const QList<QDate> days = m_states.keys();
    for (const QDate& day : days)
        start(day);
}

void DocumentNumberSuggestions::renew(QDate day)
{
    const auto found = m_states.constFind(day);
    if (found != m_states.cend() && found->phase == Phase::ready)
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
    // Example: a refresh during run 1 raises the count to 2; when run 1 resumes it finds 2 instead
    // of 1 and drops its number, whichever run ends first.
    const quint64 generation = ++m_generations[day];
    // Stored before the signal, so a slot that calls state already sees loading. The earlier
    // number is cleared with it.
    m_states.insert(day, {Phase::loading, {}});
    emit changed(day);
    startOwnedTask(this, u"documentNumberSuggestion"_s, [this, day, generation]() -> QCoro::Task<void> {
        // Taken before the first suspension, as this object may be destroyed while the number is
        // awaited. After the wait it has to be tested before any member is read.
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

namespace {

// Turns "nothing stored" into 0, the minimum from which consecutive numbering then starts.
QCoro::Task<qint64> lastUsedOrZero(const InvoiceServicePreferences* preferences)
{
    QCoro::Task<std::optional<qint64>> reading = preferences->lastUsedNumber();
    const std::optional<qint64> last = co_await reading;
    co_return last.value_or(0);
}

// The preferences and the repository are the account's and outlive the hint's computation, which
// the hints' owner (an account provider) ends with it.
QCoro::Task<QString> accountNextNumber(const InvoiceServicePreferences* preferences, InvoiceRepository* repository, QDate day)
{
    DocumentNumberSources sources;
    sources.numberingMode = [preferences] { return preferences->numberingMode(); };
    sources.lastUsedNumber = [preferences] { return lastUsedOrZero(preferences); };
    sources.nextMonthlyNumber = [repository](QDate issueDay) {
        // The day becomes the instant of its first moment in local time.
        return repository->nextMonthlyNumber(Instant::fromDateTime(issueDay.startOfDay()));
    };
    sources.nextConsecutiveNumber = [repository](qint64 minimum) { return repository->nextConsecutiveNumber(minimum); };
    QCoro::Task<QString> computing = nextDocumentNumberSuggestion(std::move(sources), day);
    co_return co_await computing;
}

} // namespace

const Provider<DocumentNumberSuggestions> documentNumberSuggestionsProvider{"documentNumberSuggestions",
    ProviderScope::account, [](Ref& ref) {
        const InvoiceServicePreferences* preferences = &ref.watch(invoiceServicePreferencesProvider);
        InvoiceRepository* repository = &ref.watch(invoiceRepositoryProvider);
        auto suggestions = std::make_unique<DocumentNumberSuggestions>(
            [preferences, repository](QDate day) { return accountNextNumber(preferences, repository, day); });
        // The address stays the same when the unique_ptr is returned, so the callback can hold the
        // plain pointer.
        DocumentNumberSuggestions* owner = suggestions.get();
        preferences->watchNumbering(owner, [owner] { owner->refreshAll(); });
        return suggestions;
    }};

} // namespace quorvane
