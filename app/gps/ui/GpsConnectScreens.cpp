/*
 * Puts together the places where a GPS account is connected: a single sign-in page, an entry page
 * that first checks saved connections, a wizard for several providers, and a dialog; it also runs
 * the menu of the framed pages. Each builds on a GpsSignInForm, whose connected signal decides
 * what follows: the dashboard, the wizard's next round or the dialog's result. The entry page is
 * driven by the live state, and offers its form only when there is nothing to forward to. Menu
 * actions are coroutines that can wait on a dialog while the page goes away, so they hold the page
 * through a QPointer.
 */
#include "gps/ui/GpsConnectScreens.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/backend/BackendClient.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/sharing/ui/ShareTrackingDialog.h"
#include "gps/ui/GpsAccountsDialog.h"
#include "gps/ui/GpsConnectFrame.h"
#include "gps/ui/GpsFleetImportDialog.h"
#include "gps/ui/GpsFleetMatchReview.h"
#include "gps/ui/GpsGeofencingIntegrations.h"
#include "core/ui/MessageHost.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/GpsVehiclePicker.h"
#include "core/ui/FontSizes.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kConnectedTo{"Successfully connected to ", "Успешно свързване с "};
constexpr TextPair kOpenTracking{"Open GPS tracking", "Отвори GPS проследяването"};
constexpr TextPair kCheckingSaved{"Checking saved GPS connections…", "Проверка на запазените GPS връзки…"};
constexpr TextPair kAddTitle{"Add a GPS connection", "Добавяне на GPS връзка"};
constexpr TextPair kAddText{"Connect another provider or account. Your current connections stay active.",
    "Свържете друг доставчик или акаунт. Текущите връзки остават активни."};
constexpr TextPair kNothingImported{"No vehicles imported", "Няма импортирани превозни средства"};
// The spaces belong to the two halves, the number goes between them: 3 gives "Imported 3
// vehicle(s) to Fleet".
constexpr TextPair kImported{"Imported ", "Импортирани "};
constexpr TextPair kImportedEnd{" vehicle(s) to Fleet", " превозно средство/а в автопарка"};

const QString kDashboard = QStringLiteral("/gps/dashboard");

// Swallows Escape and the close request of a dialog while `busy` holds.
class BusyDialogGuard final : public QObject {
public:
    // The flag is shared with the code that sets it, so a change there counts from the next event
    // on without telling the guard.
    BusyDialogGuard(std::shared_ptr<bool> busy, QObject* parent) : QObject(parent), m_busy(std::move(busy)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event type is tested before the cast, which is valid for key events only. An Escape
        // consumed here never reaches QDialog, which would reject the dialog on it.
        if (*m_busy && (event->type() == QEvent::Close
                           || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<bool> m_busy;
};

// The add-connection dialog's own header, its texts set again when the language changes and its
// colours when the theme does (the form below keeps its own).
class AddConnectionTexts final : public QObject {
public:
    // Being a child of the dialog it is deleted with it, so the creator keeps no pointer. Both
    // setters run once here because the labels and the button arrive without text, colour or icon.
    AddConnectionTexts(QDialog* dialog, QLabel* title, QLabel* text, QToolButton* close)
        : QObject(dialog), m_dialog(dialog), m_title(title), m_text(text), m_close(close)
    {
        dialog->installEventFilter(this);
        apply();
        recolour();
    }

protected:
    // Only watches: the event goes on to the dialog in both cases.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::LanguageChange)
            apply();
        if (watched == m_dialog && event->type() == QEvent::PaletteChange)
            recolour();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const AppStrings& s = AppStrings::of(m_dialog);
        m_dialog->setWindowTitle(s(kAddTitle));
        m_title->setText(s(kAddTitle));
        m_text->setText(s(kAddText));
        m_close->setToolTip(s(commonTexts::close));
    }

    // The dialog can stay open across a switch of theme: the close icon and the line under the
    // title were drawn in the theme they were built in.
    void recolour()
    {
        const AppTheme& theme = themeOf(m_dialog);
        m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 20));
        setStyleSheetIfChanged(m_text, u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    }

    QDialog* m_dialog;
    QLabel* m_title;
    QLabel* m_text;
    QToolButton* m_close;
};

} // namespace

