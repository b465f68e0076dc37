#pragma once

// Follows the signed-in company's routing setting: read once, then live with an HTTP safety net.
// The latest value (or failure) is kept; every change is signalled. (The enumeration headers are
// kept out of this header: moc cannot read their macros.)

#include "core/runtime/Clock.h"

#include <QObject>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyMembershipRepository;
class LiveRowWatcher;
struct CompanyRoutingSettings;

class CompanyRoutingSettingsWatch : public QObject {
    Q_OBJECT
public:
    CompanyRoutingSettingsWatch(BackendClient& client, CompanyMembershipRepository& memberships, Clock& clock,
        QObject* parent = nullptr);
    ~CompanyRoutingSettingsWatch() override;

    void start();
    // None until the first value.
    const CompanyRoutingSettings* current() const { return m_current.get(); }
    // The latest failure, when it came after the latest value.
    std::exception_ptr failure() const { return m_failure; }
    // The current value, waiting for the first one; the current failure is thrown.
    QCoro::Task<CompanyRoutingSettings> read();
    LiveRowWatcher* watcher() const { return m_watcher.get(); }

signals:
    void changed();

private:
    QCoro::Task<void> begin();
    void setValue(CompanyRoutingSettings value);
    void setFailure(std::exception_ptr failure);

    BackendClient& m_client;
    CompanyMembershipRepository& m_memberships;
    Clock& m_clock;
    bool m_started = false;
    std::unique_ptr<CompanyRoutingSettings> m_current;
    std::exception_ptr m_failure;
    std::unique_ptr<LiveRowWatcher> m_watcher;
};

} // namespace quorvane
