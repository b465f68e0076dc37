#include "work_orders/editor/ui/TripEditorPageServices.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "domain/customers/CustomerDataProviders.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderPartnerServices.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/editor/ArrivalNotificationCheck.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "work_orders/editor/RoutePriceSuggestion.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorStart.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/editor/WorkOrderSaveServices.h"
#include "work_orders/editor/ui/IncompleteActivitiesDialog.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/import/TripOcrImport.h"
#include "work_orders/pdf/WorkOrderDocumentHooks.h"
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"
#include "work_orders/ui/ArrivalNotificationsPanel.h"
#include "work_orders/ui/DriverInstructionsSheet.h"
#include "work_orders/ui/UnassignedGoodsDialog.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QPointer>

namespace quorvane {


// The page's part of the save actions: its stops, messages and questions, the route area's legs and
// driver route, the PDF save with a system opener, the invoice editor where finance offers one.
// The tariff price, the arrival notification checks and the stop-plan issues hold nothing back
// here: the editor does not run them.
class TripEditorPageActions : public TripEditorActionServices {
public:
    TripEditorPageActions(TripEditorPage& page, Language language, std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen)
        : m_page(page),
          m_language(language),
          m_pdfScreen(std::move(pdfScreen)),
          m_routeSettings(page.m_account.read(workOrderRouteSettingsPoint)),
          m_driverRoute(page.m_account.read(workOrderDriverRoutePoint)),
          m_invoicing(page.m_account.read(workOrderInvoicingPoint)),
          m_goods(goodsAssignmentQuestion(&page, language)),
          m_upload(workOrderPdfUpload(page.m_account)),
          m_instructions(driverInstructionsRunner(&page, page.m_account, language, [screen = &page](DriverShareRequest request) {
              return shareDriverPdfsToFolder(screen, screen->m_chooseFolder, std::move(request));
          }))
    {
    }

