/*
 * Lets the user pick one trailer and one driver for a truck and writes both in a single
 * updateTruckConnections() call. Three sources fill the form independently: the truck and the
 * workers are each read by a coroutine, and the trailers are followed through a subscription.
 * Whichever arrives, the combo boxes concerned are rebuilt from m_selectedTrailer and
 * m_selectedDriver, and then updateState() sets the visible page and the buttons. Those two
 * optionals are the real selection, with an empty one meaning "none"; the combo boxes only display
 * it. Saving stays disabled until all three sources have delivered.
 */
#include "fleet/ui/TruckAssignmentPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/Worker.h"
#include "domain/workers/WorkerProviders.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/FleetTexts.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kAssignmentTitle{"Manage Connections", "Управление на връзки"};
constexpr TextPair kAssignmentLoadFailed{"Could not load truck details.", "Данните за камиона не можаха да се заредят."};
constexpr TextPair kNote{"Changes will update the main fleet records.", "Промените ще обновят основните записи на автопарка."};
constexpr TextPair kAttachedTrailer{"Attached Trailer", "Прикачено ремарке"};
constexpr TextPair kAssignedDriver{"Assigned driver", "Назначен шофьор"};
constexpr TextPair kNoDriver{"No driver", "Няма шофьор"};
constexpr TextPair kNoTrailerHint{"No trailer attached", "Няма прикачено ремарке"};
constexpr TextPair kNoDriverHint{"No driver assigned", "Няма назначен шофьор"};
constexpr TextPair kCurrent{"Current Assignments", "Текущи назначения"};
// The trailing space belongs to the text, because updateState() appends the plate or the name
// directly after it.
constexpr TextPair kTrailerLine{"Trailer: ", "Ремарке: "};
constexpr TextPair kDriverLine{"Driver: ", "Шофьор: "};
constexpr TextPair kSaved{"Connections updated successfully", "Връзките са обновени успешно"};
} // namespace

TruckAssignmentPanel::TruckAssignmentPanel(ProviderContainer& account, QString truckId, QString plateNumber, QWidget* parent)
    : QDialog(parent), m_account(account), m_truckId(std::move(truckId)), m_plate(std::move(plateNumber))
{
    setObjectName(QStringLiteral("truckAssignmentPanel"));
    setMinimumWidth(450);
    auto* layout = new QVBoxLayout(this);
    m_title = plainTextLabel();
    m_title->setObjectName(QStringLiteral("assignmentTitle"));
    layout->addWidget(m_title);

    // The pages are added in the order updateState() counts on: 0 loading, 1 failed, 2 form. A
    // page inserted between them would shift those numbers.
    m_states = new QStackedWidget;
    auto* loading = plainTextLabel(QStringLiteral("…"));
    loading->setAlignment(Qt::AlignCenter);
    m_states->addWidget(loading);
    auto* failed = new QWidget;
    auto* failedLayout = new QVBoxLayout(failed);
    m_loadError = plainTextLabel();
    m_loadError->setObjectName(QStringLiteral("assignmentLoadError"));
    m_retry = variantButton(QStringLiteral("assignmentRetry"), QString(), "outlined", failed);
    failedLayout->addWidget(m_loadError);
    failedLayout->addWidget(m_retry, 0, Qt::AlignLeft);
    m_states->addWidget(failed);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    m_note = plainTextLabel();
    m_note->setWordWrap(true);
    formLayout->addWidget(m_note);
    m_trailerHeading = plainTextLabel();
    formLayout->addWidget(m_trailerHeading);
    m_trailer = new QComboBox;
    m_trailer->setObjectName(QStringLiteral("assignmentTrailer"));
    m_trailerState = plainTextLabel();
    m_trailerState->setObjectName(QStringLiteral("assignmentTrailerState"));
    formLayout->addWidget(m_trailer);
    formLayout->addWidget(m_trailerState);
    m_driverHeading = plainTextLabel();
    formLayout->addWidget(m_driverHeading);
    m_driver = new QComboBox;
    m_driver->setObjectName(QStringLiteral("assignmentDriver"));
    m_driverState = plainTextLabel();
    m_driverState->setObjectName(QStringLiteral("assignmentDriverState"));
    formLayout->addWidget(m_driver);
    formLayout->addWidget(m_driverState);
    m_current = plainTextLabel();
    m_current->setObjectName(QStringLiteral("assignmentCurrent"));
    formLayout->addWidget(m_current);
    m_states->addWidget(form);
    layout->addWidget(m_states, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = variantButton(QStringLiteral("assignmentCancel"), QString(), "text", this);
    m_save = variantButton(QStringLiteral("assignmentSave"), QString(), "filled", this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    applyTexts();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("assignmentSave"), [this] { return saveChanges(); }); });
    // m_loading is set before the read starts, so the loading page replaces the error page at once
    // and the retry button cannot be clicked again while the read runs.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_loading = true;
        updateState();
        startOwnedTask(this, QStringLiteral("assignmentLoad"), [this] { return loadTruck(); });
    });
    // activated() fires only when the user picks an entry, not when fillTrailers() clears and
    // refills the box, so a rebuild cannot overwrite the selection. The "No trailer" entry carries
    // an empty string, which becomes an empty optional here.
    connect(m_trailer, &QComboBox::activated, this, [this] {
        const QString id = m_trailer->currentData().toString();
        m_selectedTrailer = id.isEmpty() ? std::nullopt : std::optional(id);
    });
    connect(m_driver, &QComboBox::activated, this, [this] {
        const QString id = m_driver->currentData().toString();
        m_selectedDriver = id.isEmpty() ? std::nullopt : std::optional(id);
    });
    // A new trailer list rebuilds the box but keeps a choice not yet saved, since that choice is
    // in m_selectedTrailer. updateState() must follow because Save depends on this list having a
    // value.
    m_subscriptions.push_back(m_account.listen(fleetTrailersStreamProvider, [this] {
        fillTrailers();
        updateState();
    }));
    updateState();
    startOwnedTask(this, QStringLiteral("assignmentLoad"), [this] { return loadTruck(); });
    startOwnedTask(this, QStringLiteral("assignmentWorkers"), [this] { return loadWorkers(); });
}

