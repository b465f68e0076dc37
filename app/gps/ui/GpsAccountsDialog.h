#pragma once

// The connected GPS provider accounts of the company and user: one row per account with
// enable/disable, disconnect and "Forget saved account", "Disconnect all" in the header's menu
// and "Add GPS". The dialog does no account work itself: every action is a callback of its
// opener. Disconnect, forget, disconnect all and add close the dialog first; enable/disable runs
// in the row while the dialog stays open.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class GpsLiveController;

// One account: its enabled flag as the row shows it, changed only after the update succeeded.
// Every enable/disable (button or context menu) goes through setEnabled: one update at a time,
// a failure keeps the old flag and shows the reconnect text under the row.
class GpsAccountRow : public QFrame {
    Q_OBJECT
public:
    using SetEnabled = std::function<QCoro::Task<void>(bool enabled)>;

    GpsAccountRow(GpsAccount account, std::function<void()> onDisconnect, std::function<void()> onForget,
        SetEnabled onSetEnabled, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_error; }
    // The update of the enabled flag; nothing while one runs.
    void setEnabledTo(bool enabled);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A press held for 500 ms opens the same menu as a right click.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    // The enable/disable popup at `globalPosition`, and the update it chose; nothing without a
    // switch or while an update runs.
    void openToggleMenu(const QPoint& globalPosition);

    GpsAccount m_account;
    SetEnabled m_setEnabled;
    bool m_enabled;
    bool m_busy = false;
    bool m_restyling = false;
    QString m_error;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_disabledTag = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_disconnect = nullptr;
    QToolButton* m_more = nullptr;
    QTimer* m_hold = nullptr;
    QPoint m_holdAt;
};

// The entry of the toggle popup at `globalPosition`: the negation of `enabled`, none when dismissed.
std::optional<bool> showGpsAccountToggleMenu(QWidget* parent, bool enabled, const QPoint& globalPosition);

// What the accounts dialog's actions do; its opener gives them.
class GpsAccountActions {
public:
    virtual ~GpsAccountActions() = default;
    virtual QCoro::Task<void> disconnectAccount(QString accountId) = 0;
    virtual QCoro::Task<void> forgetAccount(QString accountId) = 0;
    virtual QCoro::Task<void> disconnectAll() = 0;
    virtual QCoro::Task<void> addConnection() = 0;
    // False: the rows offer no enable/disable at all.
    virtual bool offersSwitches() const = 0;
    virtual QCoro::Task<void> setAccountEnabled(QString accountId, bool enabled) = 0;
};

class GpsAccountsDialog : public QDialog {
    Q_OBJECT
public:
    // `actions` outlives the dialog.
    GpsAccountsDialog(QList<GpsAccount> accounts, GpsAccountActions& actions, QWidget* parent = nullptr);

    // The action chosen that closed the dialog, run by the opener once it closed.
    const std::function<QCoro::Task<void>()>& closingAction() const { return m_closingAction; }

protected:
    void changeEvent(QEvent* event) override;
    // Narrower than 460 the header stacks the title block above a full-width "Add GPS".
    void resizeEvent(QResizeEvent* event) override;

private:
    void closeThen(std::function<QCoro::Task<void>()> action);
    void retranslate();
    void applyHeaderWidth();

    QList<GpsAccount> m_accounts;
    GpsAccountActions& m_actions;
    std::function<QCoro::Task<void>()> m_closingAction;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_empty = nullptr;
    QToolButton* m_more = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_close = nullptr;
    QBoxLayout* m_header = nullptr;
    QVBoxLayout* m_outer = nullptr;
};

// Shows the dialog over `controller`'s enabled and then disabled accounts; disconnect, forget and
// disconnect all run on the controller after the dialog closed (a failure goes to the error
// reporter), then `afterLeave` (with whether no account is left) when `context` is still shown.
// `onAdd` opens the add-connection dialog. `withSwitches` offers enable/disable.
QCoro::Task<void> showGpsAccountsDialog(QWidget* context, GpsLiveController& controller, bool withSwitches,
    std::function<QCoro::Task<void>()> onAdd, std::function<void(bool noAccountLeft, bool disconnectedAll)> afterLeave);

} // namespace quorvane
