/*
 * Connects the fleet area to the rest of the app. The adapter classes implement interfaces that
 * other areas declare, such as the work-order editor's fields or the reminder reset, and fill them
 * with fleet widgets and functions, so those areas need not know the fleet types.
 * registerFleetModule() enters the routes, the page builders and a factory for each adapter.
 * Several adapters run coroutines over a widget that may be closed meanwhile; they watch it
 * through a QPointer or tie the task to it as owner.
 */
#include "fleet/FleetModule.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppModules.h"
#include "domain/catalogue/CustomerRecords.h"
#include "finance/api/FinanceExtensions.h"
#include "fleet/api/FleetCosts.h"
#include "fleet/api/FleetDashboardReaders.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/maintenance/FullServiceReminders.h"
#include "fleet/ui/FullServiceResetDialog.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "fleet/ui/CompactFleetScreen.h"
#include "fleet/ui/PartyContactSection.h"
#include "fleet/ui/PartySearchField.h"
#include "fleet/ui/SearchablePickerSheet.h"
#include "core/ui/ModalDialogs.h"
#include "core/runtime/FailureText.h"
#include "fleet/ui/TrailerPickerField.h"
#include "insights/api/HomeActionRunner.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/VehicleFormPage.h"
#include "fleet/ui/WorkOrderListParts.h"
#include "partners/api/PartnersExtensions.h"
#include "tachograph/api/TachoLinkForms.h"
#include "work_orders/api/TransportHubParts.h"
#include "work_orders/api/WorkOrderEditorFields.h"

#include <QLineEdit>
#include <QPointer>

namespace quorvane {

namespace {

// The transport hub's stand-in for a card whose list could not be loaded.
class HubLoadErrorCard : public TransportHubLoadErrorCard {
public:
    // The card is the connection's context object, so the stored callback goes with it. An empty
    // `retry` is allowed and makes the button do nothing; calling an empty std::function would
    // throw.
    QWidget* make(std::function<void()> retry, QWidget* parent) const override
    {
        auto* card = new ListLoadErrorCard(parent);
        QObject::connect(card, &ListLoadErrorCard::retryRequested, card, [retry = std::move(retry)] {
            if (retry)
                retry();
        });
        return card;
    }
};

// Wraps fleet widgets for the work-order editor. The party methods return a struct with the
// widget, its inputs, an events object that passes the widget's signals on, and closures for the
// calls the other way. The closures hold raw widget pointers, so they must not be called once the
// widget has been deleted.
class FleetEditorFields : public WorkOrderEditorFields {
public:
    EditorPartyField partyField(EditorPartyField::Texts texts, EditorPartyField::Suggestions suggestions, int pauseMs,
        QWidget* parent) const override
    {
        auto* field = new PartySearchField(PartySearchField::Texts{texts.hint, texts.searchTooltip}, parent);
        // Without a suggestion source the field keeps its own rule and `pauseMs` is not used.
        if (suggestions)
            field->setSuggestionRule(std::move(suggestions), pauseMs);
        // Made with the field as its parent, so it needs no delete of its own and stays valid as
        // long as the field.
        auto* events = new EditorPartyFieldEvents(field);
        QObject::connect(field, &PartySearchField::textEdited, events, &EditorPartyFieldEvents::typed);
        QObject::connect(field, &PartySearchField::customerChosen, events, &EditorPartyFieldEvents::chosen);
        QObject::connect(field, &PartySearchField::searchPressed, events, &EditorPartyFieldEvents::searchPressed);
        QObject::connect(field, &PartySearchField::cleared, events, &EditorPartyFieldEvents::cleared);
        QObject::connect(field, &PartySearchField::widthChanged, events, &EditorPartyFieldEvents::widthChanged);
        EditorPartyField made;
        made.widget = field;
        made.input = field->lineEdit();
        made.events = events;
        made.setCustomers = [field](const AsyncValue<QList<Customer>>& customers) { field->setCustomers(customers); };
        made.hideSuggestions = [field] { field->hideSuggestions(); };
        return made;
    }

