/*
 * Lets a user tie tachograph data to a worker or a truck: a panel does it for one import, a
 * smaller control for one subject. Both draw themselves from scratch in rebuild(), and their
 * buttons start coroutines that collect the candidates, ask through a picker and then describe the
 * backend call as a LinkChange. runLinkChange carries it out, with the busy state, the reload of
 * the link views and the message around it. The control can be closed or the account can end
 * during any wait, so the coroutines hold a QPointer and an account ticket and test them before
 * going on.
 */
#include "tachograph/ui/TachoImportLinkPanel.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "people/api/PeopleProviders.h"
#include "tachograph/api/TachoLinkForms.h"
#include "tachograph/data/TachoLinks.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/ui/TachoLinkPickers.h"
#include "tachograph/ui/TachoPageParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <qcoro/qcorosignal.h>
#include <QVBoxLayout>

namespace quorvane {

namespace tachoLinkPanelTexts {
constexpr TextPair truckLoadFailed{"Could not load truck link information.", "Информацията за връзката с камион не можа да се зареди."};
constexpr TextPair workerLoadFailed{"Could not load worker link information.", "Информацията за връзката със служител не можа да се зареди."};
constexpr TextPair linkedWorker{"Linked worker", "Свързан служител"};
constexpr TextPair truckNotLinkedText{"Link this vehicle-unit tachograph import to a truck in your fleet.",
    "Свържете този тахографски импорт от камион с камион от вашия автопарк."};
constexpr TextPair truckLinkedText{"This vehicle-unit tachograph import is connected to a truck in your fleet.",
    "Този тахографски импорт от камион е свързан с камион от вашия автопарк."};
constexpr TextPair workerNotLinkedText{"Link this tachograph import to a worker or create one from the extracted driver details.",
    "Свържете този тахографски импорт със служител или създайте такъв от извлечените данни за водача."};
constexpr TextPair workerLinkedText{"This tachograph import is connected to a worker and can be used for payroll kilometer calculations.",
    "Този тахографски импорт е свързан със служител и може да се използва за изчисляване на километри във ведомостта."};
constexpr TextPair noTruck{"No truck linked yet", "Все още няма свързан камион"};
constexpr TextPair noWorker{"No worker linked yet", "Все още няма свързан служител"};
constexpr TextPair changeTruck{"Change truck", "Промени камиона"};
constexpr TextPair unlinkTruckLabel{"Unlink truck", "Премахни камиона"};
constexpr TextPair createWorkerLabel{"Create worker", "Създай служител"};
constexpr TextPair changeLink{"Change link", "Промени връзката"};
constexpr TextPair unlinkLabel{"Unlink", "Премахни връзката"};
constexpr TextPair linkedWorkerMessage{"Linked %1 to tachograph import.", "%1 беше свързан към тахографския импорт."};
// The failure texts keep their %1 open until runLinkChange knows the reason, while the success
// texts are filled with the name before the call starts.
constexpr TextPair linkWorkerFailed{"Failed to link worker: %1", "Неуспешно свързване на служител: %1"};
constexpr TextPair workerUnlinked{"Worker link removed from tachograph import.", "Връзката със служителя беше премахната от тахографския импорт."};
constexpr TextPair unlinkWorkerFailed{"Failed to unlink worker: %1", "Неуспешно премахване на връзката със служител: %1"};
constexpr TextPair linkedTruckMessage{"Linked truck %1 to tachograph import.", "Камионът %1 беше свързан към тахографския импорт."};
constexpr TextPair linkTruckFailed{"Failed to link truck: %1", "Неуспешно свързване на камион: %1"};
constexpr TextPair truckUnlinked{"Truck link removed from tachograph import.", "Връзката с камиона беше премахната от тахографския импорт."};
constexpr TextPair unlinkTruckFailed{"Failed to unlink truck: %1", "Неуспешно премахване на връзката с камион: %1"};
} // namespace tachoLinkPanelTexts

namespace {

// One change of a link, with the control busy around it: the backend call, then the reload of
// every view that shows links; the message says how it went, when the control is still shown.
// Everything is the awaiting caller's and named there: no temporary is made in an awaiting
// statement.
struct LinkChange {
    // Turns null when the control is destroyed, which tells the coroutine after a wait whether
    // setBusy may still be called.
    QPointer<QWidget> self;
    std::function<void(bool)> setBusy;
    // Gets the repository as an argument, so the account is asked for it only when the change
    // runs.
    std::function<QCoro::Task<>(TachoRepository&)> change;
    QString done;
    // Still contains %1, for the text of the failure.
    QString failedFormat;
};

// Both arguments are references that must outlive the coroutine. The callers keep the step as a
// local variable and await the call in the same statement sequence, so it lives in their frame
// until this ends.
QCoro::Task<void> runLinkChange(ProviderContainer& account, const LinkChange& step)
{
    const QPointer<QWidget>& self = step.self;
    const std::function<void(bool)>& setBusy = step.setBusy;
    const std::function<QCoro::Task<>(TachoRepository&)>& change = step.change;
    const QString& done = step.done;
    const QString& failedFormat = step.failedFormat;
    // Comes before the first wait: the rebuild it causes disables the buttons, so a second click
    // cannot start another change meanwhile.
    setBusy(true);
    // Taken while the account is surely there; after the wait it tells whether the account may
    // still be used.
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    std::optional<QString> failure;
    try {
        co_await change(account.read(tachoRepositoryProvider));
        if (!self)
            co_return;
        if (accountAlive)
            refreshTachoLinkViews(account);
    } catch (...) {
        // The current exception is available only inside the handler, so its text is taken here
        // and shown below, where success and failure meet again.
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        showErrorSnackMessage(self, failedFormat.arg(*failure));
    else
        showSnackMessage(self, done);
    // Reached after success and failure alike, so a failed change can be tried again.
    setBusy(false);
}

} // namespace

TachoImportLinkPanel::TachoImportLinkPanel(ProviderContainer& account, QString importId, TachoDriver identity,
                                           QList<TachoVehicleUsage> usages, AddTruck addTruck, QWidget* parent)
    : QFrame(parent), m_account(account), m_importId(std::move(importId)), m_identity(std::move(identity)), m_usages(std::move(usages)),
      m_addTruck(std::move(addTruck)), m_relay(std::make_unique<QObject>())
{
    // Decided once from the identity and needed by everything below: it chooses between truck and
    // worker for the texts, the list listened to and the buttons.
    m_vehicleUnit = isTachoVehicleUnit(m_identity);
    setObjectName(QStringLiteral("tachoImportLinkPanel"));
    setProperty("vehicleUnit", m_vehicleUnit);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    TachoImportsLive& live = m_account.read(tachoImportsLiveProvider);
    // The panel shows the import's links whatever page of the list holds it.
    live.follow(m_importId);
    connect(&live.notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { rebuild(); });
    // The buttons depend on the member's rights, so a change of the member has to draw the panel
    // again.
    m_subscriptions.push_back(m_account.listen(currentCompanyMemberProvider, [this] { rebuild(); }));
    // Just the list that rebuild() searches for this kind of import is listened to: trucks for a
    // vehicle unit, workers otherwise.
    if (m_vehicleUnit)
        m_subscriptions.push_back(m_account.listen(fleetTrucksStreamProvider, [this] { rebuild(); }));
    else
        m_subscriptions.push_back(m_account.listen(workersStreamProvider, [this] { rebuild(); }));
    rebuild();
}

TachoImportLinkPanel::~TachoImportLinkPanel() = default;

void TachoImportLinkPanel::changeEvent(QEvent* event)
{
    // The border, icons and texts are set while building, so both changes need new content.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QFrame::changeEvent(event);
}

// The flag shows only through a rebuild, which disables the buttons and adds the bar below them.
void TachoImportLinkPanel::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

// Draws the panel in stages and stops early where there is nothing more to show: a bar or an error
// while the imports are missing, then the link's state for everyone, then the buttons for
// managers.
void TachoImportLinkPanel::rebuild()
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    // The rule names this frame by its object name, so the frames inside do not take on the
    // border.
    setStyleSheet(QStringLiteral("QFrame#tachoImportLinkPanel { border: 1px solid %1; border-radius: 10px; }").arg(palette.neutral200.name()));
    if (m_content) {
        m_content->hide();
        // Deleted later because the rebuild may run inside the clicked signal of a button in this
        // very content, when an action turns busy on.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_layout->addWidget(m_content);
    // Shown as built, on this turn: the layout would show it on the next, and a frame drawn
    // meanwhile showed the panel empty.
    const auto shown = qScopeGuard([this] { showInLayoutNow({m_content}); });

    const TachoImportsLive& live = m_account.read(tachoImportsLiveProvider);
    // An error is reported only as long as there is no list at all; with a list in hand the panel
    // goes on showing it.
    if (!live.imports()) {
        if (live.error()) {
            column->addWidget(plainTextLabel(s(m_vehicleUnit ? truckLoadFailed : workerLoadFailed), QStringLiteral("tachoLinkLoadFailed"), m_content));
        } else {
            QProgressBar* loading = busyBar(QStringLiteral("tachoLinkLoading"), m_content);
            column->addWidget(loading);
        }
        return;
    }
    // Null when the imports hold no such record. The panel then reads as not linked and its
    // buttons stay disabled.
    const TachoImportRecord* row = live.record(m_importId);

    // The linked record: a worker of any state, a truck only when it is one.
    std::optional<Worker> worker;
    std::optional<Truck> truck;
    if (row && m_vehicleUnit && row->truckId) {
        for (const Truck& t : m_account.read(fleetTrucksStreamProvider).valueOr())
            if (t.id == *row->truckId && isTruck(t))
                truck = t;
    } else if (row && !m_vehicleUnit && row->workerId) {
        for (const Worker& w : m_account.read(workersStreamProvider).valueOr())
            if (w.id == *row->workerId)
                worker = w;
    }
    // Linked means that the record was found, not merely that the import carries an id. With a
    // truckId that matches no truck in the list, the panel says that no truck is linked and offers
    // no unlink button.
    const bool linked = m_vehicleUnit ? truck.has_value() : worker.has_value();
    setProperty("linked", linked);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    QLabel* icon = plainTextLabel(QString(), m_content);
    icon->setPixmap(materialIconOf(m_vehicleUnit ? materialIcon::localShipping : materialIcon::badge, palette.accent, 20).pixmap(20, 20));
    header->addWidget(icon);
    QLabel* title = plainTextLabel(s(m_vehicleUnit ? commonTexts::linkedTruck : linkedWorker), QStringLiteral("tachoLinkTitle"), m_content);
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    header->addWidget(title, 1);
    column->addLayout(header);

    // Four texts, chosen by kind and link: a vehicle unit with a truck gets truckLinkedText, a
    // driver's import without a worker gets workerNotLinkedText.
    const TextPair explanation = m_vehicleUnit ? (linked ? truckLinkedText : truckNotLinkedText) : (linked ? workerLinkedText : workerNotLinkedText);
    QLabel* text = plainTextLabel(s(explanation), QStringLiteral("tachoLinkExplanation"), m_content);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral600.name()));
    column->addWidget(text);

