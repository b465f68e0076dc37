/*
 * Draws one account as a chip and wraps such a chip, with a count, into a header button. In
 * GpsAccountChip a click or right click goes through openMenu to change, which awaits the owner's
 * callback and reports a failure. Its look comes from refresh, which reads m_account, a copy that
 * is not altered after construction; a switched account needs a new chip to look different.
 * GpsAccountsChip turns clicks on its parts into its own clicked signal.
 */
#include "gps/ui/GpsAccountChip.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/ui/GpsAccountsDialog.h"
#include "gps/ui/GpsStatusPill.h"
#include "gps/ui/GpsUiTexts.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kChipLabelWidth = 100;
constexpr int kHeaderChipWidth = 180;

} // namespace

QColor gpsAccountChipColor(GpsProvider provider, const AppTheme& theme)
{
    const bool dark = theme.brightness == ThemeBrightness::dark;
    if (provider == GpsProvider::rangeGps)
        return dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x21, 0x96, 0xF3);
    return dark ? QColor(0x81, 0xC7, 0x84) : QColor(0x4C, 0xAF, 0x50);
}

GpsAccountChip::GpsAccountChip(GpsAccount account, EnabledChanged onEnabledChanged, QWidget* parent)
    : QPushButton(parent), m_account(std::move(account)), m_onEnabledChanged(std::move(onEnabledChanged))
{
    setObjectName(u"gps-account-chip-"_s + m_account.id);
    setCursor(Qt::PointingHandCursor);
    // The flag is read at click time, so setClickOpensMenu can be called after construction.
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_clickOpensMenu)
            openMenu(QCursor::pos());
    });
    refresh();
}

void GpsAccountChip::openMenu(const QPoint& globalPosition)
{
    // Nothing is chosen when the menu is dismissed; otherwise the value is the state wanted, so an
    // enabled account yields false.
    const std::optional<bool> chosen = showGpsAccountToggleMenu(this, m_account.isEnabled, globalPosition);
    if (!chosen)
        return;
    startOwnedTask(this, u"gpsAccountChipSwitch"_s, [this, enabled = *chosen] { return change(enabled); });
}

QCoro::Task<void> GpsAccountChip::change(bool enabled)
{
    // Calling an empty std::function would throw, so a chip without a callback does nothing.
    if (!m_onEnabledChanged)
        co_return;
    // The chip may be deleted while the callback's task is awaited; after that point it is reached
    // only through this pointer.
    QPointer<GpsAccountChip> self(this);
    bool failed = false;
    try {
        auto changing = m_onEnabledChanged(enabled);
        co_await std::move(changing);
    } catch (...) {
        failed = true;
    }
    // The pointer is tested before isVisible, which would otherwise be called on a deleted chip.
    if (!failed || !self || !self->isVisible())
        co_return;
    if (MessageHost* host = MessageHost::of(self.data()))
        host->showMessage(AppStrings::of(self.data())(kGpsAccountUpdateFailed), MessageHost::Tone::floating, 4s);
}

void GpsAccountChip::contextMenuEvent(QContextMenuEvent* event)
{
    // An ignored context menu event would travel on to the parent widget, which could answer it as
    // well.
    event->accept();
    openMenu(event->globalPos());
}

void GpsAccountChip::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // refresh sets a font and a style sheet, which can send a palette change back here; the flag
    // stops that from recursing.
    if (!m_refreshing && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refresh();
}

void GpsAccountChip::refresh()
{
    m_refreshing = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool enabled = m_account.isEnabled;
    const QColor colour = enabled ? gpsAccountChipColor(m_account.provider, theme) : theme.scheme.onSurfaceVariant;
    const char16_t glyph = !enabled ? materialIcon::pauseCircle
        : m_account.provider == GpsProvider::rangeGps ? materialIcon::radar
                                                       : materialIcon::satellite;
    setIcon(materialIconOf(glyph, colour, 16));
    setIconSize(QSize(16, 16));
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    setFont(medium);
    // The text is measured in the medium weight it is drawn with. A label of 140 px is shortened
    // with an ellipsis to fit 100 px; one of 80 px stays whole.
    setText(QFontMetrics(medium).elidedText(m_account.label, Qt::ElideRight, kChipLabelWidth));
    QString tip = gpsProviderDisplayName(m_account.provider) + u'\n' + m_account.username;
    if (!enabled)
        tip += u'\n' + s(gpsSharedTexts::disabled);
    setToolTip(tip);
    setProperty("chipColor", colour.name());
    const QString background = enabled ? cssColor(withAlpha(colour, 0.15)) : cssColor(theme.scheme.surfaceVariant);
    // While disabled, border and background share one colour, so no outline shows.
    const QString border = enabled ? cssColor(withAlpha(colour, 0.30)) : cssColor(theme.scheme.surfaceVariant);
    setStyleSheet(u"QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; padding: 4px 10px; }"_s
                      .arg(cssColor(colour), background, border));
    m_refreshing = false;
}

GpsAccountsChip::GpsAccountsChip(QList<GpsAccount> accounts, SetEnabled setEnabled, QWidget* parent)
    : QPushButton(parent), m_accounts(std::move(accounts))
{
    setObjectName(u"gps-accounts-chip"_s);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setStyleSheet(u"QPushButton { border: none; background: transparent; padding: 0; }"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (!m_accounts.isEmpty()) {
        const GpsAccount first = m_accounts.first();
        // The callback and id are captured by value because the chip uses them long after this
        // constructor has returned.
        auto* chip = new GpsAccountChip(first, [setEnabled, id = first.id](bool enabled) { return setEnabled(id, enabled); }, this);
        chip->setMaximumWidth(kHeaderChipWidth);
        // The header's entry is the accounts dialog: a click on the account chip is the entry's.
        chip->setClickOpensMenu(false);
        // The inner chip takes the mouse click itself, so it is repeated on this button, which
        // then emits clicked.
        connect(chip, &QPushButton::clicked, this, &QPushButton::click);
        row->addWidget(chip);
    }
    // Three accounts give the chip and "+2", one gives the chip alone, none gives neither.
    if (m_accounts.size() >= 2) {
        auto* more = new GpsStatusPill(u"+"_s + QString::number(m_accounts.size() - 1), this);
        more->setObjectName(u"gps-accounts-chip-more"_s);
        // A click on the pill is the entry's.
        more->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(more);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate();
}

QSize GpsAccountsChip::sizeHint() const
{
    // QPushButton would work out its size from its own text and icon, which are both unset here.
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

void GpsAccountsChip::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void GpsAccountsChip::retranslate()
{
    const QString tip = AppStrings::of(this)(gpsSharedTexts::gpsAccounts);
    setToolTip(tip);
    // The button has no text of its own for a screen reader to announce.
    setAccessibleName(tip);
}

} // namespace quorvane
