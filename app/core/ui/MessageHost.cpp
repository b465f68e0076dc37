#include "core/ui/MessageHost.h"

#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

namespace {
QPointer<MessageHost>& appHostSlot()
{
    static QPointer<MessageHost> host;
    return host;
}
constexpr int kMargin = 16;
constexpr int kMaxWidth = 600;
} // namespace

MessageHost::MessageHost(QWidget* window, Clock& clock) : QFrame(window), m_clock(clock)
{
    setObjectName(QStringLiteral("snackMessage"));
    setProperty("snack", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("snackMessageText"));
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    hide();
    window->installEventFilter(this);
}

MessageHost::~MessageHost()
{
    if (appHostSlot() == this)
        appHostSlot() = nullptr;
}

void MessageHost::showMessage(const QString& text, Tone tone, std::chrono::milliseconds duration)
{
    m_queue.push_back({text, tone, duration});
    if (!m_showing)
        showNext();
}

QString MessageHost::currentText() const
{
    return m_showing ? m_label->text() : QString();
}

void MessageHost::showNext()
{
    if (m_queue.empty())
        return;
    const Message message = std::move(m_queue.front());
    m_queue.pop_front();
    m_showing = true;
    m_currentTone = message.tone;
    m_label->setText(message.text);
    restyle();
    place();
    show();
    raise();
    m_timer = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(message.duration), [this] { hideCurrent(); });
}

void MessageHost::dismissCurrent()
{
    if (!m_showing)
        return;
    m_timer.cancel();
    hideCurrent();
}

void MessageHost::hideCurrent()
{
    m_showing = false;
    hide();
    m_label->clear();
    showNext();
}

void MessageHost::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    setFixedWidth(std::max(width, 120));
    setFixedHeight(heightForWidth(this->width()) > 0 ? heightForWidth(this->width()) : sizeHint().height());
    const int x = (window->width() - this->width()) / 2;
    const int y = window->height() - this->height() - kMargin;
    move(x, std::max(0, y));
}

void MessageHost::restyle()
{
    const AppTheme& theme = themeOf(parentWidget());
    switch (m_currentTone) {
    case Tone::floating:
        setStyleSheet(QString());
        break;
    case Tone::primary:
        setStyleSheet(QStringLiteral("QFrame#snackMessage { background: %1; border-radius: 6px; } QLabel { color: %2; font-size: 14px; }")
                                  .arg(cssColor(theme.scheme.primary), cssColor(theme.scheme.onPrimary)));
        break;
    case Tone::error:
        setStyleSheet(QStringLiteral("QFrame#snackMessage { background: %1; border-radius: 6px; } QLabel { color: %2; font-size: 14px; }")
                                  .arg(cssColor(theme.scheme.error), cssColor(theme.scheme.onError)));
        break;
    case Tone::success:
        setStyleSheet(QStringLiteral("QFrame#snackMessage { background: %1; border-radius: 6px; } QLabel { color: white; font-size: 14px; }")
                                  .arg(cssColor(theme.palette.success)));
        break;
    }
}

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
        m_restyling = true;
        restyle();
        m_restyling = false;
    }
    QFrame::changeEvent(event);
}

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

void MessageHost::setAppHost(MessageHost* host)
{
    appHostSlot() = host;
}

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
