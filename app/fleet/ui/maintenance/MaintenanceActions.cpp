/*
 * Carries out the maintenance changes of one truck: recording, editing and deleting its records
 * through a notifier, and keeping its schedules in a dialog. Each flow is a coroutine run as a
 * task owned by the page or dialog: it gathers input in a modal dialog, writes through a service
 * or repository, then invalidates the providers whose data the write changed. A failed write
 * becomes text, which travels through the notifier's state or the dialog's own message. Page,
 * notifier and account can each end during a wait, so guards are taken before the first wait and
 * tested before anything is touched again.
 */
#include "fleet/ui/maintenance/MaintenanceActions.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileController.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "fleet/inspector/InspectorCatalog.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/maintenance/VehicleHistoryFeed.h"
#include "fleet/ui/maintenance/MaintenanceEditors.h"
#include "fleet/ui/maintenance/MaintenanceScheduleEditor.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace maintenanceActionsTexts {
constexpr TextPair profileMissing{"Unable to save: Profile not loaded. Please try again.",
    "Неуспешно запазване: Профилът не е зареден. Моля, опитайте отново."};
// Used twice: in English as the notifier's success message, and in the page's language as the text
// the user sees.
constexpr TextPair recorded{"Maintenance recorded successfully", "Поддръжката е записана успешно"};
constexpr TextPair deleted{"Record deleted successfully", "Записът е изтрит успешно"};
constexpr TextPair deleteRecordTitle{"Delete Record", "Изтриване на запис"};
constexpr TextPair deleteRecordText{"Are you sure you want to delete this maintenance record? This action cannot be undone.",
    "Сигурни ли сте, че искате да изтриете този запис за поддръжка? Това действие не може да бъде отменено."};
constexpr TextPair addSchedule{"Add Schedule", "Добави график"};
constexpr TextPair addFirst{"Add First Schedule", "Добави първи график"};
constexpr TextPair noSchedules{"No maintenance schedules configured", "Няма конфигурирани графици за поддръжка"};
// The schedule rows fill %1 with the kilometres and %2 with the days, so both languages have to
// keep both markers.
constexpr TextPair every{"Every %1 km or %2 days", "На всеки %1 км или %2 дни"};
constexpr TextPair scheduleAdded{"Schedule added successfully", "Графикът е добавен успешно"};
constexpr TextPair scheduleUpdated{"Maintenance schedule updated successfully", "Графикът е обновен успешно"};
constexpr TextPair scheduleDeleted{"Maintenance schedule deleted successfully", "Графикът е изтрит успешно"};
constexpr TextPair deleteScheduleTitle{"Delete Schedule", "Изтриване на график"};
constexpr TextPair deleteScheduleText{"Are you sure you want to delete this maintenance schedule?",
    "Сигурни ли сте, че искате да изтриете този график за поддръжка?"};
} // namespace maintenanceActionsTexts

namespace actionTexts = maintenanceActionsTexts;

// Takes a QPointer because the flows call it after waits, when the page may be gone. Without a
// page or a message host the text is dropped, so callers need no check of their own.
void showMaintenanceMessage(const QPointer<QWidget>& page, const QString& text, MessageHost::Tone tone)
{
    if (!page)
        return;
    if (MessageHost* host = MessageHost::of(page))
        host->showMessage(text, tone);
}

// The flows call this before their first wait and keep the result, so all texts of one flow stay
// in one language. English is only the answer for a page that no longer exists.
Language maintenancePageLanguage(const QPointer<QWidget>& page)
{
    return page ? AppStrings::of(page).language() : Language::english;
}

// Gives a bare failure text the common error word and a colon, so that failures of the page and of
// the schedules dialog look alike.
QString maintenanceErrorText(Language language, const QString& text)
{
    return commonTexts::error.pick(language) + u": "_qs + text;
}

