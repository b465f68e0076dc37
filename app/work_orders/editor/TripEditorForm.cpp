/*
 * Keeps the work-order editor's form in provider values held by a container and joins them, with
 * the host's route rows and the editor's own fields, into whole-form results. Both the JSON
 * snapshot and the form handed on for saving take their parties, vehicles and driver from one
 * shared reading of the container. The editor state listens to those values for as long as it
 * lives and clears the customer's chosen driver when another choice contradicts it. Unsaved
 * changes are found by comparing a fresh snapshot with a stored baseline, so loading, saving and
 * leaving must take that baseline at the right moment.
 */
#include "work_orders/editor/TripEditorForm.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/util/DateHelpers.h"
#include "work_orders/records/TripJson.h"

namespace quorvane {

// Expands once per entry of the value list. The initial expression sits inside the function, so it
// is evaluated when that function is called, not while the provider itself is constructed; the
// provider's name is the identifier as text.
#define QUORVANE_DEFINE_EDITOR_VALUE(name, Type, initial, retention) \
    const EditorValueProvider<Type> name{#name, ProviderScope::account, [](Ref&) { return Type(initial); }, retention};
QUORVANE_EDITOR_VALUES(QUORVANE_DEFINE_EDITOR_VALUE)
#undef QUORVANE_DEFINE_EDITOR_VALUE

namespace {

// resetForm gives this to all three payment-term fields. It is text because the terms are stored
// as text, while custom day counts are separate integers.
const QString kDefaultPaymentTerms = u"30"_qs;

// Absent and empty stay different in the snapshot: no value gives null, an empty text gives "". A
// field that goes from one to the other therefore counts as changed.
Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

// Tests for presence, not for the number, so a custom term of 0 days is written as 0 and only an
// absent one as null.
Json integerOrNull(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

// One route row as it enters the draft snapshot. The result is only compared as text, so a row
// field that is not written here can change without the form counting as changed.
Json snapshotOfRow(const ActivityFormRow& row)
{
    Json out = Json::object();
    out["activity"] = row.activity ? Json(storedValue(*row.activity).toStdString()) : Json();
    out["dateTime"] = row.dateTime ? Json(formatLocalIsoDateTime(*row.dateTime).toStdString()) : Json();
    out["timeType"] = row.timeType ? Json(storedValue(*row.timeType).toStdString()) : Json();
    // Hour and minute are not padded, so 09:05 becomes "9:5". The colon keeps different times
    // apart, which is enough for a comparison, but the text is not meant as a display format.
    // Seconds do not take part.
    out["slotEndTime"] = row.slotEnd
                             ? Json((QString::number(row.slotEnd->hour()) + u':' + QString::number(row.slotEnd->minute())).toStdString())
                             : Json();
    out["address"] = row.address.toStdString();
    out["placeId"] = textOrNull(row.placeId);
    out["reference"] = textOrNull(row.reference);
    out["comment"] = textOrNull(row.comment);
    out["companyName"] = textOrNull(row.companyName);
    // Latitude comes first, then longitude. A row without a location gives null, so gaining or
    // losing a location counts as a change too.
    out["waypoint"] = row.location ? Json::array({row.location->latitude, row.location->longitude}) : Json();
    out["countryCode"] = textOrNull(row.countryCode);
    out["isCompleted"] = row.isCompleted;
    out["completedAt"] = row.completedAt ? Json(formatLocalIsoDateTime(*row.completedAt).toStdString()) : Json();
    out["assignedGoodsIds"] = records::valueToJson(row.assignedGoodsIds);
    return out;
}

// Makes absent, empty and blank text equal, for comparisons where only the visible characters
// matter.
QString trimmedOrEmpty(const std::optional<QString>& value)
{
    return value ? value->trimmed() : QString();
}

// The parties, vehicles and driver as the form holds them: a picked record where there is one,
// else what was typed (the plates and the driver's name: typed first).
struct FormParties {
    // An id is set from a picked record or a stored id, never from typed text, so a name or plate
    // can be present while its id is absent.
    std::optional<QString> customerId, customerName, supplierId, supplierName, contractorId, contractorSelectionId,
        supplierContractorSelectionId, truckId, truckPlate, trailerId, trailerPlate, driverId, driverName, pickedDriverName;
};

// The single place where picked records and typed text are weighed against each other. The
// snapshot and formValues both use it; changing a precedence here changes what counts as an edit
// as well as what is handed on.
FormParties formParties(ProviderContainer& c)
{
    const auto idOf = [](const auto& picked) { return picked ? std::optional(picked->id) : std::nullopt; };
    const auto customer = c.read(editorCustomerProvider);
    const auto supplier = c.read(editorSupplierProvider);
    const auto contact = c.read(editorContractorProvider);
    const auto supplierContact = c.read(editorSupplierContractorProvider);
    const auto truck = c.read(editorTruckProvider);
    const auto trailer = c.read(editorTrailerProvider);
    const auto driver = c.read(editorDriverProvider);
    FormParties p;
    p.customerId = idOf(customer);
    // For customer and supplier the picked record's name wins, and the typed name is read only
    // when nothing is picked. The plates below work the other way round.
    p.customerName = customer ? std::optional(customer->name) : c.read(editorCustomerNameProvider);
    p.supplierId = idOf(supplier);
    p.supplierName = supplier ? std::optional(supplier->name) : c.read(editorSupplierNameProvider);
    p.contractorSelectionId = idOf(contact);
    p.contractorId = c.read(editorContractorIdProvider);
    // A stored contact id wins over the picked contact's. The picked id is kept separately in
    // contractorSelectionId, so the snapshot still notices when only the pick changes.
    if (!p.contractorId)
        p.contractorId = p.contractorSelectionId;
    p.supplierContractorSelectionId = c.read(editorSupplierContractorSelectionIdProvider);
    if (!p.supplierContractorSelectionId)
        p.supplierContractorSelectionId = idOf(supplierContact);
    p.truckId = idOf(truck);
    p.truckPlate = c.read(editorTruckPlateProvider);
    // The typed plate wins whenever it is present, even when it is empty: with "AB12" picked and
    // "" typed, the result is "". Only an absent value falls back to the picked vehicle.
    if (!p.truckPlate && truck)
        p.truckPlate = truck->plateNumber;
    p.trailerId = idOf(trailer);
    p.trailerPlate = c.read(editorTrailerPlateProvider);
    if (!p.trailerPlate && trailer)
        p.trailerPlate = trailer->plateNumber;
    p.driverId = idOf(driver);
    p.pickedDriverName = driver ? std::optional(driver->name) : std::nullopt;
    // The typed name is left unmerged beside the picked driver's name, because the snapshot
    // combines the two while formValues passes both on.
    p.driverName = c.read(editorDriverNameProvider);
    return p;
}

} // namespace

void clearGoods(ProviderContainer& container)
{
    container.set(editorGoodsProvider, QList<Goods>());
}

void clearComments(ProviderContainer& container)
{
    // Sets the comments to absent, not to an empty text, so the snapshot shows null afterwards.
    container.set(editorCommentsProvider, std::optional<QString>());
}

// The host is checked before anything is listened to, since the later methods call it without
// testing for null.
TripEditorState::TripEditorState(ProviderContainer& container, std::optional<QString> routeTripId, std::shared_ptr<TripEditorHost> host)
    : tripId(std::move(routeTripId))
    , importApplier(container)
    , m_container(container)
    , m_host(std::move(host))
{
    if (!m_host)
        throw StateError(u"The work-order editor needs its host"_qs);
    // Held for the editor's life: the screen-bound values last as long as the editor does.
    const auto hold = [this](const auto& provider) { m_subscriptions.push_back(m_container.listen(provider)); };
    // The driver record, the driver's name and the customer's chosen driver are missing from this
    // list because bindCustomerDriverClearing listens to them itself.
    hold(editorCustomerProvider);
    hold(editorCustomerNameProvider);
    hold(editorSupplierProvider);
    hold(editorSupplierNameProvider);
    hold(editorContractorProvider);
    hold(editorContractorIdProvider);
    hold(editorContractorNameProvider);
    hold(editorContractorPhoneProvider);
    hold(editorContractorEmailProvider);
    hold(editorSupplierContractorProvider);
    hold(editorSupplierContractorSelectionIdProvider);
    hold(editorSupplierContractorNameProvider);
    hold(editorSupplierContractorPhoneProvider);
    hold(editorSupplierContractorEmailProvider);
    hold(editorTruckProvider);
    hold(editorTruckPlateProvider);
    hold(editorTrailerProvider);
    hold(editorTrailerPlateProvider);
    hold(editorDriverPhoneProvider);
    hold(editorPaymentTermsProvider);
    hold(editorCustomPaymentTermsProvider);
    hold(editorSupplierPaymentTermsProvider);
    hold(editorCustomSupplierPaymentTermsProvider);
    hold(editorClientPaymentTermsProvider);
    hold(editorCustomClientPaymentTermsProvider);
    hold(editorIsForwarderProvider);
    hold(editorSupplierOrderNumberProvider);
    hold(editorCommentsProvider);
    hold(editorArrivalNotificationsProvider);
    hold(editorPredictiveEtaProvider);
    bindCustomerDriverClearing();
}

TripEditorState::~TripEditorState() = default;

// The chosen saved driver of the customer goes when the customer changes, when a driver record is
// picked, and when the typed driver name stops being that driver's name.
void TripEditorState::bindCustomerDriverClearing()
{

    // No callback here: this subscription only holds the value, while the three below react to
    // changes.
    m_subscriptions.push_back(m_container.listen(editorCustomerDriverProvider));
    const auto customer = value(editorCustomerProvider);
    // Starts from the customer present now, so that a first notification with the same customer
    // does not clear the chosen driver.
    m_lastCustomerId = customer ? std::optional(customer->id) : std::nullopt;
    // The callbacks capture this, so their subscriptions must not outlive the editor; they are
    // kept in m_subscriptions for that reason.
    m_subscriptions.push_back(m_container.listen(editorCustomerProvider, [this] {
        const auto now = value(editorCustomerProvider);
        const std::optional<QString> id = now ? std::optional(now->id) : std::nullopt;
        // Compares ids, not records. A refreshed record of the same customer keeps the chosen
        // driver, while removing the customer gives no id and clears it.
        if (id == m_lastCustomerId)
            return;
        // The new id is remembered before the clearing, so a further notification for the same
        // customer stops at the test above.
        m_lastCustomerId = id;
        setValue(editorCustomerDriverProvider, std::optional<CustomerDriver>());
    }));
    m_subscriptions.push_back(m_container.listen(editorDriverProvider, [this] {
        // Only a picked record clears the choice. Setting the driver back to none, as resetForm
        // does, does nothing here.
        if (value(editorDriverProvider))
            setValue(editorCustomerDriverProvider, std::optional<CustomerDriver>());
    }));
    m_subscriptions.push_back(m_container.listen(editorDriverNameProvider, [this] {
        const auto chosen = value(editorCustomerDriverProvider);
        // Outer spaces are ignored: "Driver A " still matches "Driver A", but "Driver" drops the
        // choice. An absent name counts as empty, so clearing the field drops a driver who has a
        // name.
        if (chosen && trimmedOrEmpty(value(editorDriverNameProvider)) != chosen->name.trimmed())
            setValue(editorCustomerDriverProvider, std::optional<CustomerDriver>());
    }));
}

// Gives the draft as JSON text, so two states are equal exactly when their texts are. A new form
// field must be added here if editing it is to count as an unsaved change, and it must be written
// the same way every time.
QString TripEditorState::buildDraftSnapshot() const
{
    const FormParties p = formParties(m_container);
    Json s = Json::object();
    s["tripNumber"] = tripNumberText.toStdString();
    s["customerId"] = textOrNull(p.customerId);
    s["customerName"] = textOrNull(p.customerName);
    s["supplierId"] = textOrNull(p.supplierId);
    s["supplierName"] = textOrNull(p.supplierName);
    s["contractorId"] = textOrNull(p.contractorId);
    s["contractorSelectionId"] = textOrNull(p.contractorSelectionId);
    s["contractorName"] = textOrNull(value(editorContractorNameProvider));
    s["contractorPhone"] = textOrNull(value(editorContractorPhoneProvider));
    s["contractorEmail"] = textOrNull(value(editorContractorEmailProvider));
    s["supplierContractorName"] = textOrNull(value(editorSupplierContractorNameProvider));
    s["supplierContractorPhone"] = textOrNull(value(editorSupplierContractorPhoneProvider));
    s["supplierContractorEmail"] = textOrNull(value(editorSupplierContractorEmailProvider));
    s["supplierContractorSelectionId"] = textOrNull(p.supplierContractorSelectionId);
    s["truckId"] = textOrNull(p.truckId);
    s["truckPlate"] = textOrNull(p.truckPlate);
    s["trailerId"] = textOrNull(p.trailerId);
    s["trailerPlate"] = textOrNull(p.trailerPlate);
    s["driverId"] = textOrNull(p.driverId);
    // The typed name is used when present, even if empty; otherwise the picked driver's name
    // stands in.
    s["driverName"] = textOrNull(p.driverName ? p.driverName : p.pickedDriverName);
    s["driverPhone"] = textOrNull(value(editorDriverPhoneProvider));
    s["paymentTerms"] = textOrNull(value(editorPaymentTermsProvider));
    s["customPaymentTerms"] = integerOrNull(value(editorCustomPaymentTermsProvider));
    s["supplierPaymentTerms"] = textOrNull(value(editorSupplierPaymentTermsProvider));
    s["customSupplierPaymentTerms"] = integerOrNull(value(editorCustomSupplierPaymentTermsProvider));
    s["clientPaymentTerms"] = textOrNull(value(editorClientPaymentTermsProvider));
    s["customClientPaymentTerms"] = integerOrNull(value(editorCustomClientPaymentTermsProvider));
    s["isForwarder"] = value(editorIsForwarderProvider);
    s["supplierOrderNumber"] = textOrNull(value(editorSupplierOrderNumberProvider));
    s["comments"] = textOrNull(value(editorCommentsProvider));
    s["pricing"] = pricingConfigurationToJson(value(editorPricingProvider));
    Json goods = Json::array();
    // Lines are written in list order, so reordering the goods counts as a change even when no
    // line differs.
    for (const Goods& line : value(editorGoodsProvider))
        goods.push_back(goodsToJson(line));
    s["goods"] = std::move(goods);
    s["arrivalNotifications"] = arrivalGeofenceSettingsToJson(value(editorArrivalNotificationsProvider));
    s["predictiveEta"] = predictiveEtaSettingsToJson(value(editorPredictiveEtaProvider));
    Json rows = Json::array();
    // The route rows belong to the host, not to the container, so they are fetched fresh for each
    // snapshot.
    for (const ActivityFormRow& row : m_host->routeDraftRows())
        rows.push_back(snapshotOfRow(row));
    s["activities"] = std::move(rows);
    Json files = Json::array();
    // Only the paths are compared. Changing the content of a file under the same path is not
    // noticed.
    for (const QString& path : selectedFiles)
        files.push_back(path.toStdString());
    s["selectedFiles"] = std::move(files);
    return QString::fromUtf8(dumpJson(s));
}

// Makes the present form the baseline. Unlike captureBaseline it leaves importApplied as it is, so
// a form with an applied import still reports unsaved changes afterwards.
void TripEditorState::markPristine(bool clearInitializing)
{
    if (!m_mounted)
        return;
    baselineSnapshot = buildDraftSnapshot();
    if (clearInitializing)
        isInitializing = false;
    m_host->requestRebuild();
}

// Also ends the special state after an import, so hasUnsavedChanges goes back to comparing
// snapshots. It leaves isInitializing alone and requests no rebuild.
void TripEditorState::captureBaseline()
{
    if (!m_mounted)
        return;
    baselineSnapshot = buildDraftSnapshot();
    importApplied = false;
}

QCoro::Task<void> TripEditorState::prepareLeaveAfterSave()
{
    // The flag and the baseline are set before the first suspension, so whatever runs while the
    // frame is painted already sees an editor that is leaving, with its saved contents as the
    // baseline.
    isLeaving = true;
    captureBaseline();
    // The host is kept in this frame: the editor may go while the frame is painted.
    const std::shared_ptr<TripEditorHost> host = m_host;
    auto painting = host->markBusyAndAwaitFrame();
    // Must stay the last step: the editor may be gone when the task resumes, so no member may be
    // used after it.
    co_await std::move(painting);
}

bool TripEditorState::hasUnsavedChanges() const
{
    // Comes first on purpose: after a failed load the answer is no, even if the editor is still
    // initializing or has no baseline.
    if (loadFailureText)
        return false;
    // With nothing reliable to compare against, the answer is yes. An applied import also counts
    // as unsaved, whatever the snapshot says.
    if (isInitializing || !baselineSnapshot || importApplied)
        return true;
    return buildDraftSnapshot() != *baselineSnapshot;
}

// Empties the form but not the baseline, so a caller that wants the emptied form to count as
// unchanged has to capture a new baseline afterwards.
void TripEditorState::resetForm()
{
    // Raised before the route and the fields are touched and lowered as the last step, so the
    // whole reset lies inside one pending period.
    m_host->setRouteRecalculationPending(true);
    m_host->dropRouteLegs();
    m_host->resetVehicleProfile();
    EditorVehicleProfileNotifier(m_container).resetVehicleProfile();
    m_host->resetRouteDraft();
    EditorPricingNotifier(m_container).resetPricing();

    setValue(editorTruckProvider, std::optional<Truck>());
    setValue(editorTruckPlateProvider, std::optional<QString>());
    setValue(editorDriverProvider, std::optional<Worker>());
    setValue(editorCustomerDriverProvider, std::optional<CustomerDriver>());
    setValue(editorDriverPhoneProvider, std::optional<QString>());
    setValue(editorTrailerProvider, std::optional<Truck>());
    setValue(editorTrailerPlateProvider, std::optional<QString>());
    setValue(editorCustomerProvider, std::optional<Customer>());
    setValue(editorSupplierProvider, std::optional<Customer>());
    setValue(editorCustomerNameProvider, std::optional<QString>());
    setValue(editorSupplierNameProvider, std::optional<QString>());
    setValue(editorContractorProvider, std::optional<CustomerContractor>());
    // The stored id has to go together with the picked contact. formParties prefers it, so a
    // leftover id would still name the old contact.
    setValue(editorContractorIdProvider, std::optional<QString>());
    setValue(editorContractorNameProvider, std::optional<QString>());
    setValue(editorContractorPhoneProvider, std::optional<QString>());
    setValue(editorContractorEmailProvider, std::optional<QString>());
    setValue(editorSupplierContractorProvider, std::optional<CustomerContractor>());
    setValue(editorSupplierContractorSelectionIdProvider, std::optional<QString>());
    setValue(editorSupplierContractorNameProvider, std::optional<QString>());
    setValue(editorSupplierContractorPhoneProvider, std::optional<QString>());
    setValue(editorSupplierContractorEmailProvider, std::optional<QString>());

    setValue(editorSupplierContactUnresolvedProvider, false);
    setValue(editorIsForwarderProvider, false);
    setValue(editorSupplierOrderNumberProvider, std::optional<QString>());

    // Each term goes back to "30" and its custom day count to none, so no earlier custom count
    // remains beside the default.
    setValue(editorPaymentTermsProvider, std::optional<QString>(kDefaultPaymentTerms));
    setValue(editorCustomPaymentTermsProvider, std::optional<qint64>());
    setValue(editorSupplierPaymentTermsProvider, std::optional<QString>(kDefaultPaymentTerms));
    setValue(editorCustomSupplierPaymentTermsProvider, std::optional<qint64>());
    setValue(editorClientPaymentTermsProvider, std::optional<QString>(kDefaultPaymentTerms));
    setValue(editorCustomClientPaymentTermsProvider, std::optional<qint64>());

    clearGoods(m_container);
    clearComments(m_container);
    setValue(editorLoadedForEditProvider, false);
    setValue(editorArrivalNotificationsProvider, TripArrivalGeofenceSettings::jsonDefaults());
    setValue(editorPredictiveEtaProvider, TripPredictiveEtaSettings::jsonDefaults());

    // Must follow resetPricing above, which would otherwise replace the currency again. With no
    // currency in the profile, or an empty one, the currency from the reset stays.
    if (const auto currency = m_host->profileDefaultCurrency(); currency && !currency->isEmpty()) {
        // The configuration is read, changed and set as a whole, so the other pricing values keep
        // what the reset gave them.
        PricingConfiguration pricing = value(editorPricingProvider);
        pricing.currency = *currency;
        setValue(editorPricingProvider, pricing);
    }
    m_host->setRouteRecalculationPending(false);
}

// Takes over the result of a save. The work order is kept in every case, but its identity is
// adopted only when it has a lasting id.
void TripEditorState::applySavedTrip(const Trip& trip)
{
    keptTrip = trip;
    // An empty id or one such as "temp-17" leaves tripId, the number and the cached work order
    // untouched.
    if (!trip.id.isEmpty() && !trip.id.startsWith(u"temp-"_qs)) {
        tripId = trip.id;
        // An empty number in the result never wipes the one in the form, and an equal one is not
        // assigned again.
        if (tripNumberText != trip.tripNumber && !trip.tripNumber.isEmpty())
            tripNumberText = trip.tripNumber;
        m_host->replaceCachedTrip(trip);
    }
    m_host->requestRebuild();
}

// Works on the arrival-notifications section only. Expanding it twice changes nothing, since the
// keys form a set.
void toggleEditorSection(ProviderContainer& container, bool expanded)
{
    QSet<QString> sections = container.read(expandedEditorSectionsProvider);
    const QString key = QString::fromLatin1(kArrivalNotificationsSection);
    if (expanded)
        sections.insert(key);
    else
        sections.remove(key);
    container.set(expandedEditorSectionsProvider, sections);
}

// Both lists are rebuilt from empty and run parallel to the route rows: entry 2 in each belongs to
// row 2.
void TripEditorState::rebuildStopFieldControllers()
{
    stopAddressTexts.clear();
    stopCompanyNameTexts.clear();
    for (const ActivityFormRow& row : m_host->routeDraftRows()) {
        stopAddressTexts.append(row.address);
        // A row without a company name still adds an empty text. Skipping it would shift the names
        // of all later rows.
        stopCompanyNameTexts.append(row.companyName.value_or(QString()));
    }
}

// Replaces the whole selection. If the primary file is no longer in it, the import waiting on that
// file is dropped too: with primary "a.pdf" and a new list of only "b.pdf", both are reset.
void TripEditorState::setSelectedFiles(QStringList files)
{
    selectedFiles = std::move(files);
    if (primaryFile && !selectedFiles.contains(*primaryFile)) {
        pendingImport.reset();
        primaryFile.reset();
        // An application of the removed document still under way writes nothing more.
        importApplier.beginApplication();
    }
    // The selection is stored even when the editor is not mounted; only the request to redraw
    // depends on that.
    if (m_mounted)
        m_host->requestRebuild();
}

// Replaces both texts together, so passing no detail removes the one shown by an earlier stage.
void TripEditorState::setLoadingStage(std::optional<QString> detail, QString title)
{
    loadingStageDetail = std::move(detail);
    loadingStageTitle = std::move(title);
    if (m_mounted)
        m_host->requestRebuild();
}

// Gathers the current values without changing anything. Absent names, phones, emails and terms
// become empty texts, while the ids and the comments stay optional, so "none" can still be told
// from "empty" there.
WorkOrderEditorForm TripEditorState::formValues() const
{
    const FormParties p = formParties(m_container);
    WorkOrderEditorForm form;
    form.customerId = p.customerId;
    form.customerName = p.customerName.value_or(QString());
    form.supplierId = p.supplierId;
    form.supplierName = p.supplierName.value_or(QString());
    form.contractorId = p.contractorId;
    form.contractorName = value(editorContractorNameProvider).value_or(QString());
    form.contractorPhone = value(editorContractorPhoneProvider).value_or(QString());
    form.contractorEmail = value(editorContractorEmailProvider).value_or(QString());
    form.supplierContractorId = value(editorSupplierContractorSelectionIdProvider);
    form.supplierContractorName = value(editorSupplierContractorNameProvider).value_or(QString());
    form.supplierContractorPhone = value(editorSupplierContractorPhoneProvider).value_or(QString());
    form.supplierContractorEmail = value(editorSupplierContractorEmailProvider).value_or(QString());
    form.driverId = p.driverId;
    // The picked and the typed name travel separately, so the choice between them is left to
    // whoever reads the form.
    form.pickedDriverName = p.pickedDriverName.value_or(QString());
    form.driverName = value(editorDriverNameProvider).value_or(QString());
    form.driverPhone = value(editorDriverPhoneProvider).value_or(QString());
    // Turns a day count into text: 45 gives "45", 0 gives "0", and an absent count gives an empty
    // text.
    const auto custom = [](const std::optional<qint64>& days) { return days ? QString::number(*days) : QString(); };
    form.paymentTerms = value(editorPaymentTermsProvider).value_or(QString());
    form.customPaymentTerms = custom(value(editorCustomPaymentTermsProvider));
    form.supplierPaymentTerms = value(editorSupplierPaymentTermsProvider).value_or(QString());
    form.customSupplierPaymentTerms = custom(value(editorCustomSupplierPaymentTermsProvider));
    form.clientPaymentTerms = value(editorClientPaymentTermsProvider).value_or(QString());
    form.customClientPaymentTerms = custom(value(editorCustomClientPaymentTermsProvider));
    form.isForwarder = value(editorIsForwarderProvider);
    form.supplierOrderNumber = value(editorSupplierOrderNumberProvider).value_or(QString());
    form.comments = value(editorCommentsProvider);
    form.pricing = value(editorPricingProvider);
    form.goods = value(editorGoodsProvider);
    form.arrivalNotifications = value(editorArrivalNotificationsProvider);
    form.predictiveEta = value(editorPredictiveEtaProvider);
    // Only the plates are filled in here. The vehicle ids to save are worked out by resolveTruckId
    // and resolveTrailerId, which also weigh the loaded work order.
    form.truckPlate = p.truckPlate.value_or(QString());
    form.trailerPlate = p.trailerPlate.value_or(QString());
    form.supplierContactUnresolved = value(editorSupplierContactUnresolvedProvider);
    return form;
}

} // namespace quorvane
