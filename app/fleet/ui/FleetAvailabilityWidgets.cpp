/*
 * Builds two widgets: a panel with one truck's availability, inspection, defects and repair jobs,
 * and a line that opens the documents attached to an inspection or a defect. Both keep
 * subscriptions on the account and answer a change by building their content again from what the
 * providers hold at that moment. The panel gets its snapshot through snapshotWithStatus, turns it
 * into texts, and puts beside them the buttons that open the operation dialog. It creates a
 * document line wherever a record has document ids, and that line then follows the truck's
 * documents by itself. File opening runs as a task of the account, so it can outlast the widget
 * that started it.
 */
#include "fleet/ui/FleetAvailabilityWidgets.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetOperationForm.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetAvailabilityWidgetsParts.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/maintenance/FleetOperationDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <typeinfo>

namespace quorvane {

namespace {

using fleetAvailabilityWidgetsParts::kAvailabilityTitle;
using fleetAvailabilityWidgetsParts::line;
using fleetAvailabilityWidgetsParts::snapshotWithStatus;

} // namespace

// Without an account nothing is listened to and the widget stays empty. With one, the first
// rebuild is called here and later ones come from the subscription.
FleetPhotosAndDocuments::FleetPhotosAndDocuments(ProviderContainer* account, QString truckId, QStringList documentIds,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_truckId(std::move(truckId)), m_documentIds(std::move(documentIds))
{
    setObjectName(QStringLiteral("fleetPhotosAndDocuments"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_account)
        m_subscription = m_account->listen(truckActiveDocumentsProvider(m_truckId), [this] { rebuild(); });
    rebuild();
}

// Defined here because the header only declares ProviderSubscription, and unique_ptr needs the
// complete type to delete it.
FleetPhotosAndDocuments::~FleetPhotosAndDocuments() = default;

// Replaces the whole line instead of editing it, so the titles, buttons and the note at the end
// come from one reading of the provider.
void FleetPhotosAndDocuments::rebuild()
{
    if (!m_account)
        return;
    // The truck's documents are read once for every line of the truck; a re-read or a failed one
    // keeps the line that is shown.
    const AsyncValue<QList<TruckDocument>>& state = m_account->read(truckActiveDocumentsProvider(m_truckId));
    // During the first load this returns with no line built. A failure with no line yet goes on
    // with an empty list, so the reader sees the heading and "Unavailable" instead of nothing.
    if (state.isLoading() || (state.hasError() && m_line))
        return;
    QList<TruckDocument> documents;
    if (const QList<TruckDocument>* loaded = state.valueOrNull())
        documents = *loaded;
    else
        qDebug().noquote() << "Fleet evidence documents could not be read: " + failureText(state.error());
    // A set, so an id listed twice counts once when the found documents are compared with it
    // below.
    const QSet<QString> wanted(m_documentIds.begin(), m_documentIds.end());
    const AppStrings& strings = AppStrings::of(this);
    if (m_line) {
        // Hidden at once because deleteLater waits for the event loop; until then the old line
        // would stand beside the new one.
        m_line->hide();
        m_line->deleteLater();
    }
    m_line = new QWidget(this);
    auto* row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(plainTextLabel(strings(TextPair{"Photos and documents", "Снимки и документи"}) + u':', m_line));
    int kept = 0;
    for (const TruckDocument& document : documents) {
        // The truck is checked as well as the id, so a listed id that belongs to another truck's
        // document counts as not found.
        if (document.truckId != m_truckId || !wanted.contains(document.id))
            continue;
        // Counted before the file check: a document without a file is still found, and shows as a
        // plain title.
        ++kept;
        if (!hasFile(document)) {
            row->addWidget(plainTextLabel(document.title, m_line));
            continue;
        }
        auto* open = variantButton(QStringLiteral("fleetEvidenceDocument_") + document.id, document.title, "text", m_line);
        open->setIcon(materialIconOf(materialIcon::attachFile, themeOf(this).scheme.primary, 16));
        // The document is copied into the handler, because the list it comes from ends with this
        // call while the button lives on.
        connect(open, &QPushButton::clicked, this,
            [this, document] {
                // Tied to the account, not to this line: the panel builds its lines again whenever the
                // fleet's state changes, and a file asked for must still open after that.
                startOwnedTask(m_account->lifetimeTicket(), QStringLiteral("fleetEvidenceOpen"), [this, document] { return this->open(document); });
            });
        row->addWidget(open);
    }
    // With ids a, a and b the set holds two. If only a is found, kept is 1 and the note appears;
    // if both are found, kept is 2 and it does not. The note says that something is missing, not
    // which document.
    if (kept < wanted.size()) {
        auto* missing = plainTextLabel(strings(TextPair{"Unavailable", "Няма данни"}), m_line);
        missing->setObjectName(QStringLiteral("fleetEvidenceUnavailable"));
        row->addWidget(missing);
    }
    row->addStretch(1);
    layout()->addWidget(m_line);
}

// Takes the document by value, since a reference could dangle once the coroutine is suspended.
// Each early return is silent; a failure inside the try block ends in the one message at the
// bottom.
QCoro::Task<void> FleetPhotosAndDocuments::open(TruckDocument document)
{
    // The message of a failure goes to the window: this line may be built anew while the file is
    // fetched.
    QPointer<QWidget> page(window());
    // Taken before the first suspension, so that later steps need no member of this widget.
    ProviderContainer& account = *m_account;
    // The account may end (a sign-out) while the file is fetched: it is read afterwards only while
    // the account lives.
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    // Only the signed-in company's documents (one without a company opens for any: the storage
    // still authorises the read); others, or a profile without a company, are left alone.
    const std::optional<QString> company = account.read(profileCompanyIdProvider);
    if (!company || company->isEmpty() || (document.companyId && !document.companyId->isEmpty() && *document.companyId != *company))
        co_return;
    try {
        // Checked again here because the file's address is dereferenced just below. The throw
        // leads to the same message as a failed fetch.
        if (!hasFile(document))
            throw StateError(QStringLiteral("No attachment"));
        auto fetching = account.read(truckDocumentStorageProvider).openCachedFile(*document.fileUrl);
        // This widget may be gone when the coroutine resumes. From here on only locals are used:
        // the ticket, the account reference, the company, the path and the window pointer. Keep it
        // so when adding steps.
        const QString path = co_await std::move(fetching);
        // A company switch meanwhile leaves the file in the cache but opens nothing.
        if (!alive || account.read(profileCompanyIdProvider) != company)
            co_return;
        // The opener reports failure in its result and not by an exception, so the result is
        // turned into one to reach the handler below.
        const SystemOpener::Result opened = account.read(fleetSystemOpenerProvider).openFile(path);
        if (!opened.success)
            throw StateError(opened.message.isEmpty() ? QStringLiteral("The file could not be opened") : opened.message);
    } catch (const std::exception& error) {
        // Only the type of the exception is logged; its text goes neither to the log nor to the
        // user.
        qDebug().noquote() << "Fleet evidence could not be opened (" + QString::fromLatin1(typeid(error).name()) + u')';
        showErrorSnackMessage(page, AppStrings::of(page.data())(TextPair{"Could not open this record or action. Please try again.",
            "Записът или действието не можа да се отвори. Опитайте отново."}));
    }
}

// Three sources can change what is drawn: the snapshot gives the texts, the member gives the role
// that decides the repair actions, and the trucks decide whether operations are offered. Each
// calls the same full rebuild.
TruckAvailabilityPanel::TruckAvailabilityPanel(ProviderContainer* account, QString truckId, QWidget* parent)
    : QFrame(parent), m_account(account), m_truckId(std::move(truckId)), m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("truckAvailabilityPanel"));
    setFrameShape(QFrame::StyledPanel);
    if (m_account) {
        m_subscription = m_account->listen(fleetOperationsSnapshotProvider, [this] { rebuild(); });
        m_member = m_account->listen(currentCompanyMemberProvider, [this] { rebuild(); });
        m_trucks = m_account->listen(fleetTrucksStreamProvider, [this] { rebuild(); });
    }
    rebuild();
}

// Here for the same reason as the destructor above: the three subscriptions need their complete
// type to be deleted.
TruckAvailabilityPanel::~TruckAvailabilityPanel() = default;

// Makes one button that opens the dialog for an operation. The caller passes a job or a defect
// when the operation concerns one, and nullopt otherwise, and places the returned button in a row.
QPushButton* TruckAvailabilityPanel::operationButton(const QString& name, FleetOperation operation, const Truck& truck,
    const FleetOperationsSnapshot& snapshot, std::optional<FleetRepairJob> job, std::optional<FleetDefect> defect,
    const char* variant)
{
    QPushButton* button = variantButton(name, fleetOperationTitle(operation, AppStrings::of(this).language()), variant, this);
    // The handler holds copies of the truck, snapshot, job and defect. The snapshot passed in
    // belongs to m_lastSnapshot, which a later rebuild may replace, so a reference would dangle.
    // The dialog therefore starts from the state the button was drawn with.
    connect(button, &QPushButton::clicked, this, [this, operation, truck, snapshot, job, defect] {
        // The inner function copies the values again, so the task does not depend on the button's
        // handler staying alive. The task belongs to the panel, which is also passed to the
        // dialog.
        startOwnedTask(this, QStringLiteral("fleetOperationDialog"), [this, operation, truck, snapshot, job, defect] {
            return showFleetOperationDialog(this, *m_account, truck, snapshot, operation, job, defect);
        });
    });
    return button;
}

// Draws everything from the top on each call. With no account only the title is shown; with no
// snapshot yet, the title and the status line. The texts need just the snapshot, while every
// operation button also needs the truck found below.
void TruckAvailabilityPanel::rebuild()
{
    clearLayoutLater(m_lines);
    const AppStrings& strings = AppStrings::of(this);
    line(m_lines, strings(kAvailabilityTitle), nullptr, true);
    if (!m_account)
        return;
    // Points into m_lastSnapshot and is valid until the next rebuild replaces it, so it must not
    // be stored.
    const FleetOperationsSnapshot* snapshot = snapshotWithStatus(m_account, m_lastSnapshot, m_lines, this);
    if (!snapshot)
        return;
    const TruckAvailabilityText text = truckAvailabilityText(*snapshot, m_truckId, strings.language());
    // The operations are offered for a vehicle of the member's own company; the backend checks again.
    std::optional<Truck> truck;
    if (const QList<Truck>* vehicles = m_account->read(fleetTrucksStreamProvider).valueOrNull()) {
        for (const Truck& vehicle : *vehicles) {
            if (vehicle.id == m_truckId)
                truck = vehicle;
        }
    }
    const std::optional<QString> company = m_account->read(profileCompanyIdProvider);
    // Dropping the truck is what removes all the buttons; the texts stay. A truck without a
    // company is dropped, and so is one with a company when the profile has none, because an empty
    // optional never equals a filled one.
    if (truck && (!truck->companyId || truck->companyId != company))
        truck.reset();
    std::optional<QString> role;
    // Two things can be absent: the pointer is null when there is no loaded value, and the
    // optional inside is empty when there is no member. In both cases the role stays empty and is
    // passed on like that.
    if (const std::optional<CompanyMember>* member = m_account->read(currentCompanyMemberProvider).valueOrNull()) {
        if (*member)
            role = (*member)->role;
    }
    auto* stateRow = new QHBoxLayout;
    // Available gets the tick; every other availability gets the gear.
    stateRow->addWidget(plainTextLabel((text.availability == FleetAvailability::available ? QStringLiteral("✔ ") : QStringLiteral("⚙ "))
            + fleetAvailabilityLabel(text.availability, strings.language()), QStringLiteral("truckAvailabilityState"), this), 1);
    if (truck)
        stateRow->addWidget(operationButton(QStringLiteral("truckOperationAvailability"), FleetOperation::availability, *truck,
            *snapshot, std::nullopt, std::nullopt, "outlined"));
    // The row sits in a widget of its own, so m_lines holds widgets only, with no nested layout to
    // clear.
    auto* stateLine = new QWidget(this);
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateLine->setLayout(stateRow);
    m_lines->addWidget(stateLine);
    for (const QString& state : text.stateLines)
        line(m_lines, state);
    line(m_lines, text.inspection, "truckAvailabilityInspection");
    const QList<FleetInspection> inspections = snapshot->inspectionsOf(m_truckId);
    // Only the first inspection in the list contributes documents. The empty check must come
    // before first(), which needs an element.
    if (!inspections.isEmpty() && !inspections.first().documentIds.isEmpty())
        m_lines->addWidget(new FleetPhotosAndDocuments(m_account, m_truckId, inspections.first().documentIds, this));
    // The buttons wrap onto a second line where one line would make the panel wider than its page.
    const auto buttonRow = [this](const QList<QPushButton*>& buttons) {
        auto* row = new QWidget(this);
        auto* layout = new FlowLayout(row, 6);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* button : buttons)
            layout->addWidget(button);
        m_lines->addWidget(row);
    };
    // These three concern the truck as a whole, so neither a job nor a defect is passed. The plan
    // button under a defect opens the same operation with that defect attached.
    if (truck)
        buttonRow({operationButton(QStringLiteral("truckOperationDefect"), FleetOperation::defect, *truck, *snapshot, std::nullopt, std::nullopt, "outlined"),
            operationButton(QStringLiteral("truckOperationInspection"), FleetOperation::inspection, *truck, *snapshot, std::nullopt, std::nullopt, "outlined"),
            operationButton(QStringLiteral("truckOperationPlan"), FleetOperation::plan, *truck, *snapshot, std::nullopt, std::nullopt, "filled")});
    // The texts and the records are paired by position, so truckAvailabilityText and defectsOf
    // must list defects in the same order. The index checks cover a difference in length: with
    // three texts and two records, the third text is shown without documents or buttons.
    const QList<FleetDefect> defects = snapshot->defectsOf(m_truckId);
    for (qsizetype i = 0; i < text.defects.size(); ++i) {
        line(m_lines, text.defects[i], "truckAvailabilityDefect");
        if (i < defects.size() && !defects[i].documentIds.isEmpty())
            m_lines->addWidget(new FleetPhotosAndDocuments(m_account, m_truckId, defects[i].documentIds, this));
        if (truck && i < defects.size())
            buttonRow({operationButton(QStringLiteral("truckDefectPlan"), FleetOperation::plan, *truck, *snapshot, std::nullopt, defects[i], "text"),
                operationButton(QStringLiteral("truckDefectResolve"), FleetOperation::resolve, *truck, *snapshot, std::nullopt, defects[i], "text")});
    }
    // Paired by position like the defects; a different order would put a job's buttons under
    // another job's heading.
    const QList<FleetRepairJob> jobs = snapshot->repairsOf(m_truckId);
    for (qsizetype i = 0; i < text.repairs.size(); ++i) {
        const auto& [heading, lines] = text.repairs[i];
        line(m_lines, heading, "truckAvailabilityRepair", true);
        for (const QString& detail : lines)
            line(m_lines, detail);
        // Without the truck or a matching record the heading and details remain and only the
        // buttons are left out.
        if (!truck || i >= jobs.size())
            continue;
        // The job and the member's role together decide the actions, and each one allowed adds its
        // own button. This is why a change of member rebuilds the panel.
        const RepairJobActions actions = repairJobActions(jobs[i], role);
        QList<QPushButton*> buttons;
        if (actions.approve)
            buttons.append(operationButton(QStringLiteral("truckRepairApprove"), FleetOperation::approve, *truck, *snapshot, jobs[i], std::nullopt, "text"));
        if (actions.start)
            buttons.append(operationButton(QStringLiteral("truckRepairStart"), FleetOperation::start, *truck, *snapshot, jobs[i], std::nullopt, "text"));
        if (actions.complete)
            buttons.append(operationButton(QStringLiteral("truckRepairComplete"), FleetOperation::complete, *truck, *snapshot, jobs[i], std::nullopt, "text"));
        if (actions.cancel)
            buttons.append(operationButton(QStringLiteral("truckRepairCancel"), FleetOperation::cancel, *truck, *snapshot, jobs[i], std::nullopt, "text"));
        buttonRow(buttons);
    }
    if (!text.nothingOpen.isEmpty())
        line(m_lines, text.nothingOpen, "truckAvailabilityNothingOpen");
}

void TruckAvailabilityPanel::changeEvent(QEvent* event)
{
    // The texts are translated while they are built and no provider reports a language change, so
    // the panel must be built again here.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

} // namespace quorvane
