#pragma once

// The company's routing provider (PTV, TomTom or both compared), read from the company settings
// and changed by the owner only, with its own progress and failure message.

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class RoutingProviderSetting : public QWidget {
public:
    explicit RoutingProviderSetting(ProviderContainer& account, QWidget* parent = nullptr);

    QCoro::Task<void> reload();
    QCoro::Task<void> saveProvider(QString provider);
    const std::optional<QString>& provider() const { return m_provider; }

private:
    void rebuild();
    bool isOwner() const;

    ProviderContainer& m_account;
    std::optional<QString> m_companyId;
    std::optional<QString> m_provider;
    bool m_loading = true;
    bool m_failed = false;
    bool m_saving = false;
    QWidget* m_body = nullptr;
};

} // namespace quorvane
