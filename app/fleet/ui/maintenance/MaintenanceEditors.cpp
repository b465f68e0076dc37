#include "fleet/ui/maintenance/MaintenanceEditors.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateHelpers.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"
#include "core/ui/FontSizes.h"

#include <QCheckBox>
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
namespace maintenanceEditorsTexts {
constexpr TextPair recordTitle{"Record Maintenance", "Запис на поддръжка"};
constexpr TextPair editTitle{"Edit", "Редактирай"};
constexpr TextPair vehicle{"Vehicle: ", "Превозно средство: "};
constexpr TextPair maintenanceType{"Maintenance Type", "Вид поддръжка"};
constexpr TextPair customTypeName{"Custom Type Name", "Име на персонализиран тип"};
constexpr TextPair customTypeHint{"e.g., Tire Rotation, Brake Check", "напр. смяна на гуми, проверка на спирачки"};
constexpr TextPair serviceDate{"Service Date", "Дата на обслужване"};
constexpr TextPair odometer{"Odometer at Service (km)", "Километраж при обслужване (км)"};
constexpr TextPair cost{"Cost", "Цена"};
constexpr TextPair provider{"Service Provider", "Доставчик на услуга"};
constexpr TextPair providerHint{"e.g., AutoService GmbH", "напр. АвтоСервиз ЕООД"};
constexpr TextPair notes{"Notes", "Бележки"};
constexpr TextPair notesHint{"Additional details...", "Допълнителни детайли..."};
constexpr TextPair partsReplaced{"Parts Replaced", "Сменени части"};
constexpr TextPair addPart{"Add Part", "Добави част"};
constexpr TextPair noParts{"No parts added", "Няма добавени части"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair save{"Save", "Запази"};
constexpr TextPair partName{"Part Name", "Име на част"};
constexpr TextPair partNumber{"Part Number (optional)", "Номер на част (незадължително)"};
constexpr TextPair quantity{"Quantity", "Количество"};
constexpr TextPair add{"Add", "Добави"};
constexpr TextPair addSchedule{"Add Maintenance Schedule", "Добави график"};
constexpr TextPair editSchedule{"Edit Maintenance Schedule", "Редактирай график"};
constexpr TextPair reminders{"Enable reminders for this task", "Включи напомняния за тази задача"};
constexpr TextPair intervals{"Service Intervals", "Сервизни интервали"};
constexpr TextPair intervalKm{"Interval (km)", "Интервал (км)"};
constexpr TextPair intervalKmHelp{"How many km between each service", "Км между сервизите"};
constexpr TextPair intervalDays{"Interval (days)", "Интервал (дни)"};
constexpr TextPair intervalDaysHelp{"How many days between each service (optional)", "Дни между сервизите (по избор)"};
constexpr TextPair days{"days", "Дни"};
constexpr TextPair optionalDetails{"Optional Details", "Доп. данни"};
constexpr TextPair estimatedCost{"Estimated Cost", "Прогн. цена"};
} // namespace maintenanceEditorsTexts

namespace editorTexts = maintenanceEditorsTexts;

QLineEdit* editorLineEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* editorHeading(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The dialog's frame: a title row, a scrolling column for the fields and the Cancel / Save
// footer whose Save runs `save`.
QVBoxLayout* editorDialogFrame(QDialog* dialog, const QString& title, Language language, std::function<void()> save)
{
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    QLabel* titleLabel = plainTextLabel(title, QStringLiteral("maintenanceDialogTitle"), dialog);
    QFont font = titleLabel->font();
    font.setBold(true);
    font = scaledBy(font, 1.25);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = variantButton(QStringLiteral("maintenanceDialogCancel"), editorTexts::cancel.pick(language), "text", dialog);
    QPushButton* accept = variantButton(QStringLiteral("maintenanceDialogSave"), editorTexts::save.pick(language), "filled", dialog);
    accept->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(accept);
    layout->addLayout(footer);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, dialog, std::move(save));
    return column;
}

QComboBox* editorComboBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

MaintenanceRecordEditorDialog::MaintenanceRecordEditorDialog(Truck truck, QList<MaintenanceSchedule> schedules,
    MaintenanceRecordEditorInputs inputs, const Clock& clock, QWidget* parent)
    : QDialog(parent), m_truck(std::move(truck)), m_schedules(std::move(schedules)), m_inputs(std::move(inputs)),
      m_clock(clock), m_language(AppStrings::of(parent).language())
{
    setObjectName(QStringLiteral("maintenanceRecordEditor"));
    const bool editing = m_inputs.record.has_value();
    MaintenanceRecordEditorStart start;
    if (editing) {
        start = existingMaintenanceRecordStart(*m_inputs.record, m_schedules);
    } else {
        start = newMaintenanceRecordStart(m_truck, m_clock.now(),
            {m_inputs.initialOdometer, m_inputs.seededType, m_inputs.seededCustomName, m_inputs.seededPartName});
        if (start.serviceKey.isEmpty())
            start.serviceKey = maintenanceServiceKey::fullService.toString();
        start.currency = QStringLiteral("EUR");
    }
    m_options = buildMaintenanceTypeOptions(m_language, m_schedules,
        {m_inputs.seededType, m_inputs.seededCustomName, editing ? &*m_inputs.record : nullptr});
    m_key = start.serviceKey;
    if (std::none_of(m_options.begin(), m_options.end(), [&](const MaintenanceTypeOption& o) { return o.key == m_key; }))
        m_key = m_options.front().key;
    m_serviceDate = start.serviceDate;
    m_parts = start.parts;

    QVBoxLayout* column = editorDialogFrame(this, (editing ? editorTexts::editTitle : editorTexts::recordTitle).pick(m_language), m_language,
        [this] { save(); });
    QLabel* vehicleLine = plainTextLabel(editorTexts::vehicle.pick(m_language) + m_truck.plateNumber,
        QStringLiteral("maintenanceRecordVehicle"), this);
    vehicleLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    column->addWidget(vehicleLine);

    column->addWidget(editorHeading(editorTexts::maintenanceType.pick(m_language), this));
    m_type = editorComboBox(QStringLiteral("maintenanceRecordType"), this);
    for (const MaintenanceTypeOption& option : m_options)
        m_type->addItem(option.label, option.key);
    m_type->setCurrentIndex(m_type->findData(m_key));
    column->addWidget(m_type);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_key = m_type->itemData(index).toString();
        showType();
    });
    m_customNameLabel = plainTextLabel(editorTexts::customTypeName.pick(m_language), this);
    column->addWidget(m_customNameLabel);
    m_customName = editorLineEdit(QStringLiteral("maintenanceRecordCustomName"), start.customName, this);
    m_customName->setPlaceholderText(editorTexts::customTypeHint.pick(m_language));
    column->addWidget(m_customName);
    m_customNameError = maintenanceFieldError(QStringLiteral("maintenanceRecordCustomNameError"), this);
    column->addWidget(m_customNameError);

    column->addWidget(plainTextLabel(editorTexts::serviceDate.pick(m_language), this));
    m_date = variantButton(QStringLiteral("maintenanceRecordDate"), QString(), "outlined", this);
    connect(m_date, &QPushButton::clicked, this, &MaintenanceRecordEditorDialog::pickDate);
    column->addWidget(m_date, 0, Qt::AlignLeft);

    column->addWidget(plainTextLabel(editorTexts::odometer.pick(m_language), this));
    auto* odometerRow = new QHBoxLayout;
    m_odometer = editorLineEdit(QStringLiteral("maintenanceRecordOdometer"), start.odometerText, this);
    TextInputFormatterValidator::installDigitsOnly(m_odometer);
    odometerRow->addWidget(m_odometer, 1);
    odometerRow->addWidget(plainTextLabel(QStringLiteral("km"), this));
    column->addLayout(odometerRow);
    m_odometerError = maintenanceFieldError(QStringLiteral("maintenanceRecordOdometerError"), this);
    column->addWidget(m_odometerError);

    column->addWidget(plainTextLabel(editorTexts::cost.pick(m_language), this));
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
    m_currency->setCurrentText(start.currency);
    costRow->addWidget(m_currency, 1);
    column->addLayout(costRow);
    connect(m_currency, &QComboBox::currentTextChanged, this, [this] { showParts(); });

    column->addWidget(plainTextLabel(editorTexts::provider.pick(m_language), this));
    m_provider = editorLineEdit(QStringLiteral("maintenanceRecordProvider"), start.serviceProvider, this);
    m_provider->setPlaceholderText(editorTexts::providerHint.pick(m_language));
    column->addWidget(m_provider);
    column->addWidget(plainTextLabel(editorTexts::notes.pick(m_language), this));
    m_notes = new QPlainTextEdit(start.notes, this);
    m_notes->setObjectName(QStringLiteral("maintenanceRecordNotes"));
    m_notes->setPlaceholderText(editorTexts::notesHint.pick(m_language));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(m_notes);

    auto* partsHead = new QHBoxLayout;
    partsHead->addWidget(editorHeading(editorTexts::partsReplaced.pick(m_language), this), 1);
    QPushButton* addButton = variantButton(QStringLiteral("maintenanceRecordAddPart"), editorTexts::addPart.pick(m_language), "text", this);
    connect(addButton, &QPushButton::clicked, this, &MaintenanceRecordEditorDialog::addPart);
    partsHead->addWidget(addButton);
    column->addLayout(partsHead);
    m_partRows = new QVBoxLayout;
    column->addLayout(m_partRows);
    column->addStretch(1);

    m_date->setText(formatDateDotted(m_serviceDate.toDateTime().toLocalTime().date()));
    showType();
    showParts();
    resize(520, 680);
}

