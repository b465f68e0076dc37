/*
 * Runs an import as one coroutine: it announces loading, parses on a pool thread, saves through
 * the repository and then publishes the loaded file. The lifetime ticket is checked after each
 * wait in importFile, before any member is used again. State changes go through setState, while
 * deleting only forwards to the repository and leaves the state alone.
 */
#include "tachograph/import/TachoImportController.h"

#include "core/auth/AuthProviders.h"
#include "core/models/StateUnion.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/parse/DddParser.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace quorvane {

Q_LOGGING_CATEGORY(lcTachoImport, "quorvane.tachograph.import")

TachoImportController::TachoImportController(TachoRepository& repository, Clock& clock)
    : m_repository(repository), m_clock(clock)
{
}

std::optional<QString> TachoImportController::errorMessage() const
{
    return matchOrNull(m_state, [](const TachoStateError& error) { return error.message; });
}

void TachoImportController::setState(TachoState state)
{
    // Stored before the signal, so a listener that reads the state gets the new one.
    m_state = std::move(state);
    emit m_signals.stateChanged();
}

QCoro::Task<std::optional<QString>> TachoImportController::importFile(QByteArray bytes, QString fileName)
{
    // Taken before the first wait and kept in the coroutine's own frame, so it can still be asked
    // once the controller is gone.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    setState(TachoStateLoading{});
    // Read here so that the worker gets a plain value and never touches the clock; it is also the
    // selected date when the file has no daily records.
    const Instant now = m_clock.now();
    // The worker reads its own copy of the bytes; nothing else crosses.
    QFuture<tacho::ParseOutcome> parsing =
        QtConcurrent::run([bytes, fileName, now] { return tacho::parseDddFile(bytes, fileName, now); });
    const tacho::ParseOutcome outcome = co_await std::move(parsing);
    if (!alive)
        throw OwnerGoneError();
    if (!outcome.file) {
        if (outcome.error)
            qCWarning(lcTachoImport).noquote() << "Tachograph file not read:" << tacho::parseErrorText(*outcome.error);
        // The exact parse error goes only to the log; the state carries the general text, and
        // nothing is saved.
        setState(TachoStateError{.message = tachoImportTexts::parseFailed.english()});
        co_return std::nullopt;
    }
    const TachoFile file = *outcome.file;
    const std::optional<TachoSaveResult> saved = co_await m_repository.saveImport(std::move(bytes), file);
    if (!alive)
        throw OwnerGoneError();
    std::optional<TachoDailyRecord> newest;
    if (!file.dailyRecords.isEmpty())
        newest = file.dailyRecords.first();
    const Instant selected = newest ? newest->date : now;
    setState(TachoStateLoaded{.file = file, .selectedDate = selected, .selectedDayRecord = newest});
    // A failed save still leaves the state loaded, so callers learn of it only from the missing
    // id.
    if (!saved)
        co_return std::nullopt;
    co_return saved->importId;
}

QCoro::Task<bool> TachoImportController::deleteImport(QString importId)
{
    co_return co_await m_repository.deleteImport(std::move(importId));
}

const Provider<TachoImportController> tachoImportControllerProvider{"tachoImportController", ProviderScope::account,
    [](Ref& ref) {
        BackendClient& client = ref.watch(backendClientProvider);
        return std::make_unique<TachoImportController>(ref.watch(tachoRepositoryProvider), client.clock());
    }};

} // namespace quorvane
