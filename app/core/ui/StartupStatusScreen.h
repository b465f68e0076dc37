#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class MaterialIconLabel;

// The screen shown while the application connects at start-up, and with Try Again when that failed.
class StartupStatusScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { connecting, failed };

    explicit StartupStatusScreen(QWidget* parent = nullptr);

    State state() const { return m_state; }
    void setState(State state);
    // Disables Try Again while a retry runs, so that a second attempt never starts beside it.
    void setRetrying(bool retrying);

signals:
    void tryAgainRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    State m_state = State::connecting;
    MaterialIconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_tryAgain;
};

} // namespace quorvane
