#pragma once

// The lists of the workers screen: the master pane of the wide layout, the compact list of the
// middle one, the letter-grouped cards of the narrow one, and the search field they share. Each
// list is a WorkerListModel drawn by its delegate.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/workers/Worker.h"
#endif

#include <QFrame>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace quorvane {

class ItemListView;
class ProviderSubscription;
class WorkerListModel;

// Always shows the shared search text and writes every edit, untrimmed, back to it.
class WorkerSearchField : public QLineEdit {
    Q_OBJECT
public:
    WorkerSearchField(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkerSearchField() override;

private:
    void follow();

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// Deletes a worker after asking; answers true only when the worker was deleted.
using WorkerRemoval = std::function<QCoro::Task<bool>(Worker)>;

class WorkersMasterPane : public QFrame {
    Q_OBJECT
public:
    WorkersMasterPane(ProviderContainer& account, WorkerRemoval remove, QWidget* parent = nullptr);
    void setWorkers(const QList<Worker>& workers, const std::optional<QString>& selectedId);
    ItemListView* rows() const { return m_rows; }

signals:
    void selectRequested(const Worker& worker);
    void editRequested(const Worker& worker);

private:
    WorkerRemoval m_remove;
    QLabel* m_total;
    WorkerListModel* m_model;
    ItemListView* m_rows;
};

} // namespace quorvane
