/*
 * Loads one saved import and keeps the day and range selected on it. The data sits in a shared
 * State block owned by the controller, while a running load holds only a weak pointer to it and
 * the generation it was started with. An answer is therefore applied only if the controller still
 * exists and no later load has begun. Changes are written to the block first and then announced
 * through its signal.
 */
#include "tachograph/import/TachoImportDetail.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/Clock.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "tachograph/data/TachoRepository.h"

#include <QTimeZone>

namespace quorvane {

struct TachoImportDetailController::State {
    State(TachoRepository& r, Clock& k, QString id) : repository(r), clock(k), importId(std::move(id)) {}
    TachoRepository& repository;
    Clock& clock;
    QString importId;
    TachoState state = TachoStateInitial{};
    std::optional<TachoDayRange> pickedRange;
    // Raised by each load: after two calls the value is 2, and the answer to load 1 is dropped
    // even if it arrives last.
    quint64 generation = 0;
    TachoImportSignals signals_;
    AsyncGuard guard;
};

namespace {

// Settles the load into the state unless the controller ended or a newer load started; the
// repository answers nothing instead of failing.
QCoro::Task<> loadInto(std::weak_ptr<TachoImportDetailController::State> weak, quint64 generation)
{
    std::shared_ptr<TachoImportDetailController::State> state = weak.lock();
    if (!state)
        co_return;
    TachoRepository& repository = state->repository;
    const QString importId = state->importId;
    // Released before the wait. Holding it would keep the State alive after its controller ended,
    // and the second lock could no longer tell.
    state.reset();
    const std::optional<TachoFile> file = co_await repository.loadImportDetail(importId);
    state = weak.lock();
    if (!state || state->generation != generation)
        co_return;
    if (!file) {
        state->state = TachoStateError{.message = tachoImportDetailTexts::loadFailed.english()};
    } else {
        std::optional<TachoDailyRecord> newest;
        if (!file->dailyRecords.isEmpty())
            newest = file->dailyRecords.first();
        // Without daily records the current time becomes the selected date, and the selected
        // record stays empty.
        const Instant selected = newest ? newest->date : state->clock.now();
        state->state = TachoStateLoaded{.file = *file, .selectedDate = selected, .selectedDayRecord = newest};
    }
    emit state->signals_.stateChanged();
}

} // namespace

TachoImportDetailController::TachoImportDetailController(TachoRepository& repository, Clock& clock, QString importId)
    : m_state(std::make_shared<State>(repository, clock, std::move(importId)))
{
}

TachoImportDetailController::~TachoImportDetailController() = default;

const QString& TachoImportDetailController::importId() const
{
    return m_state->importId;
}

const TachoState& TachoImportDetailController::state() const
{
    return m_state->state;
}

void TachoImportDetailController::load()
{
    // Raised before the task starts, which makes any load still running outdated at once. The
    // picked range is left as it was.
    const quint64 generation = ++m_state->generation;
    m_state->state = TachoStateLoading{};
    emit m_state->signals_.stateChanged();
    std::weak_ptr<State> weak = m_state;
    // The lambda captures the weak pointer rather than the controller, so the task never refers to
    // a destroyed object.
    startOwnedTask(m_state->guard.ticket(), QStringLiteral("tachoImportDetailLoad"), [weak, generation] { return loadInto(weak, generation); });
}

TachoImportSignals& TachoImportDetailController::notifier()
{
    return m_state->signals_;
}

void TachoImportDetailController::selectDate(QDate day)
{
    auto* loaded = std::get_if<TachoStateLoaded>(&m_state->state);
    if (!loaded || !day.isValid())
        return;
    // Midnight in UTC, so that tachoRecordDay gives back the same day; local midnight two hours
    // ahead of UTC would fall on the day before.
    loaded->selectedDate = Instant::fromDateTime(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
    // A day without a record is still selected, with an empty record.
    loaded->selectedDayRecord = findDayRecord(loaded->file.dailyRecords, day);
    emit m_state->signals_.stateChanged();
}

const std::optional<TachoDayRange>& TachoImportDetailController::pickedRange() const
{
    return m_state->pickedRange;
}

void TachoImportDetailController::setPickedRange(std::optional<TachoDayRange> range)
{
    // Setting the same range again emits nothing, so a listener that writes back the current range
    // causes no further signal.
    if (m_state->pickedRange == range)
        return;
    m_state->pickedRange = range;
    emit m_state->signals_.stateChanged();
}

const ProviderFamily<TachoImportDetailController, QString> tachoImportDetailControllerProvider{
    "tachoImportDetailController", ProviderScope::account, [](Ref& ref, const QString& importId) {
        BackendClient& client = ref.watch(backendClientProvider);
        auto controller = std::make_unique<TachoImportDetailController>(ref.watch(tachoRepositoryProvider), client.clock(), importId);
        // Started before the controller is handed out, so whoever obtains it need not call load
        // first.
        controller->load();
        return controller;
    }};

} // namespace quorvane
