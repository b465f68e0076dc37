#pragma once

// The strip above the work-order table while work orders are selected: the count, the status
// menu and the bulk actions, and clearing the selection. It asks nothing itself: the screen
// confirms and carries out what is chosen.

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace quorvane {

// The "Update Status" menu of the selection bars on `button`: the four stored statuses, the
// cancel entry in red; a choice reports its stored value.
void attachWorkOrderStatusMenu(QPushButton* button, std::function<void(const QString& status)> onSelected);

// The bulk actions that depend on what the screen has: "Invoice" needs an invoice editor,
// "Attach Documents" a file chooser.
struct WorkOrderSelectionOffers {
    bool invoice = false;
    bool attachDocuments = false;
};

class WorkOrderTableSelectionBar : public QFrame {
    Q_OBJECT
public:
    // Without `attachDocuments` offered its button stays disabled; the bar offers no invoice.
    WorkOrderTableSelectionBar(qint64 selectedCount, WorkOrderSelectionOffers offers, QWidget* parent = nullptr);
    void setSelectedCount(qint64 count);
    QString countText() const;

Q_SIGNALS:
    void clearRequested();
    // One of "active", "in_progress", "completed", "cancelled".
    void statusSelected(const QString& status);
    void attachDocumentsRequested();
    void deleteRequested();
    void exportPdfRequested();
    void exportExcelRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    qint64 m_count;
    WorkOrderSelectionOffers m_offers;
    QLabel* m_countLabel = nullptr;
    bool m_rebuildPending = false;
};

} // namespace quorvane
