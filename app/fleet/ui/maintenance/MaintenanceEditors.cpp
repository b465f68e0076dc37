/*
 * Builds the modal form that records or edits one maintenance service, with a small dialog for
 * adding a replaced part, and hands the result back through a coroutine. The constructor turns
 * either an existing record or the new-record defaults into start values, then fills the widgets
 * from them. The chosen type, the service date and the parts live in members that the handlers
 * change, while the other fields stay in their widgets until save() reads them. save() gathers
 * both into one set of form fields, validates it and accepts the dialog only once a result exists.
 * showMaintenanceRecordDialog() opens the form and waits for that result.
 */
#include "fleet/ui/maintenance/MaintenanceEditors.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/AcceptedResult.h"
#include "core/ui/DateSelection.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateHelpers.h"
#include "core/util/SofiaTime.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/maintenance/MaintenanceEditorsParts.h"
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using maintenanceEditorsParts::editorComboBox;
using maintenanceEditorsParts::editorDialogFrame;
using maintenanceEditorsParts::editorHeading;
using maintenanceEditorsParts::editorLineEdit;


} // namespace

// The language is looked up through `parent`, so the dialog needs a real one. The widgets are
// built before the first showType() and showParts() at the end, because those two use the custom
// name fields, the currency box and the row layout.
MaintenanceRecordEditorDialog::MaintenanceRecordEditorDialog(Truck truck, QList<MaintenanceSchedule> schedules,
    MaintenanceRecordEditorInputs inputs, const Clock& clock, QWidget* parent)
    : QDialog(parent), m_truck(std::move(truck)), m_schedules(std::move(schedules)), m_inputs(std::move(inputs)),
      m_clock(clock), m_language(AppStrings::of(parent).language())
{
    setObjectName(QStringLiteral("maintenanceRecordEditor"));
    // A record in the inputs is the only thing that selects editing; it decides the start values,
    // the options and the title.
    const bool editing = m_inputs.record.has_value();
    MaintenanceRecordEditorStart start;
    if (editing) {
        start = existingMaintenanceRecordStart(*m_inputs.record, m_schedules);
    } else {
        start = newMaintenanceRecordStart(m_truck, m_clock.now(),
            {m_inputs.initialOdometer, m_inputs.seededType, m_inputs.seededCustomName, m_inputs.seededPartName});
        // The new-record start may leave the type open, and full service then stands in. The
        // currency is set to EUR only here, so an edited record keeps the currency of its own
        // start values.
        if (start.serviceKey.isEmpty())
            start.serviceKey = maintenanceServiceKey::fullService.toString();
        start.currency = QStringLiteral("EUR");
    }
    // The record is passed by address and points into m_inputs, a member, so it stays valid for
    // the whole call. A new record passes null.
    m_options = buildMaintenanceTypeOptions(m_language, m_schedules,
        {m_inputs.seededType, m_inputs.seededCustomName, editing ? &*m_inputs.record : nullptr});
    m_key = start.serviceKey;
    // A start key without a matching option would leave the box with no selection, so the first
    // option replaces it. front() relies on the list holding at least one option.
    if (std::none_of(m_options.begin(), m_options.end(), [&](const MaintenanceTypeOption& o) { return o.key == m_key; }))
        m_key = m_options.front().key;
    // The date button shows only a day and the rows only text, so these members hold the real
    // values: the date keeps its time of day, and the parts are what save() sends.
    m_serviceDate = start.serviceDate;
    m_parts = start.parts;

    QVBoxLayout* column = editorDialogFrame(this, (editing ? commonTexts::edit : maintenanceEditorsTexts::recordTitle).pick(m_language), m_language,
        [this] { save(); });
    QLabel* vehicleLine = plainTextLabel(maintenanceEditorsTexts::vehicle.pick(m_language) + m_truck.plateNumber,
        QStringLiteral("maintenanceRecordVehicle"), this);
    vehicleLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    column->addWidget(vehicleLine);

    column->addWidget(editorHeading(fleetSharedTexts::maintenanceType.pick(m_language), this));
    m_type = editorComboBox(QStringLiteral("maintenanceRecordType"), this);
    for (const MaintenanceTypeOption& option : m_options)
        m_type->addItem(option.label, option.key);
    // Chosen by key rather than by label, and before the signal is connected: showType() would
    // otherwise run while the custom name widgets don't exist yet.
    m_type->setCurrentIndex(m_type->findData(m_key));
    column->addWidget(m_type);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_key = m_type->itemData(index).toString();
        showType();
    });
    const maintenanceEditorsParts::CustomNameField customName = maintenanceEditorsParts::addCustomNameField(column,
        QStringLiteral("maintenanceRecordCustomName"), start.customName, m_language, this);
    // Kept as members because showType() shows and hides them, and save() reads the text and sets
    // the error.
    m_customNameLabel = customName.label;
    m_customName = customName.edit;
    m_customNameError = customName.error;

    column->addWidget(plainTextLabel(maintenanceEditorsTexts::serviceDate.pick(m_language), this));
    m_date = variantButton(QStringLiteral("maintenanceRecordDate"), QString(), "outlined", this);
    connect(m_date, &QPushButton::clicked, this, &MaintenanceRecordEditorDialog::pickDate);
    column->addWidget(m_date, 0, Qt::AlignLeft);

    column->addWidget(plainTextLabel(maintenanceEditorsTexts::odometer.pick(m_language), this));
    auto* odometerRow = new QHBoxLayout;
    m_odometer = editorLineEdit(QStringLiteral("maintenanceRecordOdometer"), start.odometerText, this);
    TextInputFormatterValidator::installDigitsOnly(m_odometer);
    odometerRow->addWidget(m_odometer, 1);
    odometerRow->addWidget(plainTextLabel(QStringLiteral("km"), this));
    column->addLayout(odometerRow);
    m_odometerError = errorTextLine(QStringLiteral("maintenanceRecordOdometerError"), this);
    column->addWidget(m_odometerError);

    column->addWidget(plainTextLabel(maintenanceEditorsTexts::cost.pick(m_language), this));
    auto* costRow = new QHBoxLayout;
    m_cost = editorLineEdit(QStringLiteral("maintenanceRecordCost"), start.costText, this);
    TextInputFormatterValidator::install(m_cost, DecimalInputFormatter(2));
    costRow->addWidget(m_cost, 2);
    m_currency = editorComboBox(QStringLiteral("maintenanceRecordCurrency"), this);
    QStringList currencies{QStringLiteral("EUR"), QStringLiteral("BGN"), QStringLiteral("USD")};
    // A record in another currency keeps it unless the user picks one of the three.
    if (!start.currency.isEmpty() && !currencies.contains(start.currency))
        currencies.append(start.currency);
    m_currency->addItems(currencies);
    // Set before the connection below, since showParts() needs m_partRows, which is created
    // further down.
    m_currency->setCurrentText(start.currency);
    costRow->addWidget(m_currency, 1);
    column->addLayout(costRow);
    // Each part line prints the selected currency, so a change redraws the rows. The amounts in
    // m_parts are left as they are, not converted.
    connect(m_currency, &QComboBox::currentTextChanged, this, [this] { showParts(); });

    column->addWidget(plainTextLabel(fleetSharedTexts::serviceProvider.pick(m_language), this));
    m_provider = editorLineEdit(QStringLiteral("maintenanceRecordProvider"), start.serviceProvider, this);
    m_provider->setPlaceholderText(maintenanceEditorsTexts::providerHint.pick(m_language));
    column->addWidget(m_provider);
    column->addWidget(plainTextLabel(commonTexts::notes.pick(m_language), this));
    m_notes = new QPlainTextEdit(start.notes, this);
    m_notes->setObjectName(QStringLiteral("maintenanceRecordNotes"));
    m_notes->setPlaceholderText(maintenanceEditorsTexts::notesHint.pick(m_language));
    // Room for three lines of text plus 16 pixels: a line spacing of 18 gives 18 * 3 + 16 = 70.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(m_notes);

    auto* partsHead = new QHBoxLayout;
    partsHead->addWidget(editorHeading(maintenanceEditorsTexts::partsReplaced.pick(m_language), this), 1);
    QPushButton* addButton = variantButton(QStringLiteral("maintenanceRecordAddPart"), maintenanceEditorsTexts::addPart.pick(m_language), "text", this);
    connect(addButton, &QPushButton::clicked, this, &MaintenanceRecordEditorDialog::addPart);
    partsHead->addWidget(addButton);
    column->addLayout(partsHead);
    m_partRows = new QVBoxLayout;
    column->addLayout(m_partRows);
    column->addStretch(1);

    m_date->setText(formatDateDotted(sofiaCalendarDay(m_serviceDate)));
    showType();
    showParts();
    resize(520, 680);
}

