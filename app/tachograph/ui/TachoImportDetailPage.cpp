/*
 * Shows one tachograph import as a page that is loading, failed or loaded, and lets a manager
 * delete it. The constructor creates the widgets once and connects their sources; after that
 * rebuild() alone decides which of them are visible and what they say, from the controller's
 * current state. Changes of that state, the company member, the live imports, the workers and the
 * language all lead to rebuild(). The title comes from tachoImportIdentity(), which picks whose
 * name counts, and tachoImportTitle(), which turns it into text. A confirmed and successful
 * deletion ends in leave(), as do the back buttons.
 */
#include "tachograph/ui/TachoImportDetailPage.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppRouter.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "tachograph/api/TachoLinkForms.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoImportDetailView.h"
#include "tachograph/ui/TachoImportLinkPanel.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/import/TachoImportDetail.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/data/TachoRepository.h"
#include "domain/workers/Worker.h"
#include "tachograph/data/TachoLinks.h"
#include "people/api/PeopleProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace tachoImportDetailPageTexts {
constexpr TextPair loading{"Loading tachograph data...", "Зареждане на данните от тахографа..."};
// Stands in the title both while loading and after a failure, when there is no loaded identity to
// name.
constexpr TextPair noIdentity{"Tachograph Data", "Данни от тахографа"};
constexpr TextPair backToList{"Back to Tachograph", "Назад към тахографа"};
constexpr TextPair confirmMessage{"The import and all its tachograph data will be removed.",
    "Импортът и всички негови тахографски данни ще бъдат премахнати."};
constexpr TextPair deleteFailed{"The import could not be deleted.", "Импортът не можа да бъде изтрит."};
} // namespace tachoImportDetailPageTexts

QString tachoImportTitle(const TachoDriver& driver, const AppStrings& strings)
{
    // A vehicle unit is recognised by its card number prefix, and the three characters of the
    // prefix are dropped: "VU_AB1234" becomes "AB1234". This returns before the driver's names are
    // looked at.
    if (driver.cardNumber.startsWith(u"VU_"))
        return driver.cardNumber.mid(3);
    QStringList parts;
    if (driver.firstName && !driver.firstName->trimmed().isEmpty())
        parts << driver.firstName->trimmed();
    if (driver.lastName && !driver.lastName->trimmed().isEmpty())
        parts << driver.lastName->trimmed();
    // A card number alone, a provider placeholder or no name at all is no name.
    return tachoDisplayNameOr(parts.isEmpty() ? driver.cardNumber : parts.join(u' '), strings(tachographSharedTexts::unknownDriver));
}

// Picks the identity by precedence: a vehicle unit stays as loaded, then comes the name of the
// linked worker, then the record's own name for certain source types, and last what the file says.
// `record` may be null, which leaves the loaded identity. Changes are made to a copy, so the other
// fields, such as the card number, stay as loaded.
TachoDriver tachoImportIdentity(const TachoDriver& loaded, const TachoImportRecord* record, const QList<Worker>& workers)
{
    if (isTachoVehicleUnit(loaded))
        return loaded;
    if (record && record->workerId) {
        for (const Worker& worker : workers) {
            // A linked worker with a blank name is skipped like a worker who does not match, so
            // the choice falls through to the record's or the file's name.
            if (worker.id != *record->workerId || worker.name.trimmed().isEmpty())
                continue;
            TachoDriver named = loaded;
            named.firstName = worker.name;
            // The worker's whole name sits in firstName, so the file's last name has to go.
            // Otherwise tachoImportTitle() would join both, and worker "A B" over a file with last
            // name "C" would read "A B C".
            named.lastName.reset();
            return named;
        }
    }
    static const QStringList providers = {QStringLiteral("range_gps"), QStringLiteral("advance_gps"), QStringLiteral("eurowag")};
    // The record's name counts only when something is left of it after cleaning. Both name fields
    // are then replaced together, so a name from the file is not mixed with one from the record.
    if (record && providers.contains(record->sourceType) && !cleanTachoDisplayName(tachoImportDisplayName(*record)).isEmpty()) {
        TachoDriver named = loaded;
        named.firstName = record->driverFirstName;
        named.lastName = record->driverLastName;
        return named;
    }
    return loaded;
}

