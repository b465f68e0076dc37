#pragma once

// Every message logged while a CapturedLog lives (or until stop()), kept in place of the tests'
// own handler, for a test that reads what a failure it drives wrote to the log. One at a time.

#include <QStringList>
#include <QtGlobal>

namespace quorvane::testing {

class CapturedLog {
public:
    CapturedLog()
    {
        kept().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { kept() << text; });
    }
    ~CapturedLog() { stop(); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The handler before the capture takes the messages again.
    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        qInstallMessageHandler(m_previous);
    }
    const QStringList& lines() const { return kept(); }

private:
    static QStringList& kept()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler m_previous = nullptr;
    bool m_stopped = false;
};

} // namespace quorvane::testing
