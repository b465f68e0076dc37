/*
 * Keeps the profile state for the signed-in user and guards it against answers that arrive too
 * late. Reads go through reload, which shares one Flight among concurrent callers; changes go
 * through updateProfile or applyChange, which replace the state with the stored profile.
 * Operations note m_generation before waiting and drop their result if the number has moved, as it
 * does on a user change or sign-out. While m_loaded is set and the state is a success, reload
 * returns without reading.
 */
#include "core/auth/ProfileController.h"

#include "core/auth/AccountError.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"

#include <QPointer>

#include <coroutine>
#include <vector>

namespace quorvane {

struct ProfileController::Flight {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {

// Suspends a caller that joins a running reload until reload resumes the stored handles. The
// shared pointer keeps the Flight alive after the controller has let go of it. A Flight already
// done is not waited for, since its waiters have been taken and a late one would not be woken.
class FlightAwaiter {
public:
    explicit FlightAwaiter(std::shared_ptr<ProfileController::Flight> flight) : m_flight(std::move(flight)) {}
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}

private:
    std::shared_ptr<ProfileController::Flight> m_flight;
};

QString stripExceptionPrefix(QString text)
{
    return text.remove(QStringLiteral("Exception: "));
}

// The message of a failed load: a REST error as "Database error: " + its message; another
// failure's text without "Exception: "; otherwise `fallback`.
QString loadFailureMessage(const std::exception_ptr& failure, const QString& fallback, bool formatAsInput)
{
    // Rethrowing is how the type behind the exception_ptr is found. A text such as "Exception: no
    // network" comes out as "no network"; the fallback serves failures that no typed handler
    // matches.
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& rest) {
        return QStringLiteral("Database error: ") + rest.message();
    } catch (const records::RecordJsonException&) {
        if (formatAsInput)
            return QStringLiteral("Invalid input format");
        return stripExceptionPrefix(failureText(failure));
    } catch (const std::exception&) {
        return stripExceptionPrefix(failureText(failure));
    } catch (...) {
    }
    return fallback;
}

} // namespace

bool FlightAwaiter::await_ready() const noexcept
{
    return m_flight->done;
}

void FlightAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    m_flight->waiters.push_back(waiting);
}

ProfileController::ProfileController(ProfileRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
    startOwnedTask(this, QStringLiteral("profileLoad"), [this] { return reload(); });
}

ProfileController::~ProfileController() = default;

std::optional<UserProfile> ProfileController::profile() const
{
    if (const auto* success = std::get_if<ProfileStateSuccess>(&m_state))
        return success->profile;
    return std::nullopt;
}

void ProfileController::setState(ProfileState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void ProfileController::forgetReload()
{
    m_reload.reset();
}

void ProfileController::onAuthenticationChanged(const AuthenticationState& previous, const AuthenticationState& next)
{
    if (const auto userId = authenticatedUserId(next)) {
        if (authenticatedUserId(previous) == userId)
            return;
        // The new number makes a read still running for the earlier user discard its answer, and
        // forgetting its Flight lets the reload below start afresh instead of joining it.
        ++m_generation;
        forgetReload();
        m_loaded = false;
        startOwnedTask(this, QStringLiteral("profileLoad"), [this] { return reload(); });
    } else if (std::holds_alternative<AuthenticationStateUnauthenticated>(next)) {
        ++m_generation;
        forgetReload();
        setState(ProfileStateLoading{});
        m_loaded = false;
    }
}

QCoro::Task<void> ProfileController::reload()
{
    if (auto flight = m_reload) {
        FlightAwaiter awaiter(flight);
        co_await awaiter;
        co_return;
    }
    // After a failed update m_loaded can still be true while the state is an error, so both are
    // tested and the row is read again.
    if (m_loaded && std::holds_alternative<ProfileStateSuccess>(m_state))
        co_return;
    auto flight = std::make_shared<Flight>();
    m_reload = flight;
    QPointer<ProfileController> self(this);
    co_await load(flight);
    // A user change during the wait may have put a newer Flight here, which must stay; only this
    // call's own is cleared.
    if (self && m_reload == flight)
        m_reload.reset();
    // Marked done and emptied before any resume, because a resumed caller may start another reload
    // or end the controller. From here on only locals are used.
    flight->done = true;
    const auto waiters = std::move(flight->waiters);
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<void> ProfileController::load(std::shared_ptr<Flight> flight)
{
    const std::uint64_t generation = m_generation;
    if (!m_loaded)
        setState(ProfileStateLoading{});
    QPointer<ProfileController> self(this);
    std::optional<UserProfile> profile;
    std::exception_ptr failure;
    try {
        profile = co_await m_repository.loadOrCreate();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    if (profile) {
        m_loaded = true;
        setState(ProfileStateSuccess{.profile = *profile});
        co_return;
    }
    flight->error = failure;
    setState(ProfileStateError{.message = loadFailureMessage(failure, QStringLiteral("Failed to load profile"), false)});
}

QCoro::Task<void> ProfileController::refresh()
{
    const std::uint64_t generation = m_generation;
    QPointer<ProfileController> self(this);
    // A running read may have begun before the change the caller wants to see, so it is waited out
    // and another read follows. m_loaded is cleared below because reload could otherwise return at
    // once.
    if (auto flight = m_reload) {
        FlightAwaiter awaiter(flight);
        co_await awaiter;
    }
    if (!self || generation != m_generation)
        co_return;
    m_loaded = false;
    co_await reload();
}

QCoro::Task<void> ProfileController::updateProfile(std::optional<QString> defaultCurrency, std::optional<QString> name,
    std::optional<QString> phoneNumber)
{
    const std::uint64_t generation = m_generation;
    if (std::holds_alternative<ProfileStateSuccess>(m_state))
        setState(ProfileStateLoading{});
    QPointer<ProfileController> self(this);
    std::optional<UserProfile> updated;
    std::exception_ptr failure;
    try {
        updated = co_await m_repository.updateProfile(defaultCurrency, name, phoneNumber);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    if (updated)
        setState(ProfileStateSuccess{.profile = *updated});
    else
        setState(ProfileStateError{.message = loadFailureMessage(failure, QStringLiteral("Failed to update profile"), true)});
}

QCoro::Task<std::optional<QString>> ProfileController::applyChange(std::function<QCoro::Task<UserProfile>()> change,
    std::function<ChangeFailure(std::exception_ptr)> describe)
{
    const std::uint64_t generation = m_generation;
    // Taken before the state turns to loading, after which profile() returns nothing.
    const std::optional<UserProfile> previous = profile();
    setState(ProfileStateLoading{});
    QPointer<ProfileController> self(this);
    std::optional<UserProfile> updated;
    std::exception_ptr failure;
    try {
        // Called inside the try so that a change which throws before returning its task is
        // reported like one that fails later.
        auto task = change();
        updated = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return std::nullopt;
    if (updated) {
        setState(ProfileStateSuccess{.profile = *updated});
        co_return std::nullopt;
    }
    const ChangeFailure described = describe(failure);
    if (described.keepPrevious && previous)
        setState(ProfileStateSuccess{.profile = *previous});
    else
        setState(ProfileStateError{.message = described.message});
    // The message is returned even when the earlier profile was put back, since the state then
    // shows no error.
    co_return described.message;
}

} // namespace quorvane
