#pragma once

#include "core/shell/AttachmentChooser.h"

#include <QString>

#include <functional>

namespace quorvane {

class AccountSession;
class AppLocaleController;
class AppRouter;
class AuthPort;
class Clock;
class NavigationState;
class PasswordRecoveryController;
class ProviderContainer;
class SystemOpener;
class ThemeModeController;

// What the shell hands every page it builds, made afresh for each navigation. The shell's objects
// outlive the page (the account's container ends with its account); what a page does not need may
// be none, and a screen's tests give only what it reads (every member has its empty value, so a
// partial initialiser leaves the rest empty).
struct PageContext {
    // The signed-in account's container when the page was built; none while nobody is signed in.
    ProviderContainer* account = nullptr;
    // Hands links, maps and documents to the operating system.
    SystemOpener* opener = nullptr;
    AppRouter* router = nullptr;
    // The side navigation and header state of the signed-in pages.
    NavigationState* navigation = nullptr;
    // The file chooser of the pages that attach documents.
    AttachmentChooser chooser{};

    // The application's container: what a visitor without an account uses (the backend client).
    ProviderContainer* app = nullptr;
    // The signed-in account as it changes. For work that may run before the account's container
    // opens (a page shown right after a sign-in) or after it was replaced: look it up when it runs.
    AccountSession* session = nullptr;

    // The shell's state that the pages before sign-in and the settings show.
    AuthPort* auth = nullptr;
    PasswordRecoveryController* recovery = nullptr;
    ThemeModeController* themeMode = nullptr;
    AppLocaleController* locale = nullptr;
    // Countdowns and timers of the pages.
    Clock* clock = nullptr;

    // Goes to a location; `push` keeps the current page under it, so that Back returns.
    std::function<void(const QString& location, bool push)> navigate{};
    std::function<void()> signOut{};
    // A message in the application's snack bar.
    std::function<void(const QString& text)> showMessage{};
};

} // namespace quorvane