// Without an account or an import id no controller and no view are created. rebuild() then works
// from the initial state, and the page shows the loading text and the grey blocks.
TachoImportDetailPage::TachoImportDetailPage(const PageContext& context, QString importId, QWidget* parent)
    : QWidget(parent), m_context(context), m_importId(std::move(importId))
{
    setObjectName(QStringLiteral("tachoImportDetailPage"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    auto* bar = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("tachoDetailBack"));
    m_back->setAutoRaise(true);
    m_back->setIcon(materialIconOf(materialIcon::arrowBack, AppPalette::of(this).neutral800, 22));
    bar->addWidget(m_back);
    m_title = tachoPageTitle(QStringLiteral("tachoDetailTitle"), this);
    m_title->setWordWrap(true);
    bar->addWidget(m_title, 1);
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("tachoDetailDelete"));
    bar->addWidget(m_delete);
    layout->addLayout(bar);
    // Loading: the text over grey blocks in the shape of the page. Failed: the error, Retry and
    // the way back to the list.
    m_errorHead = new QWidget(this);
    auto* errorRow = new QHBoxLayout(m_errorHead);
    errorRow->setContentsMargins(0, 16, 0, 0);
    QLabel* errorIcon = plainTextLabel(QString(), m_errorHead);
    errorIcon->setPixmap(materialIconOf(materialIcon::errorOutline, AppPalette::of(this).statusOverdue, 28).pixmap(28, 28));
    errorRow->addWidget(errorIcon);
    m_errorTitle = plainTextLabel(QString(), QStringLiteral("tachoDetailErrorTitle"), m_errorHead);
    m_errorTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    errorRow->addWidget(m_errorTitle, 1);
    layout->addWidget(m_errorHead);
    m_body = plainTextLabel(QString(), QStringLiteral("tachoDetailBody"), this);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_body);
    m_placeholders = new QWidget(this);
    m_placeholders->setObjectName(QStringLiteral("tachoDetailPlaceholders"));
    auto* blocks = new QGridLayout(m_placeholders);
    blocks->setContentsMargins(0, 12, 0, 0);
    blocks->setSpacing(12);
    const auto block = [this, parent = m_placeholders](int height) {
        auto* grey = new QFrame(parent);
        grey->setFixedHeight(height);
        grey->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(AppPalette::of(this).neutral100.name()));
        return grey;
    };
    // One block of 120 px spans both columns, with two blocks of 200 px side by side beneath it.
    blocks->addWidget(block(120), 0, 0, 1, 2);
    blocks->addWidget(block(200), 1, 0);
    blocks->addWidget(block(200), 1, 1);
    layout->addWidget(m_placeholders);
    auto* errorActions = new QHBoxLayout;
    m_retry = new QPushButton(this);
    m_retry->setObjectName(QStringLiteral("tachoDetailRetry"));
    m_retry->setIcon(materialIconOf(materialIcon::refresh, AppPalette::of(this).accent, 18));
    errorActions->addWidget(m_retry);
    m_backToList = new QPushButton(this);
    m_backToList->setObjectName(QStringLiteral("tachoDetailBackToList"));
    errorActions->addWidget(m_backToList);
    errorActions->addStretch(1);
    layout->addLayout(errorActions);
    // Takes the spare height while loading or failed, keeping the other widgets at the top.
    // rebuild() hides it once the import is loaded, so the view, inserted just before it with the
    // same stretch, gets that height instead.
    m_stretch = new QWidget(this);
    layout->addWidget(m_stretch, 1);
    if (m_context.account && !m_importId.isEmpty()) {
        m_controller = &m_context.account->read(tachoImportDetailControllerProvider(m_importId));
        // Each page opens on the whole download, read afresh unless a read is under way.
        m_controller->setPickedRange(std::nullopt);
        // An initial, loaded or failed state each starts a read here; only a read already under
        // way is left to finish.
        if (!std::holds_alternative<TachoStateLoading>(m_controller->state()))
            m_controller->load();
        m_view = new TachoImportDetailView(*m_controller, m_context.account->read(backendClientProvider).clock(), [this] { leave(); }, this);
        TachoImportLinkPanel::AddTruck addTruck;
        // `addTruck` stays an empty function when there is no router or no truck form, and it is
        // passed to the link panel in that state.
        if (m_context.router && m_context.account->read(tachoTruckFormPoint)) {
            addTruck = [router = QPointer<AppRouter>(m_context.router), account = m_context.account](QString plate,
                           std::function<void(const std::optional<Truck>&)> onResult) {
                // The form is read again at the time of the call, and the router is held through a
                // QPointer, because either may be gone by then. In that case nothing opens and
                // onResult is not called.
                if (const std::shared_ptr<TachoTruckForm> form = account->read(tachoTruckFormPoint); form && router)
                    form->addTruck(*router, std::move(plate), std::move(onResult));
            };
        }
        m_view->setLinkPanel([account = m_context.account, importId = m_importId, addTruck = std::move(addTruck)](
                                 const TachoDriver& identity, const QList<TachoVehicleUsage>& usages, QWidget* parent) -> QWidget* {
            return new TachoImportLinkPanel(*account, importId, identity, usages, addTruck, parent);
        });
        layout->insertWidget(layout->indexOf(m_stretch), m_view, 1);
        // The connections below use this object as their context, so they end when it is
        // destroyed. As a member it goes before the QWidget base and its child widgets are torn
        // down, and a late signal cannot run rebuild() on a half-destroyed page.
        m_relay = std::make_unique<QObject>();
        connect(&m_controller->notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { rebuild(); });
        m_subscriptions.push_back(m_context.account->listen(currentCompanyMemberProvider, [this] { rebuild(); }));
        // The title follows the import's worker link and that worker's name.
        m_context.account->read(tachoImportsLiveProvider).follow(m_importId);
        connect(&m_context.account->read(tachoImportsLiveProvider).notifier(), &TachoImportSignals::stateChanged, m_relay.get(),
            [this] { rebuild(); });
        m_subscriptions.push_back(m_context.account->listen(workersStreamProvider, [this] { rebuild(); }));
    }
    // The casts give the two button classes one common type for the list. The loop variable hides
    // the method of the same name, which is why the lambda calls it through `this`.
    for (QAbstractButton* leave : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_backToList)})
        connect(leave, &QAbstractButton::clicked, this, [this] { this->leave(); });
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->load();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("tachoImportDelete"), [this] { return deleteImport(); });
    });
    // The buttons were created without text and nothing has been hidden yet; this first call sets
    // both, so it has to come after the widgets exist.
    rebuild();
}

