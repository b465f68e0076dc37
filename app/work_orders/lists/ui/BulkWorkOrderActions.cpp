/*
 * Carries out the bulk actions on work orders: status change, deletion, PDF and Excel export, and
 * attaching documents. Status change, deletion and PDF export each build an Operation for
 * runWithProgressAndWait, which shows the progress dialog, awaits the work, clears the selections,
 * reloads the list and opens the result dialog. The first two ask for confirmation before that.
 * Excel export and attachment run their own sequences and report through messages or the
 * attachment report. The widget or the account may end during an await, so the actions work on a
 * local copy of the object and check lifetimes before they go on.
 */
#include "work_orders/lists/ui/BulkWorkOrderActions.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/util/PrivateFiles.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/pdf/WorkOrderPdfService.h"
#include "work_orders/services/WorkOrderStatusService.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "documents/api/WorkOrderDocumentUploader.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/TripCustomAttachments.h"
#include "work_orders/editor/TripAttachmentUploader.h"
#include "work_orders/ui/WorkOrderDocumentPicker.h"
#include "work_orders/lists/ui/BulkAttachReport.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace bulkTexts {
constexpr TextPair resultSuffix{" Result", ""};
constexpr TextPair resultPrefix{"", "Резултат от "};
constexpr TextPair deleteTitle{"Delete Trips", "Изтрий курсове"};
constexpr TextPair deleting{"Deleting trips...", "Изтриване на курсове..."};
constexpr TextPair updatingStatus{"Updating trip status...", "Обновяване на статус на курс..."};
constexpr TextPair statusUpdate{"Status Update", "Обновяване на статус"};
constexpr TextPair exportingPdfs{"Exporting trips to PDF...", "Експортиране на курсове в PDF..."};
constexpr TextPair pdfExport{"PDF Export", "Експорт в PDF"};
} // namespace bulkTexts

QString deleteMessage(int count, Language language)
{
    // English is the one language tested for; any other gets the Bulgarian text. A count of 3 asks
    // about "3 trip(s)".
    return language == Language::english
        ? u"Are you sure you want to delete %1 trip(s)? This action cannot be undone."_s.arg(count)
        : u"Сигурни ли сте, че искате да изтриете %1 курс(а)? Това действие не може да бъде отменено."_s.arg(count);
}

const QColor kWarningOrange{0xFF, 0x98, 0x00};

// These end up as error lines in the result dialog and stay in English whatever the language of
// the screen.
const char kNoCompanyProfile[] = "Company profile not found. Please set up your company profile first.";
const char kProfileReadFailed[] = "Failed to fetch company profile: ";

// "Exported <n> work order(s) to Excel" and its Bulgarian twin.
QString exportedToExcelText(int count, bool english)
{
    return english ? u"Exported %1 work order(s) to Excel"_s.arg(count) : u"Експортирани %1 заявка(и) в Excel"_s.arg(count);
}

// A dialog that only its own buttons close: neither Escape nor the window's close gives it up
// while work runs behind it.
class OperationProgressDialog : public QDialog {
public:
    OperationProgressDialog(const QString& message, QWidget* parent) : QDialog(parent)
    {
        setObjectName(u"bulkProgressDialog"_s);
        setModal(true);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        m_layout = new QVBoxLayout(this);
        m_bar = busyBar(u"bulkProgressIndicator"_s, this);
        m_layout->addWidget(m_bar);
        m_message = new QLabel(message, this);
        m_message->setObjectName(u"bulkProgressMessage"_s);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        m_layout->addWidget(m_message);
    }

    // Turns the progress dialog into the error report instead of opening a second one. It adds an
    // icon, a detail label and a button on each call, so it is meant to run once per dialog.
    void showFailure(const QString& error)
    {
        const AppStrings& strings = AppStrings::of(this);
        const QColor errorColour = themeOf(this).scheme.error;
        m_bar->hide();
        // The error icon over the title, the error's text in the error colour under it, centred.
        QLabel* icon = plainTextLabel(QString(), u"bulkProgressErrorIcon"_s, this);
        icon->setPixmap(materialIconOf(materialIcon::errorOutline, errorColour, 48).pixmap(48, 48));
        icon->setAlignment(Qt::AlignHCenter);
        // The index is looked up again for each insertion because the first one moves the message.
        // With the bar at 0 and the message at 1, the icon takes 1 and pushes the message to 2;
        // the spacing then takes 2 and lands between them.
        m_layout->insertWidget(m_layout->indexOf(m_message), icon);
        m_layout->insertSpacing(m_layout->indexOf(m_message), 16);
        // The label that showed the progress text now serves as the title, so its name stays the
        // same while its meaning changes.
        m_message->setText(strings(commonTexts::operationFailed));
        QFont title = m_message->font();
        title.setBold(true);
        title = scaledBy(title, 1.25);
        m_message->setFont(title);
        m_message->setAlignment(Qt::AlignHCenter);
        m_layout->addSpacing(8);
        auto* detail = new QLabel(error, this);
        detail->setObjectName(u"bulkProgressError"_s);
        // The error may contain characters such as "<", which automatic detection could take for
        // markup.
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        detail->setAlignment(Qt::AlignHCenter);
        detail->setStyleSheet(u"color: %1;"_s.arg(errorColour.name()));
        m_layout->addWidget(detail);
        auto* close = variantButton(u"bulkProgressClose"_s, strings(commonTexts::close), "filled", this);
        connect(close, &QPushButton::clicked, this, [this] {
            m_closable = true;
            done(QDialog::Rejected);
        });
        m_layout->addWidget(close, 0, Qt::AlignRight);
    }

