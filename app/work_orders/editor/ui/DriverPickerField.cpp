/*
 * Lets the user type or pick the driver of a work order. The choice lives in shared editor values
 * (a worker, a carrier's saved driver, a name and a phone) and not in the widget. Typing, picking
 * a suggestion and leaving the field write those values; listeners bring the text, the
 * saved-driver link and the driving-time note back in line. Suggestions join the loaded workers
 * with the saved drivers held by m_saved. Driving statuses are requested once, at construction,
 * and kept by worker id.
 */
#include "work_orders/editor/ui/DriverPickerField.h"

#include "work_orders/editor/ui/PickerFieldParts.h"
#include "work_orders/ui/DriverAvailabilityBanner.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/WorkerProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/MaterialIcons.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TruckPickController.h"
#include "work_orders/editor/VehiclePickerRules.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kBrowseDrivers{"Browse drivers", "Преглед на шофьорите"};
constexpr TextPair kDriverListError{"Error loading drivers: ", "Грешка при зареждане на шофьорите: "};
constexpr TextPair kDriverHint{"Type driver name or search...", "Въведете име на шофьор или търсете..."};

// A list that is still loading or has failed without a value counts as empty, so callers need no
// case of their own for it.
QList<Worker> loadedWorkers(ProviderContainer& account)
{
    const AsyncValue<QList<Worker>> workers = account.read(workersListProvider);
    return workers.valueOrNull() ? *workers.valueOrNull() : QList<Worker>();
}

} // namespace

DriverPickerField::DriverPickerField(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(QStringLiteral("work-order-driver-picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const PickerFieldParts parts = addPickerFieldParts(this, layout, QStringLiteral("driver"), strings(kDriverHint));
    m_input = parts.input;
    m_loading = parts.loading;
    m_error = parts.error;
    // The callback links a saved driver that a newly arrived row makes known, then refreshes the
    // suggestions, but only under the focus, so that a late page does not open a list the user has
    // left.
    m_saved = std::make_unique<CarrierAssetPages<CustomerDriver>>(m_account, customerDriversProvider,
        companyCustomerDriverPageProvider, this, [this] {
            linkSavedDriver();
            if (m_input->hasFocus())
                showSuggestions();
        });
    // The chosen driver's driving time, in the one banner every driver view uses.
    m_note = new QWidget(this);
    m_note->setObjectName(QStringLiteral("work-order-driving-time-note"));
    auto* note = new QVBoxLayout(m_note);
    note->setContentsMargins(0, 0, 0, 0);
    m_banner = new DriverAvailabilityBanner(std::nullopt, m_note);
    note->addWidget(m_banner);
    layout->addWidget(m_note);
    // textEdited fires for the user's edits and not for setText(), so syncText() and
    // selectOption() can fill the field without being taken for typing.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            // The clear button, or everything deleted: the whole driver goes.
            m_account.set(editorDriverProvider, std::optional<Worker>());
            m_account.set(editorCustomerDriverProvider, std::optional<CustomerDriver>());
            m_account.set(editorDriverNameProvider, std::optional<QString>());
            m_account.set(editorDriverPhoneProvider, std::optional<QString>());
        } else {
            // A worker stays chosen only while the text is exactly the worker's name: with "Ivan"
            // chosen, typing "Ivano" drops the worker and keeps "Ivano" as a free name. The phone
            // is left alone here.
            if (const std::optional<Worker> worker = m_account.read(editorDriverProvider); worker && worker->name != text)
                m_account.set(editorDriverProvider, std::optional<Worker>());
            m_account.set(editorDriverNameProvider, std::optional<QString>(text));
        }
        // The loaded rows are offered at once, and m_saved is then told the new text; what it
        // loads comes back through its callback.
        showSuggestions();
        m_saved->followText(text);
    });
    // m_keep holds what listen() returns for as long as the field lives. The workers list is
    // watched for two reasons: its loading or error state replaces the field, and its arrival is
    // another chance to link a saved driver.
    m_keep.push_back(m_account.listen(workersListProvider, [this] {
        showListState();
        linkSavedDriver();
    }));
    // The carrier depends on both the customer and the forwarder switch, so a change of either
    // goes through followCarrier().
    m_keep.push_back(m_account.listen(editorCustomerProvider, [this] { followCarrier(); }));
    m_keep.push_back(m_account.listen(editorIsForwarderProvider, [this] { followCarrier(); }));
    m_keep.push_back(m_account.listen(editorDriverNameProvider, [this] { syncText(); }));
    m_keep.push_back(m_account.listen(editorDriverProvider, [this] { showDrivingNote(); }));
    // The listeners cover later changes, so the present values are applied by hand. syncText()
    // comes first because followText() below reads the text that it puts into the field.
    syncText();
    showListState();
    followCarrier();
    m_saved->followText(m_input->text());
    showDrivingNote();
    loadDrivingStatuses();
}