namespace {

// Goes to `location` in place of the current page.
void goTo(const PageContext& context, const QString& location)
{
    // A context without a navigate callback makes this do nothing.
    if (context.navigate)
        context.navigate(location, false);
}

// The frame around `content`, its menu running on the frame itself.
QWidget* framedPage(const PageContext& context, QWidget* content, bool showBack)
{
    GpsConnectPageFrame::Actions actions;
    // The callbacks are needed to construct the frame and also have to reach it, so they share a
    // holder that is filled after construction. As a QPointer it turns null when the frame is
    // deleted.
    auto page = std::make_shared<QPointer<QWidget>>();
    // Without an account container the menu callback stays empty, and the frame then creates no
    // menu button.
    if (ProviderContainer* account = context.account)
        actions.menu = [context, account, page](const QString& value) {
            if (*page)
                handleGpsPageMenuAction(page->data(), value, *account, [context](const QString& to) { goTo(context, to); });
        };
    // Leaving by the back action waits while a sign-in runs.
    actions.back = [context, page] {
        // The form is looked up at the moment of the click, anywhere below the frame, so the
        // content can be arranged freely. Without a form the page is left at once.
        const auto* form = *page ? page->data()->findChild<GpsSignInForm*>() : nullptr;
        if (!form || !form->busy())
            goTo(context, kDashboard);
    };
    // Created without a parent: the caller takes it over by putting it in a layout or returning
    // it.
    auto* frame = new GpsConnectPageFrame(content, showBack, std::move(actions), nullptr);
    *page = frame;
    return frame;
}

} // namespace

// A page with one form that goes to the dashboard after the first connection. `context.account`
// must be set, since the form is built on it. An empty `providers` means only `provider`: rangeGps
// with an empty list offers just rangeGps.
QWidget* makeGpsSignInScreen(const PageContext& context, GpsProvider provider, bool showBack, QList<GpsProvider> providers)
{
    GpsSignInForm::Options options;
    options.initialProvider = provider;
    options.providers = providers.isEmpty() ? QList<GpsProvider>{provider} : std::move(providers);
    options.prefillSaved = true;
    auto* form = new GpsSignInForm(*context.account, std::move(options));
    QObject::connect(form, &GpsSignInForm::connected, form, [context](const GpsAccount&) { goTo(context, kDashboard); });
    return framedPage(context, new GpsConnectLayout(form, nullptr), showBack);
}

// --- entry -----------------------------------------------------------------------------------------

GpsEntryScreen::GpsEntryScreen(ProviderContainer& account, const PageContext& context, GpsProvider provider, bool showBack,
    QWidget* parent)
    : QWidget(parent), m_context(context), m_provider(provider), m_showBack(showBack)
{
    setObjectName(u"gpsEntryScreen"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The waiting view, shown until update() decides to offer the sign-in form; both live in the
    // same column and take turns being visible.
    m_checking = new QWidget(this);
    m_checking->setObjectName(u"gpsEntryChecking"_s);
    auto* centre = new QVBoxLayout(m_checking);
    centre->addStretch(1);
    centre->addWidget(busyBar(u"gpsEntryProgress"_s, m_checking), 0, Qt::AlignHCenter);
    centre->addSpacing(16);
    m_checkingText = plainTextLabel(QString(), u"gpsEntryCheckingText"_s, m_checking);
    m_checkingText->setAlignment(Qt::AlignCenter);
    centre->addWidget(m_checkingText, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    m_column->addWidget(m_checking);

    m_controller = &account.read(gpsLiveControllerProvider);
    // The callback is empty because nothing is to be done on a change; the subscription is only
    // held as a member. Changes of the live state arrive through the next one.
    m_controllerHold = account.listen(gpsLiveControllerProvider, [] {});
    m_stateHold = account.listen(gpsLiveStateProvider, [this] { update(); });
    m_checkingText->setText(AppStrings::of(this)(kCheckingSaved));
    // The state may already be loaded, for which no notification need come, so it is evaluated
    // once by hand.
    update();
    // The first frame shows before the saved connections are checked.
    QTimer::singleShot(0, this, [this] {
        startOwnedTask(this, u"gpsEntryStart"_s, [c = m_controller] { return c->start(false); });
    });
}

GpsEntryScreen::~GpsEntryScreen() = default;

void GpsEntryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the waiting text is set here; the frame and layout of the sign-in page handle the
    // language change themselves.
    if (event->type() == QEvent::LanguageChange)
        m_checkingText->setText(AppStrings::of(this)(kCheckingSaved));
}

// Chooses between three outcomes at every change of the live state. Loaded with an account: go to
// the dashboard. Loaded without one, or failed: offer the sign-in form. Anything else: keep the
// waiting view.
void GpsEntryScreen::update()
{
    const AsyncValue<GpsLiveState>& state = m_controller->state();
    const GpsLiveState* live = m_controller->data();
    // Disabled accounts count as well: somebody whose only account is switched off still goes to
    // the dashboard and is not asked to sign in.
    const bool hasAccount = live && (!live->enabledAccounts.isEmpty() || !live->disabledAccounts.isEmpty());
    // Once offered, the sign-in's own connection leads to the dashboard.
    if (live && live->initialLoadDone && hasAccount && !m_forwardScheduled && !m_flow) {
        // Set before the timer so that further state changes schedule no second navigation. It
        // also keeps `offer` false below, so the form does not flash up while the page is being
        // left.
        m_forwardScheduled = true;
        QPointer<GpsEntryScreen> self(this);
        // Put off to the event loop because update() also runs in the constructor, where the page
        // is not visible yet and would fail the test below.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                goTo(self->m_context, kDashboard);
        });
    }
    // An error is enough, even without any data: a failed check must not leave the user at the
    // progress bar.
    const bool offer = !m_forwardScheduled && (state.hasError() || (live && live->initialLoadDone));
    // Built once and afterwards only shown or hidden, so what was typed survives a state change
    // that takes the offer back for a while.
    if (offer && !m_flow) {
        m_flow = makeGpsSignInScreen(m_context, m_provider, m_showBack,
            {GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag});
        m_flow->setParent(this);
        m_column->addWidget(m_flow);
    }
    if (m_flow)
        m_flow->setVisible(offer);
    m_checking->setVisible(!offer);
}

