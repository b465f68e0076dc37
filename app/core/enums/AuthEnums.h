#pragma once

// Authentication, account and settings.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(AuthOperation, signIn, signUp, resendConfirmation, signOut, accountSetup);
QUORVANE_ENUM(AuthErrorCategory, invalidCredentials, emailNotConfirmed, invalidInput, weakPassword,
              rateLimited, confirmationResendFailed, signUpFailed, signOutFailed,
              resetPasswordFailed, accountSetupFailed, serviceUnavailable, unexpected);
QUORVANE_ENUM(AuthRecoveryIntentStatus, idle, provisional, confirmed, failed);
QUORVANE_ENUM(PasswordRecoveryStatus, idle, sending, sent, updating, success, cancelled,
              cleanupRequired, error);
QUORVANE_ENUM(PasswordRecoveryErrorCategory, invalidEmail, invalidPassword, invalidRecoverySession,
              requestFailed, updateFailed, cancelFailed);

// The role text of a membership.
QUORVANE_ENUM(CompanyRole, owner, admin, member, driver);

// Fixed order; the stored value is the section's key.
QUORVANE_ENUM(ProfileSection, personal, company, financial);

QUORVANE_ENUM(SettingsSavePhase, idle, saving, saved, error);
QUORVANE_ENUM(AuditFieldResultKind, comparable, reverted, private_, summarized, ambiguous);

// The groups of the settings destinations, in display order.
QUORVANE_ENUM_TABLE(SettingsDestinationGroup,
    (workspace, label("Workspace", "Работно пространство")),
    (preferences, label("Preferences", "Предпочитания")),
    (governance, label("Governance", "Контрол")));

} // namespace quorvane