    // Same pattern as partyField(), with three inputs in place of one. Edits leave through the
    // events object, and the contact list, loading state and texts enter through the closures.
    EditorPartyContact partyContact(EditorPartyContact::Texts texts, QWidget* parent) const override
    {
        auto* section = new PartyContactSection(
            PartyContactSection::Texts{texts.title, texts.pickerHint, texts.emptyNote, texts.nameLabel, texts.nameHint}, parent);
        auto* events = new EditorPartyContactEvents(section);
        QObject::connect(section, &PartyContactSection::contactSelected, events, &EditorPartyContactEvents::selected);
        QObject::connect(section, &PartyContactSection::contactCleared, events, &EditorPartyContactEvents::cleared);
        QObject::connect(section, &PartyContactSection::nameChanged, events, &EditorPartyContactEvents::nameChanged);
        QObject::connect(section, &PartyContactSection::phoneChanged, events, &EditorPartyContactEvents::phoneChanged);
        QObject::connect(section, &PartyContactSection::emailChanged, events, &EditorPartyContactEvents::emailChanged);
        EditorPartyContact made;
        made.widget = section;
        made.name = section->nameField();
        made.phone = section->phoneField();
        made.email = section->emailField();
        made.events = events;
        made.setLoading = [section](bool loading) { section->setLoading(loading); };
        made.setContacts = [section](const QList<CustomerContractor>& contacts, const std::optional<QString>& selected) {
            section->setContacts(contacts, selected);
        };
        made.setUnsavedContact = [section](bool unsaved) { section->setUnsavedContact(unsaved); };
        made.setTexts = [section](const QString& name, const QString& phone, const QString& email) {
            section->setContactTexts(name, phone, email);
        };
        return made;
    }

    // Has no events object: the picker reports changes straight to the `changed` callback, while
    // the editor sets trailer and customer through the two closures.
    EditorTrailerField trailerField(ProviderContainer& account, EditorTrailerField::Changed changed, QWidget* parent) const override
    {
        auto* field = new TrailerPickerField(&account, std::nullopt, std::move(changed), true, parent);
        EditorTrailerField made;
        made.widget = field;
        made.input = field->input();
        made.show = [field](const std::optional<QString>& trailerId, const std::optional<QString>& plate) {
            field->setSelectedTrailerId(trailerId, plate);
        };
        made.setCustomerId = [field](const std::optional<QString>& customerId) { field->setCustomerId(customerId); };
        return made;
    }

