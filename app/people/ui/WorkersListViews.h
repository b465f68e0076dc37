#pragma once

// The lists of the workers screen: the master pane of the wide layout, the compact list of the
// middle one, the cards of the narrow one, and the search field they share.

#ifndef Q_MOC_RUN
#include "domain/workers/Worker.h"
#include "core/shell/PageContext.h"
#endif

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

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

struct WorkerListActions {
    std::function<void(const Worker&)> select;
    std::function<void(const Worker&)> edit;
    // Answers true only when the worker was deleted.
    std::function<QCoro::Task<bool>(Worker)> remove;
    std::function<void(const Worker&)> open;
};

class WorkersMasterPane : public QFrame {
    Q_OBJECT
public:
    WorkersMasterPane(ProviderContainer& account, WorkerListActions actions, QWidget* parent = nullptr);
    void setWorkers(const QList<Worker>& workers, const std::optional<QString>& selectedId);

private:
    WorkerListActions m_actions;
    QLabel* m_total;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_listLayout;
};

class CompactWorkersList : public QWidget {
    Q_OBJECT
public:
    CompactWorkersList(ProviderContainer& account, WorkerListActions actions, QWidget* parent = nullptr);
    void setWorkers(const QList<Worker>& workers);
    // A completed swipe of the worker's card: it slides out only when the deletion answered true.
    QCoro::Task<void> swipeToDelete(QString workerId);

private:
    WorkerListActions m_actions;
    QList<Worker> m_workers;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_listLayout;
};

// A tile with an icon and, when asked, its label; greyed out and inert without an action.
class WorkerCardAction : public QToolButton {
    Q_OBJECT
public:
    WorkerCardAction(char16_t icon, const QString& label, std::function<void()> action, const QColor& color,
        bool showLabel, QWidget* parent = nullptr);
};

class WorkerCard : public QFrame {
    Q_OBJECT
public:
    WorkerCard(const Worker& worker, SystemOpener* opener, std::function<void()> onTap, std::function<void()> onMore,
        QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onMore;
    bool m_pressed = false;
    bool m_held = false;
};

} // namespace quorvane
