#pragma once

// What the settings screen shows of other areas: each owning area's module fills its part
// (AppModules::extend); a section without a body shows the placeholder section.

#include "core/runtime/ProviderContainer.h"
#include "settings/api/SettingsSections.h"

#include <functional>
#include <map>

class QWidget;

namespace quorvane {

struct SettingsExtensions {
    // The body of one section for the signed-in account, in the compact (one page per section)
    // or the wide layout.
    using SectionBody = std::function<QWidget*(ProviderContainer& account, bool compact, QWidget* parent)>;
    std::map<SettingsSection, SectionBody> sections;
};

extern const Provider<SettingsExtensions> settingsExtensionsProvider;

} // namespace quorvane