// --- wizard ----------------------------------------------------------------------------------------

GpsConnectionWizardScreen::GpsConnectionWizardScreen(const PageContext& context, QStringList providerLabels, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(u"gpsConnectionWizard"_s);
    // Walks the known providers, not the labels, so the order is fixed, repeated labels count once
    // and unknown ones are ignored. The labels of eurowag and rangeGps, in that order, give
    // rangeGps first and then eurowag.
    for (GpsProvider provider : {GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag})
        if (providerLabels.contains(gpsProviderDisplayName(provider)))
            m_selected.append(provider);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void GpsConnectionWizardScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // There are success lines only after the first connection of a wizard with several providers.
    if (event->type() == QEvent::LanguageChange && m_success)
        setSuccessTexts();
}

// Line i belongs to m_connected[i]. rebuild() creates one label per connected account, and
// findChildren returns them in the order of creation.
void GpsConnectionWizardScreen::setSuccessTexts()
{
    const AppStrings& s = AppStrings::of(this);
    const QList<QLabel*> lines = m_success->findChildren<QLabel*>(u"gpsWizardConnected"_s, Qt::FindDirectChildrenOnly);
    // Both bounds are needed: an account is appended to m_connected before the queued rebuild()
    // adds its line, and a language change can come in between.
    for (qsizetype i = 0; i < lines.size() && i < m_connected.size(); ++i)
        lines[i]->setText(s(kConnectedTo) + gpsProviderDisplayName(m_connected[i].provider));
    if (auto* open = m_success->findChild<QPushButton*>(u"gpsWizardOpenTracking"_s, Qt::FindDirectChildrenOnly))
        open->setText(s(kOpenTracking));
}

