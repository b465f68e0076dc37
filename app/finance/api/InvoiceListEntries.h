#pragma once

// The entries other areas put first in the invoice list's action bar (the customer tariffs of the
// tariff company). Optional: without a module that offers them the action bar holds none.

#include "core/runtime/MeetingPoint.h"

#include <QList>

class QWidget;

namespace quorvane {

class ProviderContainer;

class InvoiceListEntries {
public:
    virtual ~InvoiceListEntries() = default;
    // The entries of `account` in their order, made inside `parent`: labelled buttons in the
    // wide header, icon buttons (the label as tooltip) when `compact`. An entry the user may not
    // use hides itself, so the bar keeps no gap for it.
    virtual QList<QWidget*> makeEntries(ProviderContainer& account, bool compact, QWidget* parent) const = 0;
};

inline const OptionalPoint<InvoiceListEntries> invoiceListEntriesPoint{"invoiceListEntries"};

} // namespace quorvane