void MaintenanceRecordEditorDialog::showType()
{
    const bool custom = m_key == maintenanceServiceKey::customEntry;
    m_customNameLabel->setVisible(custom);
    m_customName->setVisible(custom);
    if (!custom)
        m_customNameError->hide();
}

void MaintenanceRecordEditorDialog::showParts()
{
    while (QLayoutItem* item = m_partRows->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    if (m_parts.isEmpty()) {
        QLabel* none = plainTextLabel(editorTexts::noParts.pick(m_language), QStringLiteral("maintenanceRecordNoParts"), this);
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
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (i < m_parts.size())
                m_parts.removeAt(i);
            showParts();
        });
        line->addWidget(remove);
        m_partRows->addWidget(row);
    }
}

void MaintenanceRecordEditorDialog::pickDate()
{
    startOwnedTask(this, QStringLiteral("maintenanceServiceDate"), [this]() -> QCoro::Task<void> {
        QPointer<MaintenanceRecordEditorDialog> self(this);
        const QDate today = m_clock.now().toDateTime().toLocalTime().date();
        QDate current = m_serviceDate.toDateTime().toLocalTime().date();
        if (current > today)
            current = today;
        auto picking = showSingleDateDialog(this, current, editorTexts::serviceDate.pick(m_language), m_clock, QDate(2000, 1, 1), today);
        const std::optional<QDate> picked = co_await std::move(picking);
        if (!self || !picked)
            co_return;
        const QTime time = m_serviceDate.toDateTime().toLocalTime().time();
        m_serviceDate = Instant::fromDateTime(QDateTime(*picked, time));
        m_date->setText(formatDateDotted(*picked));
    });
}