// The signed-in user's company, the profile read again once when it is missing; none when the
// account ended while the profile was read.
QCoro::Task<std::optional<QString>> companyOfProfile(ProviderContainer& account)
{
    // An empty company id counts as missing, just like an absent profile or an absent id; each of
    // the three leads to the one refresh below.
    std::optional<UserProfile> profile = account.read(currentProfileProvider);
    if (!profile || !profile->companyId || profile->companyId->isEmpty()) {
        // Taken before the wait, because the account is held by reference and can only be asked
        // about through the ticket once the refresh returns.
        const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
        auto refreshing = account.read(profileControllerProvider).refresh();
        co_await std::move(refreshing);
        if (!accountAlive)
            co_return std::nullopt;
        // The copy read above does not change with the refresh, so the profile has to be read
        // again.
        profile = account.read(currentProfileProvider);
    }
    // There is no second refresh: a user who still has no company yields none. An ended account
    // yields none as well, so the caller tests its own ticket before it reports a missing profile.
    if (!profile || !profile->companyId || profile->companyId->isEmpty())
        co_return std::nullopt;
    co_return profile->companyId;
}

// Runs the write; the failure's text, none when it went through.
QCoro::Task<std::optional<QString>> maintenanceWriteFailure(std::function<QCoro::Task<void>()> write)
{
    // Stays empty on success, so callers test it for a failure and not for a result.
    std::optional<QString> failure;
    try {
        // The function is called inside the try, so a failure while the task is being created is
        // caught too. The write lambdas are coroutines that use their captures after suspending;
        // those captures live in the parameter of this coroutine, which lasts until the wait is
        // over.
        auto writing = write();
        co_await std::move(writing);
    } catch (...) {
        // The handler takes exceptions of every type, so a write that throws something other than
        // a std::exception is also turned into text.
        failure = failureText(std::current_exception());
    }
    co_return failure;
}

// A failed read gives an empty list while the account lives. For an ended account the exception
// goes on to the caller instead, which ends that flow before its editor opens.
QCoro::Task<QList<MaintenanceSchedule>> schedulesOrNone(ProviderContainer& account, QString truckId)
{
    QList<MaintenanceSchedule> schedules;
    // Without schedules the editor still opens; but not for an account that ended meanwhile.
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    // Carries the exception out of the handler; it stays null for a failure that is merely logged.
    std::exception_ptr ended;
    try {
        auto reading = readFuture(account, truckMaintenanceSchedulesProvider(truckId));
        schedules = co_await std::move(reading);
    } catch (const std::exception& failure) {
        // The ticket tells the two cases apart: the same read can fail for an ordinary reason or
        // because the account ended during the wait.
        if (!accountAlive)
            ended = std::current_exception();
        else
            qDebug().noquote() << u"Maintenance schedule prefill failed: "_qs + QString::fromUtf8(typeid(failure).name());
    }
    // Rethrown outside the handler: GCC 12 frees a coroutine's arguments twice on `throw;` there.
    if (ended)
        std::rethrow_exception(ended);
    co_return schedules;
}

} // namespace

MaintenanceActionsNotifier::MaintenanceActionsNotifier(ProviderContainer& account, QObject* parent)
    : QObject(parent), m_account(account)
{
}

// State and message are both stored before the signal goes out, so a listener that reads them in
// its slot gets a matching pair.
void MaintenanceActionsNotifier::set(State state, QString message)
{
    m_state = state;
    m_message = std::move(message);
    emit stateChanged();
}

// Takes the notifier from working to failed or succeeded. A failed write does not throw out of
// here, so a caller that needs the outcome reads state() after the wait.
QCoro::Task<void> MaintenanceActionsNotifier::run(std::function<QCoro::Task<void>()> write, QString success)
{
    // The notifier can be destroyed with its page while the write is still waiting; the pointer
    // then turns null and no state is set on it.
    QPointer<MaintenanceActionsNotifier> self(this);
    set(State::working, QString());
    auto writing = maintenanceWriteFailure(std::move(write));
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self)
        co_return;
    // The message of a failure is the bare failure text; the error word is added where it is
    // shown.
    if (failure)
        set(State::failed, *failure);
    else
        set(State::succeeded, success);
}

// Not a coroutine itself: it hands back the task of run(). The lambda copies the ids and the
// input, since it goes on using them after this call has returned; the service is held by
// reference and belongs to the account.
QCoro::Task<void> MaintenanceActionsNotifier::recordMaintenance(QString companyId, QString truckId, MaintenanceRecordInput input)
{
    MaintenanceService& service = m_account.read(maintenanceServiceProvider);
    return run([&service, companyId, truckId, input]() -> QCoro::Task<void> {
        auto writing = service.recordMaintenance(companyId, truckId, input);
        co_await std::move(writing);
    }, QString::fromUtf8(actionTexts::recorded.en));
}