    QList<ActivityFormRow> routeRows() override { return m_page.m_draft.rows(); }
    // The import's missing stops, until the stops hold a loading and an unloading.
    QStringList stopPlanIssueCodes() override
    {
        QList<std::optional<ActivityType>> kinds;
        for (const ActivityFormRow& row : m_page.m_draft.rows())
            kinds.append(row.activity);
        return openTripImportIssueCodes(m_page.m_importIssues, kinds);
    }
    bool routeLegBusy() override
    {
        return m_routeSettings && m_routeSettings->legBusy(m_page.m_account);
    }
    void releaseFocus() override {}
    void showMessage(const QString& text, bool error) override
    {
        if (error)
            showErrorSnackMessage(&m_page, text);
        else
            showSnackMessage(&m_page, text);
    }
    void leaveEditor() override { m_page.goBack(); }
    // Every save waits for a pending tariff price; one that failed stops the save with the
    // message, until a refresh succeeds or the user changes the price inputs.
    QCoro::Task<bool> awaitTariffPrice() override
    {
        const QPointer<TripEditorPage> page(&m_page);
        const Language language = m_language;
        QCoro::Task<bool> waiting = m_page.m_tariffGate.awaitPrice();
        const bool settled = co_await std::move(waiting);
        if (!page)
            co_return false;
        if (!settled)
            showErrorSnackMessage(page.data(), workOrderSharedTexts::tariffNotSettled.pick(language));
        co_return settled;
    }
    // Polled: the draft tells its listeners of every change, and a wait of a save is rare.
    QCoro::Task<bool> settleRouteEstimate() override
    {
        const QPointer<TripEditorPage> page(&m_page);
        Clock& clock = m_page.m_account.clock();
        while (page) {
            page->m_draft.runPendingRouteWork();
            // A failure that kept the route shown before still leaves that estimate to save.
            const RouteDraftState& route = page->m_draft.state();
            if (!page->m_draft.isRouteWorkPending())
                co_return !route.routeFailed || !route.legPolylines.isEmpty();
            co_await clock.sleep(std::chrono::milliseconds(25));
        }
        co_return false;
    }
    // The arrival notifications' and the predicted arrival times' checks, in that order.
    QCoro::Task<bool> prepareArrivalNotificationSettings() override
    {
        const QPointer<TripEditorPage> page(&m_page);
        ProviderContainer& account = m_page.m_account;
        const QString userId = account.read(signedInUserIdProvider).value_or(QString());
        const std::shared_ptr<WorkOrderArrivalGeofences> geofences = account.read(workOrderArrivalGeofencesPoint);
        ArrivalNotificationCheckHooks hooks;
        hooks.hasActiveTruckProviderLink = [geofences](Truck truck) -> QCoro::Task<bool> {
            if (!geofences)
                co_return false;
            QCoro::Task<bool> asking = geofences->hasActiveTruckProviderLink(truck.id);
            co_return co_await std::move(asking);
        };
        hooks.gmailConnected = [&account]() -> QCoro::Task<bool> {
            QCoro::Task<std::optional<GmailConnection>> loading = account.read(gmailServiceProvider).loadActiveConnection();
            const std::optional<GmailConnection> connection = co_await std::move(loading);
            co_return connection && connection->isConnected;
        };
        hooks.showError = [page](const QString& text) {
            if (page)
                showErrorSnackMessage(page.data(), text);
        };
        QCoro::Task<bool> arrivals = prepareArrivalNotificationSettingsForSave(account, userId, m_language, hooks);
        if (!co_await std::move(arrivals))
            co_return false;
        QCoro::Task<bool> predicted = validatePredictiveEtaSettings(account, userId, m_language, hooks);
        co_return co_await std::move(predicted);
    }
    QCoro::Task<bool> validateArrivalGeofenceSettings() override { co_return true; }
    QCoro::Task<bool> confirmGoodsAssignment(QList<TripActivity> stops, QList<Goods> goods, QSet<QString> rowGoods) override
    {
        QCoro::Task<bool> asking = m_goods(std::move(stops), std::move(goods), std::move(rowGoods));
        co_return co_await std::move(asking);
    }
    // Asked over the page; a page closed meanwhile takes the closed dialog's no.
    QCoro::Task<bool> confirmIncompleteActivities(QList<IncompleteActivity> activities) override
    {
        QCoro::Task<bool> asking = askSaveWithIncompleteActivities(&m_page, std::move(activities));
        co_return co_await std::move(asking);
    }
    QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(QString tripNumber, QByteArray document) override
    {
        QCoro::Task<std::optional<QString>> storing = m_upload(std::move(tripNumber), std::move(document));
        co_return co_await std::move(storing);
    }
    void replaceInLoadedLists(const Trip& trip) override { putSavedTripInLoadedLists(m_page.m_account, trip); }
    // The saved route's price is remembered for the next work order on it; the chips look again.
    void startRoutePriceHistory(const Trip& saved) override
    {
        startRoutePriceHistoryAfterSave(*m_page.m_editor, saved, messagesOf(&m_page), m_language);
    }
    QCoro::Task<bool> publishDriverRoute(QString notice, QString tripId, QString workerId) override
    {
        if (!m_driverRoute)
            co_return false;
        QCoro::Task<bool> publishing = m_driverRoute->publish(m_page.m_account, std::move(notice), std::move(tripId), std::move(workerId));
        co_return co_await std::move(publishing);
    }
    std::optional<QString> routePublishErrorText() override
    {
        if (!m_routeSettings)
            return std::nullopt;
        return m_routeSettings->errorText(m_page.m_account, m_language);
    }
    QCoro::Task<std::optional<Trip>> runDriverInstructions(Trip trip) override
    {
        QCoro::Task<std::optional<Trip>> running = m_instructions(std::move(trip));
        co_return co_await std::move(running);
    }
    // Without a system opener nothing claims a PDF that was never made.
    QCoro::Task<void> saveWorkOrderWithPdf(TripEditorActions& actions) override
    {
        if (!m_pdfScreen)
            throw StateError(QStringLiteral("Work-order PDFs are not available"));
        co_await quorvane::saveWorkOrderWithPdf(actions.context(), m_pdfScreen);
    }
    void openInvoiceEditor(const Trip& trip) override
    {
        if (!m_invoicing)
            throw StateError(QStringLiteral("The invoice editor is not available"));
        m_invoicing->openInvoiceEditor(m_page.m_context, trip);
    }

private:
    TripEditorPage& m_page;
    Language m_language;
    // Null without a system opener.
    std::shared_ptr<WorkOrderPdfSaveScreen> m_pdfScreen;
    // What the routing and finance areas offer the editor; null where no module does.
    std::shared_ptr<WorkOrderRouteSettings> m_routeSettings;
    std::shared_ptr<WorkOrderDriverRoute> m_driverRoute;
    std::shared_ptr<WorkOrderInvoicing> m_invoicing;
    std::function<QCoro::Task<bool>(QList<TripActivity>, QList<Goods>, QSet<QString>)> m_goods;
    ImportedDocumentAttacher::Upload m_upload;
    std::function<QCoro::Task<std::optional<Trip>>(Trip)> m_instructions;
};

// The page as its editor's host: the route draft, the vehicle profile, the profile's currency and
// the page's refresh. It leaves out the route legs' pending flag and dropping, the app-wide list's
// update and a busy overlay before leaving.
class TripEditorPageHost : public TripEditorHost {
public:
    explicit TripEditorPageHost(TripEditorPage& page) : m_page(&page), m_account(page.m_account), m_draft(page.m_draft) {}

