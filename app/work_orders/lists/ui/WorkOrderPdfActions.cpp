/*
 * Makes a work order's PDF anew or opens the stored one. Both ways first read the work order again
 * and end in the same opening step, and both report through one progress dialog and short messages
 * on the widget's message host. Reading and opening are replaceable functions that the constructor
 * fills in when the caller gave none. Since the widget and the account can each end during a wait,
 * the widget is held weakly and the account is watched with a lifetime ticket.
 */
#include "work_orders/lists/ui/WorkOrderPdfActions.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/pdf/WorkOrderPdfLayout.h"
#include "work_orders/pdf/WorkOrderPdfService.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/ui/UnassignedGoodsDialog.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace pdfTexts {
constexpr TextPair generated{"PDF generated successfully", "PDF е генериран успешно"};
constexpr TextPair downloadFailed{"Failed to download PDF: ", "Неуспешно изтегляне на PDF: "};
constexpr TextPair noPdf{"No PDF available", "Няма наличен PDF"};
// The detail stays English in both languages, as the storage's own words.
constexpr TextPair noUrlStored{"Error generating PDF: No PDF URL was stored", "Грешка при генериране на PDF: No PDF URL was stored"};
} // namespace pdfTexts

// Unscoped so that a value passes as the plain int that say takes. A warning has no look of its
// own there and gets the primary one.
enum Tone { error, success, warning };
} // namespace

// Fills in only the functions the caller left empty, so one can be replaced without the other. The
// account is kept as a bare pointer and must outlive the object's use of it.
WorkOrderPdfActions::WorkOrderPdfActions(QWidget* context, ProviderContainer& account, SystemOpener* opener, Seams seams)
    : m_context(context), m_account(&account), m_seams(std::move(seams))
{
    TripsRepository* trips = &account.read(tripsRepositoryProvider);
    if (!m_seams.reloadTrip)
        m_seams.reloadTrip = [trips](QString id) { return trips->fetchTrip(std::move(id)); };
    if (!m_seams.openStored) {
        QPointer<QWidget> guarded(context);
        ProviderContainer* container = &account;
        // Without an opener nothing is downloaded and the answer is false. The captures are
        // copies, so the function does not depend on this object's other members.
        m_seams.openStored = [guarded, container, opener](QString reference) -> QCoro::Task<bool> {
            if (!opener)
                co_return false;
            // Chosen once, before the download, because the widget that knows the language may be
            // gone when a message is due. English stands in if it is gone already.
            const Language language = guarded ? AppStrings::of(guarded).language() : Language::english;
            StoredPdfOpening opening;
            opening.mounted = [guarded] { return !guarded.isNull(); };
            // An empty result means the file was opened; otherwise the text says why not, in the
            // language chosen above.
            opening.openFile = [opener, language](const QString& path) -> std::optional<QString> {
                const SystemOpener::Result result = opener->openFile(path);
                return result.success ? std::nullopt : std::optional<QString>(result.messageIn(language));
            };
            opening.showError = [guarded](const QString& text) { showErrorSnackMessage(guarded, text); };
            // Appends the status number to the text, so 404 reads "Failed to download PDF: 404".
            opening.downloadRefused = [guarded, language](int status) {
                showErrorSnackMessage(guarded, pdfTexts::downloadFailed.pick(language) + QString::number(status));
            };
            opening.bulgarian = language == Language::bulgarian;
            // Only through the company's storage: its checked locations and the account's cache.
            QCoro::Task<bool> opened = openStoredWorkOrderPdf(container->read(companyDocumentStorageProvider), reference,
                container->clock(), opening);
            co_return co_await std::move(opened);
        };
    }
}

// Closes an earlier dialog first, so that no more than one is open and none is left without a
// pointer to close it by.
void WorkOrderPdfActions::showProgress(const QString& text)
{
    closeProgress();
    if (m_context)
        *m_progress = showBlockingProgressDialog(m_context, text);
}

// May be called when no dialog is open, which lets every way out call it without asking.
void WorkOrderPdfActions::closeProgress()
{
    if (*m_progress)
        (*m_progress)->close();
    *m_progress = nullptr;
}

// Says nothing when the widget is gone or has no message host, so callers need not test for either
// after a wait.
void WorkOrderPdfActions::say(const QString& text, int tone) const
{
    if (!m_context)
        return;
    MessageHost* host = MessageHost::of(m_context);
    if (!host)
        return;
    const MessageHost::Tone look = tone == error ? MessageHost::Tone::error : tone == success ? MessageHost::Tone::success
                                                                                               : MessageHost::Tone::primary;
    host->showMessage(text, look, std::chrono::seconds(4));
}

QCoro::Task<void> WorkOrderPdfActions::generatePdf(Trip trip)
{
    QCoro::Task<std::optional<Trip>> regenerating = regeneratePdf(std::move(trip));
    co_await std::move(regenerating);
}