// Passes the record as it was along with the new input, because the service's update takes both.
QCoro::Task<void> MaintenanceActionsNotifier::updateRecord(MaintenanceRecord record, MaintenanceRecordInput input)
{
    MaintenanceService& service = m_account.read(maintenanceServiceProvider);
    return run([&service, record, input]() -> QCoro::Task<void> {
        auto writing = service.updateMaintenance(record, input);
        co_await std::move(writing);
    }, QStringLiteral("Maintenance record updated"));
}

// Goes straight to the repository, while recording and updating go through the service. Only the
// id is needed; the caller keeps the truck id for the refresh afterwards.
QCoro::Task<void> MaintenanceActionsNotifier::deleteRecord(QString recordId)
{
    MaintenanceRepository& repository = m_account.read(maintenanceRepositoryProvider);
    return run([&repository, recordId]() -> QCoro::Task<void> {
        auto writing = repository.deleteRecord(recordId);
        co_await std::move(writing);
    }, QStringLiteral("Maintenance record deleted"));
}

// Drops what was read before the change: the truck's records and schedules, the vehicle costs, the
// history pages and the fleet's maintenance rows. It uses the account at once, so a caller coming
// back from a wait has to test the account's ticket first.
void refreshAfterMaintenanceChange(ProviderContainer& account, const QString& truckId)
{
    forgetTruckMaintenanceRecords(account);
    account.invalidate(truckMaintenanceSchedulesProvider(truckId));
    account.read(invoiceRepositoryProvider).clearVehicleCostCache();
    // The cast passes the history provider as its family, with no request named, whereas the
    // schedules above are invalidated for one truck id.
    account.invalidate(static_cast<const ProviderFamily<AsyncValue<VehicleHistoryPage>, VehicleHistoryRequest>&>(
        vehicleHistoryPageProvider));
    account.invalidate(fleetMaintenanceRowsProvider);
}

// Runs in a fixed order: company, schedules, editor, write, refresh, message. Any step can end it
// early, and nothing is written before the editor has returned its input. The truck and the prompt
// are taken by value because the caller may be gone by then; the notifier and the account are
// references, hence the guards.
QCoro::Task<void> recordMaintenanceForTruck(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, Truck truck, std::optional<double> odometer,
    std::optional<VehicleComponentCatalogEntry> prompt)
{
    const Language language = maintenancePageLanguage(page);
    QPointer<MaintenanceActionsNotifier> guard(&notifier);
    // The account may end (a sign-out) while the profile, the schedules, the editor or the write
    // wait: it is touched afterwards only while it lives (and, before the write, the page too).
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    // Combines two tickets: it holds only while both the page and the account live. The account's
    // own ticket is kept apart for the steps after the write.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(page.data()) & accountAlive;
    auto finding = companyOfProfile(account);
    const std::optional<QString> companyId = co_await std::move(finding);
    if (!alive)
        co_return;
    // Reached only with the account alive, so none means here that the profile has no company even
    // after the refresh, and the user is told.
    if (!companyId) {
        showMaintenanceMessage(page, actionTexts::profileMissing.pick(language), MessageHost::Tone::error);
        co_return;
    }
    auto loading = schedulesOrNone(account, truck.id);
    QList<MaintenanceSchedule> schedules = co_await std::move(loading);
    if (!alive)
        co_return;
    MaintenanceRecordEditorInputs inputs;
    inputs.initialOdometer = odometer;
    // An entry from the component catalogue fills in the editor beforehand. With the label X, a
    // part gives X as custom name and as part name; a service gives X as custom name only, and the
    // part name stays unset.
    if (prompt) {
        const QString label = catalogEntryLabel(language, *prompt);
        inputs.seededType = maintenanceTypeOfCatalogEntry(prompt->id);
        inputs.seededCustomName = label;
        if (!prompt->isService)
            inputs.seededPartName = label;
    }
    auto editing = showMaintenanceRecordDialog(page, std::move(schedules), truck, std::move(inputs), account.clock());
    const std::optional<MaintenanceRecordInput> input = co_await std::move(editing);
    // No input means the editor ended without a result. The notifier is checked here too, as the
    // next line calls it through its reference.
    if (!input || !alive || !guard)
        co_return;
    auto writing = notifier.recordMaintenance(*companyId, truck.id, *input);
    co_await std::move(writing);
    // The order of the tests matters: the notifier's state may be read only once the guard has
    // shown that it still exists. A failure ends the flow without a message, since the notifier
    // has already signalled it through stateChanged. The page is not tested, because the message
    // helper copes without one.
    if (!guard || !accountAlive || notifier.state() == MaintenanceActionsNotifier::State::failed)
        co_return;
    refreshAfterMaintenanceChange(account, truck.id);
    showMaintenanceMessage(page, actionTexts::recorded.pick(language), MessageHost::Tone::success);
}