// Shows the custom name only for the custom entry. Text already typed stays in the hidden field,
// so switching to another type and back doesn't lose it. The error is only ever hidden here; the
// next save() decides whether it shows again.
void MaintenanceRecordEditorDialog::showType()
{
    const bool custom = m_key == maintenanceServiceKey::customEntry;
    m_customNameLabel->setVisible(custom);
    m_customName->setVisible(custom);
    if (!custom)
        m_customNameError->hide();
}

// Rebuilds every row from m_parts, which is the source; the rows hold no data of their own. Call
// it after each change to the list or the currency.
void MaintenanceRecordEditorDialog::showParts()
{
    while (QLayoutItem* item = m_partRows->takeAt(0)) {
        // Deleted later, not at once: a click on a row's remove button gets here while that button
        // is still emitting its signal. Deleting the layout item does not delete its widget, so
        // both steps are needed.
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (m_parts.isEmpty()) {
        QLabel* none = plainTextLabel(maintenanceEditorsTexts::noParts.pick(m_language), QStringLiteral("maintenanceRecordNoParts"), this);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
        m_partRows->addWidget(none);
        return;
    }
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("maintenanceRecordPart"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* textColumn = new QVBoxLayout;
        textColumn->addWidget(plainTextLabel(m_parts.at(i).name, QStringLiteral("maintenanceRecordPartName"), row));
        textColumn->addWidget(plainTextLabel(partLine(m_parts.at(i), m_currency->currentText()),
            QStringLiteral("maintenanceRecordPartLine"), row));
        line->addLayout(textColumn, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("maintenanceRecordRemovePart"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        // The index is right only for this build of the rows, which is why each removal redraws
        // them all: after removing index 1 of three parts, the old third part gets a new row with
        // index 1. The bounds check covers a click from an outdated row.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (i < m_parts.size())
                m_parts.removeAt(i);
            showParts();
        });
        line->addWidget(remove);
        m_partRows->addWidget(row);
    }
}

// Lets the user choose a day from the start of 2000 up to today, with both today and the current
// value taken as Sofia calendar days. Cancelling leaves the date alone.
void MaintenanceRecordEditorDialog::pickDate()
{
    startOwnedTask(this, QStringLiteral("maintenanceServiceDate"), [this]() -> QCoro::Task<void> {
        QPointer<MaintenanceRecordEditorDialog> self(this);
        const QDate today = sofiaCalendarDay(m_clock.now());
        QDate current = sofiaCalendarDay(m_serviceDate);
        // A service date later than today would lie outside the picker's range, so the picker
        // opens on today instead. m_serviceDate itself changes only after a pick.
        if (current > today)
            current = today;
        auto picking = showSingleDateDialog(this, current, maintenanceEditorsTexts::serviceDate.pick(m_language), m_clock, QDate(2000, 1, 1), today);
        const std::optional<QDate> picked = co_await std::move(picking);
        // The editor may be destroyed while the picker is open, so `self` is tested before any
        // member is touched.
        if (!self || !picked)
            co_return;
        // The picked day at the same Sofia wall time; a zone-less date keeps being one.
        const Instant wall = Instant::fromDateTime(QDateTime(*picked, sofiaWallDateTime(m_serviceDate).time()));
        // For example, 08:30 UTC on a winter day is 10:30 in Sofia; picking a July day keeps
        // 10:30, which is stored as 07:30 UTC because of summer time.
        m_serviceDate = m_serviceDate.isUtc() ? sofiaWallTimeToUtc(wall) : wall;
        m_date->setText(formatDateDotted(*picked));
    });
}

// Opens the part dialog with the currency selected at that moment and appends its part to m_parts.
// Nothing is written until the whole record is saved.
void MaintenanceRecordEditorDialog::addPart()
{
    startOwnedTask(this, QStringLiteral("maintenanceAddPart"), [this]() -> QCoro::Task<void> {
        QPointer<MaintenanceRecordEditorDialog> self(this);
        QPointer<AddPartDialog> dialog = new AddPartDialog(m_currency->currentText(), m_language, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto waiting = openAndAwait(dialog.data());
        const int code = co_await std::move(waiting);
        // Either dialog can be gone after the wait, the part dialog because it deletes itself on
        // close. Both pointers are therefore tested before the part is read, and a vanished dialog
        // counts as a cancel.
        if (!self || !dialog || code != QDialog::Accepted || !dialog->part())
            co_return;
        m_parts.append(*dialog->part());
        showParts();
    });
}

// Validates before building the result. Both error lines are updated on each attempt, so a
// corrected field doesn't keep its old message. With errors, the dialog stays open and grows to
// fit them.
void MaintenanceRecordEditorDialog::save()
{
    MaintenanceRecordFormFields fields;
    fields.serviceKey = m_key;
    // Passed on even while the field is hidden, so the type key, not this text, tells whether a
    // custom name applies.
    fields.customName = m_customName->text();
    fields.serviceDate = m_serviceDate;
    fields.odometerText = m_odometer->text();
    fields.costText = m_cost->text();
    fields.currency = m_currency->currentText();
    fields.serviceProvider = m_provider->text();
    fields.notes = m_notes->toPlainText();
    fields.parts = m_parts;
    const MaintenanceRecordFormErrors errors = validateMaintenanceRecordForm(fields);
    showMaintenanceFieldError(m_customNameError, errors.customName, m_language);
    showMaintenanceFieldError(m_odometerError, errors.odometer, m_language);
    if (errors.any()) {
        growToShowMessages(m_odometer);
        return;
    }
    // Stored before accept(), so the result is already in place when the accepted dialog reports
    // that it finished. Without a result the dialog stays open.
    m_result = maintenanceRecordFormResult(m_options, fields);
    if (m_result)
        accept();
}

// Asks for a single part and keeps it in m_part, which stays empty until Add succeeds. The
// currency only labels the cost field, for example with " (EUR)"; it is not handed to addedPart().
AddPartDialog::AddPartDialog(const QString& currency, Language language, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addPartDialog"));
    setWindowTitle(maintenanceEditorsTexts::addPart.pick(language));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editorHeading(maintenanceEditorsTexts::addPart.pick(language), this));
    QLineEdit* name = editorLineEdit(QStringLiteral("addPartName"), QString(), this);
    name->setPlaceholderText(maintenanceEditorsTexts::partName.pick(language));
    layout->addWidget(plainTextLabel(maintenanceEditorsTexts::partName.pick(language), this));
    layout->addWidget(name);
    QLineEdit* number = editorLineEdit(QStringLiteral("addPartNumber"), QString(), this);
    layout->addWidget(plainTextLabel(maintenanceEditorsTexts::partNumber.pick(language), this));
    layout->addWidget(number);
    auto* row = new QHBoxLayout;
    auto* quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(plainTextLabel(commonTexts::quantity.pick(language), this));
    QLineEdit* quantity = editorLineEdit(QStringLiteral("addPartQuantity"), QStringLiteral("1"), this);
    TextInputFormatterValidator::installDigitsOnly(quantity);
    quantityColumn->addWidget(quantity);
    row->addLayout(quantityColumn, 1);
    auto* costColumn = new QVBoxLayout;
    costColumn->addWidget(plainTextLabel(maintenanceEditorsTexts::cost.pick(language) + QStringLiteral(" (") + currency + u')', this));
    QLineEdit* cost = editorLineEdit(QStringLiteral("addPartCost"), QString(), this);
    TextInputFormatterValidator::install(cost, DecimalInputFormatter(2));
    costColumn->addWidget(cost);
    row->addLayout(costColumn, 2);
    layout->addLayout(row);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = variantButton(QStringLiteral("addPartCancel"), commonTexts::cancel.pick(language), "text", this);
    QPushButton* add = variantButton(QStringLiteral("addPartAdd"), commonTexts::add.pick(language), "filled", this);
    add->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(add);
    layout->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The fields are local pointers captured by value; they are children of this dialog, which is
    // also the connection's context, so they live as long as the handler can run. Input that
    // yields no part keeps the dialog open.
    connect(add, &QPushButton::clicked, this, [this, name, number, quantity, cost] {
        m_part = addedPart(name->text(), number->text(), quantity->text(), cost->text());
        if (m_part)
            accept();
    });
    resize(420, sizeHint().height());
}

// Opens the editor over `context` and returns the entered record, or nothing when it isn't
// accepted.
QCoro::Task<std::optional<MaintenanceRecordInput>> showMaintenanceRecordDialog(QWidget* context,
    QList<MaintenanceSchedule> schedules, Truck truck, MaintenanceRecordEditorInputs inputs, const Clock& clock)
{
    // Tested first because the constructor takes its language from the parent.
    if (!context)
        co_return std::nullopt;
    QPointer<MaintenanceRecordEditorDialog> dialog =
        new MaintenanceRecordEditorDialog(std::move(truck), std::move(schedules), std::move(inputs), clock, context);
    // The dialog frees itself on closing, so the caller gets the result as a value and never owns
    // the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = acceptedResultOf(dialog.data());
    co_return co_await std::move(asking);
}

} // namespace quorvane
