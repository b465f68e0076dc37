#pragma once

// How a bulk import ended: the three totals and one card per chosen file, live while shown (a
// retried attachment turns its card and the totals). From 600 px a dialog, below a bottom sheet.

#ifndef Q_MOC_RUN
#include "work_orders/editor/ImportedSourceDocuments.h"
#endif

#include <QList>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class BulkImportOverviewContent : public QWidget {
    Q_OBJECT
public:
    // `finish` ends the overview: true for "Import more documents", false for "Close".
    BulkImportOverviewContent(QList<BulkImportRow> rows, bool asSheet, bool showImportMore, std::function<void(bool)> finish,
                              QWidget* parent = nullptr);

    const QList<BulkImportRow>& rows() const { return m_rows; }
    void rebuild();

private:
    QList<BulkImportRow> m_rows;
    bool m_asSheet;
    bool m_showImportMore;
    std::function<void(bool)> m_finish;
    bool m_rebuildQueued = false;
};

// True only when the user chose "Import more documents" (offered with `showImportMore`).
QCoro::Task<bool> showBulkImportOverview(QWidget* context, QList<BulkImportRow> rows, bool showImportMore = false);

} // namespace quorvane