TachoImportDetailPage::~TachoImportDetailPage() = default;

void TachoImportDetailPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    // The icon's colour is fixed when the icon is made, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange)
        m_back->setIcon(materialIconOf(materialIcon::arrowBack, AppPalette::of(this).neutral800, 22));
    QWidget::changeEvent(event);
}

// Can be run any number of times, since it sets texts and visibility afresh from the current
// state. The shared parts come first; the failed and loading states then set their own texts and
// return, so only a loaded import reaches the title lookup at the end.
void TachoImportDetailPage::rebuild()
{
    using namespace tachoImportDetailPageTexts;
    const AppStrings& s = AppStrings::of(this);
    m_retry->setText(s(commonTexts::retry));
    m_backToList->setText(s(backToList));
    m_back->setToolTip(s(commonTexts::back));
    m_errorTitle->setText(s(commonTexts::error));
    m_delete->setText(s(commonTexts::deleteText));
    const bool manager = m_context.account && isTachoManager(*m_context.account);
    // The state is held as a local copy, so the pointers taken from it by get_if stay valid until
    // the end of the method, whatever the controller does.
    const TachoState state = m_controller ? m_controller->state() : TachoState(TachoStateInitial{});
    const auto* loaded = std::get_if<TachoStateLoaded>(&state);
    // Deleting is offered only to a manager and only once the import is loaded. While a deletion
    // runs the button stays in place but is disabled.
    m_delete->setVisible(manager && loaded);
    m_delete->setEnabled(!m_deleting);
    const bool failed = std::holds_alternative<TachoStateError>(state);
    m_retry->setVisible(failed);
    m_backToList->setVisible(failed);
    m_errorHead->setVisible(failed);
    m_placeholders->setVisible(!loaded && !failed);
    m_body->setVisible(!loaded);
    m_stretch->setVisible(!loaded);
    if (m_view)
        m_view->setVisible(loaded);
    if (const auto* failure = std::get_if<TachoStateError>(&state)) {
        m_title->setText(s(noIdentity));
        m_body->setText(tachoErrorText(failure->message, s.language()));
        return;
    }
    if (!loaded) {
        m_title->setText(s(noIdentity));
        m_body->setText(s(loading));
        return;
    }
    // The account needs no null check here: a loaded state can only come from the controller, and
    // the controller is set only when there is an account.
    const TachoImportsLive& live = m_context.account->read(tachoImportsLiveProvider);
    const TachoImportRecord* record = live.record(m_importId);
    const AsyncValue<QList<Worker>>& workers = m_context.account->read(workersStreamProvider);
    const QList<Worker> known = workers.valueOr();
    // If the record or the worker is not there yet, the title shows the next best name. The
    // listeners set up in the constructor run this again when either changes.
    m_title->setText(tachoImportTitle(tachoImportIdentity(loaded->file.driver, record, known), s));
}

// The page or the account may go away during each co_await. `self` and `accountAlive` are
// therefore taken before the first one, and `self` is tested after each before any member is
// touched.
QCoro::Task<void> TachoImportDetailPage::deleteImport()
{
    using namespace tachoImportDetailPageTexts;
    QPointer<TachoImportDetailPage> self(this);
    if (!m_context.account || m_deleting)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    const std::optional<bool> sure = co_await showConfirmDialog(this, s(tachographSharedTexts::deleteImport), s(confirmMessage), s(commonTexts::deleteText));
    // A dialog closed without an answer gives no value and counts as a refusal.
    if (!self || !accountAlive || !sure.value_or(false))
        co_return;
    // The flag is set before rebuild() so that the delete button is disabled while the repository
    // works. It is cleared after the await on success and failure alike, so a failed deletion can
    // be tried again.
    m_deleting = true;
    rebuild();
    TachoRepository& repository = m_context.account->read(tachoRepositoryProvider);
    const bool deleted = co_await repository.deleteImport(m_importId);
    if (!self)
        co_return;
    m_deleting = false;
    rebuild();
    if (!deleted) {
        showErrorSnackMessage(this, s(deleteFailed));
        co_return;
    }
    // The account may have ended while the repository worked, so the list is refreshed only if it
    // is still alive. The page is left in either case.
    if (accountAlive)
        m_context.account->read(tachoImportsLiveProvider).refresh();
    leave();
}

void TachoImportDetailPage::leave()
{
    // `navigate` may be empty, and calling an empty std::function would throw; the page then
    // simply stays where it is.
    if (m_context.navigate)
        m_context.navigate(QStringLiteral("/tacho"), false);
}

} // namespace quorvane
