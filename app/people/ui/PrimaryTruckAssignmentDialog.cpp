/*
 * Lets the user link a truck with a driver, starting from either side, and saves the choice. The
 * constructor creates the widgets once; afterwards rebuild() derives what they show from the
 * selection, the search text, the provider's state and the saving flags, so a handler changes
 * state and then calls it. save() writes the link and accepts the dialog, and
 * openPrimaryTruckAssignment waits for that result and reloads both lists.
 */
#include "people/ui/PrimaryTruckAssignmentDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleProviders.h"
#include "people/api/PrimaryAssignment.h"

#include "domain/fleet/FleetDataProviders.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace {
namespace primaryTruckAssignmentDialogTexts {
constexpr TextPair assignDriver{"Assign driver", "Назначи шофьор"};
constexpr TextPair assignTruck{"Assign truck", "Назначи камион"};
constexpr TextPair note{"Each driver has one primary truck. Selecting a new assignment replaces the current link and "
                               "preserves its dated history.",
    "Всеки шофьор има един основен камион. Новото назначение заменя текущата връзка и запазва историята с дати."};
constexpr TextPair searchDrivers{"Search drivers", "Търси шофьори"};
constexpr TextPair searchTrucks{"Search trucks", "Търси камиони"};
constexpr TextPair failed{"Could not save the assignment. Check your connection and try again.",
    "Назначението не бе запазено. Проверете връзката и опитайте отново."};
} // namespace primaryTruckAssignmentDialogTexts
} // namespace

// Item data slot for an option's id; the row for no assignment stores a null variant there.
constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

PrimaryTruckAssignmentDialog::PrimaryTruckAssignmentDialog(ProviderContainer& account, std::optional<Truck> truck,
    std::optional<Worker> worker, QWidget* parent)
    : QDialog(parent), m_account(account), m_truck(std::move(truck)), m_worker(std::move(worker))
{
    setObjectName(QStringLiteral("primaryTruckAssignmentDialog"));
    // Starts from the existing link, read from the truck's side or the worker's. With no link the
    // value is empty, which marks the unassigned row as chosen.
    m_selectedId = m_truck ? m_truck->workerId : (m_worker ? m_worker->truckId : std::nullopt);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(strings(isDriverMode() ? primaryTruckAssignmentDialogTexts::assignDriver : primaryTruckAssignmentDialogTexts::assignTruck));
    setFixedWidth(460 + 48);

    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(windowTitle(), this);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    auto* subject = plainTextLabel(m_truck ? m_truck->plateNumber : (m_worker ? m_worker->name : QString()), this);
    subject->setObjectName(QStringLiteral("assignmentSubject"));
    subject->setFont(theme.font(TextStyleRole::titleSmall));
    layout->addWidget(subject);
    auto* note = plainTextLabel(strings(primaryTruckAssignmentDialogTexts::note), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(note);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("assignmentSearch"));
    m_search->setPlaceholderText(strings(isDriverMode() ? primaryTruckAssignmentDialogTexts::searchDrivers : primaryTruckAssignmentDialogTexts::searchTrucks));
    m_search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // Typing filters the loaded list again without a new request, and the selection is kept even
    // when its row is filtered out.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    layout->addWidget(m_search);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("assignmentLoading"));
    // Equal limits turn a Qt progress bar into a busy indicator with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    auto* errorRow = new QHBoxLayout;
    m_loadError = plainTextLabel(strings(primaryTruckAssignmentDialogTexts::failed), this);
    m_loadError->setObjectName(QStringLiteral("assignmentLoadError"));
    m_loadError->setWordWrap(true);
    m_retry = new QPushButton(strings(commonTexts::retry), this);
    m_retry->setObjectName(QStringLiteral("assignmentRetry"));
    m_retry->setProperty("variant", "text");
    // Invalidates the same provider that the list reads and the dialog listens to, so the reloaded
    // result comes back through rebuild().
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (isDriverMode())
            m_account.invalidate(workersStreamProvider);
        else
            m_account.invalidate(fleetTrucksStreamProvider);
    });
    errorRow->addWidget(m_loadError, 1);
    errorRow->addWidget(m_retry);
    layout->addLayout(errorRow);

    m_options = new QListWidget(this);
    m_options->setObjectName(QStringLiteral("assignmentOptions"));
    m_options->setFixedHeight(230);
    // The filled radio mark and a bold label show the choice; a selection highlight would hide it.
    m_options->setSelectionMode(QAbstractItemView::NoSelection);
    // The choice is frozen during a save, so that what the dialog shows stays what is being
    // written.
    connect(m_options, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_saving)
            return;
        // The id is copied out before select() is called, because that rebuilds the list and
        // deletes the clicked item.
        const QVariant id = item->data(kIdRole);
        select(id.isNull() ? std::nullopt : std::optional<QString>(id.toString()));
    });
    layout->addWidget(m_options);

    m_saveError = plainTextLabel(strings(primaryTruckAssignmentDialogTexts::failed), this);
    m_saveError->setObjectName(QStringLiteral("assignmentSaveError"));
    m_saveError->setWordWrap(true);
    m_saveError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    layout->addWidget(m_saveError);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = new QPushButton(strings(commonTexts::cancel), this);
    m_cancel->setObjectName(QStringLiteral("assignmentCancel"));
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(strings(commonTexts::save), this);
    m_save->setObjectName(QStringLiteral("assignmentSave"));
    m_save->setProperty("variant", "filled");
    connect(m_save, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("primaryTruckAssignmentSave"), [this] { return save(); });
    });
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    layout->addLayout(footer);
    applyTheme(theme, this);

    // Subscribing and the first rebuild() come last, since rebuild() touches every widget created
    // above.
    const auto onChange = [this] { rebuild(); };
    m_subscription = isDriverMode() ? m_account.listen(workersStreamProvider, onChange)
                                    : m_account.listen(fleetTrucksStreamProvider, onChange);
    rebuild();
}

