// Steps that every walk through the real window starts with.
#pragma once

#include "RealApp.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace quorvane::testing {

class UrlCapture;

// Generous: the local backend and the fakes answer on a loaded machine; a sanitizer build runs
// several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlow = 90000;
#else
inline constexpr int kSlow = 30000;
#endif

// Runs `walk` with its first failed check ending it (every later step stands on the ones before
// it): a failed check is recorded already; anything else that comes out of the application's own
// event handling is a fault of its own. A picture shows where the walk stopped.
void walkThrough(RealApp& app, const std::function<void()>& walk);

// The text of a PDF file, through poppler; empty when it cannot be read.
QString pdfText(const QString& path);

// Waits for the application to open one more local file than `before` on the desktop; its path
// (empty when none opened in time), with `before` moved past it.
QString nextOpenedFile(const UrlCapture& desktop, qsizetype& before);

// The new user's sign-in, for a walk that signs out and back in.
struct JourneyAccount {
    QString email;
    QString password;
};

// What the sign-in, registration and onboarding screens show, in the language they are walked in.
struct SignUpTexts {
    QString login;
    QString createAnAccount;
    QString registerHeading;
    QString firstName;
    QString lastName;
    QString email;
    QString password;
    QString confirmPassword;
    QString createAccount;
    QString goToLogin;
    QString created;
    QString signIn;
    QString onboardingHeading;
    QString createCompany;
    QString settings;
    QString signOut;
    QString signOutQuestion;

    static SignUpTexts english();
    static SignUpTexts bulgarian();
};

// Once the English messages on screen have gone, the interface in Bulgarian from Settings, General,
// and the window at its least width (1024 px); ends on the Bulgarian settings.
void toBulgarianAtTheLeastWidth(RealApp& app);

// Sign Out in the settings, confirmed; ends on the sign-in screen.
void signOut(RealApp& app, const SignUpTexts& texts);

// Registers a new user with that name (at account.email when it is set), confirms the address
// through the outbox and signs in: ends on the onboarding's choice to join a company or create one.
void registerAccount(RealApp& app, JourneyAccount& account, const QString& firstName, const QString& lastName,
    const SignUpTexts& texts = SignUpTexts::english());

// Registers a new user, confirms the address through the outbox, signs in and creates the company
// from its VAT number: ends on the new company's dashboard.
void startCompany(RealApp& app, JourneyAccount& account);

// The text shown right after the label `label` (a card's figure beside its caption); empty when
// the label does not show.
QString shownAfter(const RealApp& app, const QString& label);

// Every text the window shows now, one line, for a failed check to name.
QString shown(const RealApp& app);

// An Iveco Daily truck of 2021 with the plate `plate`, added from the fleet as a user adds one;
// ends back on the fleet.
void addTruck(RealApp& app, const QString& plate);

} // namespace quorvane::testing
