/*
 * Starts quick edits and runs the panel's own dialog for them. A pencil button starts a task owned
 * by the panel, which asks the detail state to open a section. The panel's own opener is a
 * coroutine: it makes the dialog, ties it to the live lists its section offers, waits until it
 * closes and returns the edited trip, if there is one. Meanwhile the lists and subscriptions live
 * in the coroutine's frame, and the callbacks that touch the account first check one shared
 * lifetime ticket.
 */
#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerListPages.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CustomerQueryMatch.h"
#include "partners/api/MatchingNormalForms.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/quick_edit/QuickEditRules.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"

#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace quorvane {

// Whether the button is enabled is read once, here. A caller that keeps the button over a state
// change has to set it again, as rebindStopRow does for the date pencil.
QToolButton* TripDetailPanel::quickEditButton(const QString& objectName, const QString& tooltip, WorkOrderQuickEditSection section,
    std::optional<int> stopIndex, QWidget* parent)
{
    const AppTheme& theme = themeOf(this);
    QToolButton* button = iconToolButton(objectName, materialIcon::edit, theme.scheme.primary, tooltip, parent);
    button->setEnabled(m_state->quickEditsEnabled());
    // The task holds the state weakly, so one that starts after the state object is gone does
    // nothing.
    QPointer<WorkOrderDetailState> state(m_state.get());
    connect(button, &QToolButton::clicked, this, [this, state, section, stopIndex] {
        startOwnedTask(this, u"detailQuickEdit"_qs, [state, section, stopIndex]() -> QCoro::Task<void> {
            if (state)
                co_await state->openQuickEdit(section, stopIndex);
        });
    });
    return button;
}

