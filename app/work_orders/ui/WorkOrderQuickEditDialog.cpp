/*
 * Builds a dialog that edits one section of a trip and saves it through the write callback given
 * at construction. The constructor creates the widgets its section needs; pointers to the others
 * stay null, and shared methods such as startSave() test them. A picked date or carrier goes into
 * m_state at once, while price, distance and vehicle texts are read when Save is pressed. m_state
 * signals its changes and refresh() redraws the buttons and errors from it. Customers and vehicle
 * lists can arrive after the dialog is built, through setCustomerList() and setVehicleLists().
 */
#include "work_orders/ui/WorkOrderQuickEditDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/ui/DialogCancelSaveRow.h"
#include "work_orders/ui/DialogTitleLook.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QTimeZone>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Takes the calendar day in UTC, so it does not depend on the machine's time zone. A stop at 23:30
// UTC on 1 March stays on 1 March, even where the local clock already reads 01:30 on 2 March.
QDate dayOf(Instant value)
{
    return QDateTime::fromMSecsSinceEpoch(value.microsSinceEpoch() / 1000, QTimeZone::utc()).date();
}

} // namespace

WorkOrderQuickEditDialog::WorkOrderQuickEditDialog(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex,
    QuickEditState::Save write, QList<Customer> customers, Language language, QWidget* parent)
    : QDialog(parent)
    , m_state(std::move(trip), section, activityIndex, language)
    , m_write(std::move(write))
    , m_customers(std::move(customers))
    , m_language(language)
{
    setObjectName(u"quick-edit-dialog"_qs);
    setModal(true);
    setMaximumWidth(460);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    m_title = wrappedTextLabel(m_state.title(), u"quick-edit-title"_qs, this);
    setDialogTitleLook(m_title);
    layout->addWidget(m_title);

    m_body = new QWidget(this);
    // addNumberField(), addPlateField() and buildVehicleBody() cast this layout to QVBoxLayout
    // without a check, so its type must stay the same.
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_body);
    // The trip parameter was moved into m_state, so from here on the trip must be read from there.
    const Trip& shown = m_state.trip();
    if (m_state.showsPrice()) {
        m_price = addNumberField(u"quick-edit-price"_qs, m_state.priceLabel(), m_state.priceText, true);
        if (m_state.showsSecondValue())
            m_second = addNumberField(u"quick-edit-second"_qs, m_state.secondValueLabel(), m_state.secondValueText,
                m_state.secondValueIsMoney());
    }
    if (m_state.showsDistance()) {
        m_distance = addNumberField(u"quick-edit-distance"_qs, quickEditTexts::plannedDistance.pick(language),
            m_state.distanceText, false);
        body->addWidget(wrappedTextLabel(quickEditTexts::distanceNote.pick(language), u"quick-edit-distance-note"_qs, m_body));
    }
    // The index is optional and may not match the trip. With three activities 0 to 2 are accepted;
    // for any other value no date field is built.
    if (section == WorkOrderQuickEditSection::appointment && activityIndex && *activityIndex >= 0
        && *activityIndex < shown.activities.size()) {
        const TripActivity& stop = shown.activities.at(*activityIndex);
        if (!stop.companyName.value_or(QString()).isEmpty())
            body->addWidget(wrappedTextLabel(*stop.companyName, u"quick-edit-stop-company"_qs, m_body));
        body->addWidget(wrappedTextLabel(stop.address, u"quick-edit-stop-address"_qs, m_body));
        m_date = new QDateEdit(dayOf(stop.dateTime), m_body);
        m_date->setObjectName(u"quick-edit-date"_qs);
        m_date->setCalendarPopup(true);
        const QDate shownDay = dayOf(stop.dateTime);
        // Allows a hundred years either side of the stop's own year: a stop in 2025 gives 1
        // January 1925 to 31 December 2125.
        m_date->setDateRange(QDate(shownDay.year() - 100, 1, 1), QDate(shownDay.year() + 100, 12, 31));
        body->addWidget(m_date);
        body->addWidget(wrappedTextLabel(quickEditTexts::stopNote.pick(language), u"quick-edit-stop-note"_qs, m_body));
        // Connected after the date and range are set, so pickedDate is written here only when the
        // date changes afterwards.
        connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) { m_state.pickedDate = date; });
    }
    if (section == WorkOrderQuickEditSection::carrier) {
        const QString current = tripCounterpartyNames(shown).secondaryName;
        body->addWidget(wrappedTextLabel(current, u"quick-edit-current-carrier"_qs, m_body));
        body->addWidget(wrappedTextLabel(quickEditTexts::carrierWarning.pick(language), u"quick-edit-carrier-warning"_qs, m_body));
        m_carrierSearch = new QLineEdit(m_body);
        m_carrierSearch->setObjectName(u"quick-edit-carrier-search"_qs);
        m_carrierSearch->setPlaceholderText(quickEditTexts::searchCarriers.pick(language));
        body->addWidget(m_carrierSearch);
        m_customersLoading = new QProgressBar(m_body);
        m_customersLoading->setObjectName(u"quick-edit-customers-loading"_qs);
        // An equal minimum and maximum of 0 makes the bar a busy indicator with no percentage.
        m_customersLoading->setRange(0, 0);
        m_customersLoading->setTextVisible(false);
        m_customersLoading->setFixedHeight(4);
        m_customersLoading->hide();
        body->addWidget(m_customersLoading);
        m_customersRetry = new QPushButton(
            commonTexts::failedToLoadCustomers.pick(language) + u" · "_qs + commonTexts::retry.pick(language), m_body);
        m_customersRetry->setObjectName(u"quick-edit-customers-retry"_qs);
        m_customersRetry->setProperty("variant", u"text"_qs);
        m_customersRetry->setIcon(QIcon::fromTheme(u"view-refresh"_qs));
        m_customersRetry->hide();
        body->addWidget(m_customersRetry);
        // Reads m_retryCustomers at the click, so the callback from the latest setCustomerList()
        // call runs. Before the first call it is empty and the click does nothing.
        connect(m_customersRetry, &QPushButton::clicked, this, [this] {
            if (m_retryCustomers)
                m_retryCustomers();
        });
        m_carriers = new QListWidget(m_body);
        m_carriers->setObjectName(u"quick-edit-carriers"_qs);
        m_carriers->setFixedHeight(220);
        body->addWidget(m_carriers);
        m_noCarriers = wrappedTextLabel(commonTexts::noResultsFound.pick(language), u"quick-edit-no-carriers"_qs, m_body);
        body->addWidget(m_noCarriers);
        m_selectedCarrier = wrappedTextLabel({}, u"quick-edit-selected-carrier"_qs, m_body);
        body->addWidget(m_selectedCarrier);
        // The list is narrowed at once from the customers already held; the signal then lets the
        // owner react to the query as well.
        connect(m_carrierSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_state.carrierQuery = text;
            fillCarriers();
            emit carrierQueryChanged(text);
        });
        connect(m_carriers, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            // The id is copied out first because fillCarriers() clears the list and deletes the
            // clicked item. The item must not be used after that call.
            const QString id = item->data(Qt::UserRole).toString();
            for (const Customer& customer : std::as_const(m_customers)) {
                if (customer.id == id)
                    m_state.selectedCarrier = customer;
            }
            fillCarriers();
            refresh();
        });
        fillCarriers();
    }
    if (section == WorkOrderQuickEditSection::vehicle)
        buildVehicleBody();
    m_fieldError = wrappedTextLabel({}, u"quick-edit-field-error"_qs, this);
    layout->addWidget(m_fieldError);
    m_error = wrappedTextLabel({}, u"quick-edit-error"_qs, this);
    layout->addWidget(m_error);

    const CancelSaveButtons actions = addCancelSaveRow(this, layout, u"quick-edit"_qs);
    m_cancel = actions.cancel;
    m_save = actions.save;
    m_save->setText(commonTexts::save.pick(language));
    // reject() is virtual, so this click reaches the override below and is ignored while a save
    // runs.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &WorkOrderQuickEditDialog::startSave);
    connect(&m_state, &QuickEditState::changed, this, &WorkOrderQuickEditDialog::refresh);
    refresh();
}

