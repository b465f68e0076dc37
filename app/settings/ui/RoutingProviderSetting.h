#pragma once

// The company's routing provider (PTV, TomTom or both compared), from the live company settings
// (a change made elsewhere shows at once) and changed by the owner only, with its own progress and
// failure message.

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
enum class RoutingProvider : int;

class RoutingProviderSetting : public QWidget {
public:
    explicit RoutingProviderSetting(ProviderContainer& account, QWidget* parent = nullptr);

    QCoro::Task<void> reload();
    QCoro::Task<void> saveProvider(RoutingProvider provider);
    // The shown provider; none until the settings were read.
    std::optional<RoutingProvider> provider() const;

private:
    void rebuild();
    bool isOwner() const;

    ProviderContainer& m_account;
    bool m_saving = false;
    QWidget* m_body = nullptr;
};

} // namespace quorvane
