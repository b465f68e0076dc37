#pragma once

// One document of a work order as a row: its type icon, name, the line under it and the badge of
// its kind, with the actions the list hands in. A tap opens the file through the checked document
// path; deleting asks first. While an action runs the row shows a spinner and ignores taps.

#ifndef Q_MOC_RUN
#include "work_orders/documents/AttachmentEntries.h"
#endif

#include <QFrame>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;
class QProgressBar;

namespace quorvane {

class DocumentFileSource;
class SystemOpener;

struct WorkOrderDocumentRowSetup {
    WorkOrderAttachmentEntry entry;
    // Any may be absent; the row then offers no such action.
    std::function<void()> onEdit;
    std::function<QCoro::Task<void>()> onDelete;
    std::function<void()> onRegenerate;
    // A tap runs it instead of opening the file here.
    std::function<void()> onOpen;
    // Opening needs both; without them (and without onOpen) a tap does nothing.
    DocumentFileSource* source = nullptr;
    SystemOpener* opener = nullptr;
};

class WorkOrderDocumentRow : public QFrame {
    Q_OBJECT
public:
    explicit WorkOrderDocumentRow(WorkOrderDocumentRowSetup setup, QWidget* parent = nullptr);
    ~WorkOrderDocumentRow() override;

    const WorkOrderAttachmentEntry& entry() const { return m_setup.entry; }
    bool busy() const { return m_busy; }
    // "Delete attachment" with the entry's name: true only for Delete.
    QCoro::Task<bool> confirmDelete();
    // Asks, then runs the deletion; the row is idle again afterwards (also when it failed).
    QCoro::Task<void> deleteEntry();
    // Fetches the file (bucket and path when both are set and allowed, else the url) and hands it
    // to the system; a failure says "Error opening file: " with the reason.
    QCoro::Task<void> openEntry();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void setBusy(bool busy);

    WorkOrderDocumentRowSetup m_setup;
    bool m_busy = false;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_regenerate = nullptr;
    QLabel* m_opens = nullptr;
    QToolButton* m_delete = nullptr;
    QProgressBar* m_spinner = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