// Returns the work order as it was saved with its new PDF. The result is empty if the user
// declined, the making failed or the account ended. A failed opening still returns the saved work
// order, because the PDF is stored by then.
QCoro::Task<std::optional<Trip>> WorkOrderPdfActions::regeneratePdf(Trip trip)
{
    const QPointer<QWidget> context = m_context;
    if (!context)
        co_return std::nullopt;
    const Language language = AppStrings::of(context).language();
    ProviderContainer& account = *m_account;
    // The account may end (a sign-out) while the question is open or a read waits: after each
    // wait it is touched only while it lives, and its end is not said as a failure.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    std::optional<StoredWorkOrderPdf> stored;
    try {
        QCoro::Task<std::optional<Trip>> reading = m_seams.reloadTrip(trip.id);
        const std::optional<Trip> reloaded = co_await std::move(reading);
        // The fresh copy is preferred, so the PDF shows what is stored now; the caller's copy
        // serves if the read finds nothing.
        const Trip current = reloaded.value_or(trip);
        QCoro::Task<bool> asking = confirmUnassignedGoods(context, language, current);
        // Declining ends quietly, before the progress dialog has been shown.
        if (!co_await std::move(asking))
            co_return std::nullopt;
        // Throws into the catch below, which closes the dialog and stays silent once the account
        // is gone. It must come before the next use of the account.
        throwIfOwnerGone(alive);
        showProgress(commonTexts::generating.pick(language));
        std::optional<Truck> truck;
        std::optional<Worker> driver;
        std::optional<Customer> customer;
        // A truck, driver or customer that is not set stays empty and is passed on like that, so a
        // work order without a driver still gets its PDF.
        if (current.truckId) {
            QCoro::Task<std::optional<Truck>> t = account.read(trucksRepositoryProvider).fetchTruck(*current.truckId);
            truck = co_await std::move(t);
            throwIfOwnerGone(alive);
        }
        if (current.driverId) {
            QCoro::Task<std::optional<Worker>> w = account.read(workersRepositoryProvider).fetchWorker(*current.driverId);
            driver = co_await std::move(w);
            throwIfOwnerGone(alive);
        }
        if (current.customerId) {
            QCoro::Task<Customer> c = account.read(customersRepositoryProvider).getCustomer(*current.customerId);
            customer = co_await std::move(c);
            throwIfOwnerGone(alive);
        }
        QCoro::Task<WorkOrderPdfService> serviceReading = readFuture(account, workOrderPdfServiceProvider);
        WorkOrderPdfService service = co_await std::move(serviceReading);
        // A work order without pricing of its own is calculated with the default one.
        const PricingConfiguration pricing = current.pricingConfiguration.value_or(defaultWorkOrderPricing());
        QCoro::Task<std::optional<StoredWorkOrderPdf>> storing = service.generateAndStore(customer, driver, pricing, current, truck);
        stored = co_await std::move(storing);
        throwIfOwnerGone(alive);
        // A result without a reference counts as a failure, since there would be nothing to open.
        // Leaving here also keeps the saved record from being applied.
        if (!stored || stored->reference.isEmpty()) {
            closeProgress();
            say(pdfTexts::noUrlStored.pick(language), error);
            co_return std::nullopt;
        }
        // The record the link wrote, with its new revision: the next save is checked against it.
        account.read(tripControllerProvider).applySavedTrip(stored->trip);
    } catch (...) {
        // Closed before anything is said, so that the blocking dialog does not stand over the
        // message.
        closeProgress();
        if (alive)
            say(commonTexts::errorGeneratingPdf.pick(language) + failureText(std::current_exception()), error);
        co_return std::nullopt;
    }
    // The PDF is stored: what follows is its opening, whose failures say so themselves. Success is
    // said once the file was had, from the cache or the storage, and handed to the viewer.
    try {
        QCoro::Task<bool> opening = m_seams.openStored(stored->reference);
        const bool opened = co_await std::move(opening);
        closeProgress();
        if (opened)
            say(pdfTexts::generated.pick(language), success);
    } catch (...) {
        closeProgress();
        say(commonTexts::prefix.pick(language) + failureText(std::current_exception()), error);
    }
    if (!alive)
        co_return std::nullopt;
    // Reached whether or not the file could be opened.
    co_return stored->trip;
}

// Opens the PDF that is already stored and never makes a new one. The work order is read again
// first because the caller's copy may lack the reference of a PDF stored since.
QCoro::Task<void> WorkOrderPdfActions::openPdf(Trip trip)
{
    const QPointer<QWidget> context = m_context;
    if (!context)
        co_return;
    const Language language = AppStrings::of(context).language();
    // The account may end (a sign-out) while the work order is read again: nothing of it is
    // touched then.
    const AsyncGuard::Ticket alive = m_account->lifetimeTicket();
    std::optional<Trip> reloaded;
    try {
        QCoro::Task<std::optional<Trip>> reading = m_seams.reloadTrip(trip.id);
        reloaded = co_await std::move(reading);
    } catch (...) {
        // A failed read is the user's to see, not only the error report's.
        if (alive)
            say(commonTexts::prefix.pick(language) + failureText(std::current_exception()), error);
        co_return;
    }
    if (!alive)
        co_return;
    const Trip current = reloaded.value_or(trip);
    // Only a copy that was really read goes into the controller. The caller's copy may be old and
    // would overwrite a newer record.
    if (reloaded)
        m_account->read(tripControllerProvider).applySavedTrip(current);
    // A missing and an empty reference are treated alike: the user is told that there is no PDF,
    // and no progress dialog appears.
    if (!current.pdfUrl || current.pdfUrl->isEmpty()) {
        say(pdfTexts::noPdf.pick(language), warning);
        co_return;
    }
    showProgress(commonTexts::opening.pick(language));
    try {
        QCoro::Task<bool> opening = m_seams.openStored(*current.pdfUrl);
        // The answer is not used: opening an existing PDF has no success message, and the default
        // opening function shows its own errors.
        co_await std::move(opening);
        closeProgress();
    } catch (...) {
        closeProgress();
        say(commonTexts::prefix.pick(language) + failureText(std::current_exception()), error);
    }
}

} // namespace quorvane
