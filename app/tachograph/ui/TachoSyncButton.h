#pragma once

// Asks the backend to synchronise tachograph data from the GPS provider accounts now: shown to
// owners and admins only; reports what the run did.

#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class TachoSyncButton : public QPushButton {
    Q_OBJECT
public:
    // `synced` runs after a successful sync, for the views to reload.
    TachoSyncButton(ProviderContainer* account, std::function<void()> synced, QWidget* parent = nullptr);
    ~TachoSyncButton() override;

    QCoro::Task<void> runSync();
    // Compact: the icon alone with a tooltip (the narrow page's title bar).
    void setCompact(bool compact);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* m_account = nullptr;
    std::function<void()> m_synced;
    bool m_syncing = false;
    bool m_compact = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
