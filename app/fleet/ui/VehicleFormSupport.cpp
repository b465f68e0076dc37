/*
 * Holds what the vehicle forms share: filled choice boxes, the operator type-ahead, the save and
 * the way out. The choice lists pair a shown text with the value a form stores, and
 * `vehicleChoiceBox` turns such a list into a box. The operator box is set up on its first fill
 * and only refilled after that, so its completer, clear button, loading bar and error line persist
 * while its items change. A save runs as a coroutine through the account's truck actions, and
 * leaving either answers the opener or returns to the fleet list.
 */
#include "fleet/ui/VehicleFormSupport.h"

#include "core/shell/AppRouter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/VehicleFormOptions.h"
#include "people/api/PeopleProviders.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QProgressBar>

namespace quorvane {

QComboBox* vehicleChoiceBox(const QString& objectName, const QList<VehicleChoice>& choices, const QVariant& current,
    QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    for (const VehicleChoice& choice : choices)
        box->addItem(choice.text, choice.value);
    // `findData` gives -1 for a value that no choice has, and `max` turns that into the first
    // entry. Without a valid `current` the search is skipped, and with no choices at all nothing
    // is selected.
    box->setCurrentIndex(std::max(0, current.isValid() ? box->findData(current) : 0));
    return box;
}

QList<VehicleChoice> vehicleYearChoices(const QString& hint, ProviderContainer* account)
{
    QList<VehicleChoice> choices{{hint, QVariant()}};
    // Without an account there is no source for the years, so the box offers the hint alone.
    if (!account)
        return choices;
    for (int year : account->read(vehicleYearOptionsProvider))
        choices.append({QString::number(year), year});
    return choices;
}

QList<VehicleChoice> emissionClassChoices()
{
    QList<VehicleChoice> choices;
    // The number in the text is one above the stored value: the enumerator 0 reads "Euro 1" and is
    // stored as 0.
    for (EmissionClass value : enumValues<EmissionClass>())
        choices.append({QStringLiteral("Euro ") + QString::number(int(value) + 1), int(value)});
    return choices;
}

QList<VehicleChoice> axleCountChoices(const QString& suffix)
{
    QList<VehicleChoice> choices;
    // The text counts from two while the stored value counts from zero: the enumerator 3 reads "5"
    // plus the suffix and is stored as 3.
    for (AxleCount value : enumValues<AxleCount>())
        choices.append({QString::number(int(value) + 2) + suffix, int(value)});
    return choices;
}

namespace {

constexpr TextPair kOperatorHint{"Type to search operators...", "Въведете за търсене на оператори..."};

// Set up once per box: the type-ahead, its clear button and the load's bar and error line.
void prepareOperatorField(QComboBox* box)
{
    // `fillOperatorChoices` comes through here on every refill; without this mark each one would
    // add another completer, bar, error label and text connection.
    if (box->property("operatorPicker").toBool())
        return;
    box->setProperty("operatorPicker", true);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Works on the box's own model, so a refill of the items also renews the suggestions.
    auto* completer = new QCompleter(box->model(), box);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->popup()->setMaximumHeight(200);
    completer->popup()->setMaximumWidth(400);
    completer->popup()->setObjectName(u"vehicleOperatorOptions"_qs);
    box->setCompleter(completer);
    QLineEdit* input = box->lineEdit();
    input->setObjectName(u"vehicleOperatorInput"_qs);
    input->setClearButtonEnabled(true);
    // The clear button empties the field: that is the choice of no operator.
    QObject::connect(input, &QLineEdit::textChanged, box, [box](const QString& text) {
        // Only a selected worker sits above index 0, so an empty text at "Unassigned" or with
        // nothing selected reports nothing. This also ends the recursion when the text is emptied
        // again below.
        if (text.isEmpty() && box->isEnabled() && box->currentIndex() > 0) {
            box->setCurrentIndex(0);
            // Selecting index 0 writes "Unassigned" into the field; emptying it lets the
            // placeholder show instead.
            box->setEditText(QString());
            // `setCurrentIndex` does not emit `activated`, which is the signal for a user's
            // choice, so it is sent by hand.
            emit box->activated(0);
        }
    });
    auto* bar = new QProgressBar(box);
    bar->setObjectName(u"vehicleOperatorLoading"_qs);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->hide();
    auto* error = new QLabel(box);
    error->setObjectName(u"vehicleOperatorError"_qs);
    error->setTextFormat(Qt::PlainText);
    error->setAutoFillBackground(true);
    error->hide();
}

} // namespace

void retranslateOperatorChoices(QComboBox* box)
{
    const AppStrings& strings = AppStrings::of(box);
    if (box->count() > 0)
        box->setItemText(0, strings(commonTexts::unassigned));
    if (box->lineEdit())
        box->lineEdit()->setPlaceholderText(strings(kOperatorHint));
}

void fillOperatorChoices(QComboBox* box, ProviderContainer& account, const std::optional<QString>& selectedId,
    const std::optional<QString>& selectedName)
{
    Q_UNUSED(selectedName);
    prepareOperatorField(box);
    const AppStrings& strings = AppStrings::of(box);
    const AsyncValue<QList<Worker>>& state = account.read(workersStreamProvider);
    const QList<Worker>* workers = state.valueOrNull();
    // Has to be read before `clear`, which empties the field. With an item selected the text
    // counts as that item's name and is not carried over.
    const QString typed = box->currentIndex() < 0 ? box->currentText() : QString();
    box->clear();
    box->addItem(strings(commonTexts::unassigned), QString());
    box->setItemData(0, QColor(0x9E, 0x9E, 0x9E), Qt::ForegroundRole);
    int selected = -1;
    if (workers) {
        for (const Worker& worker : *workers) {
            box->addItem(worker.name, worker.id);
            // The new item is the last one, so its index is the count less one: for the second
            // worker, after "Unassigned" and the first, that is 3 - 1 = 2.
            if (selectedId && worker.id == *selectedId)
                selected = box->count() - 1;
        }
    }
    box->lineEdit()->setPlaceholderText(strings(kOperatorHint));
    // Needed for -1 as well: adding the first item to an empty box selects it, which would show
    // "Unassigned" for a vehicle without a matching worker.
    box->setCurrentIndex(selected);
    // A text already typed stays when the workers change.
    box->setEditText(selected >= 0 ? box->itemText(selected) : typed);
    auto* bar = box->findChild<QProgressBar*>(u"vehicleOperatorLoading"_qs);
    auto* error = box->findChild<QLabel*>(u"vehicleOperatorError"_qs);
    bar->setGeometry(0, box->height() - 3, box->width(), 3);
    bar->setVisible(state.isLoading());
    error->setVisible(state.hasError());
    if (state.hasError()) {
        error->setText(strings(commonTexts::workersFailed) + failureText(state.error()));
        error->setGeometry(box->rect());
        // The label covers the whole box and has to lie above its line edit to be seen.
        error->raise();
    }
}

// `id` and `values` are taken by value and so live in the coroutine across its suspension, while
// the account is only referenced and must stay alive until the task ends. The presence of `id`
// alone decides between update and create; its text is not looked at.
QCoro::Task<TruckState> storeVehicle(ProviderContainer& account, std::optional<QString> id, VehicleValues values)
{
    TruckActionsController& actions = account.read(truckActionsControllerProvider);
    if (id) {
        auto task = actions.update(*id, std::move(values));
        co_return co_await std::move(task);
    }
    auto task = actions.create(std::move(values));
    co_return co_await std::move(task);
}

void leaveVehicleForm(QWidget* form, AppRouter* router, const VehicleFormOptions& options, const std::optional<Truck>& saved,
    const QString& message)
{
    // The answer goes out before `pop`, since a page destroyed first would report none and that
    // report would be the one that counts. `message` is not shown on this path.
    if (options.returnsResult) {
        if (options.onResult)
            options.onResult(saved);
        if (router)
            router->pop();
        return;
    }
    // Shown before the navigation, while the form is still there to name its window.
    if (!message.isEmpty())
        showSnackMessage(form->window(), message);
    if (router)
        router->go(QStringLiteral("/transport/fleet"));
}

} // namespace quorvane