// Replaces the whole page with the one for the current progress. Runs in the constructor and again
// after each connection that leaves providers to do.
void GpsConnectionWizardScreen::rebuild()
{
    if (m_page) {
        // Hidden at once so that the old and new page are never seen together; the deletion waits
        // for the event loop, in case events for the old widgets are still pending.
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    // With one provider there is no progress to show, so the plain sign-in page serves; with none
    // recognised it starts at rangeGps.
    if (m_selected.size() < 2) {
        m_page = makeGpsSignInScreen(m_context, m_selected.isEmpty() ? GpsProvider::rangeGps : m_selected.constFirst(), true);
        m_column->addWidget(m_page);
        return;
    }
    QList<GpsProvider> remaining;
    for (GpsProvider provider : std::as_const(m_selected)) {
        // A provider is done as soon as one connected account has it. With all three selected and
        // rangeGps connected, advanceGps and eurowag remain.
        const bool done = std::any_of(m_connected.cbegin(), m_connected.cend(),
            [provider](const GpsAccount& a) { return a.provider == provider; });
        if (!done)
            remaining.append(provider);
    }
    QWidget* success = nullptr;
    if (!m_connected.isEmpty()) {
        // Has no parent yet; the GpsConnectLayout built below takes it over as the part under the
        // introduction.
        success = new QWidget();
        success->setObjectName(u"gpsWizardSuccess"_s);
        auto* lines = new QVBoxLayout(success);
        // The labels stay empty here, setSuccessTexts() fills them, so that a language change can
        // use the same path.
        for (qsizetype i = 0; i < m_connected.size(); ++i)
            lines->addWidget(plainTextLabel(QString(), u"gpsWizardConnected"_s, success));
        auto* open = new QPushButton(success);
        open->setObjectName(u"gpsWizardOpenTracking"_s);
        open->setIcon(materialIconOf(materialIcon::arrowForward, themeOf(this).scheme.primary, 18));
        connect(open, &QPushButton::clicked, this, [this] { goTo(m_context, kDashboard); });
        lines->addWidget(open);
    }
    m_success = success;
    if (m_success)
        setSuccessTexts();
    GpsSignInForm::Options options;
    options.initialProvider = remaining.isEmpty() ? m_selected.constFirst() : remaining.constFirst();
    options.providers = remaining;
    options.prefillSaved = true;
    // Counted for this form and captured by value, since the lambda needs the number from before
    // its own connection.
    const int left = int(remaining.size());
    auto* form = new GpsSignInForm(*m_context.account, std::move(options));
    connect(form, &GpsSignInForm::connected, this, [this, left](const GpsAccount& account) {
        // The form just finished was for the last open provider. From three selected, the first
        // two connections see 3 and 2 and rebuild, the third sees 1 and leaves without being
        // appended.
        if (left == 1) {
            goTo(m_context, kDashboard);
            return;
        }
        m_connected.append(account);
        // After the form's own signal has returned.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    m_page = framedPage(m_context, new GpsConnectLayout(form, success), true);
    m_column->addWidget(m_page);
}

// --- add-connection dialog -------------------------------------------------------------------------

QCoro::Task<std::optional<GpsAccount>> showAddGpsConnectionDialog(QWidget* context, ProviderContainer& account)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"gpsAddConnectionDialog"_s);
    auto* header = new QWidget(dialog);
    auto* headerRow = new QHBoxLayout(header);
    auto* texts = new QVBoxLayout();
    QLabel* title = plainTextLabel(QString(), u"gpsAddConnectionTitle"_s, header);
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.3);
    title->setFont(bold);
    texts->addWidget(title);
    QLabel* text = plainTextLabel(QString(), u"gpsAddConnectionText"_s, header);
    text->setWordWrap(true);
    texts->addWidget(text);
    headerRow->addLayout(texts, 1);
    auto* close = new QToolButton(header);
    close->setObjectName(u"gpsAddConnectionClose"_s);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    // Not stored: the dialog owns it, and it fills the three widgets passed in.
    new AddConnectionTexts(dialog, title, text, close);
    headerRow->addWidget(close, 0, Qt::AlignTop);
    // Stays empty unless the form reports a connection, so every way of cancelling returns
    // nullopt. Being shared, it does not depend on the dialog's lifetime.
    auto result = std::make_shared<std::optional<GpsAccount>>();
    auto busy = std::make_shared<bool>(false);
    GpsSignInForm::Options options;
    // An additional account is to be entered here, so the form does not start with saved data as
    // the pages' forms do.
    options.prefillSaved = false;
    // The header is handed to the form to be placed, which is why it is not added to the dialog's
    // own column below.
    options.header = header;
    options.cancellable = true;
    auto* form = new GpsSignInForm(account, std::move(options), dialog);
    QObject::connect(form, &GpsSignInForm::connected, dialog, [dialog, result](const GpsAccount& account) {
        *result = account;
        dialog->accept();
    });
    QObject::connect(form, &GpsSignInForm::cancelled, dialog, &QDialog::reject);
    // One signal drives both locks: the close button is greyed out, and the flag tells the
    // BusyDialogGuard installed below.
    QObject::connect(form, &GpsSignInForm::busyChanged, dialog, [close, busy](bool value) {
        *busy = value;
        close->setEnabled(!value);
    });
    // Neither Escape nor the window's close ends a running sign-in.
    dialog->installEventFilter(new BusyDialogGuard(busy, dialog));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(form);
    dialog->setMaximumWidth(560);
    dialog->resize(540, 640);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    // Deleted from the event loop, not on the spot, because the coroutine may have been resumed
    // from within the dialog's own signal.
    dialog->deleteLater();
    co_return *result;
}

// Returns nullopt when the dialog ended without a result and a number, possibly 0, when an import
// ran; the menu action shows a message only for a number.
QCoro::Task<std::optional<int>> showImportToFleetDialog(QWidget* context, ProviderContainer& account)
{
    TrucksRepository* trucks = &account.read(trucksRepositoryProvider);
    // The vehicles are those of the live state at opening. Both callbacks keep a plain pointer to
    // the repository, so it has to stay alive as long as the dialog.
    auto* dialog = new GpsFleetImportDialog(account.read(gpsLiveStateProvider).vehicles,
        [trucks](QString plate) { return trucks->plateExists(std::move(plate)); },
        [trucks](VehicleValues values) { return trucks->createTruck(std::move(values)); }, context);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    std::optional<int> created;
    // Must be read before the dialog is deleted.
    if (dialog->result())
        created = dialog->result()->created;
    delete dialog;
    co_return created;
}

