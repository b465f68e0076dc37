#pragma once

#include "core/backend/SecureKeyValueStore.h"

class QSettings;

namespace quorvane {

// The plain preferences in a QSettings store (not owned; it must outlive this object).
class SettingsPreferenceKeyValueStore final : public PreferenceKeyValueStore {
public:
    explicit SettingsPreferenceKeyValueStore(QSettings& settings) : m_settings(settings) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QSettings& m_settings;
};

} // namespace quorvane
