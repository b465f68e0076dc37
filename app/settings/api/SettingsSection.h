#pragma once

// The sections of the settings screen, in their fixed order, and each one's route segment under
// "/settings".

#include "core/enums/EnumSupport.h"

#include <QString>

#include <string_view>

namespace quorvane {

QUORVANE_ENUM(SettingsSection, overview, personal, company, billing, team, general, invoicing,
              operations, audit, companyVerification);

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