    auto* state = new QFrame(m_content);
    state->setObjectName(QStringLiteral("tachoLinkState"));
    auto* stateColumn = new QVBoxLayout(state);
    stateColumn->setContentsMargins(12, 10, 12, 10);
    stateColumn->setSpacing(2);
    if (linked) {
        state->setStyleSheet(QStringLiteral("QFrame#tachoLinkState { background: %1; border-radius: 8px; }").arg(palette.infoTint.name()));
        // The optionals can be dereferenced here, since linked is true only when the one for this
        // kind of import is filled.
        const QString name = m_vehicleUnit ? truck->plateNumber : worker->name;
        // A worker without a job title gives an empty detail, and its label is then left out.
        const QString detail = m_vehicleUnit ? tachoTruckMakeModel(*truck) : worker->jobTitle.value_or(QString()).trimmed();
        QLabel* nameLabel = plainTextLabel(name, QStringLiteral("tachoLinkedName"), state);
        nameLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
        stateColumn->addWidget(nameLabel);
        if (!detail.isEmpty()) {
            QLabel* detailLabel = plainTextLabel(detail, QStringLiteral("tachoLinkedDetail"), state);
            detailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral600.name()));
            stateColumn->addWidget(detailLabel);
        }
    } else {
        state->setStyleSheet(QStringLiteral("QFrame#tachoLinkState { border: 1px solid %1; border-radius: 8px; }").arg(palette.neutral300.name()));
        stateColumn->addWidget(plainTextLabel(s(m_vehicleUnit ? noTruck : noWorker), QStringLiteral("tachoLinkNone"), state));
    }
    column->addWidget(state);

    // Everyone else sees the state of the link without the means to change it.
    if (!isTachoManager(m_account))
        return;
    auto* buttonsHost = new QWidget(m_content);
    auto* buttons = new FlowLayout(buttonsHost, 8);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Without a record there is nothing to change yet, and while an action runs no second one may
    // start.
    const bool enabled = !m_busy && row != nullptr;
    bool first = true;
    // Makes one button whose name serves twice: as its object name and, after a prefix, as the
    // name of the task, such as "tachoLink.tachoUnlinkTruck". The action is a member function that
    // returns the coroutine to run.
    auto addButton = [&](const QString& name, const QString& label, char16_t glyph, auto action) {
        auto* button = new QPushButton(materialIconOf(glyph, palette.accent, 18), label, buttonsHost);
        button->setObjectName(name);
        button->setEnabled(enabled);
        connect(button, &QPushButton::clicked, this, [this, name, action] {
            startOwnedTask(this, QStringLiteral("tachoLink.") + name, [this, action] { return (this->*action)(); });
        });
        buttons->addWidget(button);
        first = false;
    };
    // Null when no worker form is registered; the button for creating a worker is then left out.
    const std::shared_ptr<TachoWorkerForm> workerForm = m_account.read(tachoWorkerFormPoint);
    if (m_vehicleUnit) {
        addButton(QStringLiteral("tachoLinkTruck"), s(linked ? changeTruck : tachographSharedTexts::linkTruck), materialIcon::localShipping, &TachoImportLinkPanel::linkTruck);
        if (linked)
            addButton(QStringLiteral("tachoUnlinkTruck"), s(unlinkTruckLabel), materialIcon::linkOff, &TachoImportLinkPanel::unlinkTruck);
    } else {
        if (workerForm)
            addButton(QStringLiteral("tachoCreateWorker"), s(linked ? tachographSharedTexts::createNew : createWorkerLabel), materialIcon::personAdd,
                &TachoImportLinkPanel::createWorker);
        addButton(QStringLiteral("tachoLinkExisting"), s(linked ? changeLink : tachographSharedTexts::linkExisting), materialIcon::link,
            &TachoImportLinkPanel::linkExistingWorker);
        // Linking stays on offer either way, under another label; unlinking needs a link. A linked
        // worker with a form registered thus gives three buttons, an unlinked one two.
        if (linked)
            addButton(QStringLiteral("tachoUnlinkWorker"), s(unlinkLabel), materialIcon::linkOff, &TachoImportLinkPanel::unlinkWorker);
    }
    column->addWidget(buttonsHost);
    // While an action runs, a small bar under the buttons says so.
    if (m_busy)
        column->addWidget(busyBar(QStringLiteral("tachoLinkBusy"), m_content));
}

