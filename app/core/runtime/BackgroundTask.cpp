#include "core/runtime/BackgroundTask.h"

#include "core/runtime/AwaitedGone.h"
#include "core/runtime/FailureText.h"

#include <QDebug>

namespace quorvane {

namespace {
bool isAwaitedGone(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AwaitedGone&) {
        return true;
    } catch (...) {
        return false;
    }
}

BackgroundErrorSink& installedSink()
{
    // Only the hook lives here; the reporter it leads to belongs to the application's container.
    static BackgroundErrorSink sink;
    return sink;
}

} // namespace

BackgroundErrorSink setBackgroundErrorSink(BackgroundErrorSink sink)
{
    return std::exchange(installedSink(), std::move(sink));
}

void reportBackgroundFailure(std::exception_ptr error, const QString& operation)
{
    // A task that ended because the dialog it waited for went with its window did not fail.
    if (!error || isAwaitedGone(error))
        return;
    // A copy: the sink may replace itself while it runs.
    if (const BackgroundErrorSink sink = installedSink()) {
        sink(error, operation);
        return;
    }
    qWarning().noquote() << operation << "failed:" << failureText(error, u"unknown failure");
}

} // namespace quorvane
