// What the invoicing screen does with its rows: the row menu, the actions sheet and the status menu,
// the invoice and note action dialogs, the confirmed deletion, the ticks and the Sort menu's choice.

#include "finance/ui/InvoicingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceStatusMenu.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"

#include <QMenu>
#include <QPointer>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace quorvane {

// Single entry for row clicks, card clicks and menu keys. Open and remove may be handled by the
// screen's own dialogs; the rest leaves as a signal through requestRowAction.
void InvoicingScreen::runRowAction(FinanceRowAction action, const Invoice& row)
{
    // m_rowActions is what the screen lets the user do, offers.rowActions what the page accepts as
    // a signal. An action must pass this first set here and, if it ends as a signal, the second
    // one too.
    if (!m_rowActions.contains(action))
        return;
    // Either dialog is enough to go to openRow, which then decides by row kind. With only
    // noteLookup set, a note row gets its dialog while an invoice row still ends as an open
    // request.
    if (action == FinanceRowAction::open && (m_deps.offers.invoiceActionDialog || m_deps.noteLookup))
        openRow(row);
    else if (action == FinanceRowAction::remove && m_deps.offers.confirmedInvoiceDeletion)
        removeRow(row);
    else
        requestRowAction(action, row);
}

void InvoicingScreen::runRowMenuKey(const QString& key, const Invoice& row)
{
    // A key that matches none of the allowed actions gives no value, and the choice is dropped
    // silently.
    if (const std::optional<FinanceRowAction> action = offeredFinanceRowAction(key, m_rowActions))
        runRowAction(*action, row);
}

void InvoicingScreen::requestRowAction(FinanceRowAction action, const Invoice& row)
{
    // Without this check a dialog or menu could emit an action the page never offered to take.
    if (m_deps.offers.rowActions.contains(action))
        emit rowActionRequested(action, row);
}

void InvoicingScreen::requestRowStatus(const Invoice& row, InvoiceStatus status)
{
    if (m_deps.offers.rowActions.contains(FinanceRowAction::changeStatus))
        emit rowStatusRequested(row, status);
}

void InvoicingScreen::openRow(const Invoice& row)
{
    const QPointer<InvoicingScreen> self(this);
    // Builds one dialog callback. An action the page does not offer yields an empty function
    // instead of one that does nothing when called. The outer lambda runs only within this call,
    // so it uses self unchecked; the inner one may run much later and has to test it.
    const auto ask = [self, row](FinanceRowAction action) -> std::function<void()> {
        if (!self->m_deps.offers.rowActions.contains(action))
            return {};
        return [self, row, action] {
            if (self)
                self->requestRowAction(action, row);
        };
    };
    if (isNoteRow(row)) {
        if (!m_deps.noteLookup) {
            requestRowAction(FinanceRowAction::open, row);
            return;
        }
        NoteActionDialogSeams seams;
        seams.lookup = m_deps.noteLookup;
        // Kept in a local because the note pointers found below are read while these rows must
        // still exist.
        const FinanceRows rows = m_deps.model->rows();
        // Debit notes are searched first and credit notes only when that finds nothing. If neither
        // holds the row, the dialog still opens, with the number and payment type left at their
        // defaults.
        if (const DebitNote* debit = findNoteForRow(row, rows.debitNotes)) {
            seams.originalInvoiceNumber = debit->originalInvoiceNumber;
            seams.paymentType = debit->paymentType;
        } else if (const CreditNote* credit = findNoteForRow(row, rows.creditNotes)) {
            seams.originalInvoiceNumber = credit->originalInvoiceNumber;
            seams.paymentType = credit->paymentType;
        }
        seams.viewPdf = ask(FinanceRowAction::viewPdf);
        // The dialog's Edit opens the note as the page opens a note row.
        seams.edit = ask(FinanceRowAction::open);
        seams.email = ask(FinanceRowAction::email);
        showNoteActionDialog(this, row, std::move(seams));
        return;
    }
    if (!m_deps.offers.invoiceActionDialog) {
        requestRowAction(FinanceRowAction::open, row);
        return;
    }
    InvoiceActionDialogSeams seams;
    // The loaders hold the services and a copy of the row, not the screen, so they do not depend
    // on this function's locals once the dialog runs.
    seams.loadRelatedNotes = [services = m_deps.services, row] { return services->relatedNotes(row); };
    if (m_deps.offers.linkedWorkOrders)
        seams.loadLinkedWorkOrders = [services = m_deps.services, row] { return services->linkedWorkOrders(row); };
    InvoiceActionDialog* dialog = showInvoiceActionDialog(this, row, std::move(seams));
    if (!dialog) {
        // Without a stored PDF the invoice goes straight to its editor.
        requestRowAction(FinanceRowAction::edit, row);
        return;
    }
    // With the screen as context object, Qt drops these connections when it is destroyed, so the
    // captured this is never used afterwards.
    connect(dialog, &InvoiceActionDialog::pdfRequested, this, [this, row] { requestRowAction(FinanceRowAction::viewPdf, row); });
    connect(dialog, &InvoiceActionDialog::editRequested, this, [this, row] { requestRowAction(FinanceRowAction::edit, row); });
    connect(dialog, &InvoiceActionDialog::workOrderRequested, this, &InvoicingScreen::workOrderRequested);
}