// Defined here because the header only forward-declares Truck, Worker and ProviderSubscription,
// and destroying the members that hold them needs the complete types.
TruckAssignmentPanel::~TruckAssignmentPanel() = default;

void TruckAssignmentPanel::changeEvent(QEvent* event)
{
    // The boxes are refilled too, as their first entries and placeholders are translated. The
    // selection survives because both fills restore it from the optionals.
    if (event->type() == QEvent::LanguageChange) {
        applyTexts();
        fillTrailers();
        fillDrivers();
        updateState();
    }
    QDialog::changeEvent(event);
}

// The texts the panel sets once; what the loads fill in is set again by fillTrailers(),
// fillDrivers() and updateState().
void TruckAssignmentPanel::applyTexts()
{
    const AppStrings& strings = AppStrings::of(this);
    setWindowTitle(strings(kAssignmentTitle));
    setLabelText(m_title,
        RichText::fromHtml(QStringLiteral("<b>%1</b><br><span style='color:gray'>%2</span>")).arg(strings(kAssignmentTitle)).arg(m_plate));
    m_loadError->setText(strings(kAssignmentLoadFailed));
    m_retry->setText(strings(commonTexts::retry));
    m_note->setText(u"ⓘ "_qs + strings(kNote));
    const RichText bold = RichText::fromHtml(QStringLiteral("<b>%1</b>"));
    setLabelText(m_trailerHeading, bold.arg(strings(kAttachedTrailer)));
    setLabelText(m_driverHeading, bold.arg(strings(kAssignedDriver)));
    m_cancel->setText(strings(commonTexts::cancel));
}