    void finish()
    {
        m_closable = true;
        done(QDialog::Accepted);
    }

    // QDialog sends both Escape and a window close through reject, so this one override holds the
    // dialog open. A close event refused here is ignored because the dialog is still visible
    // afterwards.
    void reject() override
    {
        if (m_closable)
            QDialog::reject();
    }

private:
    QVBoxLayout* m_layout = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_message = nullptr;
    // False while the work runs; set by finish or by the close button of showFailure, and not
    // reset after that.
    bool m_closable = false;
};

// The language of the screen as a code ("bg" or "en" for the two the application speaks).
QString languageCodeOf(const QWidget* context)
{
    return currentLanguageCode(AppStrings::of(context).isEnglish() ? u"en"_s : u"bg"_s);
}

// What an action needs in order to go on after an await. The QPointer turns null when the widget
// is destroyed, and the ticket answers for the account, so the same object can be tested again and
// again.
struct Lifetimes {
    QPointer<QWidget> context;
    AsyncGuard::Ticket account;
    explicit operator bool() const { return context && account; }
};

// The selection is held in two places: the list selection with its mode and query, and the table
// state with the ticked ids. Clearing one alone would leave work orders selected through the
// other.
void clearSelections(ProviderContainer& account)
{
    account.read(tripListSelectionProvider).clear();
    account.read(tripTableStateProvider).clearSelection();
}

} // namespace

// Fills in the two folder functions where the caller gave none, so later code may call them
// through m_files. The opener is left as given and may be null, which is why it is tested wherever
// it is used.
BulkWorkOrderActions::BulkWorkOrderActions(QWidget* context, ProviderContainer& account, Files files)
    : m_context(context), m_account(&account), m_files(std::move(files))
{
    if (!m_files.documentsFolder)
        m_files.documentsFolder = [] { return standardDocumentsFolder(); };
    if (!m_files.tempFolder)
        m_files.tempFolder = [] { return privateTemporaryFolderOrEmpty(QStringLiteral("quorvane-exports")); };
}

QCoro::Task<std::optional<bool>> BulkWorkOrderActions::confirmAction(QString confirmLabel, QString message, QString title,
                                                                      bool danger)
{
    // The application's one confirmation sheet: true on its confirm button, false on Cancel, none
    // when closed otherwise. Every action here names what it does on the button, so a dangerous
    // one needs no colour of its own.
    Q_UNUSED(danger);
    QPointer<QWidget> context = m_context;
    if (!context)
        co_return std::nullopt;
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(context, title, message, confirmLabel);
    co_return co_await std::move(asking);
}

// Returns null when the screen is gone, so callers test the pointer before they close the dialog.
QDialog* BulkWorkOrderActions::showProgressDialog(const QString& message)
{
    return m_context ? showBlockingProgressDialog(m_context, message) : nullptr;
}

