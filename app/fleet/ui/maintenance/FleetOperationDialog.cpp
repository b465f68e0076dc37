/*
 * Shows one modal form for any of the fleet operations on a truck, and sends the result to the
 * operations repository. The constructor picks the fields by operation, and the add... helpers
 * build them and subscribe to the account's providers for the lists they offer. When a provider
 * changes, the matching show... method rebuilds its list and keeps the user's choice where it can.
 * Saving runs submit, which validates, checks the company, locks the form and makes one repository
 * call. Success closes the dialog; failure leaves it open with its input and an error line.
 */
#include "fleet/ui/maintenance/FleetOperationDialog.h"

#include "core/auth/AccountProviders.h"
#include "core/format/DecimalInputFormatter.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "domain/workers/Worker.h"
#include "domain/workers/WorkerProviders.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/TruckDocumentDialog.h"
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"
#include "core/ui/FontSizes.h"
#include "core/util/SofiaTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace fleetOperationDialogTexts {
constexpr TextPair reason{"Work performed and reason", "Извършена работа и основание"};
constexpr TextPair budgetReason{"Budget approval reason", "Причина за одобряване на бюджета"};
constexpr TextPair returnRule{"Return requires all critical defects to be resolved and repairs in progress to be completed or cancelled.",
    "Връщането изисква отстраняване на всички критични дефекти и приключване или отмяна на ремонтите в ход."};
constexpr TextPair severity{"Severity", "Тежест"};
constexpr TextPair inspectionIntro{"Check each item that passes. A failed safety item opens a critical defect and takes the vehicle out of service.",
    "Отбележи всяка успешна проверка. Неуспешен елемент за безопасност създава критичен дефект и спира превозното средство."};
constexpr TextPair brakes{"Brakes safe", "Безопасни спирачки"};
constexpr TextPair tyres{"Tyres safe", "Безопасни гуми"};
constexpr TextPair lights{"Lights working", "Работещи светлини"};
constexpr TextPair body{"Vehicle and load securing safe", "Безопасно превозно средство и укрепване на товара"};
constexpr TextPair openDefects{"Open defects", "Отворени дефекти"};
constexpr TextPair scheduleToReset{"Maintenance task to reset", "Задача за поддръжка за нулиране"};
constexpr TextPair unassigned{"Unassigned", "Неназначен"};
constexpr TextPair requireApproval{"Require budget approval", "Изисква одобрение на бюджета"};
constexpr TextPair appointment{"Workshop appointment", "Час за ремонт"};
constexpr TextPair expectedReturn{"Expected return", "Очаквано връщане"};
constexpr TextPair useBooked{"Use a booked maintenance expense", "Използвай осчетоводен разход за поддръжка"};
constexpr TextPair newExpense{"Record a new maintenance expense", "Запиши нов разход за поддръжка"};
constexpr TextPair bookedRule{"A booked expense keeps its recorded cost and mileage. A new expense is recorded once in maintenance history.",
    "Осчетоводеният разход запазва записаните стойност и километраж. Нов разход се записва веднъж в историята на поддръжката."};
constexpr TextPair actualCost{"Actual cost (EUR)", "Действителен разход (EUR)"};
constexpr TextPair returnToService{"Return to service after completion", "Върни в експлоатация след завършване"};
constexpr TextPair documents{"Photos and documents", "Снимки и документи"};
constexpr TextPair addDocument{"Add photo or document", "Добави снимка или документ"};
} // namespace fleetOperationDialogTexts

namespace operationTexts = fleetOperationDialogTexts;

