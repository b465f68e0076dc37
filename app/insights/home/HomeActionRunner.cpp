#include "insights/api/HomeActionRunner.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/SignalWait.h"
#include "core/shell/AppRouter.h"

#include <QPointer>
#include <QUrl>

namespace quorvane {

bool HomeActionRunner::canRun(HomeAction which, const Availability& available) const
{
    const HomeActionHandler& handler = action(which);
    if (!handler.location.isEmpty())
        return !available || available(handler.location);
    return static_cast<bool>(handler.run);
}

bool HomeActionRunner::canOpen(HomeRecordType type, const Availability& available) const
{
    const HomeRecordOpener& handler = opener(type);
    if (!handler.locationPrefix.isEmpty())
        return !available || available(recordLocation(handler.locationPrefix, u"0"_qs));
    return static_cast<bool>(handler.open);
}

QString HomeActionRunner::recordLocation(const QString& prefix, const QString& id)
{
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<void> pushAndWaitUntilClosed(AppRouter& router, QString location, std::any extra)
{
    QPointer<AppRouter> guard(&router);
    const QString below = router.current().state.pageKey;
    router.push(location, std::move(extra));
    while (guard) {
        const bool fired = co_await nextSignal(guard.data(), &AppRouter::navigated);
        if (!fired || !guard)
            co_return;
        const RouteChange change = guard->lastChange();
        if (change == RouteChange::replaced || (change == RouteChange::popped && guard->current().state.pageKey == below))
            co_return;
    }
}

QCoro::Task<void> HomeActionRunner::runHomeAction(HomeAction which, PageContext context, QWidget* host) const
{
    const HomeActionHandler handler = action(which);
    if (!handler.location.isEmpty() && context.router) {
        co_await pushAndWaitUntilClosed(*context.router, handler.location);
        co_return;
    }
    if (!handler.run)
        throw StateError(u"This action is not available yet"_qs);
    co_await handler.run(context, host);
}

QCoro::Task<void> HomeActionRunner::openHomeRecord(HomeRecordSummary record, PageContext context, QWidget* host) const
{
    const HomeRecordOpener handler = opener(record.recordType);
    if (!handler.locationPrefix.isEmpty() && context.router) {
        co_await pushAndWaitUntilClosed(*context.router, recordLocation(handler.locationPrefix, record.recordId));
        co_return;
    }
    if (!handler.open)
        throw StateError(u"This record cannot be opened yet"_qs);
    co_await handler.open(context, host, std::move(record));
}

const Provider<HomeActionRunner> homeActionRunnerProvider{"homeActionRunner", [](Ref&) { return HomeActionRunner{}; }};

} // namespace quorvane
