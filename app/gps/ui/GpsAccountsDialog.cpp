/*
 * Shows the GPS accounts in a dialog and carries out what is picked there. showGpsAccountsDialog
 * takes the accounts from the controller, opens the dialog and waits for it to close. Switching an
 * account on or off runs inside its GpsAccountRow while the dialog stays open. The other actions
 * are only stored by closeThen and run once the dialog has been closed and deleted.
 * ControllerAccountActions hands both kinds to the controller, and its flags tell
 * showGpsAccountsDialog afterwards what was run.
 */
#include "gps/ui/GpsAccountsDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/live/GpsLiveController.h"
#include "gps/ui/GpsUiTexts.h"
#include "core/ui/FontSizes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kDescription{"Manage connected accounts, including multiple accounts from the same provider.",
    "Управлявайте свързаните акаунти, включително няколко акаунта при един доставчик."};
constexpr TextPair kEmpty{"No GPS connections yet.", "Все още няма GPS връзки."};
constexpr TextPair kDisconnect{"Disconnect", "Прекъсни"};
constexpr TextPair kForget{"Forget saved account", "Забрави запазения акаунт"};

} // namespace

// Waits in the menu's own event loop and returns the state wanted: for an enabled account the
// entry reads "disable" and choosing it returns false. Dismissing the menu makes exec return null,
// which differs from the entry and gives nullopt.
std::optional<bool> showGpsAccountToggleMenu(QWidget* parent, bool enabled, const QPoint& globalPosition)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    QMenu menu(parent);
    menu.setObjectName(u"gpsAccountToggleMenu"_s);
    QAction* entry = menu.addAction(materialIconOf(enabled ? materialIcon::pauseCircle : materialIcon::playCircle,
                                        theme.scheme.onSurface, 18),
        s(enabled ? kGpsDisable : kGpsEnable));
    if (menu.exec(globalPosition) != entry)
        return std::nullopt;
    return !enabled;
}

// m_enabled starts from the account's flag and is then the row's own record of the state:
// setEnabledTo updates it after a successful change, while m_account stays as it was passed in.
GpsAccountRow::GpsAccountRow(GpsAccount account, std::function<void()> onDisconnect, std::function<void()> onForget,
    SetEnabled onSetEnabled, QWidget* parent)
    : QFrame(parent), m_account(std::move(account)), m_setEnabled(std::move(onSetEnabled)), m_enabled(m_account.isEnabled)
{
    setObjectName(u"gps-account-row-"_s + m_account.id);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    auto* first = new QHBoxLayout();
    m_icon = plainTextLabel(this);
    m_icon->setFixedSize(24, 24);
    first->addWidget(m_icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    m_title = plainTextLabel(m_account.label, u"gpsAccountLabel"_s, this);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    texts->addWidget(m_title);
    m_subtitle = plainTextLabel(gpsProviderDisplayName(m_account.provider) + u" • "_s + m_account.username, u"gpsAccountSubtitle"_s, this);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    first->addLayout(texts, 1);
    column->addLayout(first);
    m_disabledTag = plainTextLabel(QString(), u"gpsAccountDisabled"_s, this);
    column->addWidget(m_disabledTag);
    auto* actions = new QHBoxLayout();
    // Without a callback the row has no toggle button, and openToggleMenu refuses as well, so
    // neither way of switching is offered.
    if (m_setEnabled) {
        m_toggle = new QPushButton(this);
        m_toggle->setObjectName(u"gps-toggle-"_s + m_account.id);
        // m_enabled is read when the click comes, so the same button disables first and enables
        // the next time.
        connect(m_toggle, &QPushButton::clicked, this, [this] { setEnabledTo(!m_enabled); });
        actions->addWidget(m_toggle);
    }
    m_disconnect = new QPushButton(this);
    m_disconnect->setObjectName(u"gps-disconnect-"_s + m_account.id);
    connect(m_disconnect, &QPushButton::clicked, this, [onDisconnect] {
        if (onDisconnect)
            onDisconnect();
    });
    actions->addWidget(m_disconnect);
    m_more = new QToolButton(this);
    m_more->setObjectName(u"gps-account-more-"_s + m_account.id);
    m_more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_more);
    // The text is filled in by refresh, which finds this entry as the menu's first action; an
    // entry added before it would get the "forget" text instead.
    QAction* forget = menu->addAction(QString());
    forget->setData(u"forget"_s);
    forget->setObjectName(u"forget"_s);
    connect(forget, &QAction::triggered, this, [onForget] {
        if (onForget)
            onForget();
    });
    m_more->setMenu(menu);
    actions->addWidget(m_more);
    actions->addStretch(1);
    column->addLayout(actions);
    m_errorLabel = plainTextLabel(QString(), u"gpsAccountError"_s, this);
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);
    // Long press: a left press held for 500 ms opens the same menu as a right click, at the point
    // where the press began.
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    connect(m_hold, &QTimer::timeout, this, [this] { openToggleMenu(m_holdAt); });
    refresh();
}