    // Opens a sheet at once, fills it when `load` answers, and returns the index of the chosen
    // row, or none when the sheet is dismissed. Loading and showing run side by side: the load
    // task belongs to the sheet, while this coroutine waits for the sheet to end.
    QCoro::Task<std::optional<int>> selectionSheet(QWidget* context, TextPair title, EditorSelectionLoad load) const override
    {
        // Checked once, because the coroutine does not suspend before the sheet is shown; up to
        // there `context` can be used directly.
        QPointer<QWidget> alive(context);
        if (!alive)
            co_return std::nullopt;
        auto* sheet = new SearchablePickerSheet(title, context->window());
        // Sixty percent of the window height less 48, but at least 240. A window 1000 high gives
        // 552; one 400 high would give 192 and so gets 240.
        sheet->setMinimumHeight(std::max(240, int(context->window()->height() * 0.6) - 48));
        // Shared with the click handler, so the slot does not depend on whether the sheet or this
        // coroutine ends first.
        auto chosen = std::make_shared<std::optional<int>>();
        QPointer<SearchablePickerSheet> shown(sheet);
        // The slot is written before the sheet is finished, since finishing wakes the coroutine
        // that reads it.
        QObject::connect(sheet, &SearchablePickerSheet::selected, sheet, [sheet, chosen](int index) {
            *chosen = index;
            finishEnclosingSheet(sheet, QVariant(index));
        });
        sheet->showLoading();
        // The rows arrive while the sheet is open; a late answer for a closed sheet is dropped.
        startOwnedTask(sheet, QStringLiteral("selectionSheetLoad"), [shown, load]() -> QCoro::Task<void> {
            // The task works with the guarded pointer `shown`, not with `sheet`, because the sheet
            // may be gone when the load returns.
            QList<EditorSelectionEntry> rows;
            try {
                auto loading = load();
                rows = co_await loading;
            } catch (...) {
                // A failed load does not end the question: the sheet stays open with the failure's
                // text until it is dismissed. The exception is fetched here because
                // std::current_exception() has a value only while it is being handled.
                if (shown)
                    shown->showError(failureText(std::current_exception()));
                co_return;
            }
            if (!shown)
                co_return;
            // One entry for each loaded row, in the same order, so a position in this list is also
            // the position in the list `load` returned.
            QList<PickerEntry> entries;
            for (const EditorSelectionEntry& row : rows)
                entries.append(PickerEntry{row.label, row.secondLine});
            shown->setEntries(entries);
        });
        AppBottomSheet::Options options;
        options.scrollable = false;
        options.maxHeightFactor = 0.9;
        auto showing = showAppBottomSheet(context, sheet, options);
        const std::optional<QVariant> ended = co_await showing;
        // No end value means the sheet was dismissed. Otherwise the answer is taken from the slot;
        // the QVariant only marks that a row was chosen.
        if (!ended)
            co_return std::nullopt;
        co_return *chosen;
    }
};

// The connections of a customer's saved truck that is one of the company's own.
class FleetTruckConnections final : public PartnersExtensions {
public:
    void openTruckAssignment(QWidget* context, ProviderContainer& account, const CustomerTruck& truck) const override
    {
        // A saved truck without an ID is not one of the company's own, so there is nothing to open
        // and the call ends silently.
        if (!truck.truckId)
            return;
        // `truck` is captured by value because the caller's reference need not last as long as the
        // task, and the ID checked above is read from that copy. `account` is captured by
        // reference and has to outlive the task.
        startOwnedTask(context, QStringLiteral("truckConnections"), [&account, context, truck] {
            return TruckAssignmentPanel::open(account, *truck.truckId, truck.plateNumber, context);
        });
    }
};

// The vehicle form a tachograph link adds its truck with; it answers the saved truck.
class FleetTachoTruckForm final : public TachoTruckForm {
public:
    void addTruck(AppRouter& router, QString plate, std::function<void(const std::optional<Truck>&)> onResult) const override
    {
        pushVehicleFormForResult(router, VehicleFormPrefill{std::move(plate)}, std::move(onResult));
    }
};

// A stored full-service invoice starts the serviced trucks' reminders again, asking over the
// screen that stored it.
class FleetFullServiceReminderReset final : public FullServiceReminderReset {
public:
    // Packs the screen into a surface of four parts (language, mounted check, message, question)
    // and leaves the work to the fleet's reset function. That function touches the screen only
    // through these callbacks, and they hold a QPointer, so the screen may close at any point of
    // the wait.
    QCoro::Task<int> resetFullServiceReminders(ProviderContainer& account, QWidget* screen,
        QList<Invoice> invoices) const override
    {
        const QPointer<QWidget> over(screen);
        FullServiceResetSurface surface;
        // Read once at the start. With no screen there is no language to ask for, and English is
        // used.
        surface.language = over ? AppStrings::of(over).language() : Language::english;
        surface.mounted = [over] { return !over.isNull(); };
        surface.showMessage = [over](const QString& text, bool success) {
            // A message for a closed screen is dropped; so is one where no message host is found.
            if (!over)
                return;
            if (MessageHost* host = MessageHost::of(over))
                host->showMessage(text, success ? MessageHost::Tone::success : MessageHost::Tone::floating);
        };
        surface.confirm = [over](QList<FullServiceResetCandidate> candidates)
            -> QCoro::Task<std::optional<QList<FullServiceResetChoice>>> {
            // A screen that has closed cannot be asked, so the answer is none, as it is when the
            // function has no choices to hand back.
            if (!over)
                co_return std::nullopt;
            auto asking = showFullServiceResetDialog(over.data(), std::move(candidates));
            co_return co_await std::move(asking);
        };
        auto resetting = resetFullServiceRemindersFromInvoice(account, std::move(surface), std::move(invoices));
        co_return co_await std::move(resetting);
    }
};

class FleetHomeMaintenanceLabels final : public HomeMaintenanceLabels {
public:
    QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& custom) const override
    {
        // The namespace is needed: the bare name would find this member function first, and it
        // would call itself without end.
        return quorvane::maintenanceTypeLabel(language, type, custom);
    }
};

} // namespace

