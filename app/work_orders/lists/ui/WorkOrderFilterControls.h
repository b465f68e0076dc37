#pragma once

// The small controls the work-order filter sheet is made of: the invoice choice, a row per
// multi-value filter, a From / To pair of dates and an outlined action button. They hold no
// state: each shows what it is given and reports changes through its actions.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/views/WorkOrderFilterSheetRules.h"
#endif

#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceStatusFilterChips : public QWidget {
    Q_OBJECT
public:
    InvoiceStatusFilterChips(TripInvoiceFilter current, std::function<void(TripInvoiceFilter)> onChanged, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QList<QPushButton*> m_chips;
};

class ValueFilterRow : public QFrame {
    Q_OBJECT
public:
    ValueFilterRow(QString title, QStringList values, std::function<void()> onTap, std::function<void()> onClear,
        QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace quorvane
