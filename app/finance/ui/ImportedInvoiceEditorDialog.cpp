/*
 * Runs the invoice editor inside a modal dialog for reviewing an imported draft, and gives back
 * the stored invoice or none. The editor page reports to a shared Review object, which holds the
 * dialog weakly and turns a save into accept() and a leave into a plain reject. When a finish step
 * was supplied, the save first goes through finishOver, and its result becomes m_saved. m_saved
 * must be set before accept(), as savedInvoice() otherwise returns an empty Invoice.
 */
#include "finance/ui/ImportedInvoiceEditorDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageClock.h"
#include "core/shell/PageContext.h"
#include "finance/ui/AwaitAccepted.h"
#include "finance/ui/DialogMessageHost.h"
#include "finance/ui/InvoiceEditorScreen.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// The dialog's side of the editor: saves only while the draft's scope is current, the first save
// closes it with the stored invoice (or what the review's finish made of it), and Close rejects it.
class ImportedInvoiceEditorDialog::Review final : public InvoiceEditorSaveListener, public InvoiceEditorDialogHost {
public:
    Review(ImportedInvoiceEditorDialog* dialog, std::function<bool()> scopeCurrent,
        std::function<QCoro::Task<std::optional<Invoice>>(Invoice)> finish)
        : m_dialog(dialog), m_scopeCurrent(std::move(scopeCurrent)), m_finish(std::move(finish))
    {
    }

    // A review that came without a scope check may store at any time.
    bool mayStore() const override { return !m_scopeCurrent || m_scopeCurrent(); }
    void saved(const Invoice& saved) override
    {
        QPointer<ImportedInvoiceEditorDialog> self = m_dialog;
        // Once m_saved holds an invoice, later saves are ignored, so the first result is the one
        // handed back.
        if (!self || self->m_saved)
            return;
        if (!m_finish) {
            self->m_saved = saved;
            self->accept();
            return;
        }
        startOwnedTask(self, u"importedInvoiceFinish"_s,
            [self, finish = m_finish, saved] { return finishOver(self, finish, saved); });
    }
    // Closing hangs on saved() alone; this notification changes nothing in the dialog.
    void savedBySave(const Invoice&) override {}
    void leave() override
    {
        if (!m_dialog)
            return;
        m_dialog->m_leaving = true;
        // The base method is named outright because the override would ask the page to close
        // again, and closing the page is what leads here.
        m_dialog->QDialog::reject();
    }

private:
    QPointer<ImportedInvoiceEditorDialog> m_dialog;
    std::function<bool()> m_scopeCurrent;
    std::function<QCoro::Task<std::optional<Invoice>>(Invoice)> m_finish;
};

ImportedInvoiceEditorDialog::ImportedInvoiceEditorDialog(const PageContext& context, ImportedInvoiceReview review,
    QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"importedInvoiceEditorDialog"_s);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // What the reading noticed about the document, above the form it filled; read text, never markup.
    if (review.hasNotes && !review.notes.isEmpty()) {
        auto* notes = new QLabel(review.notes.join(u'\n'), this);
        notes->setObjectName(u"importedInvoiceNotes"_s);
        notes->setTextFormat(Qt::PlainText);
        notes->setWordWrap(true);
        notes->setContentsMargins(16, 8, 16, 8);
        layout->addWidget(notes);
    }
    InvoiceEditorRouteInputs inputs;
    inputs.invoice = std::move(review.draft);
    inputs.paymentType = review.paymentType;
    inputs.originalDocument = std::move(review.document);
    inputs.unreadableDateFields = std::move(review.unreadableDateFields);
    auto host = std::make_shared<Review>(this, std::move(review.scopeCurrent), std::move(review.finishSaved));
    inputs.listener = host;
    inputs.dialog = host;
    m_page = createInvoiceEditorPage(context, std::move(inputs), this);
    if (m_page) {
        layout->addWidget(m_page);
        // The dialog covers most of the window: the editor's messages are shown over it.
        installDialogMessageHost(this, pageClock(context));
    }
    if (parent && parent->window()) {
        // Nine tenths of the parent's window with a floor of 640 by 480: a 1000 by 700 window
        // gives 900 by 630, a 600 by 400 one gives 640 by 480.
        const QSize room = parent->window()->size();
        resize(std::max(640, room.width() * 9 / 10), std::max(480, room.height() * 9 / 10));
    } else {
        resize(1100, 760);
    }
}

// Static and working through a QPointer because the dialog can be destroyed while finish runs. A
// returned invoice accepts the dialog, an exception closes it with none, and an empty result
// without an exception leaves it open.
QCoro::Task<void> ImportedInvoiceEditorDialog::finishOver(QPointer<ImportedInvoiceEditorDialog> self,
    std::function<QCoro::Task<std::optional<Invoice>>(Invoice)> finish, Invoice saved)
{
    std::optional<Invoice> finished;
    bool failed = false;
    try {
        auto finishing = finish(std::move(saved));
        finished = co_await std::move(finishing);
    } catch (...) {
        failed = true;
    }
    // A finish that ended earlier may already have set m_saved; the later one then changes
    // nothing.
    if (!self || self->m_saved)
        co_return;
    if (finished) {
        self->m_saved = std::move(finished);
        self->accept();
    } else if (failed) {
        self->m_leaving = true;
        self->QDialog::reject();
    }
}

void ImportedInvoiceEditorDialog::reject()
{
    // m_leaving marks a close that is already decided, and without a page there is no guard to
    // ask, so both cases close at once.
    if (m_leaving || !m_page) {
        QDialog::reject();
        return;
    }
    // The editor asks about unsaved changes and then leaves through the hook above.
    m_page->close();
}

QCoro::Task<std::optional<Invoice>> showImportedInvoiceEditorDialog(const PageContext& context, QWidget* over,
    ImportedInvoiceReview review)
{
    if (!over || !context.account)
        co_return std::nullopt;
    QPointer<ImportedInvoiceEditorDialog> dialog = new ImportedInvoiceEditorDialog(context, std::move(review), over);
    auto waiting = awaitAccepted(dialog, &ImportedInvoiceEditorDialog::savedInvoice);
    co_return co_await std::move(waiting);
}

} // namespace quorvane