// Follows the same path as recording, but without the company lookup: the update is given the
// record itself and needs no separate company id.
QCoro::Task<void> editMaintenanceRecord(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, Truck truck, MaintenanceRecord record)
{
    const Language language = maintenancePageLanguage(page);
    QPointer<MaintenanceActionsNotifier> guard(&notifier);
    // The account may end (a sign-out) while the schedules, the editor or the write wait: it is
    // touched afterwards only while it lives (and, before the write, the page too).
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(page.data()) & accountAlive;
    auto loading = schedulesOrNone(account, truck.id);
    QList<MaintenanceSchedule> schedules = co_await std::move(loading);
    if (!alive)
        co_return;
    MaintenanceRecordEditorInputs inputs;
    // The record set here is what makes this an edit; the seeded fields that recording uses stay
    // empty.
    inputs.record = record;
    auto editing = showMaintenanceRecordDialog(page, std::move(schedules), truck, std::move(inputs), account.clock());
    const std::optional<MaintenanceRecordInput> input = co_await std::move(editing);
    if (!input || !alive || !guard)
        co_return;
    // The notifier gets the record from before the edit, not a merged one; what was changed is in
    // the input.
    auto writing = notifier.updateRecord(record, *input);
    co_await std::move(writing);
    // As after recording, a failed update leaves the cached data alone and shows nothing further
    // from here.
    if (!guard || !accountAlive || notifier.state() == MaintenanceActionsNotifier::State::failed)
        co_return;
    refreshAfterMaintenanceChange(account, truck.id);
    showMaintenanceMessage(page, commonTexts::updatedSuccessfully.pick(language), MessageHost::Tone::floating);
}

QCoro::Task<void> deleteMaintenanceRecordWithConfirmation(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, MaintenanceRecord record)
{
    // Without a page there is nothing to ask the question on, and nothing is deleted unasked.
    if (!page)
        co_return;
    const Language language = maintenancePageLanguage(page);
    QPointer<MaintenanceActionsNotifier> guard(&notifier);
    // The account may end (a sign-out) while the confirmation is open or the deletion waits: it is
    // touched afterwards only while it lives (and, before the deletion, the page too).
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(page.data()) & accountAlive;
    auto asking = showConfirmDialog(page, actionTexts::deleteRecordTitle.pick(language), actionTexts::deleteRecordText.pick(language),
        commonTexts::deleteText.pick(language));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // The answer has three values: none when the dialog gave no answer, false and true. Comparing
    // with true lets only an explicit yes through; testing merely whether there is a value would
    // also accept false.
    if (confirmed != true || !alive || !guard)
        co_return;
    auto writing = notifier.deleteRecord(record.id);
    co_await std::move(writing);
    if (!guard || !accountAlive || notifier.state() == MaintenanceActionsNotifier::State::failed)
        co_return;
    // No truck is passed in, so the id of the record's own truck decides which schedules are read
    // again.
    refreshAfterMaintenanceChange(account, record.truckId);
    showMaintenanceMessage(page, actionTexts::deleted.pick(language), MessageHost::Tone::floating);
}