PrimaryTruckAssignmentDialog::~PrimaryTruckAssignmentDialog() = default;

void PrimaryTruckAssignmentDialog::select(std::optional<QString> id)
{
    m_selectedId = std::move(id);
    rebuild();
}

// Safe to call at any time after construction: it clears the rows and sets all visibility and
// enabled states anew, so nothing carries over from the previous state.
void PrimaryTruckAssignmentDialog::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    bool loading = false;
    bool failed = false;
    QList<AssignmentOption> options;
    if (isDriverMode()) {
        const auto& list = m_account.read(workersStreamProvider);
        loading = list.isLoading();
        failed = list.hasError();
        // A list that is reloading may still have its earlier value, and its rows are then shown.
        // Without a value there are no options, and the unassigned row stands alone.
        if (const auto* workers = list.valueOrNull())
            options = driverOptions(*workers, m_selectedId, m_search->text());
    } else {
        const auto& list = m_account.read(fleetTrucksStreamProvider);
        loading = list.isLoading();
        failed = list.hasError();
        if (const auto* trucks = list.valueOrNull())
            options = truckOptions(*trucks, m_search->text());
    }
    // Saving needs a settled list, so Save stays disabled during a reload even if older rows are
    // visible.
    m_listReady = !loading && !failed;
    m_progress->setVisible(loading);
    m_loadError->setVisible(failed);
    m_retry->setVisible(failed);
    m_options->setVisible(!failed);
    m_saveError->setVisible(m_saveFailed);

    m_options->clear();
    const auto addRow = [&](const std::optional<QString>& id, const QString& label) {
        // Two empty optionals compare equal, so an empty selection marks the unassigned row. If
        // the selection is "b", the row with id "b" gets the filled mark and bold label, and the
        // row with id "a" does not.
        const bool chosen = id == m_selectedId;
        // Passing the list to the constructor appends the item and hands it over; clear() above
        // deletes it on the next rebuild.
        auto* item = new QListWidgetItem(materialIconOf(chosen ? materialIcon::radioButtonChecked : materialIcon::radioButtonUnchecked,
                                             chosen ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 20),
            label, m_options);
        item->setData(kIdRole, id ? QVariant(*id) : QVariant());
        if (chosen) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        if (m_saving)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    };
    // Added before the options and outside the search filter, so an existing link can be removed
    // whatever text is typed.
    addRow(std::nullopt, strings(commonTexts::unassigned));
    for (const AssignmentOption& option : options)
        addRow(option.id, option.label);

    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && m_listReady);
    m_save->setText(m_saving ? QStringLiteral("…") : strings(commonTexts::save));
}

// Writes the link and closes the dialog, or keeps it open with the error shown and the selection
// intact for another try.
QCoro::Task<void> PrimaryTruckAssignmentDialog::save()
{
    // The button is disabled in these states as well; the test here keeps a second write from
    // starting however save() is reached.
    if (m_saving || !m_listReady)
        co_return;
    m_saving = true;
    m_saveFailed = false;
    // Shows the disabled state before the first suspension, so the user cannot change or repeat
    // the request while it runs.
    rebuild();
    // The subject fixes its own side and the selection supplies the other. Truck T with driver D
    // chosen gives (T, D); worker W with the unassigned row chosen gives (none, W), which names no
    // truck.
    const std::optional<QString> truckId = m_truck ? std::optional(m_truck->id) : m_selectedId;
    const std::optional<QString> workerId = m_worker ? std::optional(m_worker->id) : m_selectedId;
    // The dialog can be destroyed while the write is under way, so after the co_await its members
    // are reached only through this pointer.
    QPointer<PrimaryTruckAssignmentDialog> self(this);
    TrucksRepository& repository = m_account.read(trucksRepositoryProvider);
    try {
        co_await repository.assignWorkerToTruck(truckId, workerId);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Could not save primary assignment: " + QString::fromUtf8(error.what());
        if (self) {
            self->m_saving = false;
            self->m_saveFailed = true;
            self->rebuild();
        }
        co_return;
    }
    if (self)
        self->accept();
}

QCoro::Task<bool> openPrimaryTruckAssignment(QWidget* context, ProviderContainer& account, std::optional<Truck> truck,
    std::optional<Worker> worker)
{
    // The context may be deleted while the dialog is open, and the dialog, its child, with it. The
    // result is then false and nothing is reloaded, even if the write succeeded.
    QPointer<QWidget> guard(context);
    auto* dialog = new PrimaryTruckAssignmentDialog(account, std::move(truck), std::move(worker), context);
    // The dialog deletes itself on closing, so after the wait only the returned result code is
    // used.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return false;
    // The link is recorded on both sides, as the truck's workerId and the worker's truckId, so
    // reloading one list alone would leave the other showing the old link.
    account.invalidate(fleetTrucksStreamProvider);
    account.invalidate(workersStreamProvider);
    co_return true;
}

} // namespace quorvane
