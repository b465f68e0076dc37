#pragma once

// One imported document in the bulk import's overview: the saved work order's main fields once
// its source file is attached too, else what failed, with a retry of only the attachment when the
// order was saved (it is never saved again). And the small count pill above the cards.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

namespace quorvane {

// The saved order of a row and its source file still to be attached.
struct BulkImportPendingDocument {
    Trip savedTrip;
    // An attachment attempt runs.
    bool busy = false;
    // The file is attached: nothing is left pending.
    bool attached = false;
    std::optional<QString> lastError;
    // The document belongs to the account and company signed in now.
    bool currentSession = true;
};

struct BulkImportResultRow {
    QString fileName;
    std::optional<QString> routeSummary;
    std::optional<QString> errorText;
    std::optional<QString> warningText;
    std::optional<BulkImportPendingDocument> pendingDocument;

    bool succeeded() const { return pendingDocument && pendingDocument->attached; }
};

// The label and value lines of a succeeded row, in order. The price is the order's supplier
// price, or for an own order imported without one the pricing's calculated total.
QList<std::pair<QString, QString>> bulkImportSuccessLines(const BulkImportResultRow& row, Language language);

class BulkImportResultCard : public QFrame {
    Q_OBJECT
public:
    // `retryAttachment` runs the pending document's attachment again; none: no Retry.
    BulkImportResultCard(BulkImportResultRow row, std::function<void()> retryAttachment, QWidget* parent = nullptr);
    // The overview hands the row again when its pending document changed.
    void setRow(BulkImportResultRow row);
    const BulkImportResultRow& row() const { return m_row; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    BulkImportResultRow m_row;
    std::function<void()> m_retry;
    QPointer<QWidget> m_body;
};

// The green of a succeeded import.
QColor bulkImportSucceededColour();

// A fully rounded pill of `text` in `colour` on the colour at 12 %.
class OverviewCountPill : public QLabel {
    Q_OBJECT
public:
    OverviewCountPill(const QString& text, const QColor& colour, QWidget* parent = nullptr);
};

} // namespace quorvane