// Waits until the schedules dialog has closed. The dialog does its own writes, so no result comes
// back and the rows are invalidated whether or not a schedule changed.
QCoro::Task<void> configureTruckMaintenanceSchedules(QPointer<QWidget> page, ProviderContainer& account, QString truckId)
{
    if (!page)
        co_return;
    // The account may end (a sign-out) while the dialog is open: nothing of it is touched then.
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    QPointer<MaintenanceSchedulesDialog> dialog = new MaintenanceSchedulesDialog(account, truckId, page);
    // The dialog deletes itself on closing, so it must not be used after the wait; the code below
    // touches only the account.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto waiting = openAndAwait(dialog.data());
    co_await std::move(waiting);
    if (!accountAlive)
        co_return;
    // The schedules changed what is due: the truck's warnings follow the maintenance rows.
    account.invalidate(fleetMaintenanceRowsProvider);
}

void startRecordingMaintenance(QWidget* page, ProviderContainer& account, MaintenanceActionsNotifier& notifier,
    const Truck& truck, const TruckViewModel& model)
{
    // Stays empty when the model has no mileage, so the editor receives no reading at all instead
    // of whatever number the field holds.
    std::optional<double> odometer;
    if (model.hasMileage)
        odometer = model.mileage;
    // The lambda runs as a task of its own, so the page and the notifier are held as QPointers and
    // the truck as a copy. The notifier is tested before it is dereferenced for the call.
    startOwnedTask(page, QStringLiteral("recordMaintenance"),
        [page = QPointer<QWidget>(page), &account, notifier = QPointer<MaintenanceActionsNotifier>(&notifier), truck, odometer]()
            -> QCoro::Task<void> {
            if (!notifier)
                co_return;
            auto recording = recordMaintenanceForTruck(page, account, *notifier, truck, odometer);
            co_await std::move(recording);
        });
}

// Here the odometer is a plain number and is always passed on, unlike above, where it can be
// absent. The entry becomes the prompt that fills in the editor.
void startRecordingServiceForEntry(QWidget* page, ProviderContainer& account, MaintenanceActionsNotifier& notifier,
    const Truck& truck, double odometer, const VehicleComponentCatalogEntry& entry)
{
    startOwnedTask(page, QStringLiteral("recordServiceForEntry"),
        [page = QPointer<QWidget>(page), &account, notifier = QPointer<MaintenanceActionsNotifier>(&notifier), truck,
            odometer, entry]() -> QCoro::Task<void> {
            if (!notifier)
                co_return;
            auto recording = recordMaintenanceForTruck(page, account, *notifier, truck, odometer, entry);
            co_await std::move(recording);
        });
}

// Needs no notifier, because the dialog reports its own failures and successes.
void startConfiguringSchedules(QWidget* page, ProviderContainer& account, const QString& truckId)
{
    startOwnedTask(page, QStringLiteral("configureMaintenance"), [page = QPointer<QWidget>(page), &account, truckId] {
        return configureTruckMaintenanceSchedules(page, account, truckId);
    });
}

// The page owns the notifier and is also the context of the connection, which is why the lambda
// can hold both as raw pointers. To be called once for a page: each call creates a further
// notifier.
MaintenanceActionsNotifier* pageMaintenanceNotifier(QWidget* page, ProviderContainer& account)
{
    auto* notifier = new MaintenanceActionsNotifier(account, page);
    QObject::connect(notifier, &MaintenanceActionsNotifier::stateChanged, page, [page, notifier] {
        // Only failures are shown from here. The success texts come from the flows, which show
        // them after the refresh and in a tone of their own.
        if (notifier->state() != MaintenanceActionsNotifier::State::failed)
            return;
        showMaintenanceMessage(page, maintenanceErrorText(AppStrings::of(page).language(), notifier->message()),
            MessageHost::Tone::error);
    });
    return notifier;
}

