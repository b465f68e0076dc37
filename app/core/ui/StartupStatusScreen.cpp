/*
 * Shows one of two start-up states, connecting or failed, in a centred column. The widgets are
 * built once, and rebuild sets their texts, colours and visibility from m_state, the language and
 * the theme. It runs at construction, on a real change of state and when language or palette
 * change. The screen starts no connection itself: a click on the button goes out as
 * tryAgainRequested, and the owner answers through setState and setRetrying.
 */
#include "core/ui/StartupStatusScreen.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace startupStatusScreenTexts {
// Each pair holds the English text and then the Bulgarian one; rebuild picks through AppStrings.
constexpr TextPair connectingTitle{"Connecting to Quorvane", "Свързване с Quorvane"};
constexpr TextPair connectingMessage{"This can take a little longer when the service is starting.",
                                            "Това може да отнеме малко повече време, докато услугата стартира."};
constexpr TextPair failedTitle{"Unable to connect to Quorvane", "Не може да се осъществи връзка с Quorvane"};
constexpr TextPair failedMessage{
    "The service did not respond. Your account and company settings have not been changed.",
    "Услугата не отговори. Настройките на акаунта и фирмата не са променени."};
} // namespace startupStatusScreenTexts
} // namespace

StartupStatusScreen::StartupStatusScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupStatusScreen"));
    auto* outer = new QVBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(420);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    m_icon = new MaterialIconLabel(materialIcon::cloudSync, 48, column);
    m_icon->setObjectName(QStringLiteral("startupStatusIcon"));
    m_title = new QLabel(column);
    m_title->setObjectName(QStringLiteral("startupStatusTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_message = new QLabel(column);
    m_message->setObjectName(QStringLiteral("startupStatusMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_progress = new QProgressBar(column);
    m_progress->setObjectName(QStringLiteral("startupStatusProgress"));
    // Equal ends of the range turn the bar into a moving busy indicator, as there is no progress
    // to measure.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(160, 4);
    m_tryAgain = new QPushButton(column);
    m_tryAgain->setObjectName(QStringLiteral("startupTryAgain"));
    m_tryAgain->setProperty("variant", "filled");
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    connect(m_tryAgain, &QPushButton::clicked, this, &StartupStatusScreen::tryAgainRequested);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    layout->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch of 100 against 1 on each side gives the column nearly the full row: of 306 px it
    // gets about 300. Once it reaches its maximum of 420, the side stretches share the rest and
    // keep it centred.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    rebuild();
}

void StartupStatusScreen::setState(State state)
{
    // Setting the same state again is a no-op, so callers may repeat it.
    if (state != m_state) {
        m_state = state;
        rebuild();
    }
}

void StartupStatusScreen::setRetrying(bool retrying)
{
    // This is kept apart from the state: rebuild does not touch it, so a disabled button stays
    // disabled through changes of language or state until this is called with false.
    m_tryAgain->setEnabled(!retrying);
}

void StartupStatusScreen::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool failed = m_state == State::failed;
    m_icon->setGlyph(failed ? materialIcon::cloudOff : materialIcon::cloudSync);
    m_icon->setColor(failed ? theme.scheme.error : theme.scheme.primary);
    m_title->setText(strings(failed ? startupStatusScreenTexts::failedTitle : startupStatusScreenTexts::connectingTitle));
    m_title->setFont(theme.font(TextStyleRole::titleLarge));
    m_message->setText(strings(failed ? startupStatusScreenTexts::failedMessage : startupStatusScreenTexts::connectingMessage));
    // Bar and button exclude each other: the bar shows only while connecting, the button only
    // after a failure.
    m_progress->setVisible(!failed);
    m_tryAgain->setVisible(failed);
    m_tryAgain->setText(strings(commonTexts::tryAgain));
    m_tryAgain->setIcon(filledButtonIconOf(materialIcon::refresh, theme.scheme, 18));
}

void StartupStatusScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