void MaintenanceRecordEditorDialog::addPart()
{
    startOwnedTask(this, QStringLiteral("maintenanceAddPart"), [this]() -> QCoro::Task<void> {
        QPointer<MaintenanceRecordEditorDialog> self(this);
        QPointer<AddPartDialog> dialog = new AddPartDialog(m_currency->currentText(), m_language, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto waiting = openAndAwait(dialog.data());
        const int code = co_await std::move(waiting);
        if (!self || !dialog || code != QDialog::Accepted || !dialog->part())
            co_return;
        m_parts.append(*dialog->part());
        showParts();
    });
}

void MaintenanceRecordEditorDialog::save()
{
    MaintenanceRecordFormFields fields;
    fields.serviceKey = m_key;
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
    m_result = maintenanceRecordFormResult(m_options, fields);
    if (m_result)
        accept();
}

AddPartDialog::AddPartDialog(const QString& currency, Language language, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addPartDialog"));
    setWindowTitle(editorTexts::addPart.pick(language));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editorHeading(editorTexts::addPart.pick(language), this));
    QLineEdit* name = editorLineEdit(QStringLiteral("addPartName"), QString(), this);
    name->setPlaceholderText(editorTexts::partName.pick(language));
    layout->addWidget(plainTextLabel(editorTexts::partName.pick(language), this));
    layout->addWidget(name);
    QLineEdit* number = editorLineEdit(QStringLiteral("addPartNumber"), QString(), this);
    layout->addWidget(plainTextLabel(editorTexts::partNumber.pick(language), this));
    layout->addWidget(number);
    auto* row = new QHBoxLayout;
    auto* quantityColumn = new QVBoxLayout;
    quantityColumn->addWidget(plainTextLabel(editorTexts::quantity.pick(language), this));
    QLineEdit* quantity = editorLineEdit(QStringLiteral("addPartQuantity"), QStringLiteral("1"), this);
    TextInputFormatterValidator::installDigitsOnly(quantity);
    quantityColumn->addWidget(quantity);
    row->addLayout(quantityColumn, 1);
    auto* costColumn = new QVBoxLayout;
    costColumn->addWidget(plainTextLabel(editorTexts::cost.pick(language) + QStringLiteral(" (") + currency + u')', this));
    QLineEdit* cost = editorLineEdit(QStringLiteral("addPartCost"), QString(), this);
    TextInputFormatterValidator::install(cost, DecimalInputFormatter(2));
    costColumn->addWidget(cost);
    row->addLayout(costColumn, 2);
    layout->addLayout(row);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = variantButton(QStringLiteral("addPartCancel"), editorTexts::cancel.pick(language), "text", this);
    QPushButton* add = variantButton(QStringLiteral("addPartAdd"), editorTexts::add.pick(language), "filled", this);
    add->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(add);
    layout->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this, name, number, quantity, cost] {
        m_part = addedPart(name->text(), number->text(), quantity->text(), cost->text());
        if (m_part)
            accept();
    });
    resize(420, sizeHint().height());
}