// Takes the stored trailer and driver as the starting selection, replacing whatever was selected
// before. A truck that is not found and a read that throws look the same to the user: m_loading is
// false, m_truck is null, and updateState() shows the error page.
QCoro::Task<void> TruckAssignmentPanel::loadTruck()
{
    // The account may end (a sign-out) while the truck is read, before the panel goes: the panel
    // reads the account afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    try {
        std::optional<Truck> truck = co_await m_account.read(trucksRepositoryProvider).fetchTruck(m_truckId);
        if (!alive)
            co_return;
        m_truck = truck ? std::make_unique<Truck>(*truck) : nullptr;
        m_selectedTrailer = truck ? truck->trailerId : std::nullopt;
        m_selectedDriver = truck ? truck->workerId : std::nullopt;
        m_loading = false;
    } catch (const std::exception& error) {
        // Logged ahead of the alive check because this line touches neither the panel nor the
        // account.
        qDebug().noquote() << "Could not load truck assignments: " + QString::fromUtf8(error.what());
        if (!alive)
            co_return;
        m_loading = false;
    }
    fillTrailers();
    fillDrivers();
    updateState();
}

// Exactly one of m_workers and m_workersError is set by a run that finishes while the panel and
// the account live. fillDrivers() reads the pair as loaded, failed or, with both empty, still
// loading.
QCoro::Task<void> TruckAssignmentPanel::loadWorkers()
{
    // The read fails too when the account ends, which can be before the panel goes; the panel
    // reads the account afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    try {
        QList<Worker> workers = co_await readFuture(m_account, workersListProvider);
        if (!alive)
            co_return;
        m_workers = std::move(workers);
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        m_workersError = QString::fromUtf8(error.what());
    }
    fillDrivers();
    updateState();
}

// Rebuilds the box from the current list and selection. A selected trailer absent from the list
// gets an entry of its own, so that it can still be shown and saved. With the truck's own trailer
// T9 selected and a list of T1 and T2, the entries are "No trailer", T9's plate, T1, T2, and index
// 1 becomes current. If the truck has no plate for it, the id serves as the label.
void TruckAssignmentPanel::fillTrailers()
{
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<QList<Truck>>& trailers = m_account.read(fleetTrailersStreamProvider);
    // Visibility goes by hasValue() alone, so an error is displayed only while there is no list to
    // offer.
    m_trailerState->setVisible(!trailers.hasValue());
    m_trailerState->setText(trailers.hasError() ? strings(commonTexts::errorLoadingTrailers) : QStringLiteral("…"));
    m_trailer->clear();
    m_trailer->setPlaceholderText(strings(kNoTrailerHint));
    m_trailer->addItem(strings(fleetSharedTexts::noTrailer), QString());
    // Starting at true for an empty selection also protects the loop below: the || then stops
    // before it dereferences m_selectedTrailer.
    bool listed = !m_selectedTrailer;
    if (const QList<Truck>* list = trailers.valueOrNull()) {
        for (const Truck& trailer : *list)
            listed = listed || trailer.id == *m_selectedTrailer;
        if (!listed) {
            const QString label = m_truck && m_truck->trailerPlateNumber ? *m_truck->trailerPlateNumber : *m_selectedTrailer;
            m_trailer->addItem(label, *m_selectedTrailer);
        }
        for (const Truck& trailer : *list)
            m_trailer->addItem(trailer.plateNumber, trailer.id);
    }
    // An empty selection searches for the empty string and finds "No trailer" at index 0. A
    // selected id that has no entry yet, because the list is not loaded, gives -1, which max()
    // turns into 0; the selection itself is unchanged and is found again at the next fill.
    m_trailer->setCurrentIndex(std::max(0, m_trailer->findData(m_selectedTrailer.value_or(QString()))));
}