// Lets the form make a worker from the import's driver details and then links that worker. It is
// reached from its own button and from the picker's choice to create one.
QCoro::Task<void> TachoImportLinkPanel::createWorker()
{
    using namespace tachoLinkPanelTexts;
    // Read again and tested, because the picker's path comes here without passing the button's
    // check.
    const std::shared_ptr<TachoWorkerForm> workerForm = m_account.read(tachoWorkerFormPoint);
    if (!workerForm)
        co_return;
    QPointer<TachoImportLinkPanel> self(this);
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    const AppStrings& s = AppStrings::of(this);
    std::optional<Worker> created;
    try {
        // Both texts are named before the wait, not written as temporaries inside the awaiting
        // statement.
        const QString name = tachoNewWorkerName(m_identity, s(commonTexts::driver));
        const QString jobTitle = s(commonTexts::driver);
        created = co_await workerForm->createWorker(this, m_account, name, jobTitle);
        if (!accountAlive)
            co_return;
    } catch (...) {
        // The form's failure is reported as a failed link, and only if the panel is still there to
        // show it.
        if (self)
            showErrorSnackMessage(self.data(), s(linkWorkerFailed).arg(failureText(std::current_exception())));
        co_return;
    }
    // An empty result links nothing. The link runs outside the try block, so its own failure is
    // reported once, by runLinkChange.
    if (self && created)
        co_await linkWorker(*created);
}

