#pragma once

// The work-order editor's form: one provider per form value (so that the editor's sections,
// pickers and later features read and write the same values without passing them around), and
// TripEditorState, the editor's own state: load generations, the unsaved-changes baseline, the
// reset, and the hand-over of a saved work order. Screens, the route draft, pricing and the
// vehicle profile enter through its TripEditorHost.
//
// The form providers live in the account's container. The screen-bound ones are dropped as soon
// as nothing listens to them; a TripEditorState listens to all of them while it lives, so the
// form lasts exactly as long as its editor.

#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/workers/Worker.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ExtractedOrderApplier.h"
#include "work_orders/editor/QueuedDocumentImport.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ImportedDocumentAttacher;

inline constexpr Retention kEditorScreen = Retention::disposeImmediately();

template <typename T>
using EditorValueProvider = Provider<T>;

// Each form value: name, type, initial value, retention. Declared here and defined in
// TripEditorForm.cpp: a definition in the header would compile every create function into each
// file that includes it.
#define QUORVANE_EDITOR_VALUES(X) \
    X(editorCustomerProvider, std::optional<Customer>, std::nullopt, kEditorScreen) \
    X(editorCustomerNameProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorSupplierProvider, std::optional<Customer>, std::nullopt, kEditorScreen) \
    X(editorSupplierNameProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorContractorProvider, std::optional<CustomerContractor>, std::nullopt, kEditorScreen) \
    X(editorContractorIdProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorContractorNameProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorContractorPhoneProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorContractorEmailProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorSupplierContractorProvider, std::optional<CustomerContractor>, std::nullopt, kEditorScreen) \
    X(editorSupplierContractorSelectionIdProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorSupplierContractorNameProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorSupplierContractorPhoneProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorSupplierContractorEmailProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorTruckProvider, std::optional<Truck>, std::nullopt, kEditorScreen) \
    X(editorTruckPlateProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorTrailerProvider, std::optional<Truck>, std::nullopt, kEditorScreen) \
    X(editorTrailerPlateProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorDriverProvider, std::optional<Worker>, std::nullopt, kEditorScreen) \
    X(editorDriverNameProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorDriverPhoneProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorCustomerDriverProvider, std::optional<CustomerDriver>, std::nullopt, kEditorScreen) \
    X(editorPaymentTermsProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorCustomPaymentTermsProvider, std::optional<qint64>, std::nullopt, kEditorScreen) \
    X(editorSupplierPaymentTermsProvider, std::optional<QString>, u"30"_qs, kEditorScreen) \
    X(editorCustomSupplierPaymentTermsProvider, std::optional<qint64>, std::nullopt, kEditorScreen) \
    X(editorClientPaymentTermsProvider, std::optional<QString>, u"30"_qs, kEditorScreen) \
    X(editorCustomClientPaymentTermsProvider, std::optional<qint64>, std::nullopt, kEditorScreen) \
    X(editorIsForwarderProvider, bool, false, kEditorScreen) \
    X(editorSupplierOrderNumberProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorCommentsProvider, std::optional<QString>, std::nullopt, kEditorScreen) \
    X(editorArrivalNotificationsProvider, TripArrivalGeofenceSettings, TripArrivalGeofenceSettings::jsonDefaults(), kEditorScreen) \
    X(editorPredictiveEtaProvider, TripPredictiveEtaSettings, TripPredictiveEtaSettings::jsonDefaults(), kEditorScreen) \
    /* kept until the editor resets them */ \
    X(editorGoodsProvider, QList<Goods>, QList<Goods>(), Retention::untilContainerEnds()) \
    X(editorLoadedForEditProvider, bool, false, Retention::untilContainerEnds()) \
    X(editorSupplierContactUnresolvedProvider, bool, false, Retention::untilContainerEnds()) \
    /* set while the save itself writes a found or created customer into a party picker */ \
    X(editorResolvingPartyProvider, bool, false, Retention::untilContainerEnds()) \
    /* true from the start of applying a read document until its end, also after a failure */ \
    X(importInProgressProvider, bool, false, Retention::untilContainerEnds()) \
    /* set while a loaded work order's saved route plan is being restored */ \
    X(routeRecalculationPendingProvider, bool, false, Retention::untilContainerEnds()) \
    /* the keys of the editor's expanded sections */ \
    X(expandedEditorSectionsProvider, QSet<QString>, QSet<QString>(), Retention::untilContainerEnds())

#define QUORVANE_DECLARE_EDITOR_VALUE(name, Type, initial, retention) extern const EditorValueProvider<Type> name;
QUORVANE_EDITOR_VALUES(QUORVANE_DECLARE_EDITOR_VALUE)
#undef QUORVANE_DECLARE_EDITOR_VALUE

inline constexpr const char* kArrivalNotificationsSection = "arrival-notifications";

void clearGoods(ProviderContainer& container);
// Opens (true) or closes the arrival-notifications section of the editor.
void toggleEditorSection(ProviderContainer& container, bool expanded);
void clearComments(ProviderContainer& container);

// Where the screen and features built elsewhere enter the editor: the route draft and its legs,
// the vehicle profile, the profile's currency, the app-wide list and the screen itself.
class TripEditorHost {
public:
    virtual ~TripEditorHost() = default;