void InvoicingScreen::removeRow(const Invoice& row)
{
    // The confirmed deletion below takes invoices only, so a note row goes to the page, and
    // nothing happens if the page does not offer remove.
    if (isNoteRow(row)) {
        requestRowAction(FinanceRowAction::remove, row);
        return;
    }
    const InvoiceDeletion remove = [services = m_deps.services](Invoice invoice) {
        return services->deleteInvoice(std::move(invoice));
    };
    startOwnedTask(this, u"deleteInvoiceRow"_s, [self = QPointer<QWidget>(this), row, remove] {
        // A lambda without captures, called at once: the screen pointer, row and deletion are
        // parameters, so the coroutine frame owns copies of them for as long as the confirmation
        // is awaited.
        return [](QPointer<QWidget> self, Invoice row, InvoiceDeletion remove) -> QCoro::Task<void> {
            co_await confirmDeleteInvoice(self, row, remove);
        }(self, row, remove);
    });
}

QList<RowMenuEntry> InvoicingScreen::rowMenuEntries(int row) const
{
    if (!m_tableModel || row < 0 || row >= m_tableModel->rowCount())
        return {};
    const Invoice& record = m_tableModel->rowAt(row);
    QList<RowMenuEntry> entries = invoiceRowMenuEntries(record, m_rowActions, AppStrings::of(this).language());
    // The invoice deletion handles invoice rows only: a note row the page does not delete offers none.
    if (isNoteRow(record) && !m_deps.offers.rowActions.contains(FinanceRowAction::remove))
        entries.removeIf([](const RowMenuEntry& entry) { return entry.key == u"delete"; });
    return entries;
}

