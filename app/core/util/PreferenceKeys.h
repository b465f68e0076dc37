#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace quorvane {

// Local preferences are kept per company and user, so that people who share a machine never see
// each other's filters, sort orders or saved views.

// "company_<company>.user_<user>": each part trimmed, every run of characters other than A-Z,
// a-z, 0-9, "_" and "-" replaced by one "_"; a missing or blank company reads "no_company", a
// missing or blank user "guest".
QString storageScopeKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

// `baseKey` + "." + `scopeKey`.
QString scopedPreferenceKey(QStringView baseKey, QStringView scopeKey);

} // namespace quorvane
