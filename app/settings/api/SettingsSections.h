#pragma once

// The sections of the settings screen, who sees them, their locations ("/settings/<segment>"
// with an optional "anchor"), the hub's card summaries, and the search index over sections and
// individual rows.

#include "core/enums/AuthEnums.h"
#include "core/models/CompanyStates.h"
#include "core/runtime/TextPair.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/api/SettingsSection.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {


struct SettingsDestination {
    SettingsSection section;
    SettingsDestinationGroup group;
    QString title;
    QString subtitle;
};

struct SettingsSearchEntry {
    SettingsSection section;
    QString title;
    QString description;
    QString sectionTitle;
    QString keywords;
    std::optional<QString> anchor;
};

// "/settings" or "/settings/<segment>", with "?anchor=<anchor>" when an anchor is given.
QString settingsLocation(SettingsSection section, const std::optional<QString>& anchor = std::nullopt);

QString settingsGroupLabel(SettingsDestinationGroup group, Language language);
QString settingsScreenTitle(Language language);

// Audit: a known role other than "driver". Company verification: platform administrators.
bool isSettingsSectionVisible(SettingsSection section, bool isPlatformAdmin, const std::optional<QString>& role);
QList<SettingsDestination> buildSettingsDestinations(Language language, bool isPlatformAdmin,
    const std::optional<QString>& role);

QString settingsDestinationKeywords(Language language, SettingsSection section);
QList<SettingsSearchEntry> buildSettingsSearchIndex(Language language, const QList<SettingsDestination>& destinations);
// The trimmed, lower-cased query as a substring of title, description, section title and
// keywords joined by blanks; an empty query matches everything.
bool settingsSearchMatches(const SettingsSearchEntry& entry, const QString& query);

// Card summaries; none for sections without one.
// The company card's: its name and whether the company's verification is approved or pending
// (the status alone while the company's row is not read yet).
QString companySummary(const CompanyProfileState& state, const std::optional<Company>& company, Language language);
QString bankAccountsSummary(const BankAccountsState& state, Language language);
QString personalSummary(const ProfileState& state, Language language);
// "System"/"Light"/"Dark" · the UI language's native name.
QString generalSettingsSummary(const QString& themeMode, const QString& localeName, Language language);

} // namespace quorvane
