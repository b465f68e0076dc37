/*
 * Shows short messages one at a time on a card at the bottom of a window. enqueue() starts a
 * message at once when the card is idle; otherwise it waits in m_queue. showNext() fills, styles
 * and places the card and starts its timer, and the timer or dismissCurrent() leads to
 * hideCurrent(), which calls showNext() again until the queue is empty. The free functions at the
 * end find a host, by widget or app-wide, and pass it their text.
 */
#include "core/ui/MessageHost.h"

#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

namespace {
// A QPointer turns null when its host is destroyed, so the slot cannot dangle.
QPointer<MessageHost>& appHostSlot()
{
    static QPointer<MessageHost> host;
    return host;
}
constexpr int kMessageMargin = 16;
constexpr int kMessageMaxWidth = 600;
} // namespace

MessageHost::MessageHost(QWidget* window, Clock& clock) : QFrame(window), m_clock(clock)
{
    setObjectName(QStringLiteral("snackMessage"));
    setProperty("snack", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_label = plainTextLabel(QString(), this);
    m_label->setObjectName(QStringLiteral("snackMessageText"));
    m_label->setWordWrap(true);
    layout->addWidget(m_label, 1);
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("snackMessageAction"));
    m_action->setFlat(true);
    m_action->hide();
    layout->addWidget(m_action);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("snackMessageClose"));
    m_close->setAutoRaise(true);
    m_close->setText(QStringLiteral("✕"));
    m_close->hide();
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] { dismissCurrent(); });
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The message ends first: the action may show a message of its own.
        const std::function<void()> action = std::exchange(m_currentAction, {});
        // The action was moved out beforehand because this call clears m_currentAction and may put
        // the next queued message's action in its place.
        dismissCurrent();
        if (action)
            action();
    });
    hide();
    // The card is not in a layout of the window, so it has to watch the window's events to stay in
    // position and on top.
    window->installEventFilter(this);
}

// Clears the app-wide slot only if it holds this host; another one installed since then stays.
MessageHost::~MessageHost()
{
    if (appHostSlot() == this)
        appHostSlot() = nullptr;
}

void MessageHost::showMessage(const QString& text, Tone tone, std::chrono::milliseconds duration, Extras extras)
{
    enqueue({text, Qt::PlainText, tone, duration, std::move(extras)});
}

void MessageHost::showMessage(const RichText& text, Tone tone, std::chrono::milliseconds duration, Extras extras)
{
    enqueue({text.html(), Qt::RichText, tone, duration, std::move(extras)});
}

void MessageHost::enqueue(Message message)
{
    m_queue.push_back(std::move(message));
    if (!m_showing)
        showNext();
}

QString MessageHost::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

// Must run only while no message is shown, as it overwrites the label, the action and the timer.
// With an empty queue the card stays hidden.
void MessageHost::showNext()
{
    if (m_queue.empty())
        return;
    Message message = std::move(m_queue.front());
    m_queue.pop_front();
    m_showing = true;
    m_currentTone = message.tone;
    // The label is reused, so each message sets its format: plain text after a rich one must not
    // be read as markup.
    m_label->setTextFormat(message.format);
    m_label->setText(message.text);
    m_currentAction = std::move(message.extras.action);
    m_action->setText(message.extras.actionText);
    m_action->setVisible(!message.extras.actionText.isEmpty());
    m_close->setVisible(message.extras.closeButton);
    // Styled before it is placed, because the style sheet's font size affects the height that
    // place() measures.
    restyle();
    place();
    show();
    raise();
    m_timer = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(message.duration), [this] { hideCurrent(); });
}

// The timer is cancelled before the next message can start, so the old one cannot cut that message
// short.
void MessageHost::dismissCurrent()
{
    if (!m_showing)
        return;
    m_timer.cancel();
    hideCurrent();
}

// Common end of a message, by timeout or by dismissal. m_showing goes false before showNext(),
// which sets it again if a message is waiting; clearing the action releases whatever it captured.
void MessageHost::hideCurrent()
{
    m_showing = false;
    hide();
    m_label->clear();
    m_currentAction = {};
    showNext();
}