void GpsAccountRow::setEnabledTo(bool enabled)
{
    // One change at a time: a second request during a running one is dropped, not queued.
    if (m_busy)
        return;
    m_busy = true;
    // The error of an earlier attempt disappears as soon as a new one starts.
    m_error.clear();
    refresh();
    // The task holds a guarded pointer and its own copy of the callback, because closing the
    // dialog deletes the row while an update may still be running.
    startOwnedTask(this, u"gpsAccountSetEnabled"_s, [self = QPointer<GpsAccountRow>(this), enabled,
                                                      update = m_setEnabled]() -> QCoro::Task<void> {
        bool failed = false;
        // The call and the await are both inside the try, so a callback that throws at once counts
        // as a failure just like one whose task fails later.
        try {
            if (update) {
                auto updating = update(enabled);
                co_await std::move(updating);
            }
        } catch (...) {
            // The reason stays out of the row: the fixed text says what to do.
            failed = true;
        }
        // This comes before the first use of a member; with the row gone the result has nowhere to
        // go.
        if (!self)
            co_return;
        // After a failure m_enabled keeps its old value, so the button offers the same change
        // again. On success it takes the requested value: a row switched off now offers "enable".
        if (failed)
            self->m_error = AppStrings::of(self.data())(kGpsAccountUpdateFailed);
        else
            self->m_enabled = enabled;
        // Cleared before refresh, which would otherwise leave the buttons disabled and the dots on
        // the toggle.
        self->m_busy = false;
        self->refresh();
    });
}

void GpsAccountRow::contextMenuEvent(QContextMenuEvent* event)
{
    openToggleMenu(event->globalPos());
}

void GpsAccountRow::openToggleMenu(const QPoint& globalPosition)
{
    if (!m_setEnabled || m_busy)
        return;
    // The menu runs an event loop of its own in which the row can be deleted, so the pointer is
    // tested before the choice is passed on. setEnabledTo checks m_busy again, since an update may
    // have started meanwhile.
    const QPointer<GpsAccountRow> self(this);
    const std::optional<bool> chosen = showGpsAccountToggleMenu(this, m_enabled, globalPosition);
    if (self && chosen)
        setEnabledTo(*chosen);
}

void GpsAccountRow::mousePressEvent(QMouseEvent* event)
{
    // The buttons keep their own presses, so a hold starts on the rest of the row. It is not
    // started when openToggleMenu would refuse anyway.
    if (event->button() == Qt::LeftButton && m_setEnabled && !m_busy) {
        // Global coordinates suit both uses: the menu needs them, and mouseMoveEvent compares them
        // with the pointer's global position.
        m_holdAt = event->globalPosition().toPoint();
        m_hold->start();
    }
    QFrame::mousePressEvent(event);
}

void GpsAccountRow::mouseMoveEvent(QMouseEvent* event)
{
    // A press that wanders is not a hold. With a start drag distance of 10, a move of 6 across and
    // 5 down (11) cancels it, while 6 and 4 (10) does not.
    if (m_hold->isActive() && (event->globalPosition().toPoint() - m_holdAt).manhattanLength() > QApplication::startDragDistance())
        m_hold->stop();
    QFrame::mouseMoveEvent(event);
}

void GpsAccountRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go before the 500 ms are over cancels the menu; stopping a timer that is not running
    // does nothing.
    m_hold->stop();
    QFrame::mouseReleaseEvent(event);
}

void GpsAccountRow::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // m_errorLabel is the last widget the constructor makes that refresh uses, so once it is set,
    // the others exist too. m_restyling keeps the style sheets set by refresh from leading back in
    // here through a palette change.
    if (m_restyling || !m_errorLabel || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    m_restyling = true;
    // m_error holds finished text, not a key, so a message on display must be fetched again to
    // appear in the new language.
    if (!m_error.isEmpty())
        m_error = AppStrings::of(this)(kGpsAccountUpdateFailed);
    refresh();
    m_restyling = false;
}

// Derives the row's look from m_enabled, m_busy and m_error alone; code that changes one of them
// has to call this afterwards.
void GpsAccountRow::refresh()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    m_icon->setPixmap(materialIconOf(m_enabled ? materialIcon::accountCircle : materialIcon::pauseCircle,
        m_enabled ? theme.scheme.primary : muted, 24)
                          .pixmap(24, 24));
    m_title->setStyleSheet(m_enabled ? QString() : u"color: %1;"_s.arg(muted.name()));
    m_subtitle->setStyleSheet(u"color: %1;"_s.arg(muted.name()));
    // The selector names this very frame, so the labels and buttons inside it do not take on the
    // grey background. The rule relies on the object name set in the constructor.
    setStyleSheet(m_enabled ? QString()
                            : u"QFrame#%1 { background: %2; border-radius: 8px; }"_s.arg(objectName(),
                                  theme.scheme.surfaceVariant.name()));
    setLabelText(m_disabledTag, s(gpsSharedTexts::disabled));
    m_disabledTag->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(muted.name()));
    m_disabledTag->setVisible(!m_enabled);
    if (m_toggle) {
        m_toggle->setText(s(m_enabled ? kGpsDisable : kGpsEnable));
        m_toggle->setIcon(m_busy ? QIcon() : materialIconOf(m_enabled ? materialIcon::pauseCircle : materialIcon::playCircle,
                                                     theme.scheme.primary, 18));
        // The dots are added to the text set just above, so repeated calls while busy do not pile
        // them up.
        if (m_busy)
            m_toggle->setText(m_toggle->text() + u" …"_s);
        m_toggle->setEnabled(!m_busy);
    }
    m_disconnect->setText(s(kDisconnect));
    m_disconnect->setIcon(materialIconOf(materialIcon::linkOff, theme.scheme.primary, 18));
    m_disconnect->setEnabled(!m_busy);
    m_more->setToolTip(s(commonTexts::more));
    m_more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 18));
    m_more->setEnabled(!m_busy);
    m_more->menu()->actions().constFirst()->setText(s(kForget));
    setLabelText(m_errorLabel, m_error);
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
    m_errorLabel->setVisible(!m_error.isEmpty());
}

