/*
 * Builds the make search and the year dropdown of the vehicle editor. Both are filled once, in
 * their constructors, from the values passed in, and keep no state of their own beyond their child
 * widgets. A user's choice goes out through the `chosen` callback, and the owner is the one to
 * store it.
 */
#include "fleet/ui/VehicleMakeAndYearFields.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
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

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringListModel>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::bareColumn;
using vehicleEditorSectionsParts::labelledField;

} // namespace

// The text shown comes from the list when `makeKey` is found there. Without a key, the stored name
// is used, in the list's spelling if one matches in any letter case. A key that the list does not
// hold leaves the field empty, whatever `makeName` says.
VehicleMakeSearchField::VehicleMakeSearchField(const QList<VehicleMakeOption>& makes, const std::optional<QString>& makeKey,
    const std::optional<QString>& makeName, bool busy,
    std::function<void(const std::optional<QString>&, const std::optional<QString>&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleMakeSearchField"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QString text;
    for (const VehicleMakeOption& make : makes) {
        if (makeKey && make.key == *makeKey)
            text = make.name;
    }
    if (text.isEmpty() && !makeKey && makeName) {
        text = *makeName;
        for (const VehicleMakeOption& make : makes) {
            if (make.name.compare(*makeName, Qt::CaseInsensitive) == 0)
                text = make.name;
        }
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("vehicleMakeField"));
    field->setPlaceholderText(strings(fleetTexts::makeSearchHint));
    field->setClearButtonEnabled(true);
    field->addAction(materialIconOf(materialIcon::directionsCar, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    // Set before `textChanged` is connected, so filling the field is not taken for an edit.
    field->setText(text);
    QStringList names;
    for (const VehicleMakeOption& make : makes)
        names.append(make.name);
    auto* completer = new QCompleter(new QStringListModel(names, field), field);
    completer->setObjectName(QStringLiteral("vehicleMakeCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setMaxVisibleItems(6);
    field->setCompleter(completer);
    // Completing yields only a name, so the key is looked up again in a copy of the list; of two
    // makes with the same name the first is reported. Text typed without picking a suggestion
    // never gets here.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [chosen, makes, busy](const QString& name) {
        if (busy || !chosen)
            return;
        for (const VehicleMakeOption& make : makes) {
            if (make.name == name) {
                chosen(make.key, make.name);
                return;
            }
        }
    });
    // Fixed at construction: a field built without a make has nothing to give up, so emptying it
    // reports nothing.
    const bool held = makeKey || makeName;
    connect(field, &QLineEdit::textChanged, this, [chosen, held](const QString& now) {
        // The clear button (or the text deleted): no make any more.
        if (now.isEmpty() && held && chosen)
            chosen(std::nullopt, std::nullopt);
    });
    bareColumn(this)->addWidget(labelledField(strings(fleetTexts::makeOrBrand) + u" *"_qs, field, this));
}

VehicleYearDropdown::VehicleYearDropdown(ProviderContainer* account, std::optional<qint64> year, bool busy,
    std::function<void(std::optional<qint64>)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleYearDropdown"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    // No current value is passed, so the box starts on the hint; the stored year is selected
    // further down, once it is certain to be among the items.
    auto* box = vehicleChoiceBox(u"vehicleYearField"_qs, vehicleYearChoices(strings(fleetTexts::yearHint), account), {}, this);
    // A stored year outside the offered range stays offered as itself.
    if (year && box->findData(int(*year)) < 0)
        box->addItem(QString::number(*year), int(*year));
    // For a stored 1985 with years offered down to 1990, the search above gives -1, "1985" is
    // added at the end and is found here. Without a year the hint at index 0 stays selected.
    box->setCurrentIndex(year ? box->findData(int(*year)) : 0);
    box->setEnabled(!busy);
    // `activated` fires for the user's choice only, so the selection made above reports nothing.
    // The hint carries an invalid value and is reported as no year.
    connect(box, &QComboBox::activated, this, [box, chosen] {
        const QVariant value = box->currentData();
        if (chosen)
            chosen(value.isValid() ? std::optional<qint64>(value.toInt()) : std::nullopt);
    });
    bareColumn(this)->addWidget(labelledField(strings(commonTexts::year), box, this));
}

} // namespace quorvane
