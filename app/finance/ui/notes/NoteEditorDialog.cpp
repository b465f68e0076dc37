// A note editor page shown as a dialog over the whole window.

#include "finance/ui/notes/NoteEditorPage.h"

#include "core/ui/ModalDialogs.h"
#include "finance/ui/DialogMessageHost.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The page of a note editor as a dialog over the whole window: its own close and Escape are the
// page's back, which the guard decides.
class nepNoteEditorDialog : public QDialog {
public:
    nepNoteEditorDialog(NoteEditorPage* page, QWidget* parent) : QDialog(parent), m_page(page)
    {
        setObjectName(u"noteEditorDialog"_s);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
        // The dialog covers the window: the page's messages are shown over it, not behind it.
        installDialogMessageHost(this, page->clock());
    }
    void reject() override
    {
        if (m_page && !m_page->isClosed()) {
            m_page->requestClose();
            return;
        }
        QDialog::reject();
    }

private:
    QPointer<NoteEditorPage> m_page;
};

} // namespace

QCoro::Task<void> openNoteEditorDialog(QWidget* context, NoteEditorPage* page)
{
    QPointer<QWidget> window = context ? context->window() : nullptr;
    auto* dialog = new nepNoteEditorDialog(page, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (window)
        dialog->setGeometry(window->geometry());
    else
        dialog->resize(1100, 800);
    // The page closes itself after a save or when the guard lets it go.
    QObject::connect(page, &NoteEditorPage::left, dialog, &QDialog::accept);
    auto showing = openAndAwait(dialog);
    co_await std::move(showing);
}

} // namespace quorvane