// Builds the fixed frame of title, body and footer once; everything between title and footer is
// filled in by refresh(). The language is taken from the parent and kept for as long as the dialog
// lives.
MaintenanceSchedulesDialog::MaintenanceSchedulesDialog(ProviderContainer& account, QString truckId, QWidget* parent)
    : QDialog(parent), m_account(account), m_truckId(std::move(truckId)), m_language(AppStrings::of(parent).language())
{
    setObjectName(QStringLiteral("maintenanceSchedulesDialog"));
    setWindowTitle(fleetSharedTexts::maintenanceSchedules.pick(m_language));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(materialIcon::settings, 22, this);
    icon->setColor(themeOf(this).scheme.primary);
    head->addWidget(icon);
    QLabel* title = plainTextLabel(fleetSharedTexts::maintenanceSchedules.pick(m_language), QStringLiteral("maintenanceSchedulesTitle"), this);
    QFont font = title->font();
    font.setBold(true);
    font = scaledBy(font, 1.25);
    title->setFont(font);
    head->addWidget(title, 1);
    layout->addLayout(head);
    auto* body = new QWidget(this);
    // The minimum size belongs to the body, so the dialog does not shrink when a short state such
    // as loading or empty takes the place of the list.
    body->setMinimumSize(500, 400);
    // A layout of its own for the changing part, so refresh() can empty it completely without
    // touching the title or the buttons.
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_close = variantButton(QStringLiteral("maintenanceSchedulesClose"), commonTexts::close.pick(m_language), "text", this);
    m_add = variantButton(QStringLiteral("maintenanceSchedulesAdd"), actionTexts::addSchedule.pick(m_language), "filled", this);
    footer->addWidget(m_close);
    footer->addWidget(m_add);
    layout->addLayout(footer);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("scheduleAdd"), [this] { return add(); }); });
    // Comes after the widgets, since refresh() fills m_content. The subscription repaints on later
    // changes, and the direct call below paints the state at opening.
    m_subscription = m_account.listen(truckMaintenanceSchedulesProvider(m_truckId), [this] { refresh(); });
    refresh();
}

MaintenanceSchedulesDialog::~MaintenanceSchedulesDialog() = default;

// Set by write() before its wait and cleared once the outcome has been shown, after a failure too,
// so the user can try again or close.
void MaintenanceSchedulesDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_close->setEnabled(!busy);
    m_add->setEnabled(!busy);
}