// Gives the Sofia wall time of a stored instant, or a dash when there is none. In summer Sofia is
// three hours ahead, so 1 July 2024 09:30 UTC reads "01.07.2024 12:30".
QString operationTime(const std::optional<Instant>& at)
{
    if (!at)
        return QStringLiteral("—");
    return sofiaWallDateTime(*at).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

// The truck, snapshot, job and defect are moved into members, so the body must use the members and
// not the emptied parameters. The language is taken once from the parent; the texts do not change
// while the dialog is open.
FleetOperationDialog::FleetOperationDialog(ProviderContainer& account, Truck truck, FleetOperationsSnapshot snapshot,
    FleetOperation operation, std::optional<FleetRepairJob> job, std::optional<FleetDefect> defect, QWidget* parent)
    : QDialog(parent), m_account(account), m_truck(std::move(truck)), m_snapshot(std::move(snapshot)), m_operation(operation),
      m_job(std::move(job)), m_defect(std::move(defect)), m_language(AppStrings::of(parent).language())
{
    setObjectName(QStringLiteral("fleetOperationDialog"));
    // Must come before the fields are built, since they read their starting values from it. It is
    // computed once per dialog, so its request id stays the same through every attempt to save.
    m_start = fleetOperationDialogStart(m_truck, m_snapshot, m_job, m_defect);
    const QString title = fleetOperationTitle(m_operation, m_language);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    QLabel* heading = plainTextLabel(title, QStringLiteral("fleetOperationTitle"), this);
    QFont font = heading->font();
    font.setBold(true);
    font = scaledBy(font, 1.25);
    heading->setFont(font);
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setMinimumWidth(520);
    m_fields = new QVBoxLayout(content);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    const QString reasonLabel = operationTexts::reason.pick(m_language);
    // The description starts as the defect's summary, else the job's description.
    QString description;
    if (m_defect)
        description = m_defect->summary;
    else if (m_job)
        description = m_job->description;
    // Each case builds only the inputs its operation needs. submit has a matching switch that
    // reads them, so a new operation or field has to be added in both places.
    switch (m_operation) {
    case FleetOperation::availability:
        addAvailabilityFields(reasonLabel);
        break;
    case FleetOperation::defect:
        addDefectFields(description);
        break;
    case FleetOperation::inspection:
        addInspectionFields(reasonLabel);
        break;
    case FleetOperation::plan:
        addPlanFields(description);
        break;
    case FleetOperation::approve: {
        // The dash stands when there is no job or no estimate. An estimate of 1250.5 on a job
        // "Brake pads" gives "Brake pads · €1250.50".
        QString amount = QStringLiteral("—");
        if (m_job && m_job->estimatedCost)
            amount = QString::number(*m_job->estimatedCost, 'f', 2);
        m_fields->addWidget(plainTextLabel((m_job ? m_job->description : QString()) + u" · €"_qs + amount,
            QStringLiteral("fleetOperationJob"), this));
        m_reason = textArea("fleet-operation-reason", operationTexts::budgetReason.pick(m_language), QString(), 2);
        break;
    }
    // Starting a repair asks for nothing; the form only names the job to be confirmed.
    case FleetOperation::start:
        m_fields->addWidget(plainTextLabel(m_job ? m_job->description : QString(), QStringLiteral("fleetOperationJob"), this));
        break;
    case FleetOperation::complete:
        addCompleteFields(reasonLabel);
        break;
    case FleetOperation::cancel:
    case FleetOperation::resolve:
        m_reason = textArea("fleet-operation-reason", reasonLabel, QString(), 2);
        break;
    }
    // Takes up spare height below the fields, so that a short form stays at the top instead of
    // spreading out.
    m_fields->addStretch(1);
    // The error line, the progress bar and the buttons go into the outer layout, not the scrolled
    // one, so they stay in sight however far the fields are scrolled.
    m_error = errorTextLine(QStringLiteral("fleetOperationError"), this);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("fleetOperationSaving"));
    // An empty range makes Qt show a busy bar, as the length of the call is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->hide();
    layout->addWidget(m_progress);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = variantButton(QStringLiteral("fleet-operation-cancel"), commonTexts::cancel.pick(m_language), "text", this);
    m_save = variantButton(QStringLiteral("fleet-operation-save"), commonTexts::save.pick(m_language), "filled", this);
    m_save->setDefault(true);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    layout->addLayout(footer);
    // Goes through the overridden reject, so the button obeys the same rule as Escape.
    connect(m_cancel, &QPushButton::clicked, this, &FleetOperationDialog::reject);
    connect(m_save, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("fleetOperation"), [this] { return submit(); }); });
    // As tall as its fields, from a repair's one line to a plan's long form; a screen too short
    // for them holds it to its free height when it is shown, and the fields scroll.
    resize(580, heightShowingAllOf(this, scroll));
}

FleetOperationDialog::~FleetOperationDialog() = default;

void FleetOperationDialog::addAvailabilityFields(const QString& reasonLabel)
{
    m_fields->addWidget(plainTextLabel(commonTexts::availability.pick(m_language), this));
    m_availability = new QComboBox(this);
    m_availability->setObjectName(QStringLiteral("fleet-operation-availability"));
    // Each item carries its state as an int in the item data. The row is selected, and later read
    // back, through that data, so neither the order nor the translated labels matter.
    for (FleetAvailability state : {FleetAvailability::available, FleetAvailability::inWorkshop, FleetAvailability::outOfService})
        m_availability->addItem(fleetAvailabilityLabel(state, m_language), int(state));
    m_availability->setCurrentIndex(m_availability->findData(int(m_start.availability)));
    m_fields->addWidget(m_availability);
    m_reason = textArea("fleet-operation-reason", reasonLabel, QString(), 2);
    addDateRow("fleetOperationExpectedReturn", operationTexts::expectedReturn.pick(m_language), m_expectedReturn, false);
    // addDateRow returns nothing, so the row is found again by the object name just given to it.
    // The two names must stay equal, or the row shown and hidden below would be null.
    m_expectedReturnRow = findChild<QWidget*>(QStringLiteral("fleetOperationExpectedReturn"));
    const auto follow = [this] {
        m_expectedReturnRow->setVisible(FleetAvailability(m_availability->currentData().toInt()) != FleetAvailability::available);
        // The row shown once the dialog is up: the dialog grows for it rather than squeezing the fields.
        if (isVisible())
            growToShowMessages(this);
    };
    // The expected return only makes sense while the truck is away, so the row hides for an
    // available truck. Hiding does not clear a date already picked; submit leaves it out instead.
    connect(m_availability, &QComboBox::currentIndexChanged, this, follow);
    // Sets the first visibility for the starting state. The dialog is not on screen yet, so this
    // call never grows it.
    follow();
    QLabel* rule = plainTextLabel(operationTexts::returnRule.pick(m_language), this);
    rule->setWordWrap(true);
    m_fields->addWidget(rule);
}