// Offers the active workers plus the selected one even if inactive. With A active, B inactive and
// selected, and C inactive, the box holds "No driver", A and B. A selected driver missing from the
// workers altogether gets a separate entry, labelled with the name on the truck or else the id.
void TruckAssignmentPanel::fillDrivers()
{
    const AppStrings& strings = AppStrings::of(this);
    m_driverState->setVisible(!m_workers);
    m_driverState->setText(m_workersError ? strings(commonTexts::workersFailed) + *m_workersError : QStringLiteral("…"));
    m_driver->clear();
    m_driver->setPlaceholderText(strings(kNoDriverHint));
    m_driver->addItem(strings(kNoDriver), QString());
    if (m_workers) {
        QList<Worker> offered;
        for (const Worker& worker : *m_workers) {
            if (worker.isActive || worker.id == m_selectedDriver)
                offered.append(worker);
        }
        const bool listed = !m_selectedDriver
            || std::any_of(offered.begin(), offered.end(), [&](const Worker& w) { return w.id == *m_selectedDriver; });
        if (!listed)
            m_driver->addItem(m_truck && m_truck->workerName ? *m_truck->workerName : *m_selectedDriver, *m_selectedDriver);
        for (const Worker& worker : offered)
            m_driver->addItem(worker.phone ? worker.name + QStringLiteral(" (") + *worker.phone + u')' : worker.name, worker.id);
    }
    m_driver->setCurrentIndex(std::max(0, m_driver->findData(m_selectedDriver.value_or(QString()))));
}

// Derives the page, the summary and the buttons from the members alone, so it can be called after
// any change and in any number.
void TruckAssignmentPanel::updateState()
{
    const AppStrings& strings = AppStrings::of(this);
    m_states->setCurrentIndex(m_loading ? 0 : m_truck ? 2 : 1);
    const RichText line = RichText::fromHtml(QStringLiteral("<br>%1"));
    RichText lines;
    // The summary shows the truck as it was loaded, not the choices made in the boxes since.
    if (m_truck && m_truck->trailerPlateNumber)
        lines = lines + line.arg(u"⛓ "_qs + strings(kTrailerLine) + *m_truck->trailerPlateNumber);
    if (m_truck && m_truck->workerName)
        lines = lines + line.arg(u"👤 "_qs + strings(kDriverLine) + *m_truck->workerName);
    setLabelText(m_current, lines.isEmpty() ? RichText() : RichText::fromHtml(QStringLiteral("<hr><b>%1</b>")).arg(strings(kCurrent)) + lines);
    m_cancel->setEnabled(!m_saving);
    // Both lists are required because a box without its list falls back to index 0. Saving at that
    // point would write the id still held in the selection while the form displays "none".
    m_save->setEnabled(!m_saving && m_truck && m_workers && m_account.read(fleetTrailersStreamProvider).hasValue());
    m_save->setText(m_saving ? QStringLiteral("…") : strings(commonTexts::saveChanges));
}

QCoro::Task<void> TruckAssignmentPanel::saveChanges()
{
    // This check and the flag set below run before the first suspension, so a second call during a
    // running save ends here.
    if (m_saving || !m_truck)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    m_saving = true;
    updateState();
    // The account may end (a sign-out) while the connections are saved, before the panel goes: it
    // is touched afterwards only while both live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    try {
        // Both connections are passed even if only one was changed; an empty optional goes along
        // as "none".
        co_await m_account.read(trucksRepositoryProvider).updateTruckConnections(m_truckId, m_selectedTrailer, m_selectedDriver);
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        const auto* app = dynamic_cast<const AppError*>(&error);
        showErrorSnackMessage(parentWidget() ? parentWidget() : this,
            strings(commonTexts::errorPrefix) + (app ? app->message() : QString::fromUtf8(error.what())));
        // The selection is untouched by a failure, so enabling the buttons again lets the user
        // repeat the same save.
        m_saving = false;
        updateState();
        co_return;
    }
    if (!alive)
        co_return;
    // m_saving stays true from here through accept(), so an updateState() set off by the refreshed
    // trailers cannot enable Save again.
    m_account.invalidate(fleetTrucksStreamProvider);
    m_account.invalidate(fleetTrailersStreamProvider);
    m_account.invalidate(workersListProvider);
    // Shown on the parent where there is one, because accept() closes this dialog right
    // afterwards.
    showSnackMessage(parentWidget() ? parentWidget() : this, strings(kSaved));
    accept();
}

QCoro::Task<bool> TruckAssignmentPanel::open(ProviderContainer& account, QString truckId, QString plateNumber, QWidget* parent)
{
    auto* panel = new TruckAssignmentPanel(account, std::move(truckId), std::move(plateNumber), parent);
    // The dialog deletes itself when closed, so after the wait only the returned result may be
    // used, not the panel pointer.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(panel);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