// Adds a label and an input to the body. Only money fields get the keystroke check and the
// rounding in eventFilter(); other fields accept any text until validation. The last accepted text
// is in a shared pointer because both handlers use it after this method returns.
QLineEdit* WorkOrderQuickEditDialog::addNumberField(const QString& objectName, const QString& label, const QString& text, bool money)
{
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    layout->addWidget(wrappedTextLabel(label, objectName + u"-label"_qs, m_body));
    auto* field = new QLineEdit(text, m_body);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(field);
    if (money) {
        m_moneyFields.append(field);
        field->installEventFilter(this);
        // A keystroke that would break the money form is dropped and the previous text stays.
        auto previous = std::make_shared<QString>(text);
        connect(field, &QLineEdit::textEdited, this, [field, previous](const QString& now) {
            if (isQuickEditMoneyText(now)) {
                *previous = now;
                return;
            }
            // setText() does not emit textEdited, so putting the old text back does not call this
            // handler again.
            field->setText(*previous);
        });
        // Also follows text set by the program, such as the rounded amount from eventFilter().
        // Without it, a later rejected keystroke would bring back the text from before the
        // rounding.
        connect(field, &QLineEdit::textChanged, this, [previous](const QString& now) {
            if (isQuickEditMoneyText(now))
                *previous = now;
        });
    }
    return field;
}