// Rebuilds the whole body from the provider's present value. The states are tested in order:
// loading without a value, error, no schedules, list; the first that fits returns.
void MaintenanceSchedulesDialog::refresh()
{
    // takeAt() hands the item over, so it has to be deleted here. Its widget is a separate object
    // and is only deleted later, because a rebuild may start while a signal of one of these
    // widgets is still being handled. A stretch has no widget.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    const AppTheme& theme = themeOf(this);
    const QString muted = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant));
    const AsyncValue<QList<MaintenanceSchedule>> value = m_account.read(truckMaintenanceSchedulesProvider(m_truckId));
    // The bar appears only when there is nothing to show yet. While the schedules are read again
    // after a change, the earlier list stays visible.
    if (value.isLoading() && !value.valueOrNull()) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("maintenanceSchedulesLoading"));
        // A range from 0 to 0 makes the bar a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_content->addStretch(1);
        m_content->addWidget(progress);
        m_content->addStretch(1);
        return;
    }
    // Tested before the value, so an error is shown even if an earlier list is still held.
    if (value.hasError()) {
        QLabel* error = plainTextLabel(maintenanceErrorText(m_language, failureText(value.error())),
            QStringLiteral("maintenanceSchedulesError"), this);
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        m_content->addWidget(error, 1);
        return;
    }
    const QList<MaintenanceSchedule> schedules = value.valueOrNull() ? *value.valueOrNull() : QList<MaintenanceSchedule>();
    if (schedules.isEmpty()) {
        m_content->addStretch(1);
        auto* icon = new MaterialIconLabel(materialIcon::schedule, 56, this);
        icon->setColor(theme.scheme.onSurfaceVariant);
        m_content->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* none = plainTextLabel(actionTexts::noSchedules.pick(m_language), QStringLiteral("maintenanceSchedulesEmpty"), this);
        none->setStyleSheet(muted);
        m_content->addWidget(none, 0, Qt::AlignHCenter);
        QPushButton* first = variantButton(QStringLiteral("maintenanceSchedulesAddFirst"), actionTexts::addFirst.pick(m_language), "filled", this);
        connect(first, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("scheduleAdd"), [this] { return add(); }); });
        m_content->addWidget(first, 0, Qt::AlignHCenter);
        m_content->addStretch(1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const MaintenanceSchedule& schedule : schedules) {
        auto* row = new QFrame(list);
        row->setObjectName(QStringLiteral("maintenanceScheduleRow"));
        auto* line = new QHBoxLayout(row);
        // Both kinds of service share one glyph; every other type gets the settings glyph.
        const char16_t glyph = schedule.maintenanceType == MaintenanceType::service
                || schedule.maintenanceType == MaintenanceType::fullService
            ? materialIcon::buildCircle
            : materialIcon::settings;
        auto* icon = new MaterialIconLabel(glyph, 22, row);
        icon->setColor(theme.scheme.primary);
        line->addWidget(icon);
        auto* textColumn = new QVBoxLayout;
        QLabel* title = plainTextLabel(maintenanceTypeLabel(m_language, schedule.maintenanceType, schedule.customTypeName),
            QStringLiteral("maintenanceScheduleTitle"), row);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        textColumn->addWidget(title);
        // The days are optional. An interval of 15000 km without days reads "Every 15000 km or -
        // days", so the sentence keeps its form. Kilometres are rounded to whole numbers: 9999.6
        // becomes 10000.
        const QString days = schedule.intervalDays ? QString::number(*schedule.intervalDays) : QStringLiteral("-");
        QLabel* subtitle = plainTextLabel(QString::fromUtf8(m_language == Language::english ? actionTexts::every.en : actionTexts::every.bg)
                                              .arg(QString::number(schedule.intervalKm, 'f', 0), days),
            QStringLiteral("maintenanceScheduleSubtitle"), row);
        subtitle->setStyleSheet(muted);
        textColumn->addWidget(subtitle);
        line->addLayout(textColumn, 1);
        // Only an absent cost leaves out the chip; a cost of zero is a value and shows as €0.00,
        // and 120.5 shows as €120.50.
        if (schedule.estimatedCost) {
            QLabel* chip = plainTextLabel(u"€"_qs + QString::number(*schedule.estimatedCost, 'f', 2),
                QStringLiteral("maintenanceScheduleCost"), row);
            chip->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 2px 8px; background: %1;")
                                    .arg(cssColor(theme.scheme.surfaceVariant)));
            line->addWidget(chip);
        }
        QToolButton* editButton = iconToolButton(QStringLiteral("maintenanceScheduleEdit"), materialIcon::edit,
            theme.scheme.onSurfaceVariant, commonTexts::edit.pick(m_language), row);
        // Each handler keeps its own copy of the schedule, since the list it comes from ends with
        // this function while the buttons live on.
        connect(editButton, &QToolButton::clicked, this, [this, schedule] {
            startOwnedTask(this, QStringLiteral("scheduleEdit"), [this, schedule] { return edit(schedule); });
        });
        line->addWidget(editButton);
        QToolButton* deleteButton = iconToolButton(QStringLiteral("maintenanceScheduleDelete"), materialIcon::deleteBin,
            theme.scheme.error, commonTexts::deleteText.pick(m_language), row);
        connect(deleteButton, &QToolButton::clicked, this, [this, schedule] {
            startOwnedTask(this, QStringLiteral("scheduleDelete"), [this, schedule] { return remove(schedule); });
        });
        line->addWidget(deleteButton);
        rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top and are not spread over the area.
    rows->addStretch(1);
    scroll->setWidget(list);
    m_content->addWidget(scroll, 1);
}

// The common last step of add(), edit() and remove(). The change comes as a function so that it
// starts only after the buttons are locked, and the success text is picked by the caller.
QCoro::Task<void> MaintenanceSchedulesDialog::write(std::function<QCoro::Task<void>()> change, QString success)
{
    // The account may end (a sign-out) while the write waits: the dialog touches it afterwards
    // only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    setBusy(true);
    auto writing = maintenanceWriteFailure(std::move(change));
    const std::optional<QString> failure = co_await std::move(writing);
    if (!alive)
        co_return;
    if (failure) {
        showMaintenanceMessage(this, maintenanceErrorText(m_language, *failure), MessageHost::Tone::error);
    } else {
        // Invalidating makes the schedules be read again, and the subscription then repaints the
        // list, so no row is changed by hand. After a failure the provider is left alone and the
        // list stays as it was.
        m_account.invalidate(truckMaintenanceSchedulesProvider(m_truckId));
        showMaintenanceMessage(this, success, MessageHost::Tone::success);
    }
    setBusy(false);
}