// Offers the active workers only, although rebuild() shows a linked worker in any state: one who
// is no longer active stays visible as the link but cannot be picked anew.
QCoro::Task<void> TachoImportLinkPanel::linkExistingWorker()
{
    QList<Worker> active;
    for (const Worker& worker : m_account.read(workersStreamProvider).valueOr())
        if (worker.isActive)
            active.append(worker);
    QPointer<TachoImportLinkPanel> self(this);
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    const bool canCreate = m_account.read(tachoWorkerFormPoint) != nullptr;
    // The picker opens with a search text taken from the import's identity.
    const QString query = tachoWorkerSearchText(m_identity);
    const std::optional<WorkerLinkChoice> choice = co_await pickWorkerLink(this, active, query, canCreate);
    // No choice means that the picker was left without an answer, and the link stays as it was.
    if (!self || !accountAlive || !choice)
        co_return;
    if (choice->createNew)
        co_await createWorker();
    else if (choice->worker)
        co_await linkWorker(*choice->worker);
}

// The worker is taken by value, so the coroutine's frame has its own copy through the waits.
QCoro::Task<void> TachoImportLinkPanel::linkWorker(Worker worker)
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    // The ids are copied into the change, while setBusy holds a plain pointer to the panel. That
    // is why runLinkChange tests self after its wait, before it calls setBusy again.
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [importId = m_importId, workerId = worker.id](TachoRepository& repository) { return repository.linkImportWorker(importId, workerId); }, .done = s(linkedWorkerMessage).arg(worker.name), .failedFormat = s(linkWorkerFailed)};
    co_await runLinkChange(m_account, step);
}