void FleetOperationDialog::addDefectFields(const QString& description)
{
    m_description = textArea("fleet-operation-description", commonTexts::description.pick(m_language), description, 3);
    m_fields->addWidget(plainTextLabel(operationTexts::severity.pick(m_language), this));
    m_severity = new QComboBox(this);
    m_severity->setObjectName(QStringLiteral("fleet-operation-severity"));
    // The untranslated level is the item data and is what submit sends; only the label follows the
    // language.
    for (const QString& level : {u"minor"_qs, u"major"_qs, u"critical"_qs})
        m_severity->addItem(defectSeverityLabel(level, m_language), level);
    m_severity->setCurrentIndex(m_severity->findData(m_start.defectSeverity));
    m_fields->addWidget(m_severity);
    addDocuments();
}

void FleetOperationDialog::addInspectionFields(const QString& reasonLabel)
{
    QLabel* intro = plainTextLabel(operationTexts::inspectionIntro.pick(m_language), this);
    intro->setWordWrap(true);
    m_fields->addWidget(intro);
    // The order is a contract: submit reads the boxes by position as brakes, tyres, lights and
    // body. The object names come from the starting checklist, whose entries must therefore stand
    // in the same order.
    const TextPair labels[] = {operationTexts::brakes, operationTexts::tyres, operationTexts::lights, operationTexts::body};
    // Stops at the shorter of the checklist and the four labels. With three entries only three
    // boxes appear, and submit then sends the fourth check as not passed.
    for (qsizetype i = 0; i < m_start.checklist.size() && i < 4; ++i) {
        auto* box = new QCheckBox(labels[i].pick(m_language), this);
        box->setObjectName(u"fleet-inspection-"_qs + m_start.checklist[i].key);
        m_checklist.append(box);
        m_fields->addWidget(box);
    }
    m_reason = textArea("fleet-operation-reason", reasonLabel, QString(), 2);
    addDocuments();
}

// Builds the longest form. The defects come from the snapshot and are fixed while the dialog is
// open, while schedules and operators come from providers and may arrive, fail or change after it
// is shown.
void FleetOperationDialog::addPlanFields(const QString& description)
{
    m_description = textArea("fleet-operation-description", commonTexts::description.pick(m_language), description, 3);
    m_fields->addWidget(plainTextLabel(operationTexts::openDefects.pick(m_language), this));
    m_defects = new QComboBox(this);
    m_defects->setObjectName(QStringLiteral("fleet-operation-defect"));
    // The empty id marks "none". submit tests for it and then leaves the plan without a defect;
    // the schedule and operator boxes use the same mark.
    m_defects->addItem(commonTexts::none.pick(m_language), QString());
    for (const FleetDefect& open : m_snapshot.defectsOf(m_truck.id))
        m_defects->addItem(open.summary, open.id);
    // findData gives -1 for a defect that is not among the truck's open ones, and the lower bound
    // turns that into row 0, "none".
    if (m_defect)
        m_defects->setCurrentIndex(std::max(0, m_defects->findData(m_defect->id)));
    m_fields->addWidget(m_defects);
    m_fields->addWidget(plainTextLabel(operationTexts::scheduleToReset.pick(m_language), this));
    m_schedules = new QComboBox(this);
    m_schedules->setObjectName(QStringLiteral("fleet-operation-schedule"));
    m_fields->addWidget(m_schedules);
    m_schedulesRetry = variantButton(QStringLiteral("fleetOperationSchedulesRetry"),
        operationTexts::scheduleToReset.pick(m_language) + u": "_qs + commonTexts::tryAgain.pick(m_language), "text", this);
    m_schedulesRetry->hide();
    // The button only invalidates the provider. The subscription made below brings the new state
    // to showSchedules, which fills the box and hides the button again.
    connect(m_schedulesRetry, &QPushButton::clicked, this,
        [this] { m_account.invalidate(truckMaintenanceSchedulesProvider(m_truck.id)); });
    m_fields->addWidget(m_schedulesRetry, 0, Qt::AlignLeft);
    // The box and its retry button must exist by now, because showSchedules uses both. The direct
    // call after it fills the box from the present state without waiting for a change.
    m_subscriptions.push_back(m_account.listen(truckMaintenanceSchedulesProvider(m_truck.id), [this] { showSchedules(); }));
    showSchedules();
    m_fields->addWidget(plainTextLabel(fleetSharedTexts::operatorText.pick(m_language), this));
    m_operators = new QComboBox(this);
    m_operators->setObjectName(QStringLiteral("fleet-operation-operator"));
    m_fields->addWidget(m_operators);
    m_operatorsRetry = variantButton(QStringLiteral("fleetOperationOperatorsRetry"),
        fleetSharedTexts::operatorText.pick(m_language) + u": "_qs + commonTexts::tryAgain.pick(m_language), "text", this);
    m_operatorsRetry->hide();
    connect(m_operatorsRetry, &QPushButton::clicked, this, [this] { m_account.invalidate(workersListProvider); });
    m_fields->addWidget(m_operatorsRetry, 0, Qt::AlignLeft);
    m_subscriptions.push_back(m_account.listen(workersListProvider, [this] { showOperators(); }));
    showOperators();
    m_fields->addWidget(plainTextLabel(fleetSharedTexts::serviceProvider.pick(m_language), this));
    m_provider = new QLineEdit(this);
    m_provider->setObjectName(QStringLiteral("fleet-operation-provider"));
    m_fields->addWidget(m_provider);
    m_cost = numberField("fleet-operation-cost", fleetSharedTexts::estimatedCost.pick(m_language) + u" (EUR)"_qs, QString());
    m_requiresApproval = new QCheckBox(operationTexts::requireApproval.pick(m_language), this);
    m_requiresApproval->setObjectName(QStringLiteral("fleet-repair-requires-approval"));
    m_fields->addWidget(m_requiresApproval);
    // An appointment asks for a day and a time. The expected return below asks for a day only and
    // is stored as the end of that day.
    addDateRow("fleetOperationAppointment", operationTexts::appointment.pick(m_language), m_appointment, true);
    addDateRow("fleetOperationExpectedReturn", operationTexts::expectedReturn.pick(m_language), m_expectedReturn, false);
}