// Rewrites a money field when it loses focus. With no rounded value the text stays as typed. The
// event is passed on, so the input still does its own focus handling.
bool WorkOrderQuickEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* field : std::as_const(m_moneyFields)) {
            if (field == watched) {
                if (const std::optional<QString> rounded = quickEditMoneyOnBlur(field->text()))
                    field->setText(*rounded);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WorkOrderQuickEditDialog::setCustomerList(const AsyncValue<QList<Customer>>& customers, std::function<void()> retry)
{
    m_retryCustomers = std::move(retry);
    // Only the carrier section builds these widgets; in the others the retry callback is stored
    // and nothing is drawn.
    if (!m_carriers)
        return;
    // The bar shows for a first load, not for a refresh, during which the earlier customers can
    // stay on screen.
    const bool loading = customers.isLoading() && !customers.isRefreshing();
    const QList<Customer>* loaded = customers.valueOrNull();
    // During a refresh without a value of its own, the previous value is used so the list does not
    // empty and fill again.
    if (!loaded && customers.isRefreshing() && customers.previous())
        loaded = customers.previous()->valueOrNull();
    m_customersLoading->setVisible(loading);
    m_customersRetry->setVisible(customers.hasError());
    m_customers = loaded ? *loaded : QList<Customer>{};
    fillCarriers();
    // fillCarriers() reads an empty list as no results. While nothing has loaded that would be
    // untrue, so both the list and the note are hidden, and this must come after the call.
    if (!loaded) {
        m_carriers->hide();
        m_noCarriers->hide();
    }
}

// Replaces the suggestions but keeps what the user typed. Adding items to an empty box selects the
// first one and overwrites the text, so the selection is cleared and the text put back last. With
// "Iv" typed, the box still reads "Iv" after new names arrive. Signals of the box are blocked
// meanwhile.
void refillEditableChoices(QComboBox* box, const QStringList& items)
{
    const QString typed = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

void WorkOrderQuickEditDialog::setVehicleLists(QList<Truck> trucks, QList<Truck> trailers, QList<Worker> workers,
    QList<CustomerDriver> savedDrivers)
{
    m_choices.trucks = std::move(trucks);
    m_choices.trailers = std::move(trailers);
    m_choices.workers = std::move(workers);
    m_choices.savedDrivers = std::move(savedDrivers);
    m_choices.driverOptions = quickEditDriverOptions(m_state.trip(), m_choices.workers, m_choices.savedDrivers);
    // The choices are stored in every section, but the boxes exist only in the vehicle section.
    if (!m_truckPlate)
        return;
    QStringList plates, trailerPlates, names;
    for (const Truck& truck : std::as_const(m_choices.trucks))
        plates.append(truck.plateNumber);
    for (const Truck& trailer : std::as_const(m_choices.trailers))
        trailerPlates.append(trailer.plateNumber);
    // Names are added in the order of driverOptions, so row 2 of the box is option 2. The pick
    // handler passes the row number to pickDriver(), so sorting or filtering here alone would pick
    // the wrong driver.
    for (const DriverOption& option : std::as_const(m_choices.driverOptions))
        names.append(option.name);
    refillEditableChoices(m_truckPlate, plates);
    refillEditableChoices(m_trailerPlate, trailerPlates);
    refillEditableChoices(m_driverName, names);
    // The work order's own vehicle and driver, when the lists hold them, are the chosen ones.
    const QuickEditVehicleInputs start = quickEditVehicleStart(m_state.trip(), &m_choices.trucks, &m_choices.trailers, &m_choices.workers);
    // Only the selections are replaced; the texts in the boxes stay. They are matched against the
    // lists again in readVehicleInputs() when saving.
    m_state.vehicle.selectedTruck = start.selectedTruck;
    m_state.vehicle.selectedTrailer = start.selectedTrailer;
    m_state.vehicle.selectedDriver = start.selectedDriver;
}

QComboBox* WorkOrderQuickEditDialog::addPlateField(const QString& objectName, const QString& label, const QString& text)
{
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    layout->addWidget(wrappedTextLabel(label, objectName + u"-label"_qs, m_body));
    auto* box = new QComboBox(m_body);
    box->setObjectName(objectName);
    box->setEditable(true);
    // Enter on a typed text must not add a row, since rows stand for entries of the loaded lists.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText(text);
    layout->addWidget(box);
    return box;
}

void WorkOrderQuickEditDialog::buildVehicleBody()
{
    const Trip& shown = m_state.trip();
    // No lists are known yet, so the start values come from the trip alone; setVehicleLists()
    // fills in the selections later.
    m_state.vehicle = quickEditVehicleStart(shown, nullptr, nullptr, nullptr);
    m_truckPlate = addPlateField(u"quick-edit-truck-plate"_qs, sharedTexts::truckPlateNumber.pick(m_language), shown.truckPlateNumber);
    m_trailerPlate = addPlateField(u"quick-edit-trailer-plate"_qs, commonTexts::trailerPlateNumberOptional.pick(m_language),
        shown.trailerPlateNumber.value_or(QString()));
    m_driverName = addPlateField(u"quick-edit-driver-name"_qs, workOrderSharedTexts::pageDriverName.pick(m_language),
        shown.driverName.value_or(QString()));
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    layout->addWidget(wrappedTextLabel(workOrderSharedTexts::pageDriverPhone.pick(m_language), u"quick-edit-driver-phone-label"_qs, m_body));
    m_driverPhone = new QLineEdit(shown.driverPhone.value_or(QString()), m_body);
    m_driverPhone->setObjectName(u"quick-edit-driver-phone"_qs);
    m_driverPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_driverPhone);
    // A worker picked from the list brings their phone when the field is empty; a driver saved for
    // a customer is a name with its phone, so both come together.
    connect(m_driverName, &QComboBox::activated, this, [this](int index) {
        // activated fires when the user picks a row, not when the program changes the index, so
        // refilling the box leaves the phone alone.
        m_driverPhone->setText(m_choices.pickDriver(index, m_driverPhone->text()));
    });
    connect(m_driverName->lineEdit(), &QLineEdit::textEdited, this, &WorkOrderQuickEditDialog::driverQueryChanged);
}

// Turns the four texts into the vehicle part of m_state just before validation. The texts are
// passed by position as truck, trailer, driver and phone; all are strings, so a swapped pair would
// still compile.
void WorkOrderQuickEditDialog::readVehicleInputs()
{
    const Trip& shown = m_state.trip();
    // Untouched texts keep the work order's own choice even when the list names it otherwise.
    const VehicleSectionTexts typed{m_truckPlate->currentText(), m_trailerPlate->currentText(), m_driverName->currentText(),
        m_driverPhone->text()};
    const VehicleSectionChoices& c = m_choices;
    m_state.vehicle = readVehicleSection(typed, quickEditVehicleStart(shown, &c.trucks, &c.trailers, &c.workers), c.trucks, c.trailers,
        c.workers, quickEditCarrierCustomerId(shown), c.savedDrivers, c.pickedSavedDriver);
}

// Rebuilds the whole list from the customers, the trip and the query. It uses the carrier widgets
// without a null check, so it may run only in the carrier section. A selected customer with a VAT
// number reads as a tick and the name, with the number on a second line.
void WorkOrderQuickEditDialog::fillCarriers()
{
    m_carriers->clear();
    const QList<Customer> candidates = quickEditCarrierCandidates(m_customers, m_state.trip(), m_state.carrierQuery);
    for (const Customer& customer : candidates) {
        QString text = customer.name;
        if (customer.vatNumber && !customer.vatNumber->isEmpty())
            text += u"\n"_qs + *customer.vatNumber;
        const bool selected = m_state.selectedCarrier && m_state.selectedCarrier->id == customer.id;
        if (selected)
            text = u"\u2713 "_qs + text;
        // Passing the list as parent adds the item and gives the list ownership. It must be in the
        // list before setSelected() can take effect.
        auto* item = new QListWidgetItem(text, m_carriers);
        item->setData(Qt::UserRole, customer.id);
        item->setSelected(selected);
    }
    m_carriers->setVisible(!candidates.isEmpty());
    m_noCarriers->setVisible(candidates.isEmpty());
    // The chosen carrier is kept in m_state, so this line still names it when the query no longer
    // lists it.
    m_selectedCarrier->setVisible(m_state.selectedCarrier.has_value());
    if (m_state.selectedCarrier)
        m_selectedCarrier->setText(commonTexts::carrier.pick(m_language) + u" · "_qs + m_state.selectedCarrier->name);
}

// Draws three situations. Normally the body is enabled and Save follows canSave(). While saving,
// body and Cancel are disabled and Save shows an ellipsis. When stale, the body is disabled, Save
// is hidden and Cancel reads Close, leaving closing as the way out.
void WorkOrderQuickEditDialog::refresh()
{
    const bool blocked = m_state.saving() || m_state.stale();
    m_body->setEnabled(!blocked);
    m_cancel->setText((m_state.stale() ? commonTexts::close : commonTexts::cancel).pick(m_language));
    m_cancel->setEnabled(!m_state.saving());
    m_save->setVisible(!m_state.stale());
    m_save->setEnabled(m_state.canSave());
    m_save->setText(m_state.saving() ? u"\u2026"_qs : commonTexts::save.pick(m_language));
    m_error->setVisible(m_state.errorText().has_value());
    m_error->setText(m_state.errorText().value_or(QString()));
    m_error->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.error)));
    m_fieldError->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.error)));
}

