/*
 * Asks for one of four time types with a radio button and an example line for each. A click
 * updates the current selection at once, but it becomes the result only when the dialog is
 * accepted. The awaitable function below wraps the dialog and gives the type, or nothing if it was
 * not accepted.
 */
#include "domain/ui/TimeTypeChooserDialog.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvane {

// Without an initial type the dialog starts on `fixed`, so Select gives a type even if no tile was
// clicked.
TimeTypeChooserDialog::TimeTypeChooserDialog(std::optional<ActivityTimeType> initialType, QWidget* parent)
    : QDialog(parent), m_selection(initialType.value_or(ActivityTimeType::fixed))
{
    setObjectName(u"time-type-chooser"_qs);
    setModal(true);
    const AppStrings& strings = AppStrings::of(parent);
    setWindowTitle(strings(TextPair{"Select time type", "Изберете тип час"}));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    semibold = scaledBy(semibold, 1.2);
    title->setFont(semibold);
    column->addWidget(title);
    m_group = new QButtonGroup(this);
    // This list sets both the tiles offered and their order on screen. An enumerator left out of
    // it gets no tile.
    for (ActivityTimeType type :
        {ActivityTimeType::fixed, ActivityTimeType::slot, ActivityTimeType::none, ActivityTimeType::deadline}) {
        auto* tile = new QRadioButton(enumLabel(type, strings.language()), this);
        tile->setObjectName(u"time-type-"_qs + storedValue(type));
        tile->setChecked(type == m_selection);
        // The enum value is the button's id and is cast back on a click. Qt replaces an id of -1
        // with one of its own, so no enumerator may have that value.
        m_group->addButton(tile, int(type));
        column->addWidget(tile);
        auto* example = new QLabel(strings(activityTimeTypeHint(type)), this);
        example->setContentsMargins(26, 0, 0, 6);
        example->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
        column->addWidget(example);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { m_selection = static_cast<ActivityTimeType>(id); });
    addDialogFooter(this, column, u"time-type-cancel"_qs, strings(TextPair{"Cancel", "Отказ"}), u"time-type-select"_qs,
        strings(TextPair{"Select", "Избери"}));
    // Connected in the constructor, so it runs before handlers attached later, which can already
    // read result().
    connect(this, &QDialog::accepted, this, [this] { m_result = m_selection; });
}

QCoro::Task<std::optional<ActivityTimeType>> showTimeTypePicker(QWidget* context, std::optional<ActivityTimeType> current)
{
    if (!context)
        co_return std::nullopt;
    auto* dialog = new TimeTypeChooserDialog(current, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when Select is pressed: the dialog may be gone by the time the wait ends.
    auto chosen = std::make_shared<std::optional<ActivityTimeType>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->selection(); });
    const int code = co_await openAndAwait(dialog);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace quorvane
