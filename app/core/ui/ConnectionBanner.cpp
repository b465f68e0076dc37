/*
 * Shows the state of a connection monitor as a card that floats at the top of the parent widget.
 * Monitor signals, a one-second tick while a retry time is set, and language or palette changes
 * all lead to refresh, which builds the content from the current snapshot and either hides the
 * banner or fills and shows it. applyLayout then works out size and position from the parent's
 * width, and runs again when the parent is resized.
 */
#include "core/ui/ConnectionBanner.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

namespace {
namespace connectionBannerTexts {
constexpr TextPair retryNow{"Try again now", "Опитай сега"};
}
constexpr int kBannerMaxWidth = 620;
constexpr int kBannerMargin = 12;
constexpr int kRowBreakpoint = 480;
const QColor kRestoredGreen(0x38, 0x8E, 0x3C);

char16_t glyphOf(ConnectionBannerContent::Icon icon)
{
    switch (icon) {
    case ConnectionBannerContent::Icon::cloudDone: return materialIcon::cloudDone;
    case ConnectionBannerContent::Icon::cloudSync: return materialIcon::cloudSync;
    case ConnectionBannerContent::Icon::wifiOff: return materialIcon::wifiOff;
    case ConnectionBannerContent::Icon::cloudOff: return materialIcon::cloudOff;
    }
    return materialIcon::cloudSync;
}
} // namespace

ConnectionBanner::ConnectionBanner(ConnectionMonitor* monitor, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("app-connection-banner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("connectionBannerCard"));
    outer->addWidget(m_card);

    m_icon = new MaterialIconLabel(materialIcon::cloudSync, 28, m_card);
    m_icon->setObjectName(QStringLiteral("connectionBannerIcon"));
    m_title = new QLabel(m_card);
    m_title->setObjectName(QStringLiteral("connectionBannerTitle"));
    m_message = new QLabel(m_card);
    m_message->setObjectName(QStringLiteral("connectionBannerMessage"));
    m_message->setWordWrap(true);
    m_countdown = new QLabel(m_card);
    m_countdown->setObjectName(QStringLiteral("connectionBannerCountdown"));
    m_retry = new QPushButton(m_card);
    m_retry->setObjectName(QStringLiteral("connectionBannerRetry"));
    m_retry->setProperty("variant", "text");
    connect(m_retry, &QPushButton::clicked, this, &ConnectionBanner::retry);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    texts->addWidget(m_countdown);
    auto* iconAndText = new QHBoxLayout;
    iconAndText->setSpacing(12);
    iconAndText->addWidget(m_icon, 0, Qt::AlignTop);
    iconAndText->addLayout(texts, 1);
    // A plain QBoxLayout, since applyLayout turns it from a row into a column when there is little
    // width.
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, m_card);
    m_row->setContentsMargins(16, 12, 12, 12);
    m_row->setSpacing(8);
    m_row->addLayout(iconAndText, 1);
    m_row->addWidget(m_retry, 0, Qt::AlignVCenter | Qt::AlignRight);

    // The banner sizes and places itself over its parent, so it has to hear of the parent's
    // resizes.
    if (parent)
        parent->installEventFilter(this);
    setMonitor(monitor);
}

void ConnectionBanner::setMonitor(ConnectionMonitor* monitor)
{
    // Without this the former monitor would go on refreshing the banner. A null monitor is allowed
    // and leaves the banner without a source.
    if (m_subscription)
        disconnect(m_subscription);
    m_monitor = monitor;
    if (monitor) {
        m_subscription = connect(monitor, &ConnectionMonitor::snapshotChanged, this, [this] {
            refresh();
            restartTicking();
        });
    }
    // The signal tells only of changes, so the present state is read here at once.
    refresh();
    restartTicking();
}

void ConnectionBanner::restartTicking()
{
    // Cancelled before the test, so that a snapshot without a retry time ends the ticking and a
    // restart leaves no earlier timer running. While a retry time stands, the callback arms the
    // next second itself.
    m_tick.cancel();
    if (!m_monitor || !m_monitor->snapshot().nextRetryAt)
        return;
    m_tick = m_clock.startTimer(std::chrono::seconds(1), [this] {
        refresh();
        restartTicking();
    });
}

void ConnectionBanner::retry()
{
    if (ConnectionMonitor* monitor = m_monitor)
        startOwnedTask(this, QStringLiteral("connectionRetry"), [monitor] { return monitor->checkNow(true); });
}

void ConnectionBanner::refresh()
{
    const ConnectionSnapshot snapshot = m_monitor ? m_monitor->snapshot() : ConnectionSnapshot{};
    const AppStrings& strings = AppStrings::of(this);
    m_content = ConnectionBannerContent::build(snapshot, m_clock.now(), strings);
    if (!m_content.visible) {
        hide();
        return;
    }
    const AppTheme& theme = themeOf(this);
    QColor tone;
    switch (m_content.tone) {
    case ConnectionBannerContent::Tone::success: tone = kRestoredGreen; break;
    case ConnectionBannerContent::Tone::primary: tone = theme.scheme.primary; break;
    case ConnectionBannerContent::Tone::error: tone = theme.scheme.error; break;
    }
    // The selector names the card because QLabel is a QFrame too: a bare QFrame rule would also
    // draw a border round each text.
    m_card->setStyleSheet(QStringLiteral("QFrame#connectionBannerCard { background: %1; border: 1px solid %2; "
                                         "border-radius: 12px; }")
                              .arg(cssColor(theme.scheme.surface), cssColor(tone)));
    m_icon->setGlyph(glyphOf(m_content.icon));
    m_icon->setColor(tone);
    m_title->setText(m_content.title);
    m_title->setFont(theme.font(TextStyleRole::titleSmall));
    m_message->setText(m_content.message);
    m_countdown->setText(m_content.countdown);
    m_countdown->setVisible(!m_content.countdown.isEmpty());
    m_retry->setText(strings(connectionBannerTexts::retryNow));
    m_retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    m_retry->setVisible(m_content.showRetry);
    m_retry->setEnabled(m_content.retryEnabled);
    setAccessibleName(m_content.accessibleLabel());
    // Shown before the layout step, because applyLayout returns at once for a hidden banner.
    show();
    applyLayout();
}

void ConnectionBanner::applyLayout()
{
    QWidget* host = parentWidget();
    // isHidden is already false for a banner shown in a host that is not yet on screen, so its
    // geometry is ready when the host appears.
    if (!host || isHidden())
        return;
    // A host 1000 px wide gives min(620, 976) = 620, a row starting at x 190. A host of 480 px
    // gives 456, below the breakpoint of 480, so the button goes under the text.
    const int width = std::min(kBannerMaxWidth, host->width() - 2 * kBannerMargin);
    const bool narrow = width < kRowBreakpoint;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        m_row->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    setFixedWidth(std::max(width, 0));
    // The wrapped message makes the height depend on the width and on the row's direction, so both
    // are set before it is measured.
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    setFixedHeight(std::max(height, sizeHint().height()));
    move((host->width() - this->width()) / 2, kBannerMargin);
    // Siblings added later would otherwise cover the banner.
    raise();
}

bool ConnectionBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        applyLayout();
    return QWidget::eventFilter(watched, event);
}

void ConnectionBanner::changeEvent(QEvent* event)
{
    // Texts and colours are read only in refresh, so a new language or theme needs another run of
    // it.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    else if (event->type() == QEvent::ParentChange)
        applyLayout();
    QWidget::changeEvent(event);
}

} // namespace quorvane
