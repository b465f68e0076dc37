#pragma once

namespace quorvane {

class AppLocaleController;
class AppRouter;
class AuthPort;
class Clock;
class NavigationState;
class PasswordRecoveryController;
class ThemeModeController;

// The app-wide objects the screens before sign-in work with; all outlive the screens.
struct AuthScreenContext {
    AppRouter& router;
    AuthPort& auth;
    ThemeModeController& themeMode;
    AppLocaleController& locale;
    PasswordRecoveryController& recovery;
    NavigationState& navigation;
    // Countdowns (the resend of a reset link).
    Clock& clock;
};

} // namespace quorvane