// Builds the form that closes a repair, whose cost and mileage come either from a booked expense
// or from typing. m_booked holds the chosen expense and is empty for a new one; it decides whether
// the two fields can be edited and whether an invoice id is sent.
void FleetOperationDialog::addCompleteFields(const QString& reasonLabel)
{
    m_fields->addWidget(plainTextLabel(operationTexts::useBooked.pick(m_language), this));
    m_bookedBox = new QComboBox(this);
    m_bookedBox->setObjectName(QStringLiteral("fleet-operation-booked-expense"));
    m_fields->addWidget(m_bookedBox);
    m_bookedRetry = variantButton(QStringLiteral("fleetOperationBookedRetry"), commonTexts::tryAgain.pick(m_language),
        "text", this);
    m_bookedRetry->hide();
    connect(m_bookedRetry, &QPushButton::clicked, this,
        [this] { m_account.invalidate(truckBookedRepairExpensesProvider(m_truck.id)); });
    m_fields->addWidget(m_bookedRetry, 0, Qt::AlignLeft);
    m_subscriptions.push_back(m_account.listen(truckBookedRepairExpensesProvider(m_truck.id), [this] { showBookedExpenses(); }));
    QLabel* rule = plainTextLabel(operationTexts::bookedRule.pick(m_language), this);
    rule->setWordWrap(true);
    m_fields->addWidget(rule);
    m_cost = numberField("fleet-operation-cost", operationTexts::actualCost.pick(m_language), QString());
    m_mileage = numberField("fleet-operation-odometer", fleetSharedTexts::mileage.pick(m_language) + u" (km)"_qs,
        m_start.odometerText);
    m_reason = textArea("fleet-operation-reason", reasonLabel, QString(), 2);
    m_returnToService = new QCheckBox(operationTexts::returnToService.pick(m_language), this);
    m_returnToService->setObjectName(QStringLiteral("fleet-operation-return"));
    m_fields->addWidget(m_returnToService);
    QLabel* returnRule = plainTextLabel(operationTexts::returnRule.pick(m_language), this);
    returnRule->setWordWrap(true);
    m_fields->addWidget(returnRule);
    // activated fires only for a choice made by the user. Rebuilding the list in
    // showBookedExpenses therefore never runs this and cannot overwrite typed figures.
    connect(m_bookedBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_bookedBox->itemData(index).toString();
        // Cleared first, so the "new expense" row, whose id matches no record here, leaves it
        // empty.
        m_booked.reset();
        const AsyncValue<QList<MaintenanceRecord>> booked = m_account.read(truckBookedRepairExpensesProvider(m_truck.id));
        if (const QList<MaintenanceRecord>* list = booked.valueOrNull()) {
            for (const MaintenanceRecord& record : *list) {
                if (record.id == id)
                    m_booked = record;
            }
        }
        // Runs for an empty choice as well, so going back to a new expense replaces the figures of
        // the booked one and the fields open for typing again.
        const BookedExpenseFill fill = bookedExpenseFill(m_booked, m_truck);
        m_cost->setText(fill.cost);
        m_mileage->setText(fill.mileage);
        // A booked expense keeps its recorded figures, so both fields are locked while one is
        // chosen. Read-only text can still be selected and copied.
        m_cost->setReadOnly(m_booked.has_value());
        m_mileage->setReadOnly(m_booked.has_value());
    });
    showBookedExpenses();
}

// Qt sends Escape and the window's close button here too, so while a save is running none of them
// closes the dialog. The disabled Cancel button alone would not stop those two.
void FleetOperationDialog::reject()
{
    // A call on its way is not left half seen.
    if (!m_saving)
        QDialog::reject();
}

// Adds a label, a text box of a fixed number of lines and an error line beneath, and returns the
// box. The caller keeps the box; the error line is kept here, by name.
QPlainTextEdit* FleetOperationDialog::textArea(const char* name, const QString& label, const QString& text, int lines)
{
    m_fields->addWidget(plainTextLabel(label, this));
    auto* edit = new QPlainTextEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    // Its lines inside the frame and padding the theme gives it, and the document's own margin.
    edit->ensurePolished();
    const QMargins margins = edit->contentsMargins();
    // For two lines of 17 pixels, a document margin of 4, a frame of 1 and no contents margins
    // this gives 34 + 8 + 2 = 44 pixels. Longer text scrolls inside the box.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + int(2 * edit->document()->documentMargin())
        + 2 * edit->frameWidth() + margins.top() + margins.bottom());
    m_fields->addWidget(edit);
    QLabel* error = errorTextLine(QString::fromLatin1(name) + u"-error"_qs, this);
    m_fields->addWidget(error);
    // The ending of the name decides which error member is set. Any name that does not end in
    // "description" counts as the reason, so a form can hold one box of each kind; a second would
    // take over the first one's error line.
    if (QString::fromLatin1(name).endsWith(u"description"))
        m_descriptionError = error;
    else
        m_reasonError = error;
    return edit;
}

