/*
 * Supplies what a bulk run on invoices needs to talk to the user: a count of note rows with the
 * text that refuses them, a confirmation, a progress dialog and a result dialog. The progress
 * dialog never stops a run itself: its button sets a flag that the run reads through the returned
 * handle. Each dialog function first tests its context, which may have been destroyed by the time
 * it is called.
 */
#include "finance/ui/BulkInvoiceDialogs.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kDeleteTitle{"Delete Invoices", "Изтриване на фактури"};
constexpr TextPair kDeleteAsk{"Are you sure you want to delete %1 invoice(s)?",
    "Сигурни ли сте, че искате да изтриете %1 фактура(и)?"};

} // namespace

// Ticked rows are judged by their id alone, so one that is not among the visible rows counts as
// well. With nothing ticked and three visible rows of which one is a note the result is 1; with
// two invoices ticked it is 0, whatever else is visible.
int noteRowsConcerned(const QList<QString>& tickedIds, const QList<Invoice>& visibleRows)
{
    int count = 0;
    if (tickedIds.isEmpty()) {
        for (const Invoice& row : visibleRows)
            count += isNoteRow(row) ? 1 : 0;
        return count;
    }
    // Any kind other than invoice counts as a note here.
    for (const QString& id : tickedIds)
        count += financeDocumentKindFromId(id) != FinanceDocumentTableType::invoice ? 1 : 0;
    return count;
}

QString noteRowsGuardText(const QString& operation, int count)
{
    return operation + u" is available for invoice rows only. Remove the "_s + QString::number(count)
        + u" selected note row(s) and try again."_s;
}

QCoro::Task<bool> confirmBulkInvoiceDelete(QPointer<QWidget> context, int count)
{
    if (!context)
        co_return false;
    // Read before the wait and not after it, because the context may go while the question is
    // open.
    const AppStrings& strings = AppStrings::of(context);
    auto asking = showConfirmDialog(context, strings(kDeleteTitle), strings(kDeleteAsk).arg(count), strings(commonTexts::deleteText));
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog that ends without an answer counts as a no, so nothing is deleted by dismissing it.
    co_return answer.value_or(false);
}

BulkProgressHandle showCancellableBulkProgress(QPointer<QWidget> context, const QString& text)
{
    BulkProgressHandle handle;
    // The caller gets the handle as default-constructed, with neither function set here.
    if (!context)
        return handle;
    QPointer<QDialog> dialog = showBlockingProgressDialog(context, text);
    // Shared between the button and the handle, because both outlive this call, and the handle can
    // still be asked after the dialog has gone.
    auto cancelled = std::make_shared<bool>(false);
    auto* cancel = new QPushButton(AppStrings::of(context.data())(commonTexts::cancel), dialog);
    cancel->setObjectName(u"bulkProgressCancel"_s);
    if (QLayout* layout = dialog->layout())
        layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [cancelled, cancel] {
        *cancelled = true;
        // Pressed once is enough; the run sees it before its next invoice.
        cancel->setEnabled(false);
    });
    handle.cancelled = [cancelled] { return *cancelled; };
    // The dialog may have been destroyed with its parent before the run ends; the QPointer makes
    // closing it then do nothing.
    handle.close = [dialog] {
        if (dialog)
            dialog->deleteLater();
    };
    return handle;
}

// Returns as soon as the dialog is open and does not wait for the user. The three numbers are
// shown as given and are not checked against each other or against the number of errors.
void showBulkResultDialog(QPointer<QWidget> context, const QString& title, int total, int successful, int failed,
    const QStringList& errors)
{
    if (!context)
        return;
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"bulkResultDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The word order differs: English puts its word after the title, Bulgarian puts its words
    // before it.
    dialog->setWindowTitle(strings.language() == Language::english ? title + u" Result"_s : u"Резултат от "_s + title);
    dialog->setMinimumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(financeLabel(strings(commonTexts::totalPrefix) + QString::number(total), dialog, u"bulkResultTotal"_s, false));
    QLabel* ok = financeLabel(strings(commonTexts::successful) + QString::number(successful), dialog, u"bulkResultSuccessful"_s, false);
    ok->setStyleSheet(u"color: rgb(76, 175, 80);"_s);
    column->addWidget(ok);
    QLabel* bad = financeLabel(strings(commonTexts::failedPrefix) + QString::number(failed), dialog, u"bulkResultFailed"_s, false);
    bad->setStyleSheet(u"color: rgb(244, 67, 54);"_s);
    column->addWidget(bad);
    column->addSpacing(16);
    QLabel* heading = financeLabel(strings(commonTexts::errors), dialog, u"bulkResultErrorsTitle"_s, false);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addSpacing(8);
    auto* list = new QListWidget(dialog);
    list->setObjectName(u"bulkResultErrors"_s);
    // A fixed height makes a long list of errors scroll instead of stretching the dialog.
    list->setFixedHeight(150);
    list->setWordWrap(true);
    list->setSpacing(2);
    QFont small = list->font();
    small.setPixelSize(12);
    for (const QString& line : errors) {
        // Passing the list as parent already appends the item, so no addItem follows.
        auto* item = new QListWidgetItem(u"- "_s + line, list);
        item->setForeground(QColor(244, 67, 54));
        item->setFont(small);
    }
    column->addWidget(list);
    auto* close = new QPushButton(strings(commonTexts::ok), dialog);
    close->setObjectName(u"bulkResultOk"_s);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
}

} // namespace quorvane
