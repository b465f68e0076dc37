/*
 * Provides two self-contained inputs for a vehicle's technical data: a two-column grid of preset
 * chips and a digits-only text field. Each takes its state in the constructor and reports the
 * user's changes through a callback, without storing the result itself. A new preset or busy state
 * therefore needs a newly built widget.
 */
#include "fleet/ui/VehicleSpecsFields.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleEditorSectionsParts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::bareColumn;
using vehicleEditorSectionsParts::choiceChip;
using vehicleEditorSectionsParts::labelledField;

} // namespace

VehicleProfilePresetChips::VehicleProfilePresetChips(bool trailer, const QString& profileKey, bool busy,
    std::function<void(const QString&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleProfilePresetChips"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    int index = 0;
    for (const VehicleProfileChip& choice : vehicleProfileChips(trailer)) {
        const QString key = QString::fromLatin1(choice.key);
        QPushButton* button = choiceChip(u"vehiclePresetChip_"_qs + key, QString::fromLatin1(choice.label), profileKey == key, this);
        // The lambda holds copies of the constructor's arguments, so each click is judged against
        // the preset that was current when the chips were built.
        connect(button, &QPushButton::clicked, this, [button, chosen, key, profileKey, busy] {
            if (busy || profileKey == key) {
                // A click has already toggled the chip by now, so its mark is put back: on for the
                // current preset, off for another one clicked while busy.
                button->setChecked(profileKey == key); // deselecting does nothing
                return;
            }
            if (chosen)
                chosen(key);
        });
        // Fills row by row: index 0 and 1 go to row 0, index 2 starts row 1.
        layout->addWidget(button, index / 2, index % 2);
        ++index;
    }
}

VehicleNumberField::VehicleNumberField(const QString& objectName, const QString& label, const QString& hint, const QString& text,
    bool busy, std::function<void(const QString&)> edited, QWidget* parent)
    : QWidget(parent)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setText(text);
    field->setEnabled(!busy);
    // textEdited reports only the user's edits, so the setText below does not call this handler
    // again.
    connect(field, &QLineEdit::textEdited, this, [field, edited](const QString& typed) {
        // Typing "12a5" leaves "125". A minus sign, a decimal point and digits of other scripts
        // are dropped as well.
        QString digits;
        for (QChar c : typed) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        }
        // setText moves the cursor to the end, so it runs only when something was removed;
        // otherwise editing in the middle would lose its place.
        if (digits != typed)
            field->setText(digits);
        if (edited)
            edited(digits);
    });
    bareColumn(this)->addWidget(labelledField(label, field, this));
}

} // namespace quorvane