    // The rows of the route draft, in order.
    virtual QList<ActivityFormRow> routeDraftRows() = 0;
    virtual void setRouteRecalculationPending(bool pending) = 0;
    virtual void dropRouteLegs() = 0;
    virtual void resetVehicleProfile() = 0;
    virtual void resetRouteDraft() = 0;
    // The signed-in user's default currency, when the profile has one.
    virtual std::optional<QString> profileDefaultCurrency() = 0;
    // Puts a saved work order into the app-wide list when that list exists.
    virtual void replaceCachedTrip(const Trip& trip) = 0;
    // Asks the screen to show the state again.
    virtual void requestRebuild() = 0;
    // Shows the busy overlay, when the screen has one, and ends once it is painted.
    virtual QCoro::Task<void> markBusyAndAwaitFrame() = 0;
};

class TripEditorState {
public:
    TripEditorState(ProviderContainer& container, std::optional<QString> routeTripId, std::shared_ptr<TripEditorHost> host);
    ~TripEditorState();
    TripEditorState(const TripEditorState&) = delete;
    TripEditorState& operator=(const TripEditorState&) = delete;

    ProviderContainer& container() const { return m_container; }

    // --- loads ---
    // A new load or preparation of the form; its steps go on while isCurrentLoad(generation).
    int beginLoad() { return ++m_loadGeneration; }
    int loadGeneration() const { return m_loadGeneration; }
    bool isCurrentLoad(int generation) const { return m_mounted && generation == m_loadGeneration; }
    // The screen went away: every pending step stops at its next check.
    void unmount() { m_mounted = false; }
    // Valid while this editor exists: a step that waited checks it before touching the editor.
    AsyncGuard::Ticket ticket() const { return m_guard.ticket(); }
    bool mounted() const { return m_mounted; }

    // --- unsaved changes ---
    QString buildDraftSnapshot() const;
    void markPristine(bool clearInitializing = true);
    void captureBaseline();
    bool hasUnsavedChanges() const;

    void resetForm();
    void applySavedTrip(const Trip& trip);
    // Before a saved editor is left: marked as leaving, the baseline taken (nothing unsaved is
    // left to ask about) and the busy overlay painted.
    QCoro::Task<void> prepareLeaveAfterSave();
    // The per-stop texts of the address and company fields, from the route draft's rows.
    void rebuildStopFieldControllers();
    void setLoadingStage(std::optional<QString> detail, QString title);
    // The files picked for the work order; the pending import goes when its file is no longer
    // among them.
    void setSelectedFiles(QStringList files);
    // Asks the screen to show the state again (while it is there).
    void requestRebuild()
    {
        if (m_mounted)
            m_host->requestRebuild();
    }

    // The values a save reads.
    WorkOrderEditorForm formValues() const;

    // --- a saved work order's vehicles and driver, read from the fleet ---
    // Each reads its record (a failed read counts as none) and, while `load` is still the current
    // load, sets the editor's selection. A truck or trailer is picked only while the stored plate
    // still names it, else the stored plate stays typed text; the record's plate shows when none
    // was stored. Without a record, a stored plate (the trailer's even when empty) or driver name
    // stays typed text.
    QCoro::Task<void> restoreTruckSelection(QString truckId, std::optional<QString> storedPlate, int load);
    QCoro::Task<void> restoreTrailerSelection(QString trailerId, std::optional<QString> storedPlate, int load);
    QCoro::Task<void> restoreDriverSelection(QString workerId, std::optional<QString> storedName, int load);

    // --- fields of the screen ---
    QString tripNumberText;
    QStringList stopAddressTexts{QString(), QString()};
    QStringList stopCompanyNameTexts{QString(), QString()};
    QStringList selectedFiles;
    std::optional<Trip> keptTrip;
    std::optional<QString> tripId;
    std::optional<QString> primaryFile;
    // The document a new work order was imported from, with what was read of it; its document
    // waits for the first save.
    std::optional<QueuedDocumentImport> pendingImport;
    // Numbers each application of a read document to the form; one whose document left the
    // selection, or that a later one overtook, stops at its next step.
    ExtractedOrderApplier importApplier;
    std::shared_ptr<ImportedDocumentAttacher> importedDocumentAttacher;
    std::optional<QString> loadErrorMessage;
    bool isSaving = false;
    bool isInitializing = true;
    std::optional<QString> loadFailureText;
    bool importApplied = false;
    std::optional<QString> baselineSnapshot;
    bool saveSucceeded = false;
    bool isLeaving = false;
    QString loadingStageTitle;
    std::optional<QString> loadingStageDetail;

private:
    template <typename T>
    T value(const Provider<T>& provider) const
    {
        return m_container.read(provider);
    }
    template <typename T>
    void setValue(const Provider<T>& provider, T value)
    {
        m_container.set(provider, std::move(value));
    }
    void bindCustomerDriverClearing();

    ProviderContainer& m_container;
    std::shared_ptr<TripEditorHost> m_host;
    int m_loadGeneration = 0;
    bool m_mounted = true;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    std::optional<QString> m_lastCustomerId;
    AsyncGuard m_guard;
};

} // namespace quorvane
