/*
 * Registers one page factory per settings section; when a location is opened, its factory asks
 * `context` anew and builds a SettingsScreen from the route's query values.
 */
#include "settings/ui/SettingsPages.h"

#include "core/shell/PageRegistry.h"

namespace quorvane {

void registerSettingsPages(PageRegistry& pages, std::function<SettingsScreenContext()> context)
{
    for (SettingsSection section : {SettingsSection::overview, SettingsSection::personal, SettingsSection::company,
             SettingsSection::billing, SettingsSection::team, SettingsSection::general, SettingsSection::invoicing,
             SettingsSection::operations, SettingsSection::audit, SettingsSection::companyVerification}) {
        // The factory runs after this function has returned, so it holds its own copy of the
        // callback and of the section instead of references into the loop.
        pages.registerPage(settingsLocation(section), [context, section](const RouterState& state) -> QWidget* {
            std::optional<QString> entityType;
            std::optional<QString> entityId;
            // The audit trail alone is opened on one record.
            if (section == SettingsSection::audit) {
                entityType = state.query(QStringLiteral("entityType"));
                entityId = state.query(QStringLiteral("entityId"));
            }
            return new SettingsScreen(context(), section, state.query(QStringLiteral("anchor")), entityType, entityId);
        });
    }
}

} // namespace quorvane
