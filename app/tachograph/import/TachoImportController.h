#pragma once

// Importing one picked tachograph download: read on a worker thread, then saved. Its state is the
// download just read (or the error that stopped it); screens import and delete through it.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/TachoState.h"
#include "tachograph/import/TachoImportSignals.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class Clock;
class TachoRepository;

namespace tachoImportTexts {
inline constexpr TextPair parseFailed{
    "Failed to parse DDD file. Please ensure the file is a valid digital tachograph driver card file.",
    "Неуспешна обработка на DDD файла. Уверете се, че файлът е валиден файл от дигитален тахограф."};
} // namespace tachoImportTexts

class TachoImportController {
public:
    TachoImportController(TachoRepository& repository, Clock& clock);

    TachoImportSignals& notifier() { return m_signals; }

    const TachoState& state() const { return m_state; }
    bool busy() const { return std::holds_alternative<TachoStateLoading>(m_state); }
    // The message of an error state (its English text, see tachoImportTexts).
    std::optional<QString> errorMessage() const;

    // Reads the download away from the event loop, then saves it; the saved import's id, or
    // nothing when the file could not be read or saved. The state is loaded once the save ended.
    // OwnerGoneError when the controller ended (with its account) while the file was read or saved.
    QCoro::Task<std::optional<QString>> importFile(QByteArray bytes, QString fileName);

    QCoro::Task<bool> deleteImport(QString importId);

private:
    void setState(TachoState state);

    TachoRepository& m_repository;
    Clock& m_clock;
    TachoState m_state = TachoStateInitial{};
    TachoImportSignals m_signals;
    AsyncGuard m_lifetime;
};

extern const Provider<TachoImportController> tachoImportControllerProvider;

} // namespace quorvane