// Each of the four route paths below is registered twice, once with its access rule and once with
// its page builder. The two strings must stay the same, placeholders such as `:id` included.
void registerFleetModule(AppModules& modules)
{
    const QString fleet = QStringLiteral("/transport/fleet");
    modules.addRoute(pageRoute(fleet, QStringLiteral("fleet"), RouteAccess::signedIn));
    modules.addRoute(pageRoute(QStringLiteral("/transport/fleet/trucks/:id"), QStringLiteral("truckDetails"), RouteAccess::signedIn));
    // The vehicle form carries no guard of its own: the fleet route's guard covers it.
    modules.addRoute(pageRoute(QStringLiteral("/transport/fleet/add"), QStringLiteral("fleetAdd"), RouteAccess::open), fleet);
    modules.addRoute(pageRoute(QStringLiteral("/transport/fleet/edit/:id"), QStringLiteral("fleetEdit"), RouteAccess::open), fleet);
    // The list and the truck details ask for the navigation frame; the two form pages leave the
    // frame at its default.
    modules.addPage(QStringLiteral("/transport/fleet"),
        [](const PageContext& context, const RouterState&) -> QWidget* { return new FleetScreenHost(context); },
        AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/transport/fleet/add"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        // A screen that pushes the page hands its prefill and result receiver along.
        const auto* given = std::any_cast<VehicleFormOptions>(&state.extra);
        VehicleFormOptions options = given ? *given : VehicleFormOptions{};
        // Options handed along may carry a truck ID; clearing it keeps this path a form for a new
        // vehicle.
        options.truckId.reset();
        return new VehicleFormPage(context, std::move(options));
    });
    modules.addPage(QStringLiteral("/transport/fleet/edit/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        // Starts from empty options and ignores anything handed along: the ID in the path decides
        // alone. "/transport/fleet/edit/42" opens the form for truck "42".
        VehicleFormOptions options;
        options.truckId = state.pathParameter(QStringLiteral("id"));
        return new VehicleFormPage(context, std::move(options));
    });
    // The optional `section` comes from the query, so "/transport/fleet/trucks/42?section=x"
    // passes "42" and "x" to the screen.
    modules.addPage(QStringLiteral("/transport/fleet/trucks/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new TruckDetailsScreen(context, state.pathParameter(QStringLiteral("id")), state.query(QStringLiteral("section")));
    }, AppModules::PageFrame::navigation);
    // The hub's annual truck costs, read from the company's cost rows.
    modules.overrideApp(truckCostStoreOverride());
    // The factories from here on ignore the Ref they are given. The adapter classes hold no
    // fields, so a new object per call behaves like any earlier one.
    modules.implement(transportHubLoadErrorCardPoint, [](Ref&) { return std::make_unique<HubLoadErrorCard>(); });
    modules.implement(transportHubTruckDocumentsPoint, [](Ref&) { return makeTransportHubTruckDocuments(); });
    // A stored full-service invoice starts the serviced trucks' reminders again.
    modules.implement(fullServiceReminderResetPoint, [](Ref&) { return std::make_unique<FleetFullServiceReminderReset>(); });
    // A tachograph import's link panel adds its truck with the vehicle form, which answers the saved truck.
    modules.implement(tachoTruckFormPoint, [](Ref&) { return std::make_unique<FleetTachoTruckForm>(); });
    // The dashboard's maintenance rows name the service the way the fleet's own views do.
    modules.implement(homeMaintenanceLabelsPoint, [](Ref&) { return std::make_unique<FleetHomeMaintenanceLabels>(); });
    // The work-order editor's party fields and contact blocks are the fleet's party widgets.
    modules.implement(workOrderEditorFieldsPoint, [](Ref&) { return std::make_unique<FleetEditorFields>(); });
    modules.implement(partnersExtensionsPoint, [](Ref&) { return std::make_unique<FleetTruckConnections>(); });
}

} // namespace quorvane
