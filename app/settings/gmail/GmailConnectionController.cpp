#include "settings/api/GmailConnectionController.h"

#include "core/auth/AccountError.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"

namespace quorvane {

GmailConnectionController::GmailConnectionController(GmailService& service, QObject* parent)
    : QObject(parent), m_service(service)
{
    startOwnedTask(this, QStringLiteral("gmailConnectionLoad"), [this] { return load(); });
}

void GmailConnectionController::setState(GmailConnectionState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> GmailConnectionController::show(QCoro::Task<std::optional<GmailConnection>> operation)
{
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    setState(GmailConnectionState{});
    GmailConnectionState next;
    next.isLoading = false;
    try {
        next.connection = co_await std::move(operation);
    } catch (...) {
        next.error = failureText(std::current_exception());
    }
    if (ticket)
        setState(std::move(next));
}

QCoro::Task<void> GmailConnectionController::load()
{
    auto load = m_service.loadActiveConnection();
    co_await show(std::move(load));
}

QCoro::Task<void> GmailConnectionController::connect()
{
    auto connect = m_service.connect();
    co_await show(std::move(connect));
}

QCoro::Task<void> GmailConnectionController::disconnect()
{
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    GmailConnectionState next;
    next.isLoading = false;
    try {
        auto disconnect = m_service.disconnect();
        co_await std::move(disconnect);
    } catch (...) {
        next.error = failureText(std::current_exception());
    }
    if (ticket)
        setState(std::move(next));
}

} // namespace quorvane
