/*
 * Runs one piece of asynchronous work at a time behind a busy flag, turning a thrown exception
 * into a debug line and a failure callback. The flag is raised before the work starts and lowered
 * after both callbacks.
 */
#include "insights/home/HomeBusyController.h"

#include "core/runtime/BackgroundTask.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

HomeBusyController::HomeBusyController(QString failureLine, QObject* parent)
    : QObject(parent), m_failureLine(std::move(failureLine))
{
}

HomeBusyController::~HomeBusyController() = default;

bool HomeBusyController::start(std::function<QCoro::Task<void>()> work, std::function<void()> onFailure,
    std::function<void()> onFinished)
{
    if (m_busy)
        return false;
    // Set before the signal, so a slot that calls start again is refused.
    m_busy = true;
    emit busyChanged(true);
    QPointer<HomeBusyController> self(this);
    // The failure line is copied in, so logging needs no living controller.
    startOwnedTask(this, QStringLiteral("homeBusyAction"),
        [self, work = std::move(work), onFailure = std::move(onFailure), onFinished = std::move(onFinished),
            line = m_failureLine]() -> QCoro::Task<void> {
            bool failed = false;
            try {
                co_await work();
            } catch (const std::exception& error) {
                failed = true;
                qDebug().noquote() << line + QString::fromUtf8(error.what());
            } catch (...) {
                failed = true;
                qDebug().noquote() << line + u"unknown failure"_qs;
            }
            if (!self)
                co_return;
            if (failed && onFailure)
                onFailure();
            // Checked again after each callback, as either may delete the controller.
            if (!self)
                co_return;
            if (onFinished)
                onFinished();
            if (!self)
                co_return;
            // Lowered last: a start from within onFailure or onFinished still returns false.
            self->m_busy = false;
            emit self->busyChanged(false);
        });
    return true;
}

} // namespace quorvane
