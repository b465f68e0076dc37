#pragma once

// What the work-order screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "partners/api/StopSuggestions.h"
#include "core/models/DateTimeRange.h"
#include "work_orders/api/FuelExpenditureDocuments.h"
#include "work_orders/records/ActivityFormRow.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QWidget;

namespace quorvane {

// The editor's search-or-type field of a party, made by the area that owns it.
struct TripActualDistanceResult;

struct EditorPartyField {
    struct Texts {
        TextPair hint;
        TextPair searchTooltip;
    };
    struct Events {
        std::function<void(const QString& text)> typed;
        std::function<void(const Customer& customer)> chosen;
        std::function<void()> searchPressed;
        // The clear button emptied the field; the field's width at every layout.
        std::function<void()> cleared;
        std::function<void(int width)> widthChanged;
    };
    // Which of the customers a text suggests (their positions), and how long typing pauses first.
    using Suggestions = std::function<QList<int>(const QList<Customer>& customers, const QString& text)>;

    QWidget* widget = nullptr;
    QLineEdit* input = nullptr;
    std::function<void(const AsyncValue<QList<Customer>>& customers)> setCustomers;
    std::function<void()> hideSuggestions;
};

// The contact person under an editor party: a saved contact of the customer or typed values.
struct EditorPartyContact {
    struct Texts {
        TextPair title;
        TextPair pickerHint;
        TextPair emptyNote;
        TextPair nameLabel;
        TextPair nameHint;
    };
    struct Events {
        std::function<void(const CustomerContractor& contact)> selected;
        std::function<void()> cleared;
        std::function<void(const QString& text)> nameChanged;
        std::function<void(const QString& text)> phoneChanged;
        std::function<void(const QString& text)> emailChanged;
    };

    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    std::function<void(bool loading)> setLoading;
    std::function<void(const QList<CustomerContractor>& contacts, const std::optional<QString>& selectedId)> setContacts;
    std::function<void(bool unsaved)> setUnsavedContact;
    // Shows the values without reporting them as edits.
    std::function<void(const QString& name, const QString& phone, const QString& email)> setTexts;
};

// The editor's trailer field: one of the company's trailers, "No trailer" or a typed plate.
struct EditorTrailerField {
    // (trailer id, plate): (id, plate) for a fleet trailer, (none, none) for none, (none, text) typed.
    using Changed = std::function<void(const std::optional<QString>& trailerId, const std::optional<QString>& plate)>;
    QWidget* widget = nullptr;
    QLineEdit* input = nullptr;
    // Shows the editor's trailer without reporting it.
    std::function<void(const std::optional<QString>& trailerId, const std::optional<QString>& plate)> show;
    // The customer whose saved trailers the list offers first.
    std::function<void(const std::optional<QString>& customerId)> setCustomerId;
};

// One row of the editor's selection sheets ("Select truck", ...): its label and second line
// (none when empty).
struct EditorSelectionEntry {
    QString label;
    QString secondLine;
};
using EditorSelectionLoad = std::function<QCoro::Task<QList<EditorSelectionEntry>>()>;

struct WorkOrdersExtensions {
    // The editor's party fields and contact blocks; empty: plain text fields.
    std::function<EditorPartyField(EditorPartyField::Texts texts, EditorPartyField::Suggestions suggestions,
        int typingPauseMs, EditorPartyField::Events events, QWidget* parent)>
        partyField;
    std::function<EditorPartyContact(EditorPartyContact::Texts texts, EditorPartyContact::Events events, QWidget* parent)>
        partyContact;
    std::function<EditorTrailerField(ProviderContainer& account, EditorTrailerField::Changed changed, QWidget* parent)> trailerField;
    // The narrow editor's selection sheet over `context`, titled `title`: a search over the rows
    // `load` gives (a progress indicator while it runs, "Error loading: " when it fails); the
    // position of the chosen row, none when the sheet was closed. Empty: no browse actions.
    std::function<QCoro::Task<std::optional<int>>(QWidget* context, TextPair title, EditorSelectionLoad load)> selectionSheet;
    // The typical loading time at a placed loading stop, told while the GPS history is checked
    // and when it has no completed visits yet; empty: the stop cards show no loading hint.
    std::function<QWidget*(ProviderContainer& account, const QString& address, double lat, double lng, QWidget* parent)>
        loadingVisitBadge;
    // Some leg of the editor's route waits for a recalculation after its shaping changed, so the
    // editor must not save yet; empty: no leg ever waits.
    std::function<bool(ProviderContainer& account)> routeLegBusy;
    // The route settings stored with a work order: dropped before the editor loads one, restored
    // once it has (the restore reports its own failure), stored after a save (throws when they
    // could not be), and what a save must wait for; empty: none are kept.
    struct RouteSettingsStatus {
        bool restoreFailed = false;
        bool restoring = false;
        bool legBusy = false;
    };
    std::function<void(ProviderContainer& account)> resetRouteLegs;
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip trip)> restoreSavedPlan;
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip saved)> saveRouteSettings;
    std::function<RouteSettingsStatus(ProviderContainer& account)> routeSettingsStatus;
    // Sends the stored route of the saved work order to its driver's app; false when it cannot,
    // with the reason's text in the language given (none when it did not say).
    std::function<QCoro::Task<bool>(ProviderContainer& account, QString notice, QString tripId, QString workerId)>
        publishDriverRoute;
    std::function<std::optional<QString>(ProviderContainer& account, Language language)> routePublishErrorText;
    // What the editor's driver-route panel shows of the planned route; empty: the panel stays empty.
    struct DriverRouteStatus {
        int legCount = 0;
        // Some leg is being calculated or is not complete, or the legs load.
        bool legsBusy = false;
        bool publishing = false;
        bool restoring = false;
        bool restoreFailed = false;
        // The driver does not have the planned route in its current form.
        bool unpublished = true;
    };
    // `driverId` and `goods`: the editor's picked driver and goods.
    std::function<DriverRouteStatus(ProviderContainer& account, const std::optional<QString>& driverId, const QList<Goods>& goods)>
        driverRouteStatus;
    // Calls `changed` whenever the planned route or the stops change, for as long as the answer is held.
    std::function<std::shared_ptr<void>(ProviderContainer& account, std::function<void()> changed)> watchDriverRoute;
    std::function<QCoro::Task<void>(ProviderContainer& account)> retrySavedPlanRestore;
    // Sends the work order as stored to its driver's app from the lists (a second send of the same
    // work order while one runs joins it); none when it was sent, else what stopped it in the
    // language given. Empty: the lists offer no sending.
    std::function<QCoro::Task<std::optional<QString>>(ProviderContainer& account, QString tripId, Language language)>
        sendWorkOrderToDriverApp;
    // Opens the invoice editor for a new outgoing invoice of the work order; empty: the editor
    // says the invoice editor is not available.
    std::function<void(const PageContext& context, const Trip& workOrder)> openInvoiceEditor;
    // Opens the invoice editor for one new outgoing invoice of several prepared drafts; empty: the
    // list offers no invoicing of a selection.
    std::function<void(const PageContext& context, QList<Trip> drafts)> openInvoiceEditorForWorkOrders;
    // Work-order id to the number of the customer invoice that holds it, cancelled invoices left
    // out; empty: no work order shows the invoice mark.
    std::function<QCoro::Task<QHash<QString, QString>>(ProviderContainer& account)> invoiceNumbersByWorkOrder;
    // Calls back whenever those numbers are read again (an invoice was saved, deleted, ...), for
    // as long as the subscription lives; empty: the marks keep what they read first.
    std::function<std::unique_ptr<ProviderSubscription>(ProviderContainer& account, std::function<void()> changed)>
        listenInvoiceNumbers;
    // The add chooser's further ways to create work orders: the bulk import of many documents,
    // and the tariff-table imports of the company (each with its texts and what it runs once the
    // chooser closed); empty: not offered.
    std::function<void(const PageContext& context)> bulkImportWorkOrders;
    struct CreateOption {
        TextPair title;
        TextPair subtitle;
        std::function<void(const PageContext& context)> run;
    };
    std::function<QList<CreateOption>(ProviderContainer& account)> tariffImportOptions;
    // The transport hub's traffic-ban outlook (its "View All" opens the traffic-ban page, a
    // warning opens the work order); empty: the hub leaves it out.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> transportHubTrafficBans;
    // The planned route against the driven one in the distance explorer's detail: the card and
    // the setter of its work order and GPS result (a new record or window compares again); empty:
    // the detail shows its figures alone.
    struct RouteComparisonEmbed {
        QWidget* card = nullptr;
        std::function<void(const Trip& workOrder, const std::optional<TripActualDistanceResult>& gps)> setInputs;
    };
    std::function<RouteComparisonEmbed(ProviderContainer& account, QWidget* parent)> routeComparisonCard;
    // The hub's stand-in for a card whose list could not be loaded, with its retry; empty: the
    // hub shows the card itself.
    std::function<QWidget*(std::function<void()> retry, QWidget* parent)> hubLoadErrorCard;
    // What the hub's refresh reloads of other areas besides the work orders: the finance views
    // and the traffic-ban calendar with its warnings; empty: nothing of that area.
    std::function<void(ProviderContainer& account)> invalidateFinanceViews;
    std::function<void(ProviderContainer& account)> invalidateTrafficBans;
    // Drops the transport dashboard's statistics (their scope, the backend figures and their load
    // progress) when work orders changed; empty: that area shows none.
    std::function<void(ProviderContainer& account)> invalidateTransportStatistics;
    // After a stop change left its work order completed: the GPS actual distance and route of
    // the work order, kept for the dashboards; it drops its own failures. Empty: nothing follows.
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip completed)> captureActualDistanceAfterCompletion;
    // The finance documents with a line dated in the range's days, for the hub's fuel per truck;
    // throws when they cannot be read. Empty: no fuel figures.
    std::function<QCoro::Task<QList<FuelExpenditureDocument>>(ProviderContainer& account, DateTimeRange range)>
        fuelExpenditureDocuments;
    // Records a forwarded order's truck, trailer and driver in its carrier's history after a quick
    // edit changed them (with the carrier driver chosen in the edit); throws when it could not.
    // Empty: the history is left as it was.
    std::function<QCoro::Task<void>(ProviderContainer& account, Trip saved, std::optional<CustomerDriver> carrierDriver)>
        syncCarrierAssets;
    // The editor's route map of the account's route draft, which it follows by itself, binding its
    // actions (alternatives, shaping, Retry) to the route's leg choices, with a button that opens
    // the same map over the whole window: `compact`, the 220 px map under the compact layout's stop
    // list (a one-line placeholder while the stops cannot be drawn); else the wide layout's rail.
    // Empty: the editor draws its own plain map.
    std::function<QWidget*(const PageContext& context, bool compact, QWidget* parent)> editorRouteMap;
    // The status of the editor's running route calculation, alternatives load or toll update
    // (hidden while nothing runs; `compact`: the short texts of the map page), and the routing
    // provider panel of the stops section with the failed calculation's Retry. Empty: left out.
    std::function<QWidget*(const PageContext& context, bool compact, QWidget* parent)> editorRouteStatus;
    std::function<QWidget*(const PageContext& context, QWidget* parent)> editorRoutingProvider;
    // The route options' routing mode as four radio cards (one line under the comparison engine).
    // Empty: the editor keeps its own selector.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> editorRoutingMode;
    // The countries to avoid: the field with a chip per country and "Clear All"; the field runs
    // `pickCountries` (the editor's country choice over `chooseAvoidedCountries`). Empty: the
    // editor keeps its own selector.
    std::function<QWidget*(const PageContext& context, std::function<void(QWidget* context)> pickCountries, QWidget* parent)>
        editorAvoidCountries;
    // The ADR tunnel code and, under PTV, the low-emission-zone badges of the editor's truck.
    // Empty: the editor keeps its own panel.
    std::function<QWidget*(const PageContext& context, QWidget* parent)> editorRouteRestrictions;
    // The dialog that picks the countries to avoid: the codes in the order chosen, none when it was
    // closed without applying.
    std::function<QCoro::Task<std::optional<QList<QString>>>(QWidget* context, QList<QString> current)> chooseAvoidedCountries;
    // The truck access panel under the stop list: same-place notices and the approach points of
    // the route with their distances; an approach's button runs `chooseEntrance` (the editor's
    // chooseDeliveryEntrance) and hands a place to `entranceChosen` with the stop's row as it is
    // now (none when the stop moved meanwhile). Empty: left out.
    std::function<QWidget*(const PageContext& context,
        std::function<QCoro::Task<std::optional<AddressSelection>>(QWidget* context)> chooseEntrance,
        std::function<void(int rowIndex, const AddressSelection& entrance)> entranceChosen, QWidget* parent)>
        editorTruckAccess;
    // The pass-through places of the route's legs with "Pass through a place": `choosePlace` is the
    // editor's choosePassThroughPlace over the rows as they are when it opens. Empty: left out.
    std::function<QWidget*(const PageContext& context,
        std::function<QCoro::Task<std::optional<std::pair<int, AddressSelection>>>(QWidget* context, QList<ActivityFormRow> rows)> choosePlace,
        QWidget* parent)>
        editorPassThroughPlaces;
    // The payment-term question of files attached to work orders: the day their payment terms
    // restart from (none: keep the terms as they are); none at all when it was cancelled. Empty:
    // the terms are kept.
    std::function<QCoro::Task<std::optional<std::optional<QDate>>>(QWidget* context, ProviderContainer& account)>
        attachmentPaymentTermDate;
    // The scanner that crops the picked photos into one PDF named `pdfFileName` and uploads it with
    // the unchanged documents through `upload`; answers whether they were attached. Empty: the
    // photos are attached as they are, together with the documents.
    std::function<QCoro::Task<bool>(QWidget* context, QStringList images, QStringList documents, QString pdfFileName,
        std::function<QCoro::Task<bool>(QStringList files)> upload)>
        cropAndAttachImages;
};

extern const Provider<WorkOrdersExtensions> workOrdersExtensionsProvider;

} // namespace quorvane