void DriverPickerField::setBrowse(std::function<void()> browse)
{
    // A second call swaps the callback and keeps the action. The handler reads m_browse at the
    // moment of the click, so the newest callback runs, and an empty one does nothing.
    m_browse = std::move(browse);
    if (!m_browseAction) {
        m_browseAction = addPickerBrowseAction(m_input, QStringLiteral("work-order-driver-browse"), AppStrings::of(this)(kBrowseDrivers));
        connect(m_browseAction, &QAction::triggered, this, [this] {
            if (m_browse)
                m_browse();
        });
    }
    m_browseAction->setVisible(m_input->text().isEmpty());
}

// Reads the driving statuses in the background. Without the extension, or when the read fails,
// m_statuses stays empty and the picker works on without driving times.
void DriverPickerField::loadDrivingStatuses()
{
    const std::shared_ptr<WorkOrderTachoExtensions> tacho = m_account.read(workOrderTachoExtensionsPoint);
    if (!tacho)
        return;
    // The field can be destroyed while the read is waiting. The guarded pointer turns null then,
    // and it is checked again before the result is stored.
    QPointer<DriverPickerField> self(this);
    startOwnedTask(this, QStringLiteral("loadDriverDrivingStatuses"), [self, tacho]() -> QCoro::Task<void> {
        QList<DriverDrivingStatus> statuses;
        try {
            auto loading = tacho->driverDrivingStatuses(self->m_account);
            statuses = co_await loading;
        } catch (...) {
            // A failed read counts as no statuses: the note asks for a manual check.
            co_return;
        }
        if (!self)
            co_return;
        self->m_statuses = drivingStatusesByWorker(statuses);
        // A driver may have been chosen before the statuses arrived, so the note is drawn again
        // with them.
        self->showDrivingNote();
    });
}

// A driver without a worker id, such as a carrier's saved driver, has no status, and neither does
// a worker missing from the loaded statuses.
std::optional<DriverDrivingStatus> DriverPickerField::statusOf(const std::optional<QString>& workerId) const
{
    if (!workerId)
        return std::nullopt;
    const auto found = m_statuses.constFind(*workerId);
    return found == m_statuses.constEnd() ? std::nullopt : std::optional<DriverDrivingStatus>(*found);
}

void DriverPickerField::showDrivingNote()
{
    const std::optional<Worker> worker = m_account.read(editorDriverProvider);
    // The note belongs to workers: a free name or a carrier's saved driver hides it.
    m_note->setVisible(worker.has_value());
    if (!worker)
        return;
    // Stays empty when the worker has no status and is still handed to the banner, so that the
    // figures of the previous driver do not remain on show.
    std::optional<DriverAvailabilitySummary> availability;
    if (const std::optional<DriverDrivingStatus> status = statusOf(worker->id))
        availability = DriverAvailabilitySummary{status->status, status->minutesUntilBreak, status->dailyMinutesLeft,
            status->weeklyMinutesLeft, status->fortnightMinutesLeft};
    m_banner->setAvailability(availability);
}

DriverPickerField::~DriverPickerField()
{
    // Closes the overlay while m_input, its anchor, and the other members still exist.
    hideSuggestions();
}

// Points the saved drivers at the present carrier, with an empty id when there is none, and then
// tries the link again, because a typed name may match a driver of the new carrier.
void DriverPickerField::followCarrier()
{
    m_saved->followCarrier(vehiclePickerCustomerId(m_account).value_or(QString()));
    linkSavedDriver();
}

QList<DriverOption> DriverPickerField::options() const
{
    return buildDriverOptions(loadedWorkers(m_account), m_saved->rows(), vehiclePickerCustomerId(m_account));
}

void DriverPickerField::syncText()
{
    const QString name = m_account.read(editorDriverNameProvider).value_or(QString());
    // While the user is in the field the text is left alone, since setText() would move the cursor
    // to the end. The field's own edits come back through this listener too, and the comparison
    // stops them there.
    if (m_input->text() != name && !m_input->hasFocus())
        m_input->setText(name);
}

void DriverPickerField::selectOption(const DriverOption& option)
{
    // In this order: the picked saved driver clears itself when the name or the worker changes.
    m_account.set(editorDriverNameProvider, std::optional<QString>(option.name));
    m_account.set(editorDriverPhoneProvider, option.phone);
    // The worker is looked up again by id. If the list no longer holds it, the value is set to
    // none, which also clears a worker chosen earlier.
    std::optional<Worker> worker;
    if (option.workerId)
        for (const Worker& w : loadedWorkers(m_account))
            if (w.id == *option.workerId)
                worker = w;
    m_account.set(editorDriverProvider, worker);
    std::optional<CustomerDriver> savedDriver;
    const std::optional<QString> customerId = vehiclePickerCustomerId(m_account);
    // A saved driver is taken only if it belongs to the present carrier and is not tied to a
    // driver id of its own. Otherwise the value below is set to none, and the option's name and
    // phone remain.
    if (option.customerDriverId)
        for (const CustomerDriver& d : m_saved->rows())
            if (d.id == *option.customerDriverId && customerId && d.customerId == *customerId && (!d.driverId || d.driverId->isEmpty()))
                savedDriver = d;
    m_account.set(editorCustomerDriverProvider, savedDriver);
    // Set directly, because syncText() skips a field that has the focus, as it can have when a
    // suggestion is clicked.
    m_input->setText(option.name);
}

