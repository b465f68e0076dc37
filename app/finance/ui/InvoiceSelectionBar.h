#pragma once

// The bar over the invoice list while rows are selected: the count (busy while select-all still
// loads pages), Update Status, the bulk actions and Clear Selection. An action without a handler
// is disabled.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvane {

class InvoiceSelectionBar : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(InvoiceStatus)> updateStatus;
        std::function<void()> attachFiles;
        std::function<void()> duplicate;
        std::function<void()> exportPdf;
        std::function<void()> exportExcel;
        std::function<void()> email;
        std::function<void()> remove;
    };

    InvoiceSelectionBar(Actions actions, std::function<void()> clearSelection, QWidget* parent = nullptr);
    void setState(qsizetype selectedCount, bool busy);

private:
    Actions m_actions;
    QLabel* m_count = nullptr;
    QWidget* m_mark = nullptr;
    QWidget* m_busyMark = nullptr;
    QToolButton* m_status = nullptr;
    QPushButton* m_duplicate = nullptr;
    QList<QPair<QWidget*, bool>> m_controls; // each with whether it has a handler
};

} // namespace quorvane
