#pragma once

#include "core/runtime/Clock.h"
#include "core/ui/ConnectionBannerContent.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QBoxLayout;

namespace quorvane {

class MaterialIconLabel;

// The floating card at the top of the window that says when the backend cannot be reached and
// when the connection is back. It reads the monitor's snapshot and asks it for a forced check on
// "Try again now"; it never probes by itself. Takes no space while connected.
class ConnectionBanner : public QWidget {
    Q_OBJECT
public:
    ConnectionBanner(ConnectionMonitor* monitor, Clock& clock, QWidget* parent = nullptr);

    void setMonitor(ConnectionMonitor* monitor);
    const ConnectionBannerContent& content() const { return m_content; }
    // Places the card at the top centre of its parent; called when the parent is resized.
    void applyLayout();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void restartTicking();
    void retry();

    QPointer<ConnectionMonitor> m_monitor;
    QMetaObject::Connection m_subscription;
    Clock& m_clock;
    TimerHandle m_tick;
    ConnectionBannerContent m_content;

    QWidget* m_card;
    MaterialIconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_countdown;
    QPushButton* m_retry;
    QBoxLayout* m_row;
    bool m_narrow = false;
};

} // namespace quorvane