// In a window of 800 x 600 the width is min(600, 768) = 600 and x is 100; a card 48 high gets y =
// 600 - 48 - 16 = 536. In a window 400 wide the card is 368 wide at x = 16. The width never goes
// below 120, nor y below 0.
void MessageHost::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    const int width = std::min(kMessageMaxWidth, window->width() - 2 * kMessageMargin);
    setFixedWidth(std::max(width, 120));
    // Measured after the width is fixed, since the text wraps to it; the size hint serves when the
    // layout reports no height for a width.
    setFixedHeight(heightForWidth(this->width()) > 0 ? heightForWidth(this->width()) : sizeHint().height());
    const int x = (window->width() - this->width()) / 2;
    const int y = window->height() - this->height() - kMessageMargin;
    move(x, std::max(0, y));
}

void MessageHost::restyle()
{
    const AppTheme& theme = themeOf(parentWidget());
    // A tone's card and the text and buttons on it.
    const auto toned = [this](const QColor& background, const QColor& foreground) {
        setStyleSheet(QStringLiteral("QFrame#snackMessage { background: %1; border-radius: 6px; } QLabel { color: %2; font-size: 14px; }"
                                     "QPushButton, QToolButton { color: %2; background: transparent; border: none; font-weight: 600; }")
                          .arg(cssColor(background), cssColor(foreground)));
    };
    switch (m_currentTone) {
    case Tone::floating:
        // An empty sheet removes the colours that an earlier toned message left on the card.
        setStyleSheet(QString());
        break;
    case Tone::primary:
        toned(theme.scheme.primary, theme.scheme.onPrimary);
        break;
    case Tone::error:
        toned(theme.scheme.error, theme.scheme.onError);
        break;
    case Tone::success:
        // White on the light theme's deep green; the dark theme's green is light, and takes the
        // dark colour drawn on a filled card.
        toned(theme.palette.success, theme.scheme.onPrimary);
        break;
    }
}

// Handles the window's events only while a message is shown, as showNext() places and raises the
// card anyway. A child added to the window would lie above the card, hence the raise. The base
// class result is returned, so the window still gets its events.
bool MessageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize && m_showing)
            place();
        else if (event->type() == QEvent::ChildAdded && m_showing)
            raise();
    }
    return QFrame::eventFilter(watched, event);
}

void MessageHost::changeEvent(QEvent* event)
{
    // The tone colours follow a theme change; the style sheet set here changes the palette again.
    if (event->type() == QEvent::PaletteChange && m_showing && !m_restyling) {
        // Setting the style sheet can bring another PaletteChange into this method; the flag keeps
        // that from restyling without end.
        m_restyling = true;
        restyle();
        m_restyling = false;
    }
    QFrame::changeEvent(event);
}

// Climbs from the widget itself through its parents and looks only at the direct children of each,
// so the nearest host wins. A null widget goes straight to the app-wide host.
MessageHost* MessageHost::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<MessageHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return appHostSlot();
}

MessageHost* MessageHost::appHost()
{
    return appHostSlot();
}

// Stores the pointer without taking ownership; null removes the app-wide host.
void MessageHost::setAppHost(MessageHost* host)
{
    appHostSlot() = host;
}

// The QPointer is null once its widget is destroyed, so a late result of a closed screen shows
// nothing, not even through the app-wide host. A living widget without a host above it does fall
// back to that one.
static void showThrough(const QPointer<QWidget>& context, const QString& text, MessageHost::Tone tone)
{
    if (!context)
        return;
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(text, tone);
}

void showSnackMessage(const QPointer<QWidget>& context, const QString& text)
{
    showThrough(context, text, MessageHost::Tone::primary);
}

void showErrorSnackMessage(const QPointer<QWidget>& context, const QString& text)
{
    showThrough(context, text, MessageHost::Tone::error);
}

void showFloatingSnackMessage(const QPointer<QWidget>& context, const QString& text)
{
    showThrough(context, text, MessageHost::Tone::floating);
}

void showAppSnackBar(const QString& text)
{
    if (MessageHost* host = MessageHost::appHost())
        host->showMessage(text, MessageHost::Tone::floating);
}

} // namespace quorvane
