#pragma once

#ifndef Q_MOC_RUN
#include "core/auth/AuthenticationState.h"
#include "core/models/CompanyStates.h"
#endif

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProfileRepository;

// The signed-in user's profile. It reloads when another user signs in and goes back to loading
// when the user signs out; one reload runs at a time and callers join it; results of an older
// generation (a user change, a sign-out) are dropped.
class ProfileController : public QObject {
    Q_OBJECT
public:
    // Starts the first reload at once. The repository must outlive the controller.
    explicit ProfileController(ProfileRepository& repository, QObject* parent = nullptr);
    ~ProfileController() override;

    const ProfileState& state() const { return m_state; }
    std::optional<UserProfile> profile() const;

    // What the controller does when the authentication state moves from `previous` to `next`.
    void onAuthenticationChanged(const AuthenticationState& previous, const AuthenticationState& next);

    QCoro::Task<void> reload();
    // Reads the row again (after joining or creating a company).
    QCoro::Task<void> refresh();
    QCoro::Task<void> updateProfile(std::optional<QString> defaultCurrency, std::optional<QString> name,
        std::optional<QString> phoneNumber);

    // How a failed change ends: its message, and whether the profile loaded before the change stays
    // (for a failure after which the stored row is known to be unchanged).
    struct ChangeFailure {
        QString message;
        bool keepPrevious = false;
    };
    // Runs a change that returns the stored profile (an image upload): loading meanwhile, then
    // success with that profile, or error with the failure's message (success with the earlier
    // profile when `describe` keeps it). Returns the failure's message, none on success; nothing
    // is reported once the user changed or the controller is gone.
    QCoro::Task<std::optional<QString>> applyChange(std::function<QCoro::Task<UserProfile>()> change,
        std::function<ChangeFailure(std::exception_ptr)> describe);

    // One reload in flight, joined by later callers.
    struct Flight;

signals:
    void stateChanged();

private:
    QCoro::Task<void> load(std::shared_ptr<Flight> flight);
    void setState(ProfileState state);
    void forgetReload();

    ProfileRepository& m_repository;
    ProfileState m_state = ProfileStateLoading{};
    bool m_loaded = false;
    std::uint64_t m_generation = 0;
    std::shared_ptr<Flight> m_reload;
};

} // namespace quorvane
