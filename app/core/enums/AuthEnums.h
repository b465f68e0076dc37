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

// Fixed order; each section has its own route segment under "/settings".
QUORVANE_ENUM(SettingsSection, overview, personal, company, billing, team, general, invoicing,
              operations, audit, companyVerification);

QUORVANE_ENUM(SettingsSavePhase, idle, saving, saved, error);
QUORVANE_ENUM(AuditFieldResultKind, comparable, reverted, private_, summarized, ambiguous);

// The groups of the settings destinations, in display order.
QUORVANE_ENUM_TABLE(SettingsDestinationGroup,
    (workspace, label("Workspace", "Работно пространство")),
    (preferences, label("Preferences", "Предпочитания")),
    (governance, label("Governance", "Контрол")));

namespace enum_detail {
inline constexpr auto settingsSectionSegments = enumRows<SettingsSection, std::string_view>({
    {SettingsSection::overview, ""},
    {SettingsSection::personal, "personal"},
    {SettingsSection::company, "company"},
    {SettingsSection::billing, "billing"},
    {SettingsSection::team, "team"},
    {SettingsSection::general, "general"},
    {SettingsSection::invoicing, "invoicing"},
    {SettingsSection::operations, "operations"},
    {SettingsSection::audit, "audit"},
    {SettingsSection::companyVerification, "company-verification"},
});
} // namespace enum_detail

// The section's path segment under "/settings"; empty for the overview.
inline QString settingsSectionSegment(SettingsSection section)
{
    return enum_detail::text(enum_detail::settingsSectionSegments[enumIndex(section)]);
}

} // namespace quorvane