// Builds and opens the dialog without waiting for the user. The caller gets a pointer that is
// valid until the dialog closes, because closing deletes it; null means that the screen was
// already gone.
QDialog* BulkWorkOrderActions::showResultDialog(const BulkOperationResult& result, const QString& actionName)
{
    if (!m_context)
        return nullptr;
    const AppStrings& strings = AppStrings::of(m_context);
    const AppTheme& theme = themeOf(m_context);
    auto* dialog = new QDialog(m_context->window());
    dialog->setObjectName(u"bulkResultDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* titleRow = new QHBoxLayout;
    // The glyph and the colour follow the same three-way choice and have to be changed together.
    // Whatever is neither a full success nor a full failure gets the orange warning.
    const BulkOutcome outcome = bulkOutcome(result);
    const char16_t glyph = outcome == BulkOutcome::allSucceeded ? materialIcon::checkCircle
                           : outcome == BulkOutcome::allFailed  ? materialIcon::error
                                                                : materialIcon::warning;
    const QColor colour = outcome == BulkOutcome::allSucceeded ? theme.scheme.secondary
                          : outcome == BulkOutcome::allFailed  ? theme.scheme.error
                                                               : kWarningOrange;
    auto* icon = plainTextLabel(dialog);
    icon->setObjectName(u"bulkResultIcon"_s);
    icon->setPixmap(materialIconOf(glyph, colour, 24).pixmap(24));
    icon->setProperty("outcome", int(outcome));
    titleRow->addWidget(icon);
    titleRow->addSpacing(8);
    // The action's name stands between two texts, so each language can put its word for the result
    // before or after it.
    const QString titleText = strings(bulkTexts::resultPrefix) + actionName + strings(bulkTexts::resultSuffix);
    dialog->setWindowTitle(titleText);
    auto* title = new QLabel(titleText, dialog);
    title->setObjectName(u"bulkResultTitle"_s);
    title->setTextFormat(Qt::PlainText);
    setHeadingLook(title);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    // Adds one plain-text line to the column, in the default colour when no tone is given. The
    // label is returned so that the caller can restyle it, as the errors heading does. It captures
    // by reference, which holds because it is called only while this method runs.
    const auto line = [&](const QString& text, const QString& name, std::optional<QColor> tone) {
        auto* label = new QLabel(text, dialog);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        if (tone)
            label->setStyleSheet(u"color: %1;"_s.arg(cssColor(*tone)));
        column->addWidget(label);
        return label;
    };
    // The total and the successes are shown even when they are zero, the failures only above zero:
    // 5 of 5 succeeded gives two lines, 3 of 5 gives three.
    line(strings(commonTexts::totalPrefix) + QString::number(result.total), u"bulkResultTotal"_s, std::nullopt);
    line(strings(commonTexts::successful) + QString::number(result.succeeded), u"bulkResultSucceeded"_s, theme.scheme.secondary);
    if (result.failed > 0)
        line(strings(commonTexts::failedPrefix) + QString::number(result.failed), u"bulkResultFailed"_s, theme.scheme.error);
    // Depends on the lines, not on the failed count, because the two can differ: a missing company
    // profile fails all 7 work orders of an export with a single line.
    if (!result.errors.isEmpty()) {
        column->addSpacing(16);
        QLabel* heading = line(strings(commonTexts::errors), u"bulkResultErrorsHeading"_s, std::nullopt);
        QFont bold = heading->font();
        bold.setWeight(QFont::Bold);
        heading->setFont(bold);
        column->addSpacing(8);
        auto* list = new QListWidget(dialog);
        list->setObjectName(u"bulkResultErrors"_s);
        // A fixed height makes a long list scroll instead of stretching the dialog.
        list->setFixedHeight(150);
        QFont small = list->font();
        small.setPointSizeF(12);
        list->setFont(small);
        list->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
        for (const QString& error : result.errors)
            list->addItem(u"- "_s + error);
        column->addWidget(list);
    }
    auto* okButton = variantButton(u"bulkResultOk"_s, strings(commonTexts::ok), "filled", dialog);
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(okButton, 0, Qt::AlignRight);
    dialog->setMinimumWidth(360);
    // Unlike exec, open returns at once, so no nested event loop runs inside the calling
    // coroutine.
    dialog->open();
    return dialog;
}

// The common course of status change, deletion and PDF export. An operation reports failures of
// single work orders inside its result; an exception that leaves it means that the whole run
// failed, and then the selections and the list stay as they were. The parameters are taken by
// value because the coroutine goes on after the caller's own values may be gone.
QCoro::Task<> BulkWorkOrderActions::runWithProgressAndWait(QString progressMessage, Operation operation, QString actionName,
                                                           std::function<void(const BulkOperationResult&)> onCompleted)
{
    // The bar that made this object may go while the work runs: the run keeps its own copy.
    BulkWorkOrderActions self = *this;
    Lifetimes alive{self.m_context, self.m_account->lifetimeTicket()};
    if (!alive)
        co_return;
    // The dialog is a child of the window and deletes itself on close, so either can destroy it
    // during the await; the QPointer shows that.
    QPointer<OperationProgressDialog> dialog = new OperationProgressDialog(progressMessage, self.m_context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // Stays empty when the operation throws, which is how the code after the try tells the two
    // outcomes apart.
    std::optional<BulkOperationResult> result;
    QString failure;
    try {
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // The operation parameter is that object and lives in this frame until the work has ended.
        QCoro::Task<BulkOperationResult> work = operation();
        result = co_await std::move(work);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!dialog || !alive)
        co_return;
    if (!result) {
        // From here the dialog belongs to the user, whose click on its button closes it.
        dialog->showFailure(failure);
        co_return;
    }
    // Closed before the result dialog opens, so that two modal dialogs are not stacked.
    dialog->finish();
    ProviderContainer& account = *self.m_account;
    // Runs before the reload, so a deletion can take its rows out of the loaded list first.
    if (onCompleted)
        onCompleted(*result);
    clearSelections(account);
    // Started but not awaited: the result dialog opens without waiting for the list. The closure
    // refers to the account, so the task is given the account's ticket.
    startOwnedTask(account.lifetimeTicket(), u"bulkListReload"_s,
                   [&account]() -> QCoro::Task<void> { return account.read(tripListProvider).refresh(); });
    invalidateWorkOrderListPages(account);
    self.showResultDialog(*result, actionName);
}

// Asks first, then writes the new status through the shared progress run. The trips are the copies
// passed in, so a list reloaded while the question is open does not change which work orders are
// updated.
QCoro::Task<> BulkWorkOrderActions::confirmBulkWorkOrderStatusUpdate(QList<Trip> trips, QString newStatus)
{
    BulkWorkOrderActions self = *this;
    // The account may end (a sign-out) while the question is open: the change starts only while
    // both the screen and the account live.
    const Lifetimes alive{self.m_context, self.m_account->lifetimeTicket()};
    if (!alive)
        co_return;
    const AppStrings& strings = AppStrings::of(self.m_context);
    const QString confirmLabel = strings(commonTexts::update);
    // The last argument is true for a screen that is not English, the reverse of the flag that
    // exportedToExcelText and attachingText take.
    const QString message = bulkStatusConfirmationMessage(newStatus, int(trips.size()), !strings.isEnglish());
    const QString title = strings(commonTexts::updateStatus);
    // Every argument is a named value: the coroutine's temporaries are never left to the await.
    QCoro::Task<std::optional<bool>> asking = self.confirmAction(confirmLabel, message, title);
    const std::optional<bool> confirmed = co_await std::move(asking);
    // An empty optional also differs from true, so Cancel and closing the sheet both stop here.
    // The lifetimes are tested in the same place because the question may have stayed open for
    // long.
    if (confirmed != true || !alive)
        co_return;
    // Looked up again after the wait, so the progress and result texts follow the screen as it is
    // now.
    const AppStrings& now = AppStrings::of(self.m_context);
    ProviderContainer* account = self.m_account;
    const QString progressText = now(bulkTexts::updatingStatus);
    const QString actionName = now(bulkTexts::statusUpdate);
    // The services are the ones in effect when the change starts, for every work order of it.
    const WorkOrderStatusService services = account->read(workOrderStatusServiceProvider);
    // Not a coroutine itself: it hands back the task of updateWorkOrderStatuses. The captured
    // trips stay alive in the closure that runWithProgressAndWait holds.
    Operation operation = [account, services, trips, newStatus]() -> QCoro::Task<BulkOperationResult> {
        BulkItemWork capture = [account, services](const Trip& completed) {
            return captureCompletedTripGpsActuals(*account, services, completed);
        };
        // The services are the account's: once it ended no further work order is written.
        const std::optional<AsyncGuard::Ticket> owner = account->lifetimeTicket();
        return updateWorkOrderStatuses(*services.tripsRepository, trips, newStatus, std::move(capture), owner);
    };
    QCoro::Task<> run = self.runWithProgressAndWait(progressText, std::move(operation), actionName);
    co_await std::move(run);
}

QCoro::Task<> BulkWorkOrderActions::deleteTrips(QList<Trip> trips)
{
    BulkWorkOrderActions self = *this;
    // An empty list ends here, before the user is asked to delete 0 trips.
    if (!self.m_context || trips.isEmpty())
        co_return;
    // The deletion starts only while both the screen and the account live once it is confirmed.
    const Lifetimes alive{self.m_context, self.m_account->lifetimeTicket()};
    const AppStrings& strings = AppStrings::of(self.m_context);
    const QString confirmLabel = strings(commonTexts::deleteText);
    const QString message = deleteMessage(int(trips.size()), strings.language());
    const QString title = strings(bulkTexts::deleteTitle);
    QCoro::Task<std::optional<bool>> asking = self.confirmAction(confirmLabel, message, title, true);
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (confirmed != true || !alive)
        co_return;
    const AppStrings& now = AppStrings::of(self.m_context);
    ProviderContainer* account = self.m_account;
    const QString progressText = now(bulkTexts::deleting);
    const QString actionName = now(commonTexts::deleteText);
    TripsRepository* store = account->read(workOrderStatusServiceProvider).tripsRepository;
    // The loop walks the captured trips across its awaits, so the closure has to live until the
    // last deletion is done; runWithProgressAndWait sees to that.
    Operation operation = [account, store, trips]() -> QCoro::Task<BulkOperationResult> {
        // The repository is the account's: once the account ended no further work order is
        // deleted, and the run drops its result.
        const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
        TripsRepository& repository = *store;
        BulkOperationResult result;
        result.total = int(trips.size());
        for (const Trip& trip : trips) {
            // Stands outside the try on purpose: an ended account has to leave the loop as an
            // exception. Inside, it would be counted as the failure of one work order and the loop
            // would go on to the next.
            throwIfOwnerGone(accountAlive);
            try {
                // None there any more is gone all the same.
                QCoro::Task<bool> deleting = repository.deleteTrip(trip.id);
                co_await std::move(deleting);
                result.succeededIds.append(trip.id);
                ++result.succeeded;
            } catch (...) {
                // One failure does not stop the rest: of 3 trips where the second throws, the
                // result has a total of 3, 2 succeeded, 1 failed and one error line. Each trip
                // adds to one of the two counts, so together they make up the total.
                result.errors.append(u"Trip "_s + trip.tripNumber + u": "_s + bulkItemFailureText(std::current_exception()));
                ++result.failed;
            }
        }
        co_return result;
    };
    // The deleted rows leave the loaded list and its totals are read again.
    std::function<void(const BulkOperationResult&)> completed = [account](const BulkOperationResult& result) {
        removeDeletedWorkOrders(*account, result);
    };
    // The completion step runs after the progress dialog has closed and before the selections are
    // cleared.
    QCoro::Task<> run = self.runWithProgressAndWait(progressText, std::move(operation), actionName, std::move(completed));
    co_await std::move(run);
}

// Works from the ids that were deleted, so work orders whose deletion failed keep their rows. With
// none deleted it leaves the list and the totals alone.
void BulkWorkOrderActions::removeDeletedWorkOrders(ProviderContainer& account, const BulkOperationResult& result)
{
    if (result.succeededIds.isEmpty())
        return;
    for (const QString& id : result.succeededIds)
        removeDeletedWorkOrder(account, id);
    // Names the family itself rather than the provider of one query, because a deleted work order
    // may have counted in the totals of several queries.
    const ProviderFamily<AsyncValue<WorkOrderListTotals>, WorkOrderListQuery>& totals = workOrderListTotalsProvider;
    account.invalidate(totals);
    refreshWorkOrderViews(account);
}

// Needs no confirmation, since it deletes nothing. The operation goes through four stages: the
// company profile, the PDF service, the parties of the work orders and then the export, with the
// account's ticket tested again after the awaits of the first three.
QCoro::Task<> BulkWorkOrderActions::exportPdfs(QList<Trip> trips)
{
    BulkWorkOrderActions self = *this;
    if (!self.m_context)
        co_return;
    const AppStrings& strings = AppStrings::of(self.m_context);
    ProviderContainer* account = self.m_account;
    const Files files = self.m_files;
    const QString progressText = strings(bulkTexts::exportingPdfs);
    const QString actionName = strings(bulkTexts::pdfExport);
    const WorkOrderStatusService services = account->read(workOrderStatusServiceProvider);
    Operation operation = [account, services, files, trips]() -> QCoro::Task<BulkOperationResult> {
            const AsyncGuard::Ticket alive = account->lifetimeTicket();
            // Every work order fails with one line when the profile the documents print is missing
            // or cannot be read; the PDF service keeps a failed read to itself, so it is read here.
            const auto everyOneFailed = [&trips](QString line) {
                BulkOperationResult none;
                none.total = none.failed = int(trips.size());
                none.errors = {std::move(line)};
                return none;
            };
            std::optional<CompanyProfile> profile;
            std::optional<QString> profileFailure;
            // Without this function the profile stays empty and no failure is recorded; the PDF
            // service's own profile then decides further down.
            if (services.fetchCompanyProfile) {
                try {
                    QCoro::Task<std::optional<CompanyProfile>> profileRead = services.fetchCompanyProfile();
                    profile = co_await std::move(profileRead);
                } catch (...) {
                    profileFailure = failureText(std::current_exception());
                }
                // Tested before the outcome of the read, so an account that ended meanwhile is not
                // reported as a profile failure. The exception reaches runWithProgressAndWait,
                // which finds the ticket ended and shows nothing.
                if (!alive)
                    throw StateError(u"The account was closed"_s);
                if (profileFailure)
                    co_return everyOneFailed(QString::fromLatin1(kProfileReadFailed) + *profileFailure);
                if (!profile)
                    co_return everyOneFailed(QString::fromLatin1(kNoCompanyProfile));
            }
            QCoro::Task<WorkOrderPdfService> serviceRead = readFuture(*account, workOrderPdfServiceProvider);
            WorkOrderPdfService service = co_await std::move(serviceRead);
            if (!alive)
                throw StateError(u"The account was closed"_s);
            // Rebuilt at most once, and only when the read above did return a profile; without
            // one, a second service would have nothing more to print.
            if (!service.companyProfile() && profile) {
                // Made before the profile was there (or while it could not be read): made again.
                account->invalidate(workOrderPdfServiceProvider);
                QCoro::Task<WorkOrderPdfService> again = readFuture(*account, workOrderPdfServiceProvider);
                service = co_await std::move(again);
                if (!alive)
                    throw StateError(u"The account was closed"_s);
            }
            if (!service.companyProfile())
                co_return everyOneFailed(QString::fromLatin1(kNoCompanyProfile));
            // The parties of each work order; a list that cannot be read leaves its parties out.
            QHash<QString, Customer> customers;
            QHash<QString, Worker> workers;
            QHash<QString, Truck> trucks;
            // The three reads share one try and run in this order, so a failure also skips the
            // reads after it. If the workers cannot be read, the customers stay filled while
            // workers and trucks stay empty, and the export goes on.
            try {
                QList<QString> customerIds;
                for (const Trip& trip : trips) {
                    // Each customer is asked for once: trips with customers A, none, A and B give
                    // the list A, B.
                    if (trip.customerId && !customerIds.contains(*trip.customerId))
                        customerIds.append(*trip.customerId);
                }
                QCoro::Task<QList<Customer>> customerRead = services.customersRepository->customersByIds(customerIds);
                for (const Customer& customer : co_await std::move(customerRead))
                    customers.insert(customer.id, customer);
                // Workers and trucks are read whole and looked up by id later, while the customers
                // are read by the ids collected above.
                QCoro::Task<QList<Worker>> workerRead = services.workersRepository->fetchWorkers();
                for (const Worker& worker : co_await std::move(workerRead))
                    workers.insert(worker.id, worker);
                QCoro::Task<QList<Truck>> truckRead = services.trucksRepository->fetchTrucks();
                for (const Truck& truck : co_await std::move(truckRead))
                    trucks.insert(truck.id, truck);
            } catch (...) {
            }
            if (!alive)
                throw StateError(u"The account was closed"_s);
            WorkOrderPdfExportSteps steps;
            steps.clock = &account->clock();
            steps.tempFolder = files.tempFolder ? files.tempFolder() : QString();
            // Takes the service by reference, which holds because the service lives in this
            // coroutine's frame and the export is awaited here before the frame ends. A party that
            // is not set on the trip, or was not read, is passed as empty rather than failing the
            // document.
            steps.generateAndStore = [&service, customers, workers, trucks](const Trip& trip) -> QCoro::Task<std::optional<QString>> {
                const std::optional<Customer> customer =
                    trip.customerId && customers.contains(*trip.customerId) ? std::optional(customers.value(*trip.customerId)) : std::nullopt;
                const std::optional<Worker> driver =
                    trip.driverId && workers.contains(*trip.driverId) ? std::optional(workers.value(*trip.driverId)) : std::nullopt;
                const std::optional<Truck> truck =
                    trip.truckId && trucks.contains(*trip.truckId) ? std::optional(trucks.value(*trip.truckId)) : std::nullopt;
                // A trip without a pricing configuration of its own is printed with a
                // default-constructed one.
                const PricingConfiguration pricing = trip.pricingConfiguration.value_or(PricingConfiguration{});
                QCoro::Task<std::optional<StoredWorkOrderPdf>> storing = service.generateAndStore(customer, driver, pricing, trip, truck);
                const std::optional<StoredWorkOrderPdf> stored = co_await std::move(storing);
                co_return stored ? std::optional(stored->reference) : std::nullopt;
            };
            CompanyDocumentStorage& storage = account->read(companyDocumentStorageProvider);
            // Turns a failed download into an empty optional, so the export receives missing bytes
            // instead of an exception.
            steps.download = [&storage](const QString& address) -> QCoro::Task<std::optional<QByteArray>> {
                try {
                    QCoro::Task<QByteArray> reading = storage.downloadDocument(address);
                    co_return co_await std::move(reading);
                } catch (...) {
                    co_return std::nullopt;
                }
            };
            SystemOpener* opener = files.opener;
            // Throws when the file does not open, so the export hears of it; the workbook
            // destination below ignores that result. Without an opener it does nothing, and an
            // empty message from the opener is replaced by a fixed sentence.
            steps.openFile = [opener](const QString& path) {
                if (!opener)
                    return;
                const SystemOpener::Result opened = opener->openFile(path);
                if (!opened.success)
                    throw StateError(opened.message.isEmpty() ? u"The PDF could not be opened"_s : opened.message);
            };
            QCoro::Task<BulkOperationResult> exporting = exportWorkOrderPdfs(trips, steps);
            co_return co_await std::move(exporting);
        };
    QCoro::Task<> run = self.runWithProgressAndWait(progressText, std::move(operation), actionName);
    co_await std::move(run);
}

// Points at the account's clock and the opener without owning them, so it must not be used after
// the account has ended. The opener's result is not looked at: a workbook that does not open still
// counts as exported.
WorkbookDestination BulkWorkOrderActions::destination() const
{
    WorkbookDestination destination;
    destination.documentsFolder = m_files.documentsFolder;
    destination.clock = &m_account->clock();
    SystemOpener* opener = m_files.opener;
    destination.openFile = [opener](const QString& path) {
        if (opener)
            opener->openFile(path);
    };
    return destination;
}

// Does nothing when the screen is gone or no message host is found, so callers need no test of
// their own.
void BulkWorkOrderActions::showMessage(const QString& text, bool success)
{
    if (!m_context)
        return;
    if (MessageHost* host = MessageHost::of(m_context))
        host->showMessage(text, success ? MessageHost::Tone::success : MessageHost::Tone::error, MessageHost::displayTime);
}

// Ends in a message rather than the result dialog, because the workbook succeeds or fails as a
// whole. No work order changes, so the list is not reloaded.
QCoro::Task<> BulkWorkOrderActions::exportExcel(QList<Trip> trips)
{
    BulkWorkOrderActions self = *this;
    Lifetimes alive{self.m_context, self.m_account->lifetimeTicket()};
    if (!alive)
        co_return;
    const AppStrings& strings = AppStrings::of(self.m_context);
    const bool english = strings.isEnglish();
    QPointer<QDialog> progress = showBlockingProgressDialog(self.m_context, strings(commonTexts::exportExcel));
    const QString languageCode = languageCodeOf(self.m_context);
    // Recorded instead of handled in the catch, so that success and failure share the code that
    // closes the progress dialog.
    std::optional<QString> failure;
    try {
        WorkOrderExportService& service = self.m_account->read(workOrderExportServiceProvider);
        const WorkbookDestination destination = self.destination();
        QCoro::Task<QString> writing = exportWorkOrdersToExcel(service, trips, languageCode, destination);
        co_await std::move(writing);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Comes before the lifetime test: the account may have ended while the window still shows the
    // dialog.
    if (progress)
        progress->close();
    if (!alive)
        co_return;
    // The selections are cleared on success alone, so a failed export can be tried again with the
    // same work orders.
    if (failure) {
        self.showMessage(strings(commonTexts::exportFailed) + *failure, false);
        co_return;
    }
    clearSelections(*self.m_account);
    self.showMessage(exportedToExcelText(int(trips.size()), english), true);
}

// Exports every work order that matches a query, not just the rows loaded or ticked, and leaves
// the selections as they are. The matching ids are read first and the records after them, and the
// lifetimes are tested between the steps.
QCoro::Task<> exportWorkOrdersFromList(QWidget* contextWidget, ProviderContainer& account,
                                       std::optional<WorkOrderListQuery> query, BulkActionFiles files)
{
    BulkWorkOrderActions actions(contextWidget, account, files);
    Lifetimes alive{contextWidget, account.lifetimeTicket()};
    if (!alive)
        co_return;
    const AppStrings& strings = AppStrings::of(contextWidget);
    QPointer<QDialog> progress = showBlockingProgressDialog(contextWidget, strings(commonTexts::exportExcel));
    const QString languageCode = languageCodeOf(contextWidget);
    const auto closeProgress = [&progress] {
        if (progress)
            progress->close();
    };
    // Tests the widget itself, so it can be called when the screen may be gone.
    const auto message = [&](const QString& text, MessageHost::Tone tone) {
        if (MessageHost* host = alive.context ? MessageHost::of(alive.context) : nullptr)
            host->showMessage(text, tone, MessageHost::displayTime);
    };
    try {
        TripsRepository& repository = account.read(tripsRepositoryProvider);
        QList<Trip> trips;
        // The list's own search alone, or the table's query: the backend finds the matching ids
        // either way (a search of every work order is the server's), and only those are read.
        WorkOrderListQuery matching;
        // A given query is used whole, with its filters; without one, a blank query carries just
        // the list's search.
        if (query) {
            matching = *query;
        } else {
            matching.search = account.read(workOrderSearchFiltersProvider).filters();
        }
        QCoro::Task<QList<QString>> idsRead = repository.fetchMatchingTripIds(std::move(matching));
        const QList<QString> ids = co_await std::move(idsRead);
        // The second read starts only while the screen and the account live. The test after it
        // covers both ways of arriving there: ended during the first read, or during the second.
        if (alive) {
            QCoro::Task<QList<Trip>> recordsRead = repository.fetchTripsByIds(ids);
            trips = co_await std::move(recordsRead);
        }
        if (!alive)
            co_return;
        // No match means that no workbook is written; the user gets a neutral message instead of
        // an empty file.
        if (trips.isEmpty()) {
            closeProgress();
            message(strings(commonTexts::noMatchingResults), MessageHost::Tone::floating);
            co_return;
        }
        WorkbookDestination destination;
        // This destination is built from the files argument directly, so the default folder has to
        // be filled in here as well.
        destination.documentsFolder = files.documentsFolder ? files.documentsFolder : [] { return standardDocumentsFolder(); };
        destination.clock = &account.clock();
        SystemOpener* opener = files.opener;
        destination.openFile = [opener](const QString& path) {
            if (opener)
                opener->openFile(path);
        };
        QCoro::Task<QString> writing = exportWorkOrdersToExcel(account.read(workOrderExportServiceProvider), trips, languageCode, destination);
        co_await std::move(writing);
        if (!alive)
            co_return;
        closeProgress();
        // Counts the records that were read back, not the ids that matched.
        message(strings(commonTexts::exportExcel) + u": "_s + QString::number(trips.size()) + u' ' + strings(commonTexts::items).toLower(),
                MessageHost::Tone::success);
    } catch (...) {
        const QString error = failureText(std::current_exception());
        if (!alive)
            co_return;
        closeProgress();
        message(strings(commonTexts::exportFailed) + error, MessageHost::Tone::error);
    }
}

namespace {

// Each arg call fills the lowest marker still left, so the files come first: 2 files and 5 work
// orders give "Attaching 2 file(s) to 5 selected work orders...".
QString attachingText(int files, int workOrders, bool english)
{
    return english ? u"Attaching %1 file(s) to %2 selected work orders..."_s.arg(files).arg(workOrders)
                   : u"Прикачване на %1 файл(а) към %2 избрани заявки..."_s.arg(files).arg(workOrders);
}
} // namespace

// Gets the files, and a payment date where terms are set, from the user, reads the files once and
// then uploads them to one work order after another. A failed upload adds an error line and the
// loop goes on, so work orders served earlier keep their files.
QCoro::Task<> BulkWorkOrderActions::attachDocuments(QList<Trip> trips)
{
    BulkWorkOrderActions self = *this;
    Lifetimes alive{self.m_context, self.m_account->lifetimeTicket()};
    if (trips.isEmpty() || !alive)
        co_return;
    ProviderContainer& account = *self.m_account;
    const AppStrings& strings = AppStrings::of(self.m_context);
    const Language language = strings.language();
    QCoro::Task<std::optional<PickedAttachments>> picking = pickWorkOrderDocuments(self.m_context, account, self.m_files.chooser,
        strings(workOrderSharedTexts::attachNameHint), strings(workOrderSharedTexts::selectedWorkOrders), strings(workOrderSharedTexts::attachDocuments));
    const std::optional<PickedAttachments> picked = co_await picking;
    // No picked files means that the user gave up, so the action ends without a message.
    if (!picked || !alive)
        co_return;
    // Stays empty when no payment terms are registered, and the uploads then go out without a
    // date.
    std::optional<QDate> paymentDate;
    if (const std::shared_ptr<AttachmentPaymentTerms> terms = account.read(attachmentPaymentTermsPoint)) {
        QCoro::Task<std::optional<std::optional<QDate>>> asking = terms->askRestartDate(self.m_context, account);
        // Two levels of optional carry three answers: an outer empty one means the question was
        // given up and nothing is attached, an inner empty one means to go on without a date, and
        // otherwise the date is used.
        const std::optional<std::optional<QDate>> answer = co_await asking;
        if (!answer || !alive)
            co_return;
        paymentDate = *answer;
    }
    QPointer<QDialog> progress =
        self.showProgressDialog(attachingText(int(picked->files.size()), int(trips.size()), language == Language::english));
    // Every work order gets the same files: read once, checked against the limit again in case a
    // file grew after it was chosen.
    QList<PickedAttachmentFile> files;
    // Reading stops at the first bad file, and nothing is uploaded after that: with 3 work orders
    // the report gets the same reason three times, and none of them receives part of the set.
    std::optional<QString> readFailure;
    for (const PickedWorkOrderFile& file : picked->files) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly)) {
            readFailure = file.name + u" could not be read."_s;
            break;
        }
        // Asks for one byte more than the limit, so a file that is too large shows itself without
        // being read whole. A file of exactly the limit comes back at that size and passes; one
        // byte more is refused.
        QByteArray content = source.read(kUnchangedDocumentMaxBytes + 1);
        if (content.size() > kUnchangedDocumentMaxBytes) {
            readFailure = file.name + u" exceeds the 10 MB limit."_s;
            break;
        }
        files.append({file.name, std::move(content)});
    }
    QStringList errors;
    int succeeded = 0;
    for (const Trip& trip : trips) {
        if (!alive)
            co_return;
        // The error lines keep one wording in both languages, as the other bulk results do.
        const QString prefix = u"Work order "_s + trip.tripNumber + u": "_s;
        if (readFailure) {
            errors.append(prefix + *readFailure);
            continue;
        }
        // The upload is addressed by record id, so a work order without one gets an error line and
        // the next is tried.
        if (trip.id.isEmpty()) {
            errors.append(prefix + u"Missing record id"_s);
            continue;
        }
        try {
            WorkOrderDocumentUploader& uploader = account.read(workOrderDocumentUploaderProvider);
            const std::optional<QDate> date = paymentDate;
            QCoro::Task<std::optional<QString>> uploading =
                uploader.uploadFiles(files, picked->sharedExternally, picked->label, picked->labelKey, date, trip.id);
            co_await uploading;
        } catch (...) {
            errors.append(prefix + failureText(std::current_exception()));
            continue;
        }
        if (!alive)
            co_return;
        // Invalidated only where the provider already exists, so work orders whose attachments
        // nobody has opened do not get one made for them.
        if (account.exists(tripCustomAttachmentsProvider(trip.id)))
            account.invalidate(tripCustomAttachmentsProvider(trip.id));
        QCoro::Task<void> refreshing = refreshTripAfterAttach(account, trip.id);
        co_await refreshing;
        // Reached only when no error line was added for this work order, so successes and errors
        // together make up the number of trips: 5 trips with 2 errors give 3.
        ++succeeded;
    }
    if (progress)
        progress->close();
    if (!alive)
        co_return;
    // Cleared after partial failures too; the work orders that failed are named in the report.
    clearSelections(account);
    // The attachment names can have changed only if at least one upload went through.
    if (succeeded > 0)
        account.invalidate(workOrderAttachmentNamesProvider);
    // The progress dialog is closed by now, so the report does not open on top of it.
    reportBulkAttachResult(self.m_context, account, errors, succeeded, int(trips.size()));
}

} // namespace quorvane