// Copies the texts of the fields that exist into m_state, validates them, and starts the write
// only if there is no message. The copy must come first, because validation reads m_state and not
// the inputs.
void WorkOrderQuickEditDialog::startSave()
{
    if (m_price)
        m_state.priceText = m_price->text();
    if (m_second)
        m_state.secondValueText = m_second->text();
    if (m_distance)
        m_state.distanceText = m_distance->text();
    if (m_truckPlate)
        readVehicleInputs();
    const std::optional<QString> invalid = m_state.validationMessage();
    m_fieldError->setVisible(invalid.has_value());
    m_fieldError->setText(invalid.value_or(QString()));
    if (invalid)
        return;
    // The dialog may be destroyed before the task starts or while the write is awaited, so the
    // pointer is tested again after each of those points before it is used.
    QPointer<WorkOrderQuickEditDialog> self(this);
    startOwnedTask(this, u"workOrderQuickEditSave"_qs, [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<QuickEditState::SaveOutcome> saving = self->m_state.save(self->m_write);
        const QuickEditState::SaveOutcome outcome = co_await std::move(saving);
        if (!self)
            co_return;
        // A save closes the dialog as accepted and an unchanged trip closes it as rejected; any
        // other outcome leaves it open.
        if (outcome == QuickEditState::SaveOutcome::saved)
            self->accept();
        else if (outcome == QuickEditState::SaveOutcome::unchanged)
            self->QDialog::reject();
    });
}

// Escape and the window's close button also arrive here through QDialog, so this one test covers
// them along with Cancel.
void WorkOrderQuickEditDialog::reject()
{
    // No dismissal while the write runs.
    if (!m_state.saving())
        QDialog::reject();
}

} // namespace quorvane
