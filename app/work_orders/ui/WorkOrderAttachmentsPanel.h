#pragma once

// The documents of one work order in one list: its generated PDF and driver instructions, then
// the files attached to it (newest first), with the attached files' loading and error line. The
// generated entries stay usable while the attached files load or after they failed. With nothing
// to list and no state line the panel takes no space.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/documents/AttachmentEntries.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SystemOpener;
class TripAttachmentFiles;

struct WorkOrderAttachmentsPanelSetup {
    // None for a work order not saved yet.
    std::optional<Trip> workOrder;
    // The deletion of an attached file, awaited: the row asks first and shows its spinner
    // meanwhile. None: attached files offer no delete.
    std::function<QCoro::Task<void>(QString attachmentId)> deleteAttachment;
    // What the owner carries out when the panel asks: the work-order PDF's regeneration, "Edit
    // Document" on each attached file, opening an entry. Not offered: the rows do not offer it.
    bool offersRegeneratePdf = false;
    bool offersEdit = false;
    bool offersOpen = false;
    bool showHeader = true;
    std::optional<QString> emptyText;
    int topPadding = 24;
    // None: "Attachments".
    std::optional<QString> title;
    // Without offersOpen a tap opens the file through the checked document path with this opener.
    SystemOpener* opener = nullptr;
};

class WorkOrderAttachmentsPanel : public QWidget {
    Q_OBJECT
public:
    WorkOrderAttachmentsPanel(ProviderContainer& account, WorkOrderAttachmentsPanelSetup setup, QWidget* parent = nullptr);
    ~WorkOrderAttachmentsPanel() override;

    // The entries shown now, in order.
    const QList<WorkOrderAttachmentEntry>& entries() const { return m_entries; }
    void rebuild();

Q_SIGNALS:
    void regeneratePdfRequested();
    void editRequested(const TripCustomAttachment& attachment);
    void openRequested(const WorkOrderAttachmentEntry& entry);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* entryTile(const WorkOrderAttachmentEntry& entry);
    // Rebuilds on the changes of the list's current instance.
    void followTheList();

    ProviderContainer& m_account;
    WorkOrderAttachmentsPanelSetup m_setup;
    QString m_tripId;
    std::unique_ptr<ProviderSubscription> m_keep;
    QMetaObject::Connection m_listChanged;
    QVBoxLayout* m_column = nullptr;
    QList<WorkOrderAttachmentEntry> m_entries;
    // Opens the rows' files, kept under the work-order documents' own cache kind.
    std::unique_ptr<TripAttachmentFiles> m_files;
};

} // namespace quorvane
