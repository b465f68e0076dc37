#pragma once

// The review of an imported invoice: the invoice editor in a dialog that a click beside it does
// not close. The first save closes it with the stored invoice (or what the review's finishSaved
// made of it); Close (through the editor's
// unsaved-changes guard) closes it with none, and the import stays pending.

#include "finance/import/InvoiceImport.h"

#include <QDialog>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct PageContext;
class InvoiceEditorPage;

class ImportedInvoiceEditorDialog : public QDialog {
    Q_OBJECT
public:
    ImportedInvoiceEditorDialog(const PageContext& context, ImportedInvoiceReview review, QWidget* parent);

    InvoiceEditorPage* page() const { return m_page; }
    // The stored invoice; read once the dialog was accepted.
    Invoice savedInvoice() const { return m_saved.value_or(Invoice{}); }

    // Escape and the window's close go through the editor's guard like its Close.
    void reject() override;

private:
    class Review;
    static QCoro::Task<void> finishOver(QPointer<ImportedInvoiceEditorDialog> self,
        std::function<QCoro::Task<std::optional<Invoice>>(Invoice)> finish, Invoice saved);

    QPointer<InvoiceEditorPage> m_page;
    std::optional<Invoice> m_saved;
    bool m_leaving = false;
};

// Opened without a nested loop and awaited: the stored invoice, or none when closed unsaved.
QCoro::Task<std::optional<Invoice>> showImportedInvoiceEditorDialog(const PageContext& context, QWidget* over,
    ImportedInvoiceReview review);

} // namespace quorvane