// Gives the trip as the dialog left it, or nothing when the dialog has no result or when it or the
// panel is gone by the end of the wait.
QCoro::Task<std::optional<Trip>> TripDetailPanel::openOwnQuickEdit(Trip trip, WorkOrderQuickEditSection section, std::optional<int> stopIndex)
{
    QPointer<TripDetailPanel> self(this);
    ProviderContainer* account = m_context.account;
    // The dialog may stay open over the end of its account (a sign-out): its save, its searches
    // and its lists touch the account only while both the panel and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & account->lifetimeTicket();
    // The reference is taken once but used much later by the save, which is why the save checks
    // the ticket before touching it.
    TripController& controller = account->read(tripControllerProvider);
    QuickEditState::Save write = [&controller, alive](Trip opened, Trip edited, std::optional<CustomerDriver> driver,
                                     std::optional<int> index) -> QCoro::Task<Trip> {
        throwIfOwnerGone(alive);
        co_return co_await controller.saveQuickEdit(std::move(opened), std::move(edited), std::move(driver), index);
    };
    auto* dialog = new WorkOrderQuickEditDialog(std::move(trip), section, stopIndex, write, {}, AppStrings::of(this).language(), this);
    // The dialog must outlive its closing, since its result is read after the wait. It is deleted
    // by hand further down.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<WorkOrderQuickEditDialog> guard(dialog);
    // The dialog follows the lists it offers while it is open.
    std::unique_ptr<CarrierAssetPages<CustomerDriver>> savedDrivers;
    // Holds the subscriptions for as long as the dialog is awaited. Declared after `savedDrivers`,
    // it is destroyed before it, so no subscription is left to call back into driver pages that
    // are gone.
    std::vector<std::unique_ptr<ProviderSubscription>> watching;
    if (section == WorkOrderQuickEditSection::carrier) {
        // The carriers its search finds, read from the backend as it is typed (the first ones by
        // name while it is empty), never the whole customer list.
        CustomersRepository& customers = account->read(customersRepositoryProvider);
        // The dialog is the parent, so the carrier search goes when the dialog goes and needs no
        // owner in this frame.
        auto* carriers = new CustomerListPages(customers, CustomerListOrder::nameAscending, dialog);
        // For a typed text this returns the test a customer has to pass. The inner lambda keeps
        // its own copy of the text, as it is used after the outer call has returned.
        carriers->setRule([](const QString& text) {
            return [text](const Customer& customer) { return customerMatchesQuery(customer, text); };
        });
        carriers->setLatinNameForm([](const QString& text) { return normalizeCompanyName(text); });
        carriers->follow(customers.client().realtime());
        QObject::connect(carriers, &CustomerListPages::changed, dialog, [guard, carriers] {
            if (!guard)
                return;
            // An error is shown only while there has been no answer. Once customers have arrived,
            // a later error leaves them on screen, and with neither answer nor error the list
            // counts as loading.
            const AsyncValue<QList<Customer>> shown = carriers->error() && !carriers->hasAnswer()
                ? AsyncValue<QList<Customer>>::failure(carriers->error())
                : carriers->hasAnswer() ? AsyncValue<QList<Customer>>::data(carriers->customers())
                                        : AsyncValue<QList<Customer>>::loading();
            guard->setCustomerList(shown, [carriers] { carriers->reload(); });
        });
        QObject::connect(dialog, &WorkOrderQuickEditDialog::carrierQueryChanged, carriers, [carriers, alive](const QString& text) {
            if (alive)
                carriers->setText(text);
        });
        // Runs after both connections are made, so the changes this first read brings reach the
        // dialog.
        carriers->setText(QString());
    } else if (section == WorkOrderQuickEditSection::vehicle) {
        // The carrier's own saved drivers whole, and a page of the company's others holding what is
        // typed in the driver field (the first ones while it is empty).
        auto showVehicles = std::make_shared<std::function<void()>>();
        // The pages want their callback when they are constructed, and the callback wants the
        // pages. The shared function breaks the circle: it is passed on empty and filled just
        // below, before the pages are told to follow anything, because calling an empty
        // std::function throws.
        savedDrivers = std::make_unique<CarrierAssetPages<CustomerDriver>>(*account, customerDriversProvider,
            companyCustomerDriverPageProvider, dialog, [showVehicles] { (*showVehicles)(); });
        CarrierAssetPages<CustomerDriver>* saved = savedDrivers.get();
        *showVehicles = [guard, account, saved, alive] {
            if (!guard || !alive)
                return;
            // A list that has not loaded counts as empty, so the dialog can show the trucks while
            // the workers are still on their way. Each later change sends all the lists again.
            const auto loaded = [](const auto& value) { return value.valueOrNull() ? *value.valueOrNull() : std::remove_cvref_t<decltype(*value.valueOrNull())>{}; };
            guard->setVehicleLists(loaded(account->read(fleetTrucksStreamProvider)), loaded(account->read(fleetTrailersStreamProvider)),
                loaded(account->read(workersListProvider)), saved->rows());
        };
        const auto show = [showVehicles] { (*showVehicles)(); };
        watching.push_back(account->listen(fleetTrucksStreamProvider, show));
        watching.push_back(account->listen(fleetTrailersStreamProvider, show));
        watching.push_back(account->listen(workersListProvider, show));
        // The carrier is taken from the trip the dialog opened with; a trip without a carrier's
        // customer id follows an empty one.
        saved->followCarrier(quickEditCarrierCustomerId(dialog->state().trip()).value_or(QString()));
        saved->followText(QString());
        QObject::connect(dialog, &WorkOrderQuickEditDialog::driverQueryChanged, dialog,
            [saved, alive](const QString& text) {
                if (alive)
                    saved->followText(text);
            });
        // Fills the dialog at once with whatever the lists already hold, without waiting for a
        // change.
        show();
    }
    // The coroutine is suspended here while the user edits. Dialog and panel may both be gone when
    // it resumes, so each is checked again through its guarded pointer.
    co_await openAndAwait(dialog);
    std::optional<Trip> result;
    if (guard) {
        // The result is copied out before the dialog is marked for deletion.
        result = guard->result();
        guard->deleteLater();
    }
    if (!self)
        co_return std::nullopt;
    co_return result;
}

} // namespace quorvane
