#pragma once

// The bar over the invoice list while rows are selected: the count (busy while select-all still
// loads pages), Update Status, the bulk actions and Clear Selection. An action the owner does not
// offer is disabled; the others are told by signals. Where the bar is narrow, the actions that do
// not fit on two lines are offered in its More menu.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QFrame>

#include <QSet>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace quorvane {

// What the bar offers on the selected rows.
enum class InvoiceBulkAction { updateStatus, attachFiles, duplicate, exportPdf, exportExcel, email, remove };

inline size_t qHash(InvoiceBulkAction action, size_t seed = 0) noexcept
{
    return ::qHash(int(action), seed);
}

class InvoiceSelectionBar : public QFrame {
    Q_OBJECT
public:
    explicit InvoiceSelectionBar(QSet<InvoiceBulkAction> offered, QWidget* parent = nullptr);
    void setState(qsizetype selectedCount, bool busy);

signals:
    // An offered action pressed; Update Status tells its status through `statusChosen` instead.
    void actionRequested(quorvane::InvoiceBulkAction action);
    void statusChosen(quorvane::InvoiceStatus status);
    void clearRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeActions();

    QSet<InvoiceBulkAction> m_offered;
    QWidget* m_actions = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    bool m_placePending = false;
    QLabel* m_count = nullptr;
    QWidget* m_mark = nullptr;
    QWidget* m_busyMark = nullptr;
    QPushButton* m_status = nullptr;
    QPushButton* m_duplicate = nullptr;
    QList<QPair<QWidget*, bool>> m_controls; // each with whether it has a handler
};

} // namespace quorvane
