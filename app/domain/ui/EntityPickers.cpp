/*
 * Filters trucks by a search text and runs a modal dialog in which the user ticks any number of
 * them. The ticks live in a shared set of truck ids, not in the list widget: each handler changes
 * that set and then has the rows rebuilt from it. Ids hidden by the current search therefore keep
 * their state. The coroutine waits for the dialog to close and returns the set on Apply, or
 * nothing otherwise.
 */
#include "domain/ui/EntityPickers.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvane {


QList<Truck> visibleTrucks(const QList<Truck>& trucks, const QString& search)
{
    if (search.isEmpty())
        return trucks;
    const QString q = search.toLower();
    QList<Truck> out;
    for (const Truck& truck : trucks) {
        // An absent make or model never matches. The search "12A" becomes "12a" and finds the
        // plate "CA12AB", compared as "ca12ab".
        const auto matches = [&](const std::optional<QString>& v) { return v && v->toLower().contains(q); };
        if (truck.plateNumber.toLower().contains(q) || matches(truck.make) || matches(truck.model))
            out << truck;
    }
    return out;
}

// The list and the set are taken by value because the coroutine suspends while the dialog is open,
// and references could outlive the caller's objects.
QCoro::Task<std::optional<QSet<QString>>> showTruckMultiPickerDialog(QWidget* context, QList<Truck> trucks,
                                                                     QSet<QString> selected)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("truckMultiPickerDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(strings(commonTexts::selectTrucks), dialog);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    auto* search = new QLineEdit(dialog);
    search->setObjectName(QStringLiteral("truckPickerSearch"));
    search->setPlaceholderText(strings(commonTexts::searchTrucks));
    search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    layout->addWidget(search);
    auto* row = new QHBoxLayout;
    auto* all = variantButton(QStringLiteral("truckPickerSelectAll"), strings(commonTexts::selectAll), "text", dialog);
    all->setIcon(materialIconOf(materialIcon::selectAll, theme.scheme.primary, 18));
    auto* clear = variantButton(QStringLiteral("truckPickerClear"), strings(commonTexts::clearSelection), "text", dialog);
    clear->setIcon(materialIconOf(materialIcon::clearAll, theme.scheme.primary, 18));
    row->addWidget(all);
    row->addStretch(1);
    row->addWidget(clear);
    layout->addLayout(row);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("truckPickerList"));
    list->setFixedSize(350, 400);
    auto* empty = new QLabel(strings(commonTexts::noTrucksFound), dialog);
    empty->setObjectName(QStringLiteral("truckPickerEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(list);
    layout->addWidget(empty);
    auto selection = std::make_shared<QSet<QString>>(selected);
    // True while the rows are rebuilt, so that the itemChanged handler can tell the code's own
    // changes from the user's.
    auto filling = std::make_shared<bool>(false);
    // Copies the trucks and the theme into the lambda but shares the selection and the flag
    // through their pointers, so all handlers work on one set.
    const auto refresh = [=] {
        *filling = true;
        list->clear();
        const QList<Truck> shown = visibleTrucks(trucks, search->text());
        for (const Truck& truck : shown) {
            QStringList makeModel;
            // Blank parts are skipped, so a truck with only a model gets no leading space on its
            // second line.
            for (const auto& part : {truck.make, truck.model}) {
                if (part && !part->isEmpty())
                    makeModel << *part;
            }
            auto* item = new QListWidgetItem(truck.plateNumber + u'\n' + makeModel.join(u' '), list);
            item->setData(Qt::UserRole, truck.id);
            // Without the selectable flag a row can be ticked but not highlighted.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            const bool on = selection->contains(truck.id);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            item->setIcon(materialIconOf(materialIcon::localShipping, on ? theme.scheme.primary : theme.scheme.outline, 22));
        }
        list->setVisible(!shown.isEmpty());
        empty->setVisible(shown.isEmpty());
        *filling = false;
    };
    QObject::connect(search, &QLineEdit::textChanged, dialog, refresh);
    QObject::connect(all, &QPushButton::clicked, dialog, [=] {
        // Takes all trucks, not just those the search shows. Clearing first drops ids that belong
        // to no truck in the list.
        selection->clear();
        for (const Truck& truck : trucks)
            selection->insert(truck.id);
        refresh();
    });
    QObject::connect(clear, &QPushButton::clicked, dialog, [=] {
        selection->clear();
        refresh();
    });
    QObject::connect(list, &QListWidget::itemChanged, dialog, [=](QListWidgetItem* item) {
        // Setting the id of a new row already emits itemChanged, with the row still unticked.
        // Without this check the handler would remove that id from the selection before the
        // rebuild reads it.
        if (*filling)
            return;
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            selection->insert(id);
        else
            selection->remove(id);
        // The rebuild deletes every item, including the one now emitting this signal, so it waits
        // for the event loop.
        QTimer::singleShot(0, dialog, refresh); // the icon colour follows the tick
    });
    addDialogFooter(dialog, layout, QStringLiteral("truckPickerCancel"), strings(commonTexts::cancel),
                    QStringLiteral("truckPickerApply"), strings(commonTexts::apply));
    refresh();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // The dialog deletes itself on close; the shared pointer keeps the set alive until here.
    co_return *selection;
}

} // namespace quorvane
