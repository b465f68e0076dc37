#pragma once

// The account's two settings for invoice lines made from work orders: whether a line's description
// carries the work order's goods and cargo comment ("invoice_include_work_order_load_comment", off
// unless set) and whether it carries the work-order number
// ("invoice_show_work_order_number_in_description", on unless set). Each is read once, under the
// account's scope key; the comment setting also takes over a value stored before keys were
// scoped. Writing them is the settings screen's.

#include "core/runtime/PreferenceStore.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

inline constexpr const char* kIncludeLoadCommentPreference = "invoice_include_work_order_load_comment";
inline constexpr const char* kShowWorkOrderNumberPreference = "invoice_show_work_order_number_in_description";

class InvoiceLinePreference : public QObject {
    Q_OBJECT
public:
    // `legacyKey`: a value under the plain base key counts when the scoped one is missing, and is
    // copied under the scoped key.
    InvoiceLinePreference(PreferenceStoreFactory store, QString baseKey, QString scopeKey, bool defaultValue,
        bool legacyKey, QObject* parent = nullptr);

    // The default until the stored value has been read.
    bool state() const { return m_state; }
    QCoro::Task<void> load();

signals:
    void stateChanged();

private:
    PreferenceStoreFactory m_store;
    QString m_baseKey;
    QString m_scopeKey;
    bool m_legacyKey;
    bool m_state;
};

} // namespace quorvane