// --- the GPS pages' menu ---------------------------------------------------------------------------

void handleGpsPageMenuAction(QWidget* page, const QString& value, ProviderContainer& account,
    std::function<void(const QString& location)> go)
{
    // The tasks below run on after this call has returned, so they capture the container's
    // address; the container has to outlive them.
    ProviderContainer* container = &account;
    const QPointer<QWidget> shown(page);
    // The values are the ones GpsConnectPageFrame gives its menu entries. Each branch starts a
    // task owned by the page, and an unknown value does nothing.
    if (value == u"accounts"_s) {
        startOwnedTask(page, u"gpsAccountsDialog"_s, [shown, container, go]() -> QCoro::Task<void> {
            GpsLiveController& controller = container->read(gpsLiveControllerProvider);
            auto showing = showGpsAccountsDialog(shown.data(), controller, true,
                [shown, container]() -> QCoro::Task<void> {
                    // Adding runs after the accounts dialog has closed, by which time the page may
                    // be gone.
                    if (!shown)
                        co_return;
                    auto adding = showAddGpsConnectionDialog(shown.data(), *container);
                    co_await std::move(adding);
                },
                [go](bool noneLeft, bool all) {
                    // Without accounts the page has nothing left to show, so the start of the GPS
                    // pages is opened. Disconnecting one of two accounts gives false for both and
                    // stays here.
                    if ((noneLeft || all) && go)
                        go(QStringLiteral("/gps"));
                });
            co_await std::move(showing);
        });
    } else if (value == u"integrations"_s) {
        startOwnedTask(page, u"gpsGeofencingIntegrations"_s, [shown, container]() -> QCoro::Task<void> {
            auto showing = showGeofencingIntegrationsDialog(shown.data(), *container);
            co_await std::move(showing);
        });
    } else if (value == u"review"_s) {
        startOwnedTask(page, u"gpsFleetMatchReview"_s, [shown, container]() -> QCoro::Task<void> {
            auto reviewing = showGpsFleetMatchReview(shown.data(), *container);
            co_await std::move(reviewing);
        });
    } else if (value == u"import"_s) {
        startOwnedTask(page, u"gpsImportToFleet"_s, [shown, container]() -> QCoro::Task<void> {
            auto importing = showImportToFleetDialog(shown.data(), *container);
            const std::optional<int> created = co_await std::move(importing);
            // Looked up only after the wait, since the page can disappear while the dialog is
            // open; then there is nowhere to show a message.
            MessageHost* host = shown ? MessageHost::of(shown.data()) : nullptr;
            if (!created || !host)
                co_return;
            const AppStrings& s = AppStrings::of(shown.data());
            // 0 means the import ran but created nothing, which is reported; a dialog closed
            // without a result ended above in silence.
            if (*created < 1)
                host->showMessage(s(kNothingImported), MessageHost::Tone::floating);
            else
                host->showMessage(s(kImported) + QString::number(*created) + s(kImportedEnd), MessageHost::Tone::success);
        });
    } else if (value == u"share"_s) {
        // A live vehicle is chosen, then its location shared.
        startOwnedTask(page, u"gpsShareLocation"_s, [shown, container]() -> QCoro::Task<void> {
            auto picking = showGpsVehiclePickerDialog(shown.data(), std::nullopt, container->read(gpsLiveStateProvider).vehicles);
            const std::optional<GpsVehicle> vehicle = co_await std::move(picking);
            // Ends here when no vehicle was picked, or when the page that would carry the second
            // dialog no longer exists.
            if (!vehicle || !shown)
                co_return;
            auto sharing = showShareTrackingDialog(shown.data(), *container, *vehicle);
            co_await std::move(sharing);
        });
    } else if (value == u"logout"_s) {
        startOwnedTask(page, u"gpsDisconnectAll"_s, [shown, container, go]() -> QCoro::Task<void> {
            // Goes straight to the controller without opening the accounts dialog. If
            // disconnecting throws, the lines after the wait are skipped and the page stays where
            // it is.
            auto disconnecting = container->read(gpsLiveControllerProvider).disconnectAllAccounts();
            co_await std::move(disconnecting);
            if (shown && go)
                go(QStringLiteral("/gps"));
        });
    }
}

} // namespace quorvane
