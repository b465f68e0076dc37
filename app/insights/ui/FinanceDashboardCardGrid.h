#pragma once

// The finance dashboard's grid of cards and the banner of the cards the user hid.

#ifndef Q_MOC_RUN
#include "core/shell/AppStrings.h"
#include "insights/finance/FinanceDashboardLayout.h"
#endif

#include "insights/ui/FinanceCardGrid.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class QGridLayout;
class QVBoxLayout;

namespace quorvane {

// "N cards are hidden from the dashboard." with "Restore all" and "Manage".
class HiddenCardsBanner : public QFrame {
    Q_OBJECT
public:
    HiddenCardsBanner(int hiddenCount, std::function<void()> restoreAll, std::function<void()> manage,
        QWidget* parent = nullptr);
};

// The visible cards of the layout in one column, or two from 920 px; the banner over them while
// cards are hidden; a panel when every card is.
class FinanceDashboardCardGrid : public QWidget {
    Q_OBJECT
public:
    FinanceDashboardCardGrid(FinanceDashboardLayoutStore* store, FinanceCardBuilder build, QWidget* parent = nullptr);

    int columns() const { return m_columns; }
    QList<FinanceDashboardCardFrame*> frames() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void arrange();

    QPointer<FinanceDashboardLayoutStore> m_store;
    FinanceCardBuilder m_build;
    int m_columns = 1;
    bool m_pending = false;
    QVBoxLayout* m_column;
    QGridLayout* m_grid = nullptr;
    QPointer<QWidget> m_body;
    QList<QPointer<FinanceDashboardCardFrame>> m_frames;
};

} // namespace quorvane
