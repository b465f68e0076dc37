#pragma once

// The "Bulk Import Overview": the totals and one result card per document. A card that needs
// attention offers Correct details, which runs the duplicate check and the review editor for that
// document, and Skip. Cards turn saved or skipped as they are answered; the overview closes when
// the account or company changed.

#include "finance/import/InvoiceImport.h"

#include "core/runtime/TextPair.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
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

// One document of the overview: saved with its key data, needing attention with Correct details
// and Skip (each disabled while its action is none), skipped, or failed with its reason; then the
// row's notes. Every text from a document is plain text.
class InvoiceImportResultCard : public QFrame {
    Q_OBJECT
public:
    InvoiceImportResultCard(const ImportOverviewRow& row, Language language, std::function<void()> onCorrect,
        std::function<void()> onSkip, QWidget* parent);
};

class BulkImportOverviewDialog : public QDialog {
    Q_OBJECT
public:
    // `complete` is the Correct details action of a row (by index), run tied to the dialog;
    // `skip` its Skip action.
    BulkImportOverviewDialog(std::shared_ptr<ImportOverview> overview,
        std::function<QCoro::Task<void>(int)> complete, std::function<void(int)> skip, QWidget* parent);

    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::shared_ptr<ImportOverview> m_overview;
    std::function<QCoro::Task<void>(int)> m_complete;
    std::function<void(int)> m_skip;
    QPointer<QLabel> m_total;
    QPointer<QLabel> m_successful;
    QPointer<QLabel> m_attention;
    QPointer<QLabel> m_failed;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    // The brightness of the theme the rows and counts were last drawn in.
    std::optional<bool> m_drawnDark;
    QVBoxLayout* m_rows = nullptr;
};

// The overview of the account's pending imports over `screen` (or of the given rows of a batch),
// with a fresh session scope; returns once it was closed.
QCoro::Task<void> showImportOverview(PageContext context, QWidget* screen,
    std::optional<QList<ImportOverviewRow>> rows = std::nullopt);

} // namespace quorvane