// The counterpart of textArea for one line of decimal input. A name ending in "cost" receives the
// cost error, any other name the mileage error.
QLineEdit* FleetOperationDialog::numberField(const char* name, const QString& label, const QString& text)
{
    m_fields->addWidget(plainTextLabel(label, this));
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    TextInputFormatterValidator::install(edit, DecimalInputFormatter());
    m_fields->addWidget(edit);
    QLabel* error = errorTextLine(QString::fromLatin1(name) + u"-error"_qs, this);
    m_fields->addWidget(error);
    if (QString::fromLatin1(name).endsWith(u"cost"))
        m_costError = error;
    else
        m_mileageError = error;
    return edit;
}

// Adds a row that shows a date with buttons to clear and to pick it. `value` must be a member of
// the dialog, because its address is kept in m_dates and written to long after this call returns.
void FleetOperationDialog::addDateRow(const char* name, const QString& title, std::optional<Instant>& value, bool withTime)
{
    const QString key = QString::fromLatin1(name);
    auto* row = new QWidget(this);
    row->setObjectName(key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainTextLabel(title, row));
    QLabel* shown = plainTextLabel(operationTime(value), key + u"Value"_qs, row);
    texts->addWidget(shown);
    line->addLayout(texts, 1);
    QPushButton* clearButton = variantButton(key + u"Clear"_qs, commonTexts::clear.pick(m_language), "text", row);
    QPushButton* dateButton = variantButton(key + u"Date"_qs, commonTexts::date.pick(m_language), "outlined", row);
    line->addWidget(clearButton);
    line->addWidget(dateButton);
    m_fields->addWidget(row);
    // The three maps share the row's name as key, which lets the handlers and pickDate carry just
    // that key. Names must be unique within a form, as a second row would replace the first one's
    // entries.
    m_dates.insert(key, &value);
    m_dateValues.insert(key, shown);
    m_dateClears.insert(key, clearButton);
    clearButton->setVisible(value.has_value());
    // Clears the stored instant, the shown text and the button together, so that the row never
    // shows a date that would not be sent.
    connect(clearButton, &QPushButton::clicked, this, [this, key] {
        m_dates.value(key)->reset();
        m_dateValues.value(key)->setText(operationTime(std::nullopt));
        m_dateClears.value(key)->hide();
    });
    connect(dateButton, &QPushButton::clicked, this, [this, key, withTime] {
        startOwnedTask(this, QStringLiteral("fleetOperationDate"), [this, key, withTime] { return pickDate(key, withTime); });
    });
}

// Asks for a day and, where wanted, a time, and writes the result into the row's member. Nothing
// is stored until every question is answered, so cancelling either one keeps the former value.
QCoro::Task<void> FleetOperationDialog::pickDate(QString key, bool withTime)
{
    // The dialog can be destroyed while a picker is open. The pointer then turns null, and it is
    // tested after each wait before any member is touched.
    QPointer<FleetOperationDialog> self(this);
    const QDateTime now = sofiaWallDateTime(m_account.clock().now());
    std::optional<Instant>* value = m_dates.value(key);
    QDate initial = now.date();
    QTime time = now.time();
    // The pickers open at the value already set, else at the present Sofia date and time.
    if (*value) {
        const QDateTime wall = sofiaWallDateTime(**value);
        initial = wall.date();
        time = wall.time();
    }
    // The last two arguments are today and 1 January five calendar years ahead: opened during
    // 2025, the latter is 1 January 2030.
    auto picking = showSingleDateDialog(this, initial, QString(), m_account.clock(), now.date(), QDate(now.date().year() + 5, 1, 1));
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    // Without a time the day counts to its last minute. Picking 5 March stores 23:59 in Sofia,
    // which in winter is 21:59 UTC, and the row shows "05.03" with its year and 23:59.
    QTime chosen(23, 59);
    if (withTime) {
        auto timing = showTimeOfDayPicker(this, QTime(time.hour(), time.minute()));
        const std::optional<QTime> picked = co_await std::move(timing);
        if (!self || !picked)
            co_return;
        chosen = QTime(picked->hour(), picked->minute());
    }
    *value = sofiaWallTimeToUtc(Instant::fromDateTime(QDateTime(*day, chosen)));
    m_dateValues.value(key)->setText(operationTime(*value));
    m_dateClears.value(key)->show();
}

// Adds the attachments of a defect or an inspection. The rows have a layout of their own, so
// showDocuments can rebuild them without disturbing the fields around them.
void FleetOperationDialog::addDocuments()
{
    m_fields->addWidget(plainTextLabel(operationTexts::documents.pick(m_language), this));
    m_documentRows = new QVBoxLayout;
    m_fields->addLayout(m_documentRows);
    QPushButton* add = variantButton(QStringLiteral("fleetOperationAddDocument"), operationTexts::addDocument.pick(m_language),
        "text", this);
    connect(add, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("fleetEvidenceAdd"), [this] { return addDocument(); }); });
    m_fields->addWidget(add, 0, Qt::AlignLeft);
    m_subscriptions.push_back(m_account.listen(truckActiveDocumentsProvider(m_truck.id), [this] { showDocuments(); }));
    showDocuments();
}