// Runs straight from the button, without a question first, and takes the same path through
// runLinkChange as linking does.
QCoro::Task<void> TachoImportLinkPanel::unlinkWorker()
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [importId = m_importId](TachoRepository& repository) { return repository.unlinkImportWorker(importId); }, .done = s(workerUnlinked), .failedFormat = s(unlinkWorkerFailed)};
    co_await runLinkChange(m_account, step);
}

// Picks a truck from the fleet or, when the page gave a way to add one, opens the form for a new
// truck. Both ways end in linkChosenTruck.
QCoro::Task<void> TachoImportLinkPanel::linkTruck()
{
    // Filtered by the same isTruck test as in rebuild(), which would otherwise show the chosen
    // vehicle as not linked.
    QList<Truck> trucks;
    for (const Truck& truck : m_account.read(fleetTrucksStreamProvider).valueOr())
        if (isTruck(truck))
            trucks.append(truck);
    QPointer<TachoImportLinkPanel> self(this);
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    const QString query = tachoTruckSearchText(m_identity);
    const bool canAdd = bool(m_addTruck);
    const std::optional<TruckLinkChoice> choice = co_await pickTruckLink(this, trucks, query, canAdd);
    if (!self || !accountAlive || !choice)
        co_return;
    if (choice->truck) {
        // A picked truck comes first; the form is opened only when the choice holds none.
        co_await linkChosenTruck(*choice->truck);
        co_return;
    }
    if (!choice->createNew || !m_addTruck)
        co_return;
    // The form is a page of its own: its answer comes later, to this panel if it is still shown.
    m_addTruck(tachoNewTruckPlate(m_identity, m_usages), [self](const std::optional<Truck>& saved) {
        // By now the panel may be closed, or the form may have been left without a saved truck; in
        // both cases nothing is linked.
        if (!self || !saved)
            return;
        // The callback is a plain function and cannot wait, so the link runs as a task of its own.
        // The truck is copied, because the callback's argument is only a reference.
        startOwnedTask(self.data(), QStringLiteral("tachoLink.addedTruck"), [self, truck = *saved]() -> QCoro::Task<void> {
            if (self)
                co_await self->linkChosenTruck(truck);
        });
    });
}

