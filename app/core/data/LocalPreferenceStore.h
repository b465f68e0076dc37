#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The device's plain string preferences, as the dashboard filters and the recent records keep
// them. The application hands over its preference store through localPreferenceStoreProvider.
class LocalPreferenceStore {
public:
    virtual ~LocalPreferenceStore() = default;
    virtual std::optional<QString> readString(const QString& key) const = 0;
    // False when the store refused the write.
    virtual bool writeString(const QString& key, const QString& value) = 0;
};

// Obtains the store, waiting until it is ready; throws when it cannot be opened.
using LocalPreferenceStoreFactory = std::function<QCoro::Task<std::shared_ptr<LocalPreferenceStore>>()>;

} // namespace quorvane