// Rebuilds the rows for one of three states: a retry button after an error, a busy bar while the
// list loads, or a box for each document. The ticks live in m_documents and not in the boxes, so
// they outlast each rebuild.
void FleetOperationDialog::showDocuments()
{
    // takeAt hands over the layout item but not its widget, so both are released. The widget goes
    // with deleteLater because the rebuild may have been set off by a click on that very widget.
    while (QLayoutItem* item = m_documentRows->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    const AsyncValue<QList<TruckDocument>> state = m_account.read(truckActiveDocumentsProvider(m_truck.id));
    if (state.hasError()) {
        QPushButton* retry = variantButton(QStringLiteral("fleetOperationDocumentsRetry"), commonTexts::tryAgain.pick(m_language),
            "text", this);
        connect(retry, &QPushButton::clicked, this, [this] { m_account.invalidate(truckActiveDocumentsProvider(m_truck.id)); });
        m_documentRows->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const QList<TruckDocument>* list = state.valueOrNull();
    if (!list) {
        auto* progress = new QProgressBar(this);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        m_documentRows->addWidget(progress);
        return;
    }
    int shown = 0;
    for (const TruckDocument& document : *list) {
        // Only active documents of this truck are offered, even if the provider's list holds
        // others.
        if (document.truckId != m_truck.id || !document.isActive)
            continue;
        ++shown;
        auto* box = new QCheckBox(document.title, this);
        box->setObjectName(u"fleetOperationDocument_"_qs + document.id);
        // Set before the signal is connected, so restoring a tick does not run the handler.
        box->setChecked(m_documents.contains(document.id));
        // The handler outlives the loop and the list, so it takes a copy of the id.
        const QString id = document.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            // Removing first keeps each id in the list at most once, whatever was there before.
            m_documents.removeAll(id);
            if (on)
                m_documents.append(id);
        });
        m_documentRows->addWidget(box);
    }
    if (!shown)
        m_documentRows->addWidget(plainTextLabel(commonTexts::noDocumentsYet.pick(m_language), QStringLiteral("fleetOperationNoDocuments"), this));
}

// Opens the document dialog and, once something was saved, ticks what is new. New documents are
// found by comparing the ids before and after: with a and b before and a, b and c after, c is
// ticked.
QCoro::Task<void> FleetOperationDialog::addDocument()
{
    QPointer<FleetOperationDialog> self(this);
    // The account may end (a sign-out) while the document dialog is open or the list is read: it
    // is read afterwards only while both this dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    QSet<QString> before;
    if (const QList<TruckDocument>* list = m_account.read(truckActiveDocumentsProvider(m_truck.id)).valueOrNull()) {
        for (const TruckDocument& document : *list)
            before.insert(document.id);
    }
    auto adding = showTruckDocumentDialog(this, m_account, m_truck.id, std::nullopt, operationTexts::documents.pick(m_language));
    const std::optional<bool> saved = co_await std::move(adding);
    // Cancelling gives an empty result or false; both end here and leave the ticks as they were.
    if (!alive || saved != true)
        co_return;
    try {
        auto reading = readFuture(m_account, truckActiveDocumentsProvider(m_truck.id));
        const QList<TruckDocument> after = co_await std::move(reading);
        if (!alive)
            co_return;
        for (const TruckDocument& document : after) {
            // Documents ticked by hand while the list was being read are already in m_documents
            // and are not added twice.
            if (document.truckId == m_truck.id && !before.contains(document.id) && !m_documents.contains(document.id))
                m_documents.append(document.id);
        }
        // Needed even if the subscription has already redrawn the rows, since that may have
        // happened before the new ids were added.
        showDocuments();
    } catch (...) {
        qDebug().noquote() << u"Fleet evidence refresh failed: "_qs + failureText(std::current_exception());
        // The read may fail because the dialog or the account has ended, so the error line is
        // touched only while the dialog lives. The failure costs only the automatic tick; the
        // document itself was saved.
        if (self) {
            m_error->setText(fleetSharedTexts::unavailable.pick(m_language));
            m_error->show();
        }
    }
}

// Refills the box from the provider, with "new expense" always as the first row. The selection is
// restored from m_booked, as clearing the box loses its current row.
void FleetOperationDialog::showBookedExpenses()
{
    const QString chosen = m_booked ? m_booked->id : QString();
    m_bookedBox->clear();
    m_bookedBox->addItem(operationTexts::newExpense.pick(m_language), QString());
    const AsyncValue<QList<MaintenanceRecord>> booked = m_account.read(truckBookedRepairExpensesProvider(m_truck.id));
    // Stays disabled while the list loads as well as after an error, unlike the schedule and
    // operator boxes, which are disabled only by an error.
    m_bookedBox->setEnabled(booked.hasValue());
    // A list that could not be read disables only its own choice and offers to read it again.
    m_bookedRetry->setVisible(booked.hasError());
    if (const QList<MaintenanceRecord>* list = booked.valueOrNull()) {
        for (const MaintenanceRecord& record : *list)
            m_bookedBox->addItem(bookedExpenseLabel(record, m_language), record.id);
    }
    m_bookedBox->setCurrentIndex(std::max(0, m_bookedBox->findData(chosen)));
}