    QList<ActivityFormRow> routeDraftRows() override { return m_draft.rows(); }
    void setRouteRecalculationPending(bool) override {}
    void dropRouteLegs() override {}
    void resetVehicleProfile() override { EditorVehicleProfileNotifier(m_account).resetVehicleProfile(); }
    void resetRouteDraft() override { m_draft.reset(); }
    std::optional<QString> profileDefaultCurrency() override { return quorvane::profileDefaultCurrency(m_account); }
    void replaceCachedTrip(const Trip&) override {}
    void requestRebuild() override
    {
        if (m_page)
            m_page->scheduleRefresh();
    }
    QCoro::Task<void> markBusyAndAwaitFrame() override { co_return; }

private:
    QPointer<TripEditorPage> m_page;
    ProviderContainer& m_account;
    RouteDraftController& m_draft;
};

// The steps of the page's saves: the route area's settings and the partners area's carrier history
// where they offer them. The editor runs no tariff price.
class TripEditorPageSaveSteps : public WorkOrderSaveSteps {
public:
    TripEditorPageSaveSteps(TripEditorPage& page, ProviderContainer& account,
        std::shared_ptr<WorkOrderRouteSettings> routeSettings, std::function<bool()> tariffPriceSettled, Language language)
        : m_page(&page),
          m_account(account),
          m_routeSettings(std::move(routeSettings)),
          m_tariffPriceSettled(std::move(tariffPriceSettled)),
          m_language(language)
    {
    }

    bool tariffPricingSettled() override { return m_tariffPriceSettled(); }
    std::optional<TextPair> routeSettingsBlocker() override
    {
        if (!m_routeSettings)
            return std::nullopt;
        const WorkOrderRouteSettings::Status now = m_routeSettings->status(m_account);
        return routeSettingsSaveBlocker(now.restoreFailed, now.restoring, now.legBusy);
    }
    QCoro::Task<void> saveRouteSettings(const Trip& saved) override
    {
        if (!m_routeSettings)
            co_return;
        QCoro::Task<void> storing = m_routeSettings->save(m_account, saved);
        co_await std::move(storing);
    }
    QCoro::Task<void> refreshGpsSnapshot(const Trip& loaded) override
    {
        const TripGpsSnapshotRefresh refresh = m_account.read(tripGpsSnapshotRefreshProvider);
        if (!refresh)
            co_return;
        QCoro::Task<void> refreshing = refresh(m_account, loaded);
        co_await std::move(refreshing);
    }
    // The carrier's history is the partners area's, where a module offers it.
    QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip saved, std::optional<Trip>,
        std::optional<CustomerDriver> selectedDriver) override
    {
        const std::shared_ptr<WorkOrderPartnerServices> partners = m_account.read(workOrderPartnerServicesPoint);
        if (!partners)
            co_return std::nullopt;
        co_return co_await partners->syncCarrierAssets(m_account, std::move(saved), std::move(selectedDriver));
    }
    // The outcome is told while the editor is still on screen.
    QCoro::Task<void> syncArrivalGeofences(const Trip& saved) override
    {
        const QPointer<TripEditorPage> page = m_page;
        QCoro::Task<void> syncing = syncArrivalGeofencesAfterSave(m_account, saved, m_language, [page](const QString& text) {
            if (page)
                showSnackMessage(page.data(), text);
        });
        co_await std::move(syncing);
    }

private:
    QPointer<TripEditorPage> m_page;
    ProviderContainer& m_account;
    // Null where no module offers the route settings.
    std::shared_ptr<WorkOrderRouteSettings> m_routeSettings;
    std::function<bool()> m_tariffPriceSettled;
    Language m_language;
};

// The page's part of the start: its messages, the route area's legs and saved plan, the import.
class TripEditorPageStart : public TripEditorStartServices {
public:
    TripEditorPageStart(TripEditorPage& page, Language language)
        : TripEditorStartServices(page.m_account, customerRecordLookups(page.m_account.read(customersRepositoryProvider))),
          m_page(&page),
          m_language(language),
          m_routeSettings(page.m_account.read(workOrderRouteSettingsPoint))
    {
    }

    void showError(const QString& text) override
    {
        if (m_page)
            showErrorSnackMessage(m_page.data(), text);
    }
    void resetRouteLegs() override
    {
        if (m_routeSettings)
            m_routeSettings->reset(account());
    }
    QCoro::Task<void> restoreSavedPlan(Trip trip) override
    {
        if (m_routeSettings) {
            QCoro::Task<void> restoring = m_routeSettings->restoreSavedPlan(account(), std::move(trip));
            co_await std::move(restoring);
        }
    }
    QCoro::Task<bool> applyImport(int run) override
    {
        if (!m_page)
            co_return false;
        QCoro::Task<bool> applying = m_page->applyImportedDocument(m_language, run);
        co_return co_await std::move(applying);
    }

private:
    QPointer<TripEditorPage> m_page;
    Language m_language;
    std::shared_ptr<WorkOrderRouteSettings> m_routeSettings;
};

