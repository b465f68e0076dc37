#pragma once

// The workers' lists of the compact and narrow layouts.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/workers/Worker.h"
#endif

#include "people/ui/WorkersListViews.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

class ItemListView;
class WorkerListModel;

class CompactWorkersList : public QWidget {
    Q_OBJECT
public:
    CompactWorkersList(ProviderContainer& account, WorkerRemoval remove, QWidget* parent = nullptr);
    void setWorkers(const QList<Worker>& workers);
    ItemListView* cards() const { return m_cards; }
    // A completed swipe of the worker's card: it leaves the list only when the deletion answered
    // true, else it slides back.
    QCoro::Task<void> swipeToDelete(QString workerId);

signals:
    void editRequested(const Worker& worker);
    void openRequested(const Worker& worker);

private:
    WorkerRemoval m_remove;
    WorkerListModel* m_model;
    ItemListView* m_cards;
};

// The narrow layout's cards under their letters' heads. A tap on a card opens the worker, its
// phone and e-mail lines and actions open those, a long press or the more button shows the
// worker's actions, and a long press on a contact line copies it.
class NarrowWorkersList : public QWidget {
    Q_OBJECT
public:
    NarrowWorkersList(SystemOpener* opener, QWidget* parent = nullptr);
    void setWorkers(const QList<Worker>& workers);
    ItemListView* cards() const { return m_cards; }

signals:
    void openRequested(const Worker& worker);
    // The more button and a long press on the card.
    void actionsRequested(const Worker& worker);

private:
    void tap(const Worker& worker, int area);
    void longPress(const Worker& worker, int area);

    SystemOpener* m_opener;
    WorkerListModel* m_model;
    ItemListView* m_cards;
};

} // namespace quorvane