QCoro::Task<std::optional<MaintenanceRecordInput>> showMaintenanceRecordDialog(QWidget* context,
    QList<MaintenanceSchedule> schedules, Truck truck, MaintenanceRecordEditorInputs inputs, const Clock& clock)
{
    if (!context)
        co_return std::nullopt;
    QPointer<MaintenanceRecordEditorDialog> dialog =
        new MaintenanceRecordEditorDialog(std::move(truck), std::move(schedules), std::move(inputs), clock, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto waiting = openAndAwait(dialog.data());
    const int code = co_await std::move(waiting);
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    std::optional<MaintenanceRecordInput> result = dialog->result();
    co_return result;
}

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
    QVBoxLayout* column = editorDialogFrame(this, (schedule ? editorTexts::editSchedule : editorTexts::addSchedule).pick(m_language),
        m_language, [this] { save(); });

    column->addWidget(editorHeading(editorTexts::maintenanceType.pick(m_language), this));
    m_typeBox = editorComboBox(QStringLiteral("maintenanceScheduleType"), this);
    for (MaintenanceType type : m_types)
        m_typeBox->addItem(maintenanceTypeLabel(m_language, type), int(type));
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(m_type)));
    column->addWidget(m_typeBox);
    m_remindersBox = new QCheckBox(editorTexts::reminders.pick(m_language), this);
    m_remindersBox->setObjectName(QStringLiteral("maintenanceScheduleReminders"));
    column->addWidget(m_remindersBox);
    connect(m_remindersBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_type != MaintenanceType::fullService)
            m_reminders = on;
    });
    m_customNameLabel = plainTextLabel(editorTexts::customTypeName.pick(m_language), this);
    column->addWidget(m_customNameLabel);
    m_customName = editorLineEdit(QStringLiteral("maintenanceScheduleCustomName"), start.customName, this);
    m_customName->setPlaceholderText(editorTexts::customTypeHint.pick(m_language));
    column->addWidget(m_customName);
    m_customNameError = maintenanceFieldError(QStringLiteral("maintenanceScheduleCustomNameError"), this);
    column->addWidget(m_customNameError);

    column->addWidget(editorHeading(editorTexts::intervals.pick(m_language), this));
    const auto field = [&](const char* name, const TextPair& label, const TextPair& help, const QString& suffix,
                           const QString& text, QLabel*& error) {
        column->addWidget(plainTextLabel(label.pick(m_language), this));
        auto* row = new QHBoxLayout;
        QLineEdit* edit = editorLineEdit(QString::fromLatin1(name), text, this);
        edit->setPlaceholderText(help.pick(m_language));
        TextInputFormatterValidator::installDigitsOnly(edit);
        row->addWidget(edit, 1);
        row->addWidget(plainTextLabel(suffix, this));
        column->addLayout(row);
        error = maintenanceFieldError(QString::fromLatin1(name) + u"Error"_qs, this);
        column->addWidget(error);
        return edit;
    };
    m_km = field("maintenanceScheduleKm", editorTexts::intervalKm, editorTexts::intervalKmHelp, QStringLiteral("km"), start.intervalKmText,
        m_kmError);
    m_days = field("maintenanceScheduleDays", editorTexts::intervalDays, editorTexts::intervalDaysHelp, editorTexts::days.pick(m_language),
        start.intervalDaysText, m_daysError);
    column->addWidget(editorHeading(editorTexts::optionalDetails.pick(m_language), this));
    column->addWidget(plainTextLabel(editorTexts::estimatedCost.pick(m_language), this));
    auto* costRow = new QHBoxLayout;
    costRow->addWidget(plainTextLabel(QStringLiteral("€ "), this));
    m_cost = editorLineEdit(QStringLiteral("maintenanceScheduleCost"), start.estimatedCostText, this);
    TextInputFormatterValidator::install(m_cost, DecimalInputFormatter(2));
    costRow->addWidget(m_cost, 1);
    column->addLayout(costRow);
    column->addWidget(plainTextLabel(editorTexts::notes.pick(m_language), this));
    m_notes = new QPlainTextEdit(start.notes, this);
    m_notes->setObjectName(QStringLiteral("maintenanceScheduleNotes"));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(m_notes);
    column->addStretch(1);
    connect(m_typeBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { chooseType(MaintenanceType(m_typeBox->itemData(index).toInt())); });
    showReminders();
    resize(500, 640);
}

