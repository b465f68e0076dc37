#pragma once

// The imported invoices still waiting for review: the totals and one row per document, each with
// Complete, which runs the duplicate check and the review editor for that document. Rows turn
// saved or skipped as they are completed; the overview closes when the account or company changed.

#include "finance/import/InvoiceImport.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quorvane {

struct PageContext;

struct ImportOverviewTotals {
    int total = 0;
    int successful = 0;
    int needsAttention = 0;
    int failed = 0;
};
ImportOverviewTotals importOverviewTotals(const ImportOverview& overview);

class BulkImportOverviewDialog : public QDialog {
    Q_OBJECT
public:
    // `complete` is the Complete action of a row (by index), run tied to the dialog.
    BulkImportOverviewDialog(std::shared_ptr<ImportOverview> overview,
        std::function<QCoro::Task<void>(int)> complete, QWidget* parent);

    void refresh();

private:
    std::shared_ptr<ImportOverview> m_overview;
    std::function<QCoro::Task<void>(int)> m_complete;
    QPointer<QLabel> m_totals;
    QVBoxLayout* m_rows = nullptr;
};

// The overview of the account's pending imports over `screen` (or of the given rows of a batch),
// with a fresh session scope; returns once it was closed.
QCoro::Task<void> showImportOverview(PageContext context, QWidget* screen,
    std::optional<QList<ImportOverviewRow>> rows = std::nullopt);

} // namespace quorvane
