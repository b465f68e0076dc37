/*
 * Shows one form for adding or changing a maintenance schedule and hands the accepted input back
 * to a waiting coroutine. The form opens with the values of a given schedule, or with those of a
 * type when there is none, and holds the intervals and the cost as text until saving. Choosing
 * another type refills the two intervals and adjusts the reminder box and the custom name field.
 * Saving validates the whole form, and only input that passes closes the dialog with a result.
 */
#include "fleet/ui/maintenance/MaintenanceScheduleEditor.h"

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
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/maintenance/MaintenanceEditorsParts.h"
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using maintenanceEditorsParts::editorComboBox;
using maintenanceEditorsParts::editorDialogFrame;
using maintenanceEditorsParts::editorHeading;
using maintenanceEditorsParts::editorLineEdit;

} // namespace

// The language is read once from the parent's strings, so the texts do not change while the dialog
// is open. The initial type counts only when no schedule is given.
MaintenanceScheduleEditorDialog::MaintenanceScheduleEditorDialog(std::optional<MaintenanceSchedule> schedule,
    MaintenanceType initialType, QWidget* parent)
    : QDialog(parent), m_language(AppStrings::of(parent).language())
{
    setObjectName(QStringLiteral("maintenanceScheduleEditor"));
    const MaintenanceScheduleEditorStart start =
        schedule ? existingMaintenanceScheduleStart(*schedule) : newMaintenanceScheduleStart(initialType);
    m_type = start.type;
    m_reminders = start.remindersEnabled;
    m_types = maintenanceScheduleTypeChoices(schedule ? std::optional(schedule->maintenanceType) : std::nullopt);
    // The save callback captures just the dialog, so it can be handed over before the fields
    // exist; it reads them when it runs.
    QVBoxLayout* column = editorDialogFrame(this, (schedule ? maintenanceEditorsTexts::editSchedule : maintenanceEditorsTexts::addSchedule).pick(m_language),
        m_language, [this] { save(); });

    column->addWidget(editorHeading(fleetSharedTexts::maintenanceType.pick(m_language), this));
    m_typeBox = editorComboBox(QStringLiteral("maintenanceScheduleType"), this);
    // The type is stored as an int in the item data, which lets findData() locate the start type
    // and lets the change handler turn the picked item back into a type whatever the order or the
    // label.
    for (MaintenanceType type : m_types)
        m_typeBox->addItem(maintenanceTypeLabel(m_language, type), int(type));
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(m_type)));
    column->addWidget(m_typeBox);
    m_remindersBox = new QCheckBox(maintenanceEditorsTexts::reminders.pick(m_language), this);
    m_remindersBox->setObjectName(QStringLiteral("maintenanceScheduleReminders"));
    column->addWidget(m_remindersBox);
    // Full service is skipped because its tick is forced by showReminders() and is not the user's
    // choice.
    connect(m_remindersBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_type != MaintenanceType::fullService)
            m_reminders = on;
    });
    const maintenanceEditorsParts::CustomNameField customName = maintenanceEditorsParts::addCustomNameField(column,
        QStringLiteral("maintenanceScheduleCustomName"), start.customName, m_language, this);
    m_customNameLabel = customName.label;
    m_customName = customName.edit;
    m_customNameError = customName.error;

    column->addWidget(editorHeading(maintenanceEditorsTexts::intervals.pick(m_language), this));
    // Builds one interval row with its unit and its message line. The message label goes out
    // through the reference, so each call fills a different member, and its object name is the
    // field's plus "Error": maintenanceScheduleKm gives maintenanceScheduleKmError.
    const auto field = [&](const char* name, const TextPair& label, const TextPair& help, const QString& suffix,
                           const QString& text, QLabel*& error) {
        column->addWidget(plainTextLabel(label.pick(m_language), this));
        auto* row = new QHBoxLayout;
        QLineEdit* edit = editorLineEdit(QString::fromLatin1(name), text, this);
        // The help is a placeholder, so it can be seen only while the field is empty.
        edit->setPlaceholderText(help.pick(m_language));
        TextInputFormatterValidator::installDigitsOnly(edit);
        row->addWidget(edit, 1);
        row->addWidget(plainTextLabel(suffix, this));
        column->addLayout(row);
        error = errorTextLine(QString::fromLatin1(name) + u"Error"_qs, this);
        column->addWidget(error);
        return edit;
    };
    m_km = field("maintenanceScheduleKm", maintenanceEditorsTexts::intervalKm, maintenanceEditorsTexts::intervalKmHelp, QStringLiteral("km"), start.intervalKmText,
        m_kmError);
    m_days = field("maintenanceScheduleDays", maintenanceEditorsTexts::intervalDays, maintenanceEditorsTexts::intervalDaysHelp, commonTexts::days.pick(m_language),
        start.intervalDaysText, m_daysError);
    column->addWidget(editorHeading(maintenanceEditorsTexts::optionalDetails.pick(m_language), this));
    column->addWidget(plainTextLabel(fleetSharedTexts::estimatedCost.pick(m_language), this));
    auto* costRow = new QHBoxLayout;
    costRow->addWidget(plainTextLabel(QStringLiteral("€ "), this));
    m_cost = editorLineEdit(QStringLiteral("maintenanceScheduleCost"), start.estimatedCostText, this);
    TextInputFormatterValidator::install(m_cost, DecimalInputFormatter(2));
    costRow->addWidget(m_cost, 1);
    column->addLayout(costRow);
    column->addWidget(plainTextLabel(commonTexts::notes.pick(m_language), this));
    m_notes = new QPlainTextEdit(start.notes, this);
    m_notes->setObjectName(QStringLiteral("maintenanceScheduleNotes"));
    // Room for about two lines plus 16 pixels for the frame and margins: a line spacing of 15
    // gives 46 pixels. Longer notes scroll.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(m_notes);
    column->addStretch(1);
    // Connected only after the start type is selected and the interval fields exist. An earlier
    // connection would run chooseType() on the initial selection, while m_km and m_days are still
    // null, and the intervals of an existing schedule would give way to the type's defaults.
    connect(m_typeBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { chooseType(MaintenanceType(m_typeBox->itemData(index).toInt())); });
    // The initial selection did not go through chooseType(), so the state that depends on the type
    // is applied here, once all the widgets it touches are there.
    showReminders();
    resize(500, 640);
}

