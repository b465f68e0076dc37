#pragma once

// The bar under the narrow work-order list while selection mode is on: clearing, the count,
// widening the selection to the loaded page or to every match, and the bulk actions on one line
// that scrolls sideways. With nothing selected the actions are disabled; "Invoice" is left out
// instead, and so it is when not offered; "Attach Documents" not offered stays disabled. The
// screen carries out what is chosen.

#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

namespace quorvane {

class WorkOrderSelectionBar : public QFrame {
    Q_OBJECT
public:
    explicit WorkOrderSelectionBar(WorkOrderSelectionOffers offers, QWidget* parent = nullptr);
    // `selected`: the effective selection's count; "All n" only while fewer than `total` are loaded.
    void setCounts(qint64 selected, qint64 loaded, qint64 total);

Q_SIGNALS:
    void clearRequested();
    void selectLoadedRequested();
    void selectAllMatchingRequested();
    void invoiceRequested();
    // One of "active", "in_progress", "completed", "cancelled".
    void statusSelected(const QString& status);
    void attachDocumentsRequested();
    void exportPdfRequested();
    void exportExcelRequested();
    void deleteRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    WorkOrderSelectionOffers m_offers;
    qint64 m_selected = 0;
    qint64 m_loaded = 0;
    qint64 m_total = 0;
    bool m_building = false;
};

} // namespace quorvane