void DriverPickerField::showListState()
{
    // A driver list that cannot be read: its error in place of the field.
    showPickerListState({m_input, m_loading, m_error}, m_account.read(workersListProvider), AppStrings::of(this)(kDriverListError));
}

// Finds the saved driver that a bare name and phone stand for, as with a loaded work order that
// brought only those two. An existing choice of either kind is left alone. The match is sought in
// carrierRows() rather than in rows(), which feeds the suggestions.
void DriverPickerField::linkSavedDriver()
{
    if (m_account.read(editorCustomerDriverProvider) || m_account.read(editorDriverProvider))
        return;
    const std::optional<QString> name = m_account.read(editorDriverNameProvider);
    if (!name)
        return;
    const QString phone = m_account.read(editorDriverPhoneProvider).value_or(QString());
    const std::optional<CustomerDriver> match
        = matchSavedDriver(m_saved->carrierRows(), vehiclePickerCustomerId(m_account), *name, phone);
    if (!match)
        return;
    // The value is set on a later turn of the event loop. By then the user may have picked a
    // driver or changed the name or phone, so all four values are compared again and a stale match
    // is dropped. With this as the context, the call is dropped if the field is gone.
    QTimer::singleShot(0, this, [this, match, name, phone] {
        if (m_account.read(editorCustomerDriverProvider) || m_account.read(editorDriverProvider)
            || m_account.read(editorDriverNameProvider) != name || m_account.read(editorDriverPhoneProvider).value_or(QString()) != phone)
            return;
        m_account.set(editorCustomerDriverProvider, match);
    });
}

void DriverPickerField::showSuggestions()
{
    const QList<DriverOption> shown = offeredDriverOptions(options(), m_input->text());
    // No match and no focus both close the list, so callers can ask for suggestions without
    // checking either first.
    if (shown.isEmpty() || !m_input->hasFocus()) {
        hideSuggestions();
        return;
    }
    const AppStrings& strings = AppStrings::of(this);
    const auto& scheme = themeOf(this).scheme;
    // Comes before the loop, so that the rows of the previous text are not left above the new
    // ones.
    emptySuggestionOverlay(m_overlay, m_input, 200);
    for (const DriverOption& option : shown) {
        SuggestionOverlay::Row row;
        row.glyph = option.prioritized ? materialIcon::star : materialIcon::person;
        row.title = option.name;
        // The subtitle takes the driving status, so suggestions opened before the statuses arrive
        // are built without it.
        row.subtitle = driverOptionSubtitle(option, statusOf(option.workerId), strings.language());
        row.accent = option.prioritized ? scheme.tertiary : scheme.primary;
        row.objectName = QStringLiteral("work-order-driver-option");
        // The option is captured by value, as the click comes long after the local list of options
        // is gone.
        row.onClick = [this, option] {
            hideSuggestions();
            selectOption(option);
        };
        m_overlay->addRow(std::move(row));
    }
    m_overlay->showUnderAnchor();
}

void DriverPickerField::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

bool DriverPickerField::eventFilter(QObject* watched, QEvent* event)
{
    // Focus also leaves while the window closes: nothing is committed then, as the editor that
    // would take the driver is going away (its strips rebuilt mid-close crashed).
    if (watched == m_input && event->type() == QEvent::FocusOut && !window()->isHidden()) {
        const QString text = m_input->text();
        const std::optional<Worker> worker = m_account.read(editorDriverProvider);
        const std::optional<CustomerDriver> saved = m_account.read(editorCustomerDriverProvider);
        // Names are compared trimmed, so a stray space at the end does not undo a choice: "Ivan "
        // still counts as the chosen "Ivan".
        const bool alreadyChosen = (worker && worker->name.trimmed() == text.trimmed())
            || (saved && saved->name.trimmed() == text.trimmed());
        if (!text.isEmpty() && !alreadyChosen) {
            const QString phone = m_account.read(editorDriverPhoneProvider).value_or(QString());
            // The typed name is matched against all options, not just the ones on show. A match is
            // taken as if it had been clicked, which also brings its phone. Without one the text
            // stays as a free name, both driver links are cleared and the phone is kept.
            if (const std::optional<DriverOption> chosen = commitTypedName(options(), text, phone)) {
                selectOption(*chosen);
            } else {
                m_account.set(editorDriverProvider, std::optional<Worker>());
                m_account.set(editorCustomerDriverProvider, std::optional<CustomerDriver>());
                m_account.set(editorDriverNameProvider, std::optional<QString>(text));
            }
        }
    }
    // Runs after the commit above, so leaving the field settles the driver before the suggestions
    // react to the focus. Events that it does not take go on to QWidget, and the commit itself
    // does not consume the event.
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, m_overlay && m_overlay->isVisible(), [this] { showSuggestions(); },
            [this] { hideSuggestions(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
