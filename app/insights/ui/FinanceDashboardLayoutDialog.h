#pragma once

// The dialog that chooses and orders the finance dashboard's cards, and the button that opens it.

#ifndef Q_MOC_RUN
#include "core/shell/AppStrings.h"
#include "insights/finance/FinanceDashboardLayout.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// "Finance dashboard layout": every card in catalogue order with its switch and, where it has
// them, its view mode; it follows the layout while open.
class FinanceDashboardLayoutDialog : public QDialog {
    Q_OBJECT
public:
    FinanceDashboardLayoutDialog(FinanceDashboardLayoutStore* store, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleFill();
    void fill();

    QPointer<FinanceDashboardLayoutStore> m_store;
    bool m_pending = false;
    QVBoxLayout* m_rows;
    QLabel* m_title;
    QPushButton* m_reset;
    QPushButton* m_close;
};

// Opens the layout dialog over `context`; it closes with the page.
void openFinanceDashboardLayoutDialog(QWidget* context, FinanceDashboardLayoutStore* store);

// The header's tune button, "Customize dashboard": opens the layout dialog.
QToolButton* customizeDashboardButton(FinanceDashboardLayoutStore* store, QWidget* parent = nullptr);

} // namespace quorvane
