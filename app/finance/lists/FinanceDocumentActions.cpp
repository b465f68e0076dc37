/*
 * Builds the action entries for a finance document in three layouts: a row menu, a card menu and a
 * compact sheet. Each layout adds its entries in display order through Builder, which drops those
 * whose condition is false or whose action is not offered. That second test is
 * offeredFinanceRowAction, which callers can also use, so a key checked again against the same set
 * gets the answer the menu was built with.
 */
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

// Several keys may share one action, as "open" and "view_details" do. A key missing here gives no
// action, so Builder leaves its entry out without any error.
std::optional<FinanceRowAction> actionOfKey(const QString& key)
{
    if (key == u"open" || key == u"view_details")
        return FinanceRowAction::open;
    if (key == u"edit")
        return FinanceRowAction::edit;
    if (key == u"duplicate")
        return FinanceRowAction::duplicate;
    if (key == u"view_pdf")
        return FinanceRowAction::viewPdf;
    if (key == u"export")
        return FinanceRowAction::exportPdf;
    if (key == u"email")
        return FinanceRowAction::email;
    if (key == u"delete")
        return FinanceRowAction::remove;
    if (key == u"open_linked_work_orders")
        return FinanceRowAction::openLinkedWorkOrders;
    if (key == u"toggle_analytics_exclusion")
        return FinanceRowAction::toggleAnalyticsExclusion;
    if (key == u"mark_paid")
        return FinanceRowAction::markPaid;
    return std::nullopt;
}

// Holds the offered set by reference, so the set must outlive the builder. Entries keep the order
// of the add calls.
struct Builder {
    const QSet<FinanceRowAction>& offered;
    QList<RowMenuEntry> entries;
    // The flags are positional: "true, true" after the text means shown and destructive, while
    // "false, true" after a condition means accented but not destructive.
    void add(const char* key, QString text, bool when = true, bool destructive = false, bool accent = false)
    {
        const QString k = QString::fromLatin1(key);
        if (when && offeredFinanceRowAction(k, offered))
            entries.append({k, std::move(text), destructive, accent});
    }
};

// The text names what choosing the entry will do, not the present state: an excluded row reads
// "Include in analytics".
QString analyticsText(const Invoice& row, Language language)
{
    return row.excludeFromAnalytics ? actionText(language, "Include in analytics", "Включи в анализите")
                                    : actionText(language, "Exclude from analytics", "Изключи от анализите");
}

// A missing address and an empty one both count as no stored file.
bool hasStoredFile(const Invoice& row) { return row.fileUrl && !row.fileUrl->isEmpty(); }

} // namespace

QList<RowMenuEntry> invoiceRowMenuEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language)
{
    const FinanceDocumentTableType kind = documentKind(row);
    // Credit and debit notes both count as notes; this drives the email and analytics conditions
    // below.
    const bool note = kind != FinanceDocumentTableType::invoice;
    Builder menu{offered};
    menu.add("edit", actionText(language, "Edit", "Редактирай"));
    menu.add("duplicate", kind == FinanceDocumentTableType::debitNote ? actionText(language, "Duplicate Debit Note", "Дублирай дебитно известие")
            : kind == FinanceDocumentTableType::creditNote          ? actionText(language, "Duplicate Credit Note", "Дублирай кредитно известие")
                                                                     : actionText(language, "Duplicate Invoice", "Дублирай фактура"));
    menu.add("view_pdf", actionText(language, "View PDF", "Виж PDF"), hasStoredFile(row));
    // A note can be emailed whatever its payment type, an invoice only when it is debit.
    menu.add("email", note ? actionText(language, "Send Email", "Изпрати имейл") : actionText(language, "Email Invoice", "Изпрати по имейл"),
        note || row.paymentType == PaymentType::debit, false, true);
    menu.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !invoiceLinkedTripIds(row).isEmpty(), false, true);
    menu.add("toggle_analytics_exclusion", analyticsText(row, language), !note);
    menu.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return menu.entries;
}

// The document kind is not looked at here: email depends on the payment type alone. Export, unlike
// the row menu's "view_pdf", does not ask for a stored file.
QList<RowMenuEntry> invoiceCardMenuEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language)
{
    Builder menu{offered};
    menu.add("edit", actionText(language, "Edit", "Редактирай"));
    menu.add("export", actionText(language, "Export PDF", "Експорт PDF"));
    menu.add("email", actionText(language, "Email Invoice", "Изпрати по имейл"), row.paymentType == PaymentType::debit, false, true);
    menu.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !invoiceLinkedTripIds(row).isEmpty());
    menu.add("toggle_analytics_exclusion", analyticsText(row, language));
    menu.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return menu.entries;
}

QList<RowMenuEntry> compactRowActionEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language)
{
    const bool note = isNoteRow(row);
    Builder sheet{offered};
    sheet.add("view_details", actionText(language, "View Details", "Виж детайли"));
    sheet.add("edit", actionText(language, "Edit", "Редактирай"));
    // Left out for notes and for invoices already paid.
    sheet.add("mark_paid", actionText(language, "Mark as Paid", "Маркирай като платена"), !note && row.status != InvoiceStatus::paid);
    sheet.add("export", actionText(language, "Export PDF", "Експорт PDF"));
    // Needs both an invoice and at least one linked work order, whereas the other two layouts test
    // only the links.
    sheet.add("open_linked_work_orders", actionText(language, "Open linked work orders", "Отвори свързаните заявки"),
        !note && !invoiceLinkedTripIds(row).isEmpty());
    sheet.add("email", actionText(language, "Send Email", "Изпрати имейл"), note || row.paymentType == PaymentType::debit);
    sheet.add("delete", actionText(language, "Delete", "Изтрий"), true, true);
    return sheet.entries;
}

QString compactRowActionsTitle(const Invoice& row)
{
    // A note is titled by its kind label, a middle dot and its number, an invoice by its number
    // alone.
    return isNoteRow(row) ? documentKindLabel(row) + u" · "_s + row.invoiceNumber : row.invoiceNumber;
}

// An unknown key and a known action that is not offered give the same empty result. With only edit
// offered, "edit" returns its action, while "delete" and a misspelt key both return nothing.
std::optional<FinanceRowAction> offeredFinanceRowAction(const QString& key, const QSet<FinanceRowAction>& offered)
{
    const std::optional<FinanceRowAction> action = actionOfKey(key);
    if (!action || !offered.contains(*action))
        return std::nullopt;
    return action;
}

} // namespace quorvane