// Shared by the picker and the add form. It takes the truck by value, as neither source has to
// last as long as the backend call.
QCoro::Task<void> TachoImportLinkPanel::linkChosenTruck(Truck truck)
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    // A truck link also clears the worker link that payroll distances follow: it is counted too.
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [importId = m_importId, truckId = truck.id](TachoRepository& repository) { return repository.linkImportTruck(importId, truckId); }, .done = s(linkedTruckMessage).arg(truck.plateNumber), .failedFormat = s(linkTruckFailed)};
    co_await runLinkChange(m_account, step);
}

// Mirrors unlinkWorker for vehicle units; its button exists only while a truck was found for the
// link.
QCoro::Task<void> TachoImportLinkPanel::unlinkTruck()
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [importId = m_importId](TachoRepository& repository) { return repository.unlinkImportTruck(importId); }, .done = s(truckUnlinked), .failedFormat = s(unlinkTruckFailed)};
    co_await runLinkChange(m_account, step);
}

namespace {

// The workers list once it holds its first complete value; fails with the list's failure.
QCoro::Task<QList<Worker>> loadedWorkers(ProviderContainer& account)
{
    // Held for the whole wait: it keeps the list listened to and is the object whose changed
    // signal the loop awaits.
    std::unique_ptr<ProviderSubscription> subscription = account.listen(workersStreamProvider);
    for (;;) {
        // Read anew on each turn. The first turn comes before any wait, so a list that is already
        // loaded is returned at once.
        const AsyncValue<QList<Worker>>& state = account.read(workersStreamProvider);
        // Tested before the error, so a state that holds both still yields its workers.
        if (const QList<Worker>* workers = state.valueOrNull())
            co_return *workers;
        // Thrown to the caller, where linkExisting turns it into a message.
        if (state.hasError())
            std::rethrow_exception(state.error());
        // A change need not bring a value, it can be one loading state after another, so the loop
        // looks again.
        co_await qCoro(subscription.get(), &ProviderSubscription::changed);
    }
}

} // namespace

// Shows the link it was given: no method here changes m_workerId or listens to a list, so the
// buttons follow the id passed in for as long as this control lives.
TachoSubjectLinkControl::TachoSubjectLinkControl(ProviderContainer& account, QString subjectId, std::optional<QString> workerId,
                                                 QString displayName, QWidget* parent)
    : QWidget(parent), m_account(account), m_subjectId(std::move(subjectId)), m_workerId(std::move(workerId)),
      m_displayName(std::move(displayName))
{
    setObjectName(QStringLiteral("tachoSubjectLinkControl"));
    setProperty("subjectId", m_subjectId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// As in the panel, the flag becomes visible only through new content.
void TachoSubjectLinkControl::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void TachoSubjectLinkControl::rebuild()
{
    using namespace tachoLinkPanelTexts;
    // Strings and palette are taken from the parent when there is one, otherwise from the control
    // itself.
    const AppStrings& s = AppStrings::of(parentWidget() ? parentWidget() : this);
    const AppPalette& palette = AppPalette::of(parentWidget() ? parentWidget() : this);
    if (m_content) {
        m_content->hide();
        // Deleted later, since the button whose click led here may be part of it.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* row = new FlowLayout(m_content, 8);
    row->setContentsMargins(0, 0, 0, 0);
    auto* link = new QPushButton(materialIconOf(materialIcon::link, palette.accent, 16), s(m_workerId ? changeLink : tachographSharedTexts::linkExisting), m_content);
    link->setObjectName(QStringLiteral("tachoSubjectLink"));
    link->setEnabled(!m_busy);
    connect(link, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("tachoSubjectLink"), [this] { return linkExisting(); });
    });
    row->addWidget(link);
    // The remove button needs a link to remove; without one, linking is the only action.
    if (m_workerId) {
        auto* remove = new QToolButton(m_content);
        remove->setObjectName(QStringLiteral("tachoSubjectUnlink"));
        remove->setIcon(materialIconOf(materialIcon::linkOff, palette.neutral700, 18));
        remove->setToolTip(s(unlinkLabel));
        remove->setEnabled(!m_busy);
        connect(remove, &QToolButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("tachoSubjectUnlink"), [this] { return this->unlink(); });
        });
        row->addWidget(remove);
    }
    if (m_busy)
        row->addWidget(busyBar(QStringLiteral("tachoLinkBusy"), m_content));
    layout()->addWidget(m_content);
    // Shows the new content on this turn, so that no empty control is drawn between two builds.
    showInLayoutNow({m_content});
}

