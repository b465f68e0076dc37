#pragma once

// The busy flag of a quick-actions panel or a record tile: one run at a time, a second press while
// it runs is ignored, and a failure becomes one message. Nothing is touched once the owner is gone.

#include <QObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class HomeBusyController : public QObject {
    Q_OBJECT
public:
    // `failureLine` starts the debug line of a failure ("Home action failed: ").
    HomeBusyController(QString failureLine, QObject* parent = nullptr);
    ~HomeBusyController() override;

    bool isBusy() const { return m_busy; }

    // Runs `work` unless busy (false then). A failure is written to the debug log and handed to
    // `onFailure`; `onFinished` runs after either outcome; both only while this controller lives.
    bool start(std::function<QCoro::Task<void>()> work, std::function<void()> onFailure = {},
        std::function<void()> onFinished = {});

signals:
    void busyChanged(bool busy);

private:
    QString m_failureLine;
    bool m_busy = false;
};

// The failure message of the dashboard's actions and records.
inline constexpr const char* homeOpenFailureEn = "Could not open this record or action. Please try again.";
inline constexpr const char* homeOpenFailureBg = "Записът или действието не можа да се отвори. Опитайте отново.";

} // namespace quorvane