std::shared_ptr<TripEditorActionServices> tripEditorPageActions(TripEditorPage& page, Language language,
    std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen)
{
    return std::make_shared<TripEditorPageActions>(page, language, std::move(pdfScreen));
}

std::shared_ptr<TripEditorHost> tripEditorPageHost(TripEditorPage& page)
{
    return std::make_shared<TripEditorPageHost>(page);
}

std::shared_ptr<WorkOrderSaveSteps> tripEditorPageSaveSteps(TripEditorPage& page, ProviderContainer& account,
    std::shared_ptr<WorkOrderRouteSettings> routeSettings, std::function<bool()> tariffPriceSettled, Language language)
{
    return std::make_shared<TripEditorPageSaveSteps>(page, account, std::move(routeSettings), std::move(tariffPriceSettled), language);
}

std::unique_ptr<TripEditorStartServices> tripEditorPageStart(TripEditorPage& page, Language language)
{
    return std::make_unique<TripEditorPageStart>(page, language);
}

namespace {

// What the editor's arrival panel has been told: by truck, whether it has an active GPS link (none
// while that is read), and the user's Gmail connection (none while it is read).
struct ArrivalPanelFacts {
    QPointer<ArrivalNotificationsPanel> panel;
    QHash<QString, std::optional<bool>> links;
    bool gmailAsked = false;
    std::optional<std::optional<GmailConnection>> gmail;
};

// The panel drawn again after the turn that told it: an answer that came at once arrives inside
// the panel's own drawing.
void tellPanel(const std::shared_ptr<ArrivalPanelFacts>& facts)
{
    if (facts->panel)
        QMetaObject::invokeMethod(facts->panel.data(), [panel = facts->panel] {
            if (panel)
                panel->refresh();
        }, Qt::QueuedConnection);
}

QCoro::Task<void> readTruckLink(std::shared_ptr<WorkOrderArrivalGeofences> geofences, std::shared_ptr<ArrivalPanelFacts> facts,
    QString truckId)
{
    bool active = false;
    if (geofences) {
        try {
            QCoro::Task<bool> asking = geofences->hasActiveTruckProviderLink(truckId);
            active = co_await std::move(asking);
        } catch (...) {
            // A link that cannot be read counts as none: the panel asks for one.
        }
    }
    facts->links.insert(truckId, active);
    tellPanel(facts);
}

QCoro::Task<void> readGmail(GmailService& gmail, std::shared_ptr<ArrivalPanelFacts> facts)
{
    std::optional<GmailConnection> connection;
    try {
        QCoro::Task<std::optional<GmailConnection>> loading = gmail.loadActiveConnection();
        connection = co_await std::move(loading);
    } catch (...) {
        // A connection that cannot be read counts as none: the panel asks to connect Gmail.
    }
    facts->gmail = connection;
    tellPanel(facts);
}

} // namespace

ArrivalNotificationsPanel* newEditorArrivalNotificationsPanel(ProviderContainer& account, QWidget* parent)
{
    auto facts = std::make_shared<ArrivalPanelFacts>();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    ArrivalPanelSources sources;
    sources.fill = [facts, alive, account = &account](ArrivalPanelContext& context, const QString& truckId) {
        const auto link = facts->links.constFind(truckId);
        if (link == facts->links.constEnd()) {
            facts->links.insert(truckId, std::nullopt);
            context.linksLoading = true;
            std::shared_ptr<WorkOrderArrivalGeofences> geofences = account->read(workOrderArrivalGeofencesPoint);
            startOwnedTask(alive, u"arrivalPanelTruckLink"_qs, [geofences, facts, truckId] { return readTruckLink(geofences, facts, truckId); });
        } else {
            context.linksLoading = !link->has_value();
            context.activeLink = link->value_or(false);
        }
        if (!facts->gmailAsked) {
            facts->gmailAsked = true;
            GmailService& gmail = account->read(gmailServiceProvider);
            startOwnedTask(alive, u"arrivalPanelGmail"_qs, [&gmail, facts] { return readGmail(gmail, facts); });
        }
        context.gmailLoading = !facts->gmail.has_value();
        if (facts->gmail && *facts->gmail) {
            context.gmailConnected = (*facts->gmail)->isConnected;
            context.gmailEmail = (*facts->gmail)->email;
        }
    };
    auto* panel = new ArrivalNotificationsPanel(account, std::move(sources), parent);
    facts->panel = panel;
    return panel;
}

} // namespace quorvane
