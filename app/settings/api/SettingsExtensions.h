#pragma once

// What the settings screen shows of other areas' sections (the team and the company's
// verification): the team module implements it; without it, or for a section it has no body for,
// the placeholder section is shown.

#include "core/runtime/MeetingPoint.h"
#include "settings/api/SettingsSections.h"

class QWidget;

namespace quorvane {

class SettingsExtensions {
public:
    virtual ~SettingsExtensions() = default;
    // The body of one section for the signed-in account, in the compact (one page per section)
    // or the wide layout; none for a section it does not draw.
    virtual QWidget* sectionBody(SettingsSection section, ProviderContainer& account, bool compact, QWidget* parent) const = 0;
};

inline const OptionalPoint<SettingsExtensions> settingsExtensionsPoint{"settingsExtensions"};

} // namespace quorvane
