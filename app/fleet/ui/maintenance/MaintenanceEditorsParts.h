/*
 * Supplies the building blocks the maintenance editors are assembled from: bilingual texts, inputs
 * with object names, and the dialog frame. A dialog calls editorDialogFrame() first and gets back
 * the column inside the scroll area, to which it then adds its fields. The widgets are created
 * with a Qt parent that deletes them, so the raw pointers handed back are borrowed and must not
 * outlive that parent. Nothing here checks input or closes a dialog on Save; that is left to the
 * `save` callback.
 */
#pragma once

// What the MaintenanceEditors files share: their texts and small helpers.

#include "core/format/DecimalInputFormatter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateHelpers.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/maintenance/MaintenanceEditors.h"
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace maintenanceEditorsTexts {
// Each pair holds the English text first and the Bulgarian second; pick(language) chooses between
// them, so swapping the order would swap the languages.
inline constexpr TextPair recordTitle{"Record Maintenance", "Запис на поддръжка"};
// The blank at the end belongs to both texts, so a value appended to them needs no separator of
// its own.
inline constexpr TextPair vehicle{"Vehicle: ", "Превозно средство: "};
inline constexpr TextPair customTypeName{"Custom Type Name", "Име на персонализиран тип"};
inline constexpr TextPair customTypeHint{"e.g., Tire Rotation, Brake Check", "напр. смяна на гуми, проверка на спирачки"};
inline constexpr TextPair serviceDate{"Service Date", "Дата на обслужване"};
inline constexpr TextPair odometer{"Odometer at Service (km)", "Километраж при обслужване (км)"};
inline constexpr TextPair cost{"Cost", "Цена"};
inline constexpr TextPair providerHint{"e.g., AutoService GmbH", "напр. АвтоСервиз ЕООД"};
inline constexpr TextPair notesHint{"Additional details...", "Допълнителни детайли..."};
inline constexpr TextPair partsReplaced{"Parts Replaced", "Сменени части"};
inline constexpr TextPair addPart{"Add Part", "Добави част"};
inline constexpr TextPair noParts{"No parts added", "Няма добавени части"};
inline constexpr TextPair partName{"Part Name", "Име на част"};
inline constexpr TextPair partNumber{"Part Number (optional)", "Номер на част (незадължително)"};
inline constexpr TextPair addSchedule{"Add Maintenance Schedule", "Добави график"};
inline constexpr TextPair editSchedule{"Edit Maintenance Schedule", "Редактирай график"};
inline constexpr TextPair reminders{"Enable reminders for this task", "Включи напомняния за тази задача"};
inline constexpr TextPair intervals{"Service Intervals", "Сервизни интервали"};
inline constexpr TextPair intervalKm{"Interval (km)", "Интервал (км)"};
inline constexpr TextPair intervalKmHelp{"How many km between each service", "Км между сервизите"};
inline constexpr TextPair intervalDays{"Interval (days)", "Интервал (дни)"};
inline constexpr TextPair intervalDaysHelp{"How many days between each service (optional)", "Дни между сервизите (по избор)"};
inline constexpr TextPair optionalDetails{"Optional Details", "Доп. данни"};
} // namespace maintenanceEditorsTexts

namespace maintenanceEditorsParts {

// The object name is how the field can be found again with findChild(), so it should be unique
// within its dialog.
inline QLineEdit* editorLineEdit(const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

// The custom type's name of both editors, under their type picker: its label, the field (named
// `name`, starting at `text`) with its hint, and the field's error line (`name` + "Error").
struct CustomNameField {
    // Borrowed pointers: the parent widget owns all three, and they are null only until
    // addCustomNameField() has filled them.
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
};

// Adds label, field and error line to the end of the column in that order, so the place of the
// call among the other fields decides where the group appears. The three pointers go back together
// because a dialog has to show or hide them as a group when the type changes.
inline CustomNameField addCustomNameField(QVBoxLayout* column, const QString& name, const QString& text, Language language,
    QWidget* parent)
{
    CustomNameField field;
    field.label = plainTextLabel(maintenanceEditorsTexts::customTypeName.pick(language), parent);
    column->addWidget(field.label);
    field.edit = editorLineEdit(name, text, parent);
    // A placeholder is seen only while the field is empty and is never part of text(), so the hint
    // cannot be saved as a name.
    field.edit->setPlaceholderText(maintenanceEditorsTexts::customTypeHint.pick(language));
    column->addWidget(field.edit);
    field.error = errorTextLine(name + QStringLiteral("Error"), parent);
    column->addWidget(field.error);
    return field;
}

// font() gives the label's current font, so a copy is changed and set back; size and family stay
// as they were and only the weight differs.
inline QLabel* editorHeading(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The dialog's frame: a title row, a scrolling column for the fields and the Cancel / Save
// footer whose Save runs `save`.
inline QVBoxLayout* editorDialogFrame(QDialog* dialog, const QString& title, Language language, std::function<void()> save)
{
    dialog->setWindowTitle(title);
    // Passing the dialog installs this as its layout. A widget takes only one, so call this once
    // per dialog and before any other layout is set.
    auto* layout = new QVBoxLayout(dialog);
    QLabel* titleLabel = plainTextLabel(title, QStringLiteral("maintenanceDialogTitle"), dialog);
    QFont font = titleLabel->font();
    font.setBold(true);
    font = scaledBy(font, 1.25);
    titleLabel->setFont(font);
    layout->addWidget(titleLabel);
    auto* scroll = new QScrollArea(dialog);
    // Lets the content follow the width of the scroll area; otherwise it would keep its own size
    // and the fields would not stretch with the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The layout is in place before setWidget(), as QScrollArea requires; fields added to the
    // column afterwards still resize the content.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    scroll->setWidget(content);
    // The stretch gives all spare height to the scroll area, so the title and the buttons stay in
    // view however many fields there are.
    layout->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = variantButton(QStringLiteral("maintenanceDialogCancel"), commonTexts::cancel.pick(language), "text", dialog);
    QPushButton* accept = variantButton(QStringLiteral("maintenanceDialogSave"), commonTexts::save.pick(language), "filled", dialog);
    // Makes Enter in a line edit press Save.
    accept->setDefault(true);
    footer->addWidget(cancel);
    footer->addWidget(accept);
    layout->addLayout(footer);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Save only runs the callback and does not accept the dialog, so a form with errors can stay
    // open; the callback itself has to close it. It must not be empty, as calling an empty
    // std::function throws.
    QObject::connect(accept, &QPushButton::clicked, dialog, std::move(save));
    return column;
}

// The box starts empty with index -1. Adding the first item moves the index to 0 and emits
// currentIndexChanged, so fill the box before connecting to that signal if the handler should see
// only the user's choices.
inline QComboBox* editorComboBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

} // namespace maintenanceEditorsParts

} // namespace quorvane
