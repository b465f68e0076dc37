#pragma once

// The chip of one connected GPS account with its enable/disable menu. It holds no state of its own:
// its owner passes the account operation in.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QColor>
#include <QList>
#include <QPushButton>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct AppTheme;

// The colour of a connected account of `provider` in `theme`: RangeGPS blue, the others green,
// lighter in the dark theme.
QColor gpsAccountChipColor(GpsProvider provider, const AppTheme& theme);

// A pill with the provider's icon (paused while disabled) and the account's label, cut at 100 px.
// A click (unless its owner takes clicks for itself) or a right click offers "Disable" or
// "Enable"; the choice goes to on enabled changed, and a failure, while the chip is shown, says so
// for 4 seconds.
class GpsAccountChip : public QPushButton {
    Q_OBJECT
public:
    using EnabledChanged = std::function<QCoro::Task<void>(bool enabled)>;

    GpsAccountChip(GpsAccount account, EnabledChanged onEnabledChanged, QWidget* parent = nullptr);

    // The enable menu at `globalPosition`, then the change chosen there.
    void openMenu(const QPoint& globalPosition);
    // Off: a click only emits clicked (for the owner's own action); a right click still offers
    // the menu.
    void setClickOpensMenu(bool on) { m_clickOpensMenu = on; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QCoro::Task<void> change(bool enabled);

    GpsAccount m_account;
    EnabledChanged m_onEnabledChanged;
    bool m_refreshing = false;
    bool m_clickOpensMenu = true;
};

// The accounts entry of the GPS dashboard's header: the chip of the first account (at most 180 px
// wide, its enable menu on a right click changing that account) and, with more accounts, a pill
// with "+" and their number. A click anywhere on it, the account chip too, asks for the accounts
// dialog.
class GpsAccountsChip : public QPushButton {
    Q_OBJECT
public:
    using SetEnabled = std::function<QCoro::Task<void>(QString accountId, bool enabled)>;

    GpsAccountsChip(QList<GpsAccount> accounts, SetEnabled setEnabled, QWidget* parent = nullptr);

    const QList<GpsAccount>& accounts() const { return m_accounts; }
    // As large as the chip and the pill it holds.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QList<GpsAccount> m_accounts;
};

} // namespace quorvane