// Refills the operators and keeps the chosen one by id, since row numbers can shift when workers
// change. On the first call the box is empty, the remembered id is empty too, and "unassigned" is
// selected.
void FleetOperationDialog::showOperators()
{
    const QString chosen = m_operators->currentData().toString();
    m_operators->clear();
    m_operators->addItem(operationTexts::unassigned.pick(m_language), QString());
    const AsyncValue<QList<Worker>>& workers = m_account.read(workersListProvider);
    m_operators->setEnabled(!workers.hasError());
    m_operatorsRetry->setVisible(workers.hasError());
    if (workers.hasValue())
        for (const Worker& worker : workers.value())
            if (worker.isActive)
                m_operators->addItem(worker.name, worker.id);
    // An operator who has become inactive is no longer listed, findData gives -1, and the choice
    // falls back to row 0, "unassigned".
    m_operators->setCurrentIndex(std::max(0, m_operators->findData(chosen)));
}

// Works like showOperators for the truck's active schedules. The remembered id has to be read
// before the box is cleared.
void FleetOperationDialog::showSchedules()
{
    const QString chosen = m_schedules->currentData().toString();
    m_schedules->clear();
    m_schedules->addItem(commonTexts::none.pick(m_language), QString());
    const AsyncValue<QList<MaintenanceSchedule>> schedules = m_account.read(truckMaintenanceSchedulesProvider(m_truck.id));
    m_schedules->setEnabled(!schedules.hasError());
    m_schedulesRetry->setVisible(schedules.hasError());
    if (const QList<MaintenanceSchedule>* list = schedules.valueOrNull()) {
        for (const MaintenanceSchedule& schedule : *list) {
            if (schedule.isActive)
                m_schedules->addItem(maintenanceTypeLabel(m_language, schedule.maintenanceType, schedule.customTypeName), schedule.id);
        }
    }
    m_schedules->setCurrentIndex(std::max(0, m_schedules->findData(chosen)));
}

// Locks or frees the form for one call. The flag is what submit and reject test; the disabled
// buttons only show it. The fields stay editable, but the plain texts were read before the lock.
void FleetOperationDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_progress->setVisible(saving);
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

// Passes on every field's result on each attempt, not just the failing ones, so that a corrected
// field loses its old message.
void FleetOperationDialog::showErrors(const FleetOperationErrors& errors)
{
    showMaintenanceFieldError(m_descriptionError, errors.description, m_language);
    showMaintenanceFieldError(m_reasonError, errors.reason, m_language);
    showMaintenanceFieldError(m_costError, errors.cost, m_language);
    showMaintenanceFieldError(m_mileageError, errors.mileage, m_language);
}