// Overwrites both intervals, typed ones too, with the defaults of the new type; the custom name,
// cost and notes stay. m_type has to be set first because showReminders() reads it.
void MaintenanceScheduleEditorDialog::chooseType(MaintenanceType type)
{
    m_type = type;
    m_km->setText(QString::number(maintenanceTypeDefaults(type).intervalKm));
    m_days->setText(QString::number(maintenanceTypeDefaults(type).intervalDays));
    showReminders();
}

// Full service shows the box ticked and locked but leaves m_reminders alone. If the user unticks
// it for another type, goes to full service and then back, the box is ticked and disabled in
// between and unticked again afterwards.
void MaintenanceScheduleEditorDialog::showReminders()
{
    const bool full = m_type == MaintenanceType::fullService;
    // Keeps the setChecked() below from reaching the toggled handler, so that m_reminders changes
    // only when the user clicks.
    const QSignalBlocker blocker(m_remindersBox);
    m_remindersBox->setChecked(full || m_reminders);
    m_remindersBox->setEnabled(!full);
    const bool custom = m_type == MaintenanceType::custom;
    m_customNameLabel->setVisible(custom);
    m_customName->setVisible(custom);
    // A message left by an earlier save would otherwise stay under a field that is now hidden.
    if (!custom)
        m_customNameError->hide();
}

void MaintenanceScheduleEditorDialog::save()
{
    MaintenanceScheduleFormFields fields;
    fields.type = m_type;
    fields.remindersEnabled = m_reminders;
    fields.customName = m_customName->text();
    fields.intervalKmText = m_km->text();
    fields.intervalDaysText = m_days->text();
    fields.estimatedCostText = m_cost->text();
    fields.notes = m_notes->toPlainText();
    const MaintenanceScheduleFormErrors errors = validateMaintenanceScheduleForm(fields);
    // The three messages are updated before the early return, so one attempt can show several
    // errors together.
    showMaintenanceFieldError(m_customNameError, errors.customName, m_language);
    showMaintenanceFieldError(m_kmError, errors.intervalKm, m_language);
    showMaintenanceFieldError(m_daysError, errors.intervalDays, m_language);
    if (errors.any()) {
        growToShowMessages(m_km);
        return;
    }
    // The result is stored before accept(), since whoever waits for the dialog may read it as soon
    // as that signals. Without a result the dialog stays open.
    m_result = maintenanceScheduleFormResult(fields);
    if (m_result)
        accept();
}

// The context is used only until the first suspension, to parent the dialog, and the schedule is
// taken by value so that the coroutine owns it.
QCoro::Task<std::optional<MaintenanceScheduleChanges>> showMaintenanceScheduleEditor(QWidget* context,
    MaintenanceType initialType, std::optional<MaintenanceSchedule> schedule)
{
    if (!context)
        co_return std::nullopt;
    QPointer<MaintenanceScheduleEditorDialog> dialog =
        new MaintenanceScheduleEditorDialog(std::move(schedule), initialType, context);
    // Qt deletes the dialog after it closes; nothing here does, so the pointer must not be used
    // beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = acceptedResultOf(dialog.data());
    co_return co_await std::move(asking);
}

} // namespace quorvane