void MaintenanceScheduleEditorDialog::chooseType(MaintenanceType type)
{
    m_type = type;
    m_km->setText(QString::number(maintenanceTypeDefaults(type).intervalKm));
    m_days->setText(QString::number(maintenanceTypeDefaults(type).intervalDays));
    showReminders();
}

void MaintenanceScheduleEditorDialog::showReminders()
{
    const bool full = m_type == MaintenanceType::fullService;
    const QSignalBlocker blocker(m_remindersBox);
    m_remindersBox->setChecked(full || m_reminders);
    m_remindersBox->setEnabled(!full);
    const bool custom = m_type == MaintenanceType::custom;
    m_customNameLabel->setVisible(custom);
    m_customName->setVisible(custom);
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
    showMaintenanceFieldError(m_customNameError, errors.customName, m_language);
    showMaintenanceFieldError(m_kmError, errors.intervalKm, m_language);
    showMaintenanceFieldError(m_daysError, errors.intervalDays, m_language);
    if (errors.any()) {
        growToShowMessages(m_km);
        return;
    }
    m_result = maintenanceScheduleFormResult(fields);
    if (m_result)
        accept();
}

QCoro::Task<std::optional<MaintenanceScheduleChanges>> showMaintenanceScheduleEditor(QWidget* context,
    MaintenanceType initialType, std::optional<MaintenanceSchedule> schedule)
{
    if (!context)
        co_return std::nullopt;
    QPointer<MaintenanceScheduleEditorDialog> dialog =
        new MaintenanceScheduleEditorDialog(std::move(schedule), initialType, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto waiting = openAndAwait(dialog.data());
    const int code = co_await std::move(waiting);
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    std::optional<MaintenanceScheduleChanges> result = dialog->result();
    co_return result;
}

} // namespace quorvane
