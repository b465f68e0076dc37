#pragma once

// What the WorkersListViews files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerCardDelegate.h"
#include "people/ui/WorkerListModel.h"
#include "people/ui/WorkerRowDelegate.h"
#include "people/ui/WorkerViewPieces.h"
#include "people/ui/WorkersListViews.h"

namespace quorvane {

namespace workersListViewsParts {

inline ItemListView* workerList(const char* objectName, WorkerListModel* model, ItemDelegate* delegate, QWidget* parent)
{
    auto* view = new ItemListView(parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    return view;
}

// Hands the worker of a tapped or long-pressed row, with the area, to `handle`; a group's head
// has none.
template<typename Handle>
void onWorker(ItemListView* list, void (ItemListView::*signal)(const QModelIndex&, int), WorkerListModel* model,
              QObject* context, Handle handle)
{
    QObject::connect(list, signal, context, [model, handle](const QModelIndex& index, int area) {
        if (const Worker* found = model->workerAt(index.row()))
            handle(Worker(*found), area);
    });
}

} // namespace workersListViewsParts

} // namespace quorvane
