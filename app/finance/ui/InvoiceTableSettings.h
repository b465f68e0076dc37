#pragma once

// The stored settings of the invoice table for one account: sort, column filters, widths, hidden
// columns and zoom. Every key carries the account's scope, so one company's client names and
// plates (the filter values) never reach another account of the installation; a change of user
// or company builds new holders.

#include "core/runtime/ProviderContainer.h"
#include "core/ui/TableColumnPreferences.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSortFilterPreferences.h"

#include <QObject>
#include <QString>

namespace quorvane {

// The widths at zoom 1.0, by column id.
ColumnWidthsPreference::Widths invoiceDefaultColumnWidths();
// Stored widths are raised to these: status 129, payment type 99, any other column 59.
ColumnWidthsPreference::Widths invoiceStoredMinimumWidths();
inline constexpr double invoiceOtherColumnMinimumWidth = 59;
// While a column's edge is dragged no width below these is applied: status 84, payment type 89,
// any other 59.
double invoiceDraggedMinimumWidth(const QString& columnId);

class InvoiceTableSettings : public QObject {
    Q_OBJECT
public:
    InvoiceTableSettings(const QString& scopeKey, PreferenceStoreFactory preferences, QObject* parent = nullptr);

    TableSortPreference& sort() { return *m_sort; }
    TableFilterPreference& filters() { return *m_filters; }
    ColumnWidthsPreference& widths() { return *m_widths; }
    HiddenColumnsPreference& hiddenColumns() { return *m_hidden; }
    TableZoomController& zoom() { return *m_zoom; }

private:
    TableSortPreference* m_sort;
    TableFilterPreference* m_filters;
    ColumnWidthsPreference* m_widths;
    HiddenColumnsPreference* m_hidden;
    TableZoomController* m_zoom;
};

// The signed-in account's invoice table settings; the sort and filters begin reading at once.
extern const Provider<InvoiceTableSettings> invoiceTableSettingsProvider;

} // namespace quorvane
