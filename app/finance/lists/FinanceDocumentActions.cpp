#include "finance/lists/FinanceDocumentActions.h"

#include "finance/api/FinanceDocuments.h"
#include "work_orders/api/InvoiceWorkOrders.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QString actionText(Language language, const char* english, const char* bulgarian)
{
    return TextPair{english, bulgarian}.pick(language);
}

const FinanceDocumentActions::RowAction* handlerOf(const QString& key, const FinanceDocumentActions& actions)
{
    if (key == u"open" || key == u"view_details")
        return &actions.open;
    if (key == u"edit")
        return &actions.edit;
    if (key == u"duplicate")
        return &actions.duplicate;
    if (key == u"view_pdf" || key == u"export")
        return &actions.viewPdf;
    if (key == u"email")
        return &actions.email;
    if (key == u"delete")
        return &actions.remove;
    if (key == u"open_linked_work_orders")
        return &actions.openLinkedWorkOrders;
    if (key == u"toggle_analytics_exclusion")
        return &actions.toggleAnalyticsExclusion;
    if (key == u"mark_paid")
        return &actions.markPaid;
    return nullptr;
}

struct Builder {
    const FinanceDocumentActions& actions;
    QList<RowMenuEntry> entries;
    void add(const char* key, QString text, bool when = true, bool destructive = false, bool accent = false)
    {
        const QString k = QString::fromLatin1(key);
        const auto* handler = handlerOf(k, actions);
        if (when && handler && *handler)
            entries.append({k, std::move(text), destructive, accent});
    }
};

QString analyticsText(const Invoice& row, Language language)
{
    return row.excludeFromAnalytics ? actionText(language, "Include in analytics", "Включи в анализите")
                                    : actionText(language, "Exclude from analytics", "Изключи от анализите");
}

bool hasStoredFile(const Invoice& row) { return row.fileUrl && !row.fileUrl->isEmpty(); }

} // namespace

QList<RowMenuEntry> invoiceRowMenuEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language)
{
    const FinanceDocumentTableType kind = documentKind(row);
    const bool note = kind != FinanceDocumentTableType::invoice;
    Builder menu{actions};
    menu.add("edit", actionText(language, "Edit", "Редактирай"));
    menu.add("duplicate", kind == FinanceDocumentTableType::debitNote ? actionText(language, "Duplicate Debit Note", "Дублирай дебитно известие")
            : kind == FinanceDocumentTableType::creditNote          ? actionText(language, "Duplicate Credit Note", "Дублирай кредитно известие")
                                                                     : actionText(language, "Duplicate Invoice", "Дублирай фактура"));
    menu.add("view_pdf", actionText(language, "View PDF", "Виж PDF"), hasStoredFile(row));
    menu.add("email", note ? actionText(language, "Send Email", "Изпрати имейл") : actionText(language, "Email Invoice", "Изпрати по имейл"),
        note || row.paymentType == PaymentType::debit, false, true);
    menu.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !invoiceLinkedTripIds(row).isEmpty(), false, true);
    menu.add("toggle_analytics_exclusion", analyticsText(row, language), !note);
    menu.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return menu.entries;
}

QList<RowMenuEntry> invoiceCardMenuEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language)
{
    Builder menu{actions};
    menu.add("edit", actionText(language, "Edit", "Редактирай"));
    menu.add("export", actionText(language, "Export PDF", "Експорт PDF"));
    menu.add("email", actionText(language, "Email Invoice", "Изпрати по имейл"), row.paymentType == PaymentType::debit, false, true);
    menu.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !invoiceLinkedTripIds(row).isEmpty());
    menu.add("toggle_analytics_exclusion", analyticsText(row, language));
    menu.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return menu.entries;
}

QList<RowMenuEntry> compactRowActionEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language)
{
    const bool note = isNoteRow(row);
    Builder sheet{actions};
    sheet.add("view_details", actionText(language, "View Details", "Виж детайли"));
    sheet.add("edit", actionText(language, "Edit", "Редактирай"));
    sheet.add("mark_paid", actionText(language, "Mark as Paid", "Маркирай като платена"), !note && row.status != InvoiceStatus::paid);
    sheet.add("export", actionText(language, "Export PDF", "Експорт PDF"));
    sheet.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !note && !invoiceLinkedTripIds(row).isEmpty());
    sheet.add("email", actionText(language, "Send Email", "Изпрати имейл"), note || row.paymentType == PaymentType::debit);
    sheet.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return sheet.entries;
}

QString compactRowActionsTitle(const Invoice& row)
{
    return isNoteRow(row) ? documentKindLabel(row) + u" · "_s + row.invoiceNumber : row.invoiceNumber;
}

bool dispatchFinanceRowAction(const QString& key, const Invoice& row, const FinanceDocumentActions& actions)
{
    const auto* handler = handlerOf(key, actions);
    if (!handler || !*handler)
        return false;
    (*handler)(row);
    return true;
}

} // namespace quorvane