// The actions are held by reference and must outlive the dialog, and also the closing action taken
// from it, which points to them.
GpsAccountsDialog::GpsAccountsDialog(QList<GpsAccount> accounts, GpsAccountActions& actions, QWidget* parent)
    : QDialog(parent), m_accounts(std::move(accounts)), m_actions(actions)
{
    setObjectName(u"gpsAccountsDialog"_s);
    auto* outer = new QVBoxLayout(this);
    m_outer = outer;
    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header = header;
    auto* titleBlock = new QVBoxLayout();
    auto* titleLine = new QHBoxLayout();
    m_title = plainTextLabel(QString(), u"gpsAccountsTitle"_s, this);
    QFont titleFont = m_title->font();
    titleFont = scaledBy(titleFont, 1.3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    titleLine->addWidget(m_title);
    // With no accounts there is nothing to disconnect: m_more stays null, and retranslate has to
    // test for that.
    if (!m_accounts.isEmpty()) {
        m_more = new QToolButton(this);
        m_more->setObjectName(u"gps-connections-more"_s);
        m_more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_more);
        QAction* all = menu->addAction(QString());
        all->setData(u"disconnect-all"_s);
        all->setObjectName(u"disconnect-all"_s);
        // The stored action captures the actions object and not the dialog, because it runs after
        // the dialog has been deleted.
        connect(all, &QAction::triggered, this, [this] { closeThen([actions = &m_actions] { return actions->disconnectAll(); }); });
        m_more->setMenu(menu);
        titleLine->addWidget(m_more);
    }
    titleLine->addStretch(1);
    titleBlock->addLayout(titleLine);
    m_description = plainTextLabel(QString(), u"gpsAccountsDescription"_s, this);
    m_description->setWordWrap(true);
    titleBlock->addWidget(m_description);
    header->addLayout(titleBlock, 1);
    m_add = new QPushButton(this);
    m_add->setObjectName(u"gps-accounts-add"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { closeThen([actions = &m_actions] { return actions->addConnection(); }); });
    header->addWidget(m_add, 0, Qt::AlignTop);
    outer->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    m_empty = plainTextLabel(QString(), u"gpsAccountsEmpty"_s, body);
    // Decided once: the dialog keeps the list it was given and does not add or remove rows while
    // open.
    m_empty->setVisible(m_accounts.isEmpty());
    rows->addWidget(m_empty);
    for (const GpsAccount& account : std::as_const(m_accounts)) {
        const QString id = account.id;
        // Left empty when switches are not offered, which makes the row leave out its toggle and
        // menu.
        GpsAccountRow::SetEnabled setEnabled;
        if (m_actions.offersSwitches())
            setEnabled = [actions = &m_actions, id](bool enabled) { return actions->setAccountEnabled(id, enabled); };
        auto* row = new GpsAccountRow(
            account,
            [this, id] {
                closeThen([actions = &m_actions, id] { return actions->disconnectAccount(id); });
            },
            [this, id] {
                closeThen([actions = &m_actions, id] { return actions->forgetAccount(id); });
            },
            std::move(setEnabled), body);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    outer->addWidget(horizontalRule(this));
    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(u"gpsAccountsClose"_s);
    m_close->setFlat(true);
    // Rejecting leaves no action to run, so showGpsAccountsDialog stops after deleting the dialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_close);
    outer->addLayout(footer);
    resize(560, 520);
    setMaximumWidth(640);
    retranslate();
    applyHeaderWidth();
}

void GpsAccountsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    applyHeaderWidth();
}

void GpsAccountsDialog::applyHeaderWidth()
{
    const QMargins margins = m_outer->contentsMargins();
    // The header turns vertical below 460 px of usable width. With side margins of 11, a dialog
    // 560 wide has 538 and keeps the button beside the title; one 470 wide has 448 and puts it
    // underneath.
    const bool narrow = width() - margins.left() - margins.right() < 460;
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Resizing sends many events; the layout is touched only when the limit is crossed.
    if (m_header->direction() == direction)
        return;
    m_header->setDirection(direction);
    // An aligned widget keeps its preferred size, so in the narrow form the alignment is dropped
    // and the button, now expanding, fills the line.
    m_header->setAlignment(m_add, narrow ? Qt::Alignment() : Qt::AlignTop);
    m_add->setSizePolicy(narrow ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GpsAccountsDialog::closeThen(std::function<QCoro::Task<void>()> action)
{
    // Stored before accept, which ends the wait in showGpsAccountsDialog; the action is read from
    // there.
    m_closingAction = std::move(action);
    accept();
}

void GpsAccountsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_close is the last widget made that retranslate uses, so this test covers the earlier ones
    // during construction. The rows handle their own change events.
    if (m_close && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void GpsAccountsDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setWindowTitle(s(gpsSharedTexts::gpsAccounts));
    setLabelText(m_title, s(gpsSharedTexts::gpsAccounts));
    setLabelText(m_description, s(kDescription));
    m_description->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    setLabelText(m_empty, s(kEmpty));
    if (m_more) {
        m_more->setToolTip(s(commonTexts::more));
        m_more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 18));
        m_more->menu()->actions().constFirst()->setText(s(kGpsDisconnectAll));
    }
    m_add->setText(s(gpsSharedTexts::addGps));
    m_add->setIcon(materialIconOf(materialIcon::add, theme.scheme.primary, 18));
    m_close->setText(s(commonTexts::close));
}

