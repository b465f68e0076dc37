#pragma once

#include "core/format/RichText.h"
#include "core/runtime/Clock.h"

#include <QPointer>
#include <QString>
#include <QFrame>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

// What a message may offer besides its text: a close button, and an action button that ends the
// message and runs `action`.
struct MessageExtras {
    bool closeButton = false;
    QString actionText;
    std::function<void()> action;
};

// The floating-message host of one window: short messages at the bottom centre of the window,
// one at a time, each for its own time (4 s unless the caller says), the next one after it. The application root installs one host and
// makes it the app-wide host (the global key through which code outside the screens reaches it).
class MessageHost : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds displayTime{4};

    enum class Tone {
        floating, // the theme's floating-message colours
        primary,  // on the primary colour
        error,    // on the error colour
        success,  // on the palette's success colour (green)
    };

    // A card at the bottom centre of `window`, hidden while no message is shown.
    MessageHost(QWidget* window, Clock& clock);
    ~MessageHost() override;

    using Extras = MessageExtras;

    // The text is drawn as plain text; markup only as a RichText.
    void showMessage(const QString& text, Tone tone = Tone::floating,
        std::chrono::milliseconds duration = displayTime, Extras extras = {});
    void showMessage(const RichText& text, Tone tone = Tone::floating,
        std::chrono::milliseconds duration = displayTime, Extras extras = {});
    // Ends the message on screen at once; the next queued one follows.
    void dismissCurrent();

    // The message on screen (a rich one as its markup); empty when none.
    QString currentText() const;
    Tone currentTone() const { return m_currentTone; }
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

    // The host of the nearest ancestor window that has one, else the app-wide host; may be null.
    static MessageHost* of(const QWidget* widget);
    static MessageHost* appHost();
    static void setAppHost(MessageHost* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Message {
        QString text;
        Qt::TextFormat format;
        Tone tone;
        std::chrono::milliseconds duration;
        Extras extras;
    };
    void enqueue(Message message);
    void showNext();
    void hideCurrent();
    void place();
    void restyle();

    Clock& m_clock;
    QLabel* m_label;
    QPushButton* m_action;
    QToolButton* m_close;
    std::function<void()> m_currentAction;
    std::deque<Message> m_queue;
    Tone m_currentTone = Tone::floating;
    bool m_showing = false;
    bool m_restyling = false;
    TimerHandle m_timer;
};

// A message for 4 s on the primary colour; nothing when `context` is gone (its screen closed).
void showSnackMessage(const QPointer<QWidget>& context, const QString& text);
// The same on the error colour.
void showErrorSnackMessage(const QPointer<QWidget>& context, const QString& text);
// A message for 4 s in the theme's floating-message colours.
void showFloatingSnackMessage(const QPointer<QWidget>& context, const QString& text);
// A floating message through the app-wide host; nothing when there is none.
void showAppSnackBar(const QString& text);

} // namespace quorvane
