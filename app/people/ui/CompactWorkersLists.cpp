/*
 * Builds the workers' lists for two small layouts: rows that can be swiped to delete, and cards
 * grouped by initial. Both fill a WorkerListModel through setWorkers and turn gestures into
 * signals or contact actions, judged by the area that was hit. In the first list a swipe starts a
 * coroutine that asks the injected m_remove, then touches the model or the card only if the widget
 * still exists.
 */
#include "people/ui/CompactWorkersLists.h"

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
#include "people/ui/WorkersListViewsParts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using workersListViewsParts::onWorker;
using workersListViewsParts::workerList;

} // namespace

CompactWorkersList::CompactWorkersList(ProviderContainer& account, WorkerRemoval remove, QWidget* parent)
    : QWidget(parent), m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("compactWorkersList"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new WorkerSearchField(account, this));
    m_model = new WorkerListModel(this);
    m_cards = workerList("compactWorkerCards", m_model, new WorkerRowDelegate(WorkerRowDelegate::Form::compactCard, this), this);
    m_cards->setSwipeFraction(0.5);
    m_cards->setItemGap(4);
    layout->addWidget(m_cards, 1);
    // Any area but edit opens the worker, so an area added to the delegate opens it too until it
    // gets a branch here.
    onWorker(m_cards, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) {
        if (area == WorkerRowDelegate::edit)
            emit editRequested(worker);
        else
            emit openRequested(worker);
    });
    connect(m_cards, &ItemListView::swiped, this, [this](const QModelIndex& index) {
        // The id is read at once and carried by value, because a QModelIndex must not be kept
        // across model changes and the task can outlast this signal.
        const QString id = index.data(WorkerListModel::idRole).toString();
        startOwnedTask(this, QStringLiteral("workerSwipeDelete"), [this, id] { return swipeToDelete(id); });
    });
}

void CompactWorkersList::setWorkers(const QList<Worker>& workers)
{
    m_model->setWorkers(workers);
}

QCoro::Task<void> CompactWorkersList::swipeToDelete(QString workerId)
{
    QPointer<CompactWorkersList> self(this);
    // The lookup goes by id and may find nothing; then the card slides back and m_remove is not
    // asked.
    const Worker* found = m_model->workerAt(m_model->rowOfWorker(workerId));
    if (!found) {
        m_cards->springBack();
        co_return;
    }
    // The worker and the callback are copied into the coroutine's frame: during the wait
    // setWorkers may replace the model's data, and the list may be destroyed together with
    // m_remove.
    const Worker worker = *found;
    auto remove = m_remove;
    const bool deleted = co_await remove(worker);
    if (!self)
        co_return;
    // Removal goes by id again, since rows may have shifted during the wait.
    if (deleted)
        self->m_model->removeWorker(workerId);
    else
        self->m_cards->springBack();
}

NarrowWorkersList::NarrowWorkersList(SystemOpener* opener, QWidget* parent)
    : QWidget(parent), m_opener(opener)
{
    setObjectName(QStringLiteral("narrowWorkersList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new WorkerListModel(this);
    m_cards = workerList("workerCards", m_model, new WorkerCardDelegate(this), this);
    // Room below the last card for the add button.
    m_cards->setItemMargins(QMargins(12, 8, 12, 100));
    m_cards->setItemGap(6);
    m_cards->setLongPress(ItemListView::LongPress::held);
    layout->addWidget(m_cards);
    onWorker(m_cards, &ItemListView::tapped, m_model, this, [this](const Worker& worker, int area) { tap(worker, area); });
    onWorker(m_cards, &ItemListView::longPressed, m_model, this,
             [this](const Worker& worker, int area) { longPress(worker, area); });
}

void NarrowWorkersList::setWorkers(const QList<Worker>& workers)
{
    m_model->setGroups(groupWorkersByInitial(workers));
}

void NarrowWorkersList::tap(const Worker& worker, int area)
{
    switch (area) {
    // A worker without a phone number reaches the opener as an empty string; the e-mail case does
    // the same.
    case WorkerCardDelegate::phoneLine:
    case WorkerCardDelegate::call:
        openPhoneDialer(m_opener, worker.phone.value_or(QString()));
        break;
    case WorkerCardDelegate::emailLine:
    case WorkerCardDelegate::email:
        openEmailComposer(m_opener, worker.email.value_or(QString()));
        break;
    case WorkerCardDelegate::more:
        emit actionsRequested(worker);
        break;
    // Needs its own case: without it the tap would fall to the default and open the worker.
    case WorkerCardDelegate::inertAction:
        break;
    default:
        emit openRequested(worker);
        break;
    }
}

void NarrowWorkersList::longPress(const Worker& worker, int area)
{
    switch (area) {
    case WorkerCardDelegate::phoneLine:
        copyContactValue(this, worker.phone.value_or(QString()));
        break;
    case WorkerCardDelegate::emailLine:
        copyContactValue(this, worker.email.value_or(QString()));
        break;
    case ItemDelegate::body:
    case WorkerCardDelegate::name:
        emit actionsRequested(worker);
        break;
    // Long presses on the call, email and more areas end here and do nothing, unlike in tap(),
    // whose default opens the worker.
    default:
        break;
    }
}

} // namespace quorvane