// Reads the fields, checks them and makes the one repository call that belongs to the operation.
// Every check that can refuse comes before the form is locked, so an early return never leaves it
// locked.
QCoro::Task<void> FleetOperationDialog::submit()
{
    // Stops a second save from starting while the first still waits for its answer.
    if (m_saving)
        co_return;
    FleetOperationFields fields;
    // Fields that this operation did not build are null and are read as empty text.
    fields.description = m_description ? m_description->toPlainText() : QString();
    fields.reason = m_reason ? m_reason->toPlainText() : QString();
    fields.cost = m_cost ? m_cost->text() : QString();
    fields.mileage = m_mileage ? m_mileage->text() : QString();
    // True for an empty list, so operations without a checklist count as passed here.
    fields.allPassed = std::all_of(m_checklist.begin(), m_checklist.end(), [](QCheckBox* box) { return box->isChecked(); });
    fields.requiresApproval = m_requiresApproval && m_requiresApproval->isChecked();
    const FleetOperationErrors errors = validateFleetOperation(m_operation, fields);
    showErrors(errors);
    if (errors.any())
        co_return;
    const std::optional<UserProfile> profile = m_account.read(currentProfileProvider);
    // The truck must belong to a company, and the signed-in user's profile must name the same one.
    // A profile that has not been read counts as a refusal, and no call is made.
    if (!m_truck.companyId || !profile || profile->companyId != m_truck.companyId) {
        m_error->setText(fleetSharedTexts::unavailable.pick(m_language));
        m_error->show();
        co_return;
    }
    // From the first wait on, the dialog may be gone. This pointer is tested before its members
    // are used again.
    QPointer<FleetOperationDialog> self(this);
    setSaving(true);
    m_error->hide();
    FleetOperationsRepository& repository = m_account.read(fleetOperationsRepositoryProvider);
    QString failure;
    bool failed = false;
    try {
        switch (m_operation) {
        case FleetOperation::availability: {
            const auto state = FleetAvailability(m_availability->currentData().toInt());
            std::optional<Instant> expected;
            // A truck that is available has no expected return. The date may still be set from
            // before the state was switched, as its row was only hidden, so it is left out here.
            if (state != FleetAvailability::available)
                expected = m_expectedReturn;
            auto call = repository.setAvailability(m_truck.id, state, fields.reason, expected);
            co_await std::move(call);
            break;
        }
        case FleetOperation::defect: {
            // The request id comes from m_start, so saving again after a failure repeats the same
            // id rather than naming a new request. The inspection and the plan below do likewise.
            auto call = repository.reportDefect(m_truck.id, m_start.requestId, fields.description,
                m_severity->currentData().toString(), m_documents);
            co_await std::move(call);
            break;
        }
        case FleetOperation::inspection: {
            FleetInspectionChecklist checklist;
            // value() gives null for a box that does not exist, and the check then counts as not
            // passed.
            checklist.brakes = m_checklist.value(0) && m_checklist.value(0)->isChecked();
            checklist.tyres = m_checklist.value(1) && m_checklist.value(1)->isChecked();
            checklist.lights = m_checklist.value(2) && m_checklist.value(2)->isChecked();
            checklist.body = m_checklist.value(3) && m_checklist.value(3)->isChecked();
            auto call = repository.recordInspection(m_truck.id, m_start.requestId, checklist, fields.reason, m_documents);
            co_await std::move(call);
            break;
        }
        case FleetOperation::plan: {
            FleetRepairPlan plan;
            plan.truckId = m_truck.id;
            plan.requestId = m_start.requestId;
            plan.description = fields.description;
            // An empty id is the "none" row, and the field is then left unset instead of being
            // sent as an empty string. The schedule and operator follow the same rule.
            if (const QString id = m_defects->currentData().toString(); !id.isEmpty())
                plan.defectId = id;
            if (const QString id = m_schedules->currentData().toString(); !id.isEmpty())
                plan.scheduleId = id;
            if (const QString id = m_operators->currentData().toString(); !id.isEmpty())
                plan.assignedTo = id;
            plan.serviceProvider = m_provider->text();
            // The estimate is optional: a blank field leaves it unset, which differs from an
            // estimate of 0.
            if (!fields.cost.trimmed().isEmpty())
                plan.estimatedCost = parseDecimalText(fields.cost);
            plan.expectedReturnAt = m_expectedReturn;
            plan.appointmentAt = m_appointment;
            plan.requiresApproval = fields.requiresApproval;
            auto call = repository.planRepairJob(plan);
            co_await std::move(call);
            break;
        }
        case FleetOperation::approve:
        case FleetOperation::start:
        case FleetOperation::complete:
        case FleetOperation::cancel: {
            // These four operations act on an existing job. Throwing inside the try block sends a
            // missing job down the same path as a failed call, so the user sees it in the error
            // line.
            if (!m_job)
                throw std::invalid_argument("No repair job was given");
            if (m_operation == FleetOperation::approve) {
                auto call = repository.approveRepairBudget(m_job->id, fields.reason);
                co_await std::move(call);
            } else if (m_operation == FleetOperation::start) {
                auto call = repository.startRepairJob(m_job->id);
                co_await std::move(call);
            } else if (m_operation == FleetOperation::cancel) {
                auto call = repository.cancelRepairJob(m_job->id, fields.reason);
                co_await std::move(call);
            } else {
                FleetRepairCompletion completion;
                completion.jobId = m_job->id;
                completion.cost = parseDecimalText(fields.cost).value_or(0);
                completion.odometer = parseDecimalText(fields.mileage).value_or(0);
                completion.reason = fields.reason;
                // Only a booked expense brings an invoice id along. For a new one the field stays
                // unset, and the typed cost and mileage stand alone.
                if (m_booked)
                    completion.sourceInvoiceId = m_booked->sourceInvoiceId;
                completion.returnToService = m_returnToService->isChecked();
                auto call = repository.completeRepairJob(completion);
                co_await std::move(call);
            }
            break;
        }
        case FleetOperation::resolve: {
            if (!m_defect)
                throw std::invalid_argument("No defect was given");
            auto call = repository.resolveDefect(m_defect->id, fields.reason);
            co_await std::move(call);
            break;
        }
        }
    } catch (...) {
        // The outcome is only noted here; the widgets are left alone until the check below shows
        // that the dialog still exists.
        failed = true;
        failure = failureText(std::current_exception());
        qDebug().noquote() << u"Fleet operation failed: "_qs + failure;
    }
    if (!self)
        co_return;
    // Unlocks the form in both outcomes, so that after a failure the user can correct the input
    // and save again.
    setSaving(false);
    if (!failed) {
        accept();
        co_return;
    }
    m_error->setText(commonTexts::error.pick(m_language) + u": "_qs + failure);
    m_error->show();
}

// Opens the dialog over `context` and finishes when it closes. The result is not returned: success
// and cancel look the same to the caller.
QCoro::Task<void> showFleetOperationDialog(QWidget* context, ProviderContainer& account, Truck truck,
    FleetOperationsSnapshot snapshot, FleetOperation operation, std::optional<FleetRepairJob> job,
    std::optional<FleetDefect> defect)
{
    if (!context)
        co_return;
    // Held by a QPointer, since the dialog is a child of `context` and deletes itself on closing;
    // the task must not delete it.
    QPointer<FleetOperationDialog> dialog = new FleetOperationDialog(account, std::move(truck), std::move(snapshot), operation,
        std::move(job), std::move(defect), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto waiting = openAndAwait(dialog.data());
    co_await std::move(waiting);
}

} // namespace quorvane