QCoro::Task<void> MaintenanceSchedulesDialog::add()
{
    // The account may end (a sign-out) while the editor is open: nothing is added to it then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AsyncValue<QList<MaintenanceSchedule>> value = m_account.read(truckMaintenanceSchedulesProvider(m_truckId));
    bool hasFullService = false;
    // There is no list while the first read is still running or after it failed; then no full
    // service counts as present.
    if (const QList<MaintenanceSchedule>* schedules = value.valueOrNull()) {
        // Only active schedules count, so a full service that was deactivated does not hinder a
        // new one.
        hasFullService = std::any_of(schedules->begin(), schedules->end(), [](const MaintenanceSchedule& schedule) {
            return schedule.isActive && schedule.maintenanceType == MaintenanceType::fullService;
        });
    }
    // Only the type the editor starts with: full service for a truck without an active one,
    // otherwise custom. The type stored is the one the editor returns.
    MaintenanceType initial = MaintenanceType::fullService;
    if (hasFullService)
        initial = MaintenanceType::custom;
    auto editing = showMaintenanceScheduleEditor(this, initial);
    const std::optional<MaintenanceScheduleChanges> result = co_await std::move(editing);
    if (!result || !alive)
        co_return;
    // Read after the editor has closed, so the company comes from the profile as it is at the time
    // of saving.
    const std::optional<UserProfile> profile = m_account.read(currentProfileProvider);
    MaintenanceSchedule schedule;
    schedule.truckId = m_truckId;
    if (profile)
        schedule.companyId = profile->companyId;
    schedule.maintenanceType = result->maintenanceType;
    schedule.customTypeName = result->customTypeName;
    schedule.intervalKm = result->intervalKm;
    schedule.intervalDays = result->intervalDays;
    schedule.estimatedCost = result->estimatedCost;
    schedule.notes = result->notes;
    schedule.remindersEnabled = result->remindersEnabled;
    // A new schedule starts active; the test for an existing full service above relies on this
    // flag the next time.
    schedule.isActive = true;
    MaintenanceRepository& repository = m_account.read(maintenanceRepositoryProvider);
    // The lambda holds a copy of the finished schedule, because write() carries it into its own
    // coroutine.
    auto writing = write([&repository, schedule]() -> QCoro::Task<void> {
        auto inserting = repository.insertSchedule(schedule);
        co_await std::move(inserting);
    }, actionTexts::scheduleAdded.pick(m_language));
    co_await std::move(writing);
}

// Takes the schedule by value: the row it was clicked on can be rebuilt while the editor is open.
QCoro::Task<void> MaintenanceSchedulesDialog::edit(MaintenanceSchedule schedule)
{
    // The account may end (a sign-out) while the editor is open: nothing is changed then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto editing = showMaintenanceScheduleEditor(this, MaintenanceType::fullService, schedule);
    const std::optional<MaintenanceScheduleChanges> result = co_await std::move(editing);
    if (!result || !alive)
        co_return;
    MaintenanceRepository& repository = m_account.read(maintenanceRepositoryProvider);
    // Only the id and the edited values go to the repository, not the copy of the schedule that
    // was read before the editor opened.
    auto writing = write([&repository, id = schedule.id, changes = *result]() -> QCoro::Task<void> {
        auto updating = repository.updateSchedule(id, changes);
        co_await std::move(updating);
    }, actionTexts::scheduleUpdated.pick(m_language));
    co_await std::move(writing);
}

// Asks first, then deactivates the schedule by its id; the row is not deleted through the
// repository. As add() looks at active schedules only, it suggests full service again once the
// last active one has been removed.
QCoro::Task<void> MaintenanceSchedulesDialog::remove(MaintenanceSchedule schedule)
{
    // The account may end (a sign-out) while the confirmation is open: nothing is removed then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    auto asking = showConfirmDialog(this, actionTexts::deleteScheduleTitle.pick(m_language),
        actionTexts::deleteScheduleText.pick(m_language), commonTexts::deleteText.pick(m_language));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // As with records, closing the question without an answer counts as no.
    if (confirmed != true || !alive)
        co_return;
    MaintenanceRepository& repository = m_account.read(maintenanceRepositoryProvider);
    auto writing = write([&repository, id = schedule.id]() -> QCoro::Task<void> {
        auto deactivating = repository.deactivateSchedule(id);
        co_await std::move(deactivating);
    }, actionTexts::scheduleDeleted.pick(m_language));
    co_await std::move(writing);
}

} // namespace quorvane
