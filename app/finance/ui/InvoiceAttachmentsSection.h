#pragma once

// The invoice editor's attachments: one tile per entry (file icon, title, kind and size, badge,
// and open or delete), under "Attachments (N)"; "Attach Files" once the invoice is saved.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/editor/InvoiceAttachmentEntries.h"
#endif

#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InvoiceAttachmentTile : public QFrame {
    Q_OBJECT
public:
    // `remove` only for added files; it runs after the tile's own question.
    InvoiceAttachmentTile(InvoiceAttachmentEntry entry, std::function<void(const InvoiceAttachmentEntry&)> open,
        std::function<void(const QString& attachmentId)> remove,
        std::function<QCoro::Task<bool>(QWidget* context, QString title)> confirmDelete, QWidget* parent = nullptr);

protected:
    // The press is taken, so the release that opens the file reaches the tile.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    InvoiceAttachmentEntry m_entry;
    std::function<void(const InvoiceAttachmentEntry&)> m_open;
};

struct InvoiceAttachmentsActions {
    std::function<void(const InvoiceAttachmentEntry&)> open;
    std::function<void(const QString& attachmentId)> remove;
    std::function<QCoro::Task<bool>(QWidget* context, QString title)> confirmDelete;
    // "Attach Files"; none while the invoice has no id.
    std::function<void()> attachFiles;
};

// One linked work order's files as the editor reads them.
struct WorkOrderAttachmentsRead {
    QList<TripCustomAttachment> files;
    bool loading = false;
    // The reason they could not be read.
    std::optional<QString> error;
};

// What the section says besides its tiles: a note while work orders' files load, and one note per
// work order whose files could not be read.
struct InvoiceAttachmentNotes {
    bool loading = false;
    QStringList failures;
};

// "Could not load attachments for work order <number>: <error>".
QString workOrderAttachmentsFailure(const QString& workOrderNumber, const QString& error, Language language);

// Nothing (a hidden widget) without entries, notes or "Attach Files".
QWidget* buildInvoiceAttachmentsSection(const QList<InvoiceAttachmentEntry>& entries, InvoiceAttachmentsActions actions,
    QWidget* parent, const InvoiceAttachmentNotes& notes = {});

} // namespace quorvane
