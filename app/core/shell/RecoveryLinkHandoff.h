#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Hands a password-recovery link from a second start of the program to the running instance of
// the same installation, which then opens the password-reset screen and comes to the front.
// The running instance accepts links only after it declared itself ready ("recoveryListenerReady").
class RecoveryLinkHandoff : public QObject {
    Q_OBJECT
public:
    enum class Result { continueStart, handedOver, failed };
    struct Outcome {
        Result result = Result::continueStart;
        QString error; // for failed: the text the second start shows before it ends
    };
    struct Guard {
        bool ok = false;
        bool alreadyRunning = false;
        QString error;
    };

    static constexpr quint32 messageId = 0x402;

    using QObject::QObject;

    // Marks this process as a running start of its installation. alreadyRunning: another start
    // held the mark first.
    virtual Guard acquire() = 0;

    // In a second start: when exactly one argument is a valid recovery link and the installation
    // already runs, hands it over (handedOver) or reports why it could not (failed); otherwise
    // the start goes on (continueStart).
    virtual QCoro::Task<Outcome> forward(QStringList arguments, bool alreadyRunning) = 0;

    // In the running instance: accepts forwarded links from now on. False when it cannot.
    virtual bool startAccepting() = 0;
    virtual bool isAccepting() const = 0;

signals:
    // A valid link arrived: pass it to the incoming-link source.
    void linkReceived(const QString& link);
    // The main window should come to the front (after a link was accepted).
    void activationRequested();
};

} // namespace quorvane
