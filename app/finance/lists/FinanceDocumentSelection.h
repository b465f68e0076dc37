#pragma once

// The invoicing screen's selection of documents and its switch between the table and the cards.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/TextPair.h"
#include "finance/api/FinanceDocumentListController.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/lists/FinanceDocumentRows.h"
#endif

#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace quorvane {

// The selected row ids and whether a select-all is running; any change the user makes stops it.
class FinanceDocumentSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QSet<QString>& ids() const { return m_ids; }
    bool selectAllInProgress() const { return m_selectAll; }
    // The user's change: stops a running select-all.
    void setSelection(QSet<QString> ids);
    void clear() { setSelection({}); }
    void setSelectAllInProgress(bool running);
    // Select-all's own update, which leaves the flag set.
    void replaceFromSelectAll(QSet<QString> ids);

signals:
    void changed();

private:
    QSet<QString> m_ids;
    bool m_selectAll = false;
};

// Table (the default) or grid, stored as the index under "invoice_view_mode" (0 grid, 1 table) in
// the plain, unscoped preferences. A controller that does not load neither reads nor writes.
class InvoiceViewModeController : public QObject {
    Q_OBJECT
public:
    explicit InvoiceViewModeController(PreferenceStoreFactory preferences, bool load = true, QObject* parent = nullptr);
    InvoiceViewMode mode() const { return m_mode; }
    void setMode(InvoiceViewMode mode);
    // The stored mode has been read (at once for a controller that does not load).
    bool readFinished() const { return *m_readDone; }

signals:
    void changed();

private:
    QCoro::Task<void> read();
    PreferenceStoreFactory m_preferences;
    bool m_load;
    bool m_userChanged = false;
    InvoiceViewMode m_mode = InvoiceViewMode::table;
    std::shared_ptr<bool> m_readDone = std::make_shared<bool>(false);
    AsyncGuard m_guard;
};

} // namespace quorvane
