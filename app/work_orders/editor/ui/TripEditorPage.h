#pragma once
// The work-order editor screen behind the add, import and edit routes: the section cards beside
// the route map from 600 px, a five-step stepper below; the loading overlay, the load error with
// Retry, and the leave guard. Every value lives in the editor's form providers and its
// TripEditorState; the widgets here only show and edit them.
#include "core/shell/AttachmentChooser.h"
#include "core/shell/PageContext.h"
#include "work_orders/import/BulkWorkOrderImporter.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/pdf/DriverInstructionsActions.h"
#include "work_orders/editor/ui/DriverPdfShare.h"

#include "work_orders/editor/QueuedDocumentImport.h"
#include "work_orders/import/TripOcrImport.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class BusyOverlay;
class EditorActionStrip;
struct EditorAction;
class CompactWideSwitcher;
class ProviderSubscription;
class RouteDraftController;
class RouteDraftStopImport;
class TileMapWidget;
class TripDocumentExtractor;
class TripDocumentsPanel;
class TripEditorActions;
class TripEditorStart;
class TripImportController;
class TruckPickController;
class TripEditorState;
class UnsavedChangesGuard;
class WorkOrderNumberEntry;

struct TripEditorPageParams {
    // The path parameter "id" of the edit route.
    std::optional<QString> tripId;
    // The import route (or the add route carrying a document).
    bool importMode = false;
    bool hasImportPayload = false;
    // The document read before the editor opened (the chooser's import): the form starts from it.
    std::optional<QueuedDocumentImport> importResult = std::nullopt;
};

class TripEditorPage : public QWidget {
public:
    TripEditorPage(const PageContext& context, TripEditorPageParams params, QWidget* parent = nullptr);
    ~TripEditorPage() override;

    TripEditorState& editor() const { return *m_editor; }
    TripEditorActions& actions() const { return *m_actions; }
    UnsavedChangesGuard* guard() const { return m_guard; }
    // The folder chooser of "Share"; by default the system's folder dialog.
    void setShareFolderChooser(ShareFolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // The chooser of the files that "Attach Documents" adds (default: the system's file dialog).
    void setAttachmentChooser(AttachmentChooser chooser) { m_chooseFiles = std::move(chooser); }

    // Where an imported document's stops enter the route draft and the stop fields (the document
    // import gives them to it).
    RouteDraftStopImport& stopImport() const { return *m_stopImport; }
    // True from the start (or a Retry) until its end has been answered with a form built for it.
    bool isSettling() const { return m_starting || m_refreshPending; }

    // The unsaved-changes guard's back handling (the app bar's back arrow and Cancel).
    void requestLeave();
    // Leaves at once: back in the router, else to the work-order list.
    void goBack();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the stored revision of the edited work order when `ids` name it.
    void followRevision(const QList<QString>& ids);
    enum class Phase { none, failed, loading, form };

    void start();
    void retryLoad();
    void scheduleRefresh(bool rebuildForm = false);
    void tripStateChanged();
    void refresh();
    void rebuildForm();
    void placeOverlay();
    void syncNumberEntry();
    QWidget* buildErrorView();
    QWidget* buildLoadingView();
    QWidget* buildForm();
    QWidget* trailerField(QWidget* parent);
    QWidget* buildWide(QWidget* host);
    QWidget* buildCompact(QWidget* host);
    QWidget* compactAppBar(QWidget* page);
    void addCompactStepContent(QWidget* content, QVBoxLayout* c);
    QWidget* buildAppBar(const QString& title, std::function<void()> onBack, QWidget* parent);
    QWidget* buildActionBar(bool compact, QWidget* parent);
    QList<EditorAction> secondaryActions();
    void driverChanged();
    QWidget* sectionBody(const QString& key, QWidget* parent);
    QWidget* basicsBody(QWidget* parent);
    QWidget* partiesBody(bool withBasics, QWidget* parent);
    // With `browse` (the narrow step) each picker offers its selection sheet.
    QWidget* vehicleBody(QWidget* parent, bool browse = false);
    QWidget* goodsBody(QWidget* parent);
    // `compact`: the narrow step, with the compact route map under the stop list.
    QWidget* routeBody(QWidget* parent, bool compact = false);
    QWidget* pricingBody(QWidget* parent, bool inlineCurrency = false);
    QWidget* forwarderSwitch(QWidget* parent);
    void attachDocuments();
    void deleteDocument(const QString& attachmentId);
    void updateMap();
    bool hasWorkOrderId() const;
    QCoro::Task<bool> saveBeforeLeave();
    // An import's document, read by the extraction, into the form as application `run`; false
    // when a later application or the document's removal from the selection overtook it.
    QCoro::Task<bool> applyImportedDocument(Language language, int run);
    friend class TripEditorPageStart;
    friend class TripEditorPageActions;
    friend class TripEditorPageHost;
    void runAction(const char* name, std::function<QCoro::Task<void>()> action);
    // Saves, then e-mails the saved work order to its customer.
    void emailWorkOrder();
    // The import page's documents: picked, read and taken into the form.
    // The import panel's way into this editor.
    class ImportHost;
    void createImportPanel(Language language);

    PageContext m_context;
    TripEditorPageParams m_params;
    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    // The tariff price's hooks of the page's saves.
    TariffPricingGate m_tariffGate;
    RouteDraftController& m_draft;
    std::unique_ptr<TripEditorState> m_editor;
    std::unique_ptr<TripEditorStart> m_start;
    std::unique_ptr<TripEditorActions> m_actions;
    std::unique_ptr<TruckPickController> m_truckPick;
    std::unique_ptr<RouteDraftStopImport> m_stopImport;
    WorkOrderNumberEntry* m_numberEntry = nullptr;
    UnsavedChangesGuard* m_guard = nullptr;
    // The narrow pricing step's arrival-notifications card, open across rebuilds of the form.
    bool m_notificationsCardOpen = false;
    // The narrow route step's goods card starts open.
    bool m_goodsCardOpen = true;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_body = nullptr;
    BusyOverlay* m_overlay = nullptr;
    int m_draftListener = -1;
    CompactWideSwitcher* m_switcher = nullptr;
    QPointer<TileMapWidget> m_map;
    QList<QPointer<QWidget>> m_busyControls;
    Phase m_phase = Phase::none;
    QStringList m_formKeys;
    int m_step = 0;
    bool m_refreshPending = false;
    bool m_starting = false;
    bool m_rebuildPending = false;
    ShareFolderChooser m_chooseFolder;
    std::function<QCoro::Task<void>()> m_emailWorkOrder;
    QPointer<EditorActionStrip> m_strip;
    QPointer<QAction> m_compactSend;
    QPointer<QPushButton> m_saveButton;
    std::shared_ptr<TripDocumentExtractor> m_extractor;
    std::unique_ptr<TripDocumentsPanel> m_importPanel;
    // What the last imported document left to settle; the save is refused while one is open.
    QList<TripImportIssue> m_importIssues;
    // Made at the first import; its record lists serve every later one.
    // Shared with a running import, which holds it across its waits.
    std::shared_ptr<TripImportController> m_importController;
    AttachmentChooser m_chooseFiles;
};

} // namespace quorvane