void InvoicingScreen::showRowMenu(const QPoint& position)
{
    const QModelIndex index = m_table->indexAt(position);
    if (!index.isValid())
        return;
    // A copy, not a reference: the menu stays open after this function returns, and the model's
    // rows may be replaced before an entry is chosen.
    const Invoice row = m_tableModel->rowAt(index.row());
    auto* menu = new QMenu(this);
    menu->setObjectName(u"invoiceRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppTheme& theme = themeOf(this);
    // Each entry with its 16 px icon; e-mail and the linked work orders in the primary colour, Delete
    // (text and icon) in the error colour.
    const auto glyphOf = [&row](const QString& key) -> char16_t {
        if (key == u"edit")
            return materialIcon::edit;
        if (key == u"duplicate")
            return materialIcon::contentCopy;
        if (key == u"view_pdf")
            return materialIcon::pictureAsPdf;
        if (key == u"email")
            return materialIcon::email;
        if (key == u"open_linked_work_orders")
            return materialIcon::route;
        if (key == u"toggle_analytics_exclusion")
            return row.excludeFromAnalytics ? materialIcon::analytics : materialIcon::visibilityOff;
        // Any key not listed above falls through to the bin, so a new menu entry needs its own
        // line here.
        return materialIcon::deleteBin;
    };
    for (const RowMenuEntry& entry : rowMenuEntries(index.row())) {
        // Destructive is tested before accent, so an entry with both flags gets the error colour.
        const QColor colour = entry.destructive ? theme.scheme.error : entry.accent ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
        const QIcon icon = materialIconOf(glyphOf(entry.key), colour, 16);
        QAction* action = nullptr;
        if (entry.destructive) {
            action = addColouredMenuEntry(menu, icon, entry.text, colour, u"rowMenuButton_"_s + entry.key);
        } else {
            action = menu->addAction(icon, entry.text);
        }
        action->setObjectName(u"rowMenu_"_s + entry.key);
        connect(action, &QAction::triggered, this, [this, key = entry.key, row] { runRowMenuKey(key, row); });
    }
    // popup() returns at once, unlike exec(). The position is in viewport coordinates, as for
    // indexAt above, hence the mapping through the viewport rather than the table.
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void InvoicingScreen::showRowActionsSheet(const Invoice& row, const QColor& statusColour)
{
    const QList<RowMenuEntry> entries = compactRowActionEntries(row, m_rowActions, AppStrings::of(this).language());
    auto* sheet = new InvoiceActionsSheet(row, statusColour, entries, this);
    AppBottomSheet::Options options;
    options.title = compactRowActionsTitle(row);
    // The sheet closes first; its tile's action runs after.
    startOwnedTask(this, u"invoiceRowActions"_s, [self = QPointer<InvoicingScreen>(this), sheet, options, row]() -> QCoro::Task<void> {
        auto showing = showAppBottomSheet(self, sheet, options);
        const std::optional<QVariant> chosen = co_await std::move(showing);
        // Dismissing the sheet gives no value. The screen may also have gone during the wait, so
        // self is tested before it is used.
        if (!self || !chosen)
            co_return;
        self->runRowMenuKey(chosen->toString(), row);
    });
}

void InvoicingScreen::toggleRowSelection(int index, bool shift)
{
    // The index counts in m_tableRows, which refreshTable also hands to the table model, so both
    // agree on positions. A row without an id cannot be ticked, since the selection is kept by id.
    if (index < 0 || index >= m_tableRows.size() || !m_tableRows[index].id)
        return;
    QSet<QString> ids = m_deps.selection->ids();
    // The clicked row's new state is applied to the whole range rather than flipping each row.
    // With the anchor at 2, a shift-click on unticked row 5 ticks rows 2 to 5; had row 5 been
    // ticked, all four would be unticked.
    const bool ticked = !ids.contains(*m_tableRows[index].id);
    const auto apply = [&](const Invoice& row) {
        if (!row.id)
            return;
        if (ticked)
            ids.insert(*row.id);
        else
            ids.remove(*row.id);
    };
    // The anchor may lie beyond the end once filters have shortened the list; then only the
    // clicked row changes. min and max let the range run upwards as well as down.
    if (shift && m_selectionAnchor && *m_selectionAnchor < m_tableRows.size()) {
        for (int i = std::min(*m_selectionAnchor, index); i <= std::max(*m_selectionAnchor, index); ++i)
            apply(m_tableRows[i]);
    } else {
        apply(m_tableRows[index]);
    }
    // Moves on shift-clicks too, so the next range starts from the row clicked last.
    m_selectionAnchor = index;
    // The set is edited as a copy and stored once, so a long range is a single selection change.
    m_deps.selection->setSelection(ids);
}

void InvoicingScreen::toggleSelectAll()
{
    // Ticked while every shown row is selected: unticking clears all, hidden rows included.
    if (invoiceHeaderCheckState(m_tableRows, m_deps.selection->ids()) == Qt::Checked) {
        m_deps.selection->clear();
        return;
    }
    startOwnedTask(this, u"invoiceSelectAll"_s,
        [model = m_deps.model, rows = m_tableRows] { return model->selectAllMatchingDocuments(rows); });
}

QPointer<QMenu> InvoicingScreen::showStatusMenu(const QModelIndex& index)
{
    const Invoice row = m_tableModel->rowAt(index.row());
    // visualRect is in viewport coordinates, while the menu is placed from a corner relative to
    // the top-level window.
    const QPoint corner = m_table->viewport()->mapTo(window(), m_table->visualRect(index).bottomLeft());
    return showInvoiceStatusMenu(this, corner, row.status, [self = QPointer<InvoicingScreen>(this), row](InvoiceStatus status) {
        if (self)
            self->requestRowStatus(row, status);
    });
}

void InvoicingScreen::sortBy(InvoiceListSortField field)
{
    InvoiceListSortSeams seams;
    seams.askAscending = [services = m_deps.services, self = QPointer<QWidget>(this)](InvoiceListSortField chosen) {
        return services->askSortDirection(self, chosen);
    };
    // Writes to the same stored sort that refreshTable reads for the row order and the heading
    // mark.
    seams.setSort = [settings = m_deps.settings](const QString& column, bool ascending) { settings->sort().update(column, ascending); };
    startOwnedTask(this, u"invoiceSortChoice"_s, [field, seams] { return chooseInvoiceListSort(field, seams); });
}

} // namespace quorvane
