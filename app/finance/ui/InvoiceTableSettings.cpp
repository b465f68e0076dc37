/*
 * Creates the five preference holders of the invoice table under keys scoped to one account, and
 * starts reading two of them. The holders are children of the settings object and live as long as
 * it does. The provider at the end builds that object from the account's scope key and the local
 * store.
 */
#include "finance/ui/InvoiceTableSettings.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "core/util/PreferenceKeys.h"

using namespace Qt::StringLiterals;

namespace quorvane {

ColumnWidthsPreference::Widths invoiceDefaultColumnWidths()
{
    return {{u"documentType"_s, 130}, {u"invoiceNumber"_s, 150}, {u"clientName"_s, 200}, {u"vehicles"_s, 160},
        {u"categoryTypes"_s, 150}, {u"issueDate"_s, 120}, {u"dueDate"_s, 120}, {u"createdAt"_s, 150}, {u"status"_s, 150},
        {u"paymentType"_s, 100}, {u"subtotal"_s, 120}, {u"vat"_s, 120}, {u"total"_s, 120}};
}

ColumnWidthsPreference::Widths invoiceStoredMinimumWidths() { return {{u"status"_s, 129}, {u"paymentType"_s, 99}}; }

double invoiceDraggedMinimumWidth(const QString& columnId)
{
    // Lower than the stored minimum on purpose of the drag: a status column can be dragged to 100,
    // whereas a stored 100 is raised to 129.
    if (columnId == u"status")
        return 84;
    if (columnId == u"paymentType")
        return 89;
    return invoiceOtherColumnMinimumWidth;
}

InvoiceTableSettings::InvoiceTableSettings(const QString& scopeKey, PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent)
{
    // Keys built through this helper carry the scope; a new setting that skips it would be shared
    // between accounts.
    const auto scoped = [&](QStringView key) { return scopedPreferenceKey(key, scopeKey); };
    m_sort = new TableSortPreference(u"createdAt"_s, false, scoped(u"invoice_table_sort"), preferences, true, this);
    // The sort names no one's data: the installation's old shared choice is taken over once.
    m_sort->setLegacyKey(u"invoice_table_sort"_s);
    // The old shared filters may hold another company's client names and plates: never taken over.
    m_filters = new TableFilterPreference(scoped(u"invoice_table_filters"), preferences, true, this);
    m_widths = new ColumnWidthsPreference(invoiceDefaultColumnWidths(), scoped(u"invoice_column_widths"), preferences, this,
        u"invoice_column_widths"_s);
    m_widths->setMinimumWidths(invoiceStoredMinimumWidths(), invoiceOtherColumnMinimumWidth);
    m_hidden = new HiddenColumnsPreference({}, scoped(u"invoice_column_visibility"), preferences, this,
        u"invoice_column_visibility"_s);
    m_zoom = new TableZoomController(scoped(u"invoice_table_zoom"), preferences, this);
    // The task captures the holder itself, not the settings object; both belong to this object, as
    // does the task.
    startOwnedTask(this, u"invoiceTableSort"_s, [sort = m_sort] { return sort->ensureLoaded(); });
    startOwnedTask(this, u"invoiceTableFilters"_s, [filters = m_filters] { return filters->ensureLoaded(); });
}

const Provider<InvoiceTableSettings> invoiceTableSettingsProvider{"invoiceTableSettings", ProviderScope::account,
    [](Ref& ref) {
        // Watched, not read once, so a changed scope key or store leads to a new settings object.
        return std::make_unique<InvoiceTableSettings>(ref.watch(storageScopeKeyProvider), ref.watch(localPreferenceStoreProvider));
    }};

} // namespace quorvane