// Waits for the workers, asks for one or has one created, then links the subject to it. Unlike the
// panel, which uses whatever its list holds at the click, it waits for the first complete list.
QCoro::Task<void> TachoSubjectLinkControl::linkExisting()
{
    using namespace tachoLinkPanelTexts;
    QPointer<TachoSubjectLinkControl> self(this);
    // A local reference, so that the code after a wait does not reach for the account through the
    // control.
    ProviderContainer& account = m_account;
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    // The search text and the messages are prepared before the first wait, while the control is
    // certain to exist. The cleaned name also becomes the name proposed for a new worker.
    const QString query = cleanTachoDisplayName(m_displayName);
    const AppStrings& s = AppStrings::of(this);
    const QString failed = s(linkWorkerFailed);
    const QString driverWord = s(commonTexts::driver);
    std::optional<Worker> worker;
    // Busy covers the loading of the list and ends before the picker opens; runLinkChange turns it
    // on again for the backend call.
    setBusy(true);
    try {
        QList<Worker> workers = co_await loadedWorkers(account);
        if (!self || !accountAlive)
            co_return;
        setBusy(false);
        QList<Worker> active;
        for (const Worker& w : workers)
            if (w.isActive)
                active.append(w);
        const std::shared_ptr<TachoWorkerForm> workerForm = account.read(tachoWorkerFormPoint);
        const std::optional<WorkerLinkChoice> choice = co_await pickWorkerLink(this, active, query, workerForm != nullptr);
        if (!self || !accountAlive || !choice)
            co_return;
        // With createNew but no form, the other branch applies; if the choice holds no worker
        // either, the check further down ends the action without a link.
        if (choice->createNew && workerForm)
            worker = co_await workerForm->createWorker(this, account, query, driverWord);
        else
            worker = choice->worker;
    } catch (...) {
        if (self) {
            showErrorSnackMessage(self.data(), failed.arg(failureText(std::current_exception())));
            // Needed when the list failed to load, as busy is still on then. After a failure in
            // the picker or the form it is already off and this changes nothing.
            setBusy(false);
        }
        co_return;
    }
    // Also the way out when the form returned no worker.
    if (!self || !accountAlive || !worker)
        co_return;
    // The same path as for an import, with the subject's id in place of the import's.
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [subjectId = m_subjectId, workerId = worker->id](TachoRepository& repository) { return repository.linkSubjectWorker(subjectId, workerId); }, .done = s(linkedWorkerMessage).arg(worker->name), .failedFormat = failed};
    co_await runLinkChange(account, step);
}

// Removes the link of the whole subject, without a question first; runLinkChange reports the
// result and reloads the link views.
QCoro::Task<void> TachoSubjectLinkControl::unlink()
{
    using namespace tachoLinkPanelTexts;
    const AppStrings& s = AppStrings::of(this);
    const LinkChange step{.self = this, .setBusy = [this](bool busy) { setBusy(busy); }, .change = [subjectId = m_subjectId](TachoRepository& repository) { return repository.unlinkSubjectWorker(subjectId); }, .done = s(workerUnlinked), .failedFormat = s(unlinkWorkerFailed)};
    co_await runLinkChange(m_account, step);
}

} // namespace quorvane