namespace {

// The dialog's actions on the live controller; remembers which one closed the dialog.
class ControllerAccountActions final : public GpsAccountActions {
public:
    ControllerAccountActions(GpsLiveController& controller, bool switches, std::function<QCoro::Task<void>()> add)
        : m_controller(controller), m_switches(switches), m_add(std::move(add))
    {
    }
    QCoro::Task<void> disconnectAccount(QString accountId) override { return m_controller.disconnectAccount(std::move(accountId)); }
    QCoro::Task<void> forgetAccount(QString accountId) override { return m_controller.forgetAccount(std::move(accountId)); }
    QCoro::Task<void> disconnectAll() override
    {
        // The flag records that the action was asked for, whether or not the controller then
        // succeeds.
        disconnectedAll = true;
        return m_controller.disconnectAllAccounts();
    }
    QCoro::Task<void> addConnection() override
    {
        adding = true;
        // Without a callback the task simply finishes, but adding is set all the same and keeps
        // afterLeave from being called.
        if (m_add) {
            auto running = m_add();
            co_await std::move(running);
        }
    }
    bool offersSwitches() const override { return m_switches; }
    QCoro::Task<void> setAccountEnabled(QString accountId, bool enabled) override
    {
        return m_controller.setAccountEnabled(std::move(accountId), enabled);
    }

    bool disconnectedAll = false;
    bool adding = false;

private:
    GpsLiveController& m_controller;
    bool m_switches;
    std::function<QCoro::Task<void>()> m_add;
};

} // namespace

QCoro::Task<void> showGpsAccountsDialog(QWidget* context, GpsLiveController& controller, bool withSwitches,
    std::function<QCoro::Task<void>()> onAdd, std::function<void(bool noAccountLeft, bool disconnectedAll)> afterLeave)
{
    const QPointer<QWidget> shown(context);
    QList<GpsAccount> accounts;
    // The accounts are copied once, enabled ones first; without a state the dialog opens empty.
    // Disabled accounts are listed only when they can be switched on again.
    if (const GpsLiveState* state = controller.data()) {
        accounts = state->enabledAccounts;
        if (withSwitches)
            accounts.append(state->disabledAccounts);
    }
    // Lives in this coroutine until its end, which keeps it valid for the dialog and for the
    // action run after it.
    ControllerAccountActions actions(controller, withSwitches, std::move(onAdd));
    auto* dialog = new GpsAccountsDialog(accounts, actions, context);
    auto opening = openAndAwait(dialog);
    const int result = co_await std::move(opening);
    // Copied out first, since the stored function is a member of the dialog and goes with it.
    std::function<QCoro::Task<void>()> action = dialog->closingAction();
    // The rows' updates still running end with the dialog: their results are dropped.
    delete dialog;
    if (result != QDialog::Accepted || !action)
        co_return;
    auto running = action();
    // An exception from the action passes on to the caller, and afterLeave is then not called.
    co_await std::move(running);
    // The widget may have gone while the dialog or the action was running, and then there is
    // nobody to tell.
    if (!shown || !afterLeave || actions.adding)
        co_return;
    // The state is fetched again because the action may have changed it. Disabled accounts count
    // even when the dialog did not list them: disconnecting the last enabled account with one
    // disabled left reports false.
    const GpsLiveState* state = controller.data();
    const bool noneLeft = !state || (state->enabledAccounts.isEmpty() && state->disabledAccounts.isEmpty());
    afterLeave(noneLeft, actions.disconnectedAll);
}

} // namespace quorvane
