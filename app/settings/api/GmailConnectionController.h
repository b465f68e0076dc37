#pragma once

// The Gmail connection the personal section's card shows: loading, the connection (or none), or
// the failure; connect and disconnect report through it and never fail to their caller.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "settings/api/GmailService.h"
#endif

#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct GmailConnectionState {
    bool isLoading = true;
    // Set when the last operation failed: its text form.
    std::optional<QString> error;
    std::optional<GmailConnection> connection;
};

class GmailConnectionController : public QObject {
    Q_OBJECT
public:
    // Loads the active connection at once. The service must outlive the controller.
    explicit GmailConnectionController(GmailService& service, QObject* parent = nullptr);

    const GmailConnectionState& state() const { return m_state; }

    QCoro::Task<void> load();
    QCoro::Task<void> connect();
    // The state stays as it was while the disconnect runs.
    QCoro::Task<void> disconnect();

signals:
    void stateChanged();

private:
    void setState(GmailConnectionState state);
    // Loading while `operation` runs, then its connection or its failure.
    QCoro::Task<void> show(QCoro::Task<std::optional<GmailConnection>> operation);

    GmailService& m_service;
    GmailConnectionState m_state;
    AsyncGuard m_guard;
};

} // namespace quorvane
