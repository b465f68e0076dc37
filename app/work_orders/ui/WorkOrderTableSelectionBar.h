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

class WorkOrderTableSelectionBar : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onClearSelection;
        // One of "active", "in_progress", "completed", "cancelled".
        std::function<void(const QString& status)> onStatusSelected;
        std::function<void()> onAttachDocuments;
        std::function<void()> onDelete;
        std::function<void()> onExportPdf;
        std::function<void()> onExportExcel;
    };

    WorkOrderTableSelectionBar(qint64 selectedCount, Actions actions, QWidget* parent = nullptr);
    void setSelectedCount(qint64 count);
    QString countText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    qint64 m_count;
    Actions m_actions;
    QLabel* m_countLabel = nullptr;
    bool m_rebuildPending = false;
};

} // namespace quorvane
