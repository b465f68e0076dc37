/*
 * Builds the action dialogs of invoice and note rows and the two questions asked before a
 * deletion. The action dialogs are opened without blocking: a tile closes its dialog first and
 * then emits a signal or runs a function from the seams, so that whatever follows does not open
 * behind a modal dialog. The delete questions are coroutines that await their dialog's result,
 * while a task started by the Delete button runs the injected deletion and closes the dialog. The
 * dialogs delete themselves on closing, so code that resumes after an await reaches them, their
 * buttons and the context widget through QPointers.
 */
#include "finance/ui/InvoiceRowDialogs.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/OpeningClickGuard.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceRelationPanels.h"
#include "finance/ui/InvoiceRowDialogsParts.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "finance/ui/FinanceTextLabels.h"
#include "partners/api/CustomerTrips.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {


QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = financeLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A flat tile of an action dialog: it closes the dialog, then runs what `action` holds then.
QPushButton* addActionTile(QDialog* dialog, QWidget* parent, QVBoxLayout* column, const QString& name, char16_t glyph,
    const QColor& colour, const QString& text, std::function<std::function<void()>()> action)
{
    // `action` is a function that returns the function to run, so the choice is read at the click
    // and not when the tile is built.
    auto* button = new QPushButton(materialIconOf(glyph, colour, 20), text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setStyleSheet(u"text-align: left; padding: 8px;"_s);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, action = std::move(action)] {
        // Fetched before accept() and kept in a local, so the call below does not depend on the
        // dialog's members. An empty function just closes the dialog.
        const std::function<void()> run = action();
        dialog->accept();
        if (run)
            run();
    });
    column->addWidget(button);
    return button;
}

// "Cancel" at the end of an action dialog.
void addCancelFooter(QDialog* dialog, QBoxLayout* column, const QString& name, const AppStrings& strings)
{
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(strings(commonTexts::cancel), dialog);
    close->setObjectName(name);
    close->setFlat(true);
    // Ends with QDialog::Rejected and runs no action, the same as Escape.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(close);
    column->addLayout(footer);
}

// "Cancel" and the red "Delete" at the end of a delete question, named <prefix>Cancel/Confirm.
std::pair<QPushButton*, QPushButton*> addDeleteFooter(QDialog* dialog, QVBoxLayout* column, const QString& prefix,
    const AppStrings& strings)
{
    // Only Cancel's and Delete's looks are set here; the caller connects both, since the delete
    // questions differ in what Delete does. The pair holds Cancel first, then Delete.
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(strings(commonTexts::cancel), dialog);
    cancel->setObjectName(prefix + u"Cancel"_s);
    cancel->setFlat(true);
    auto* confirm = new QPushButton(strings(commonTexts::deleteText), dialog);
    confirm->setObjectName(prefix + u"Confirm"_s);
    confirm->setFlat(true);
    // Only the text colour changes, through the palette, so the button keeps the style's flat
    // look.
    QPalette red = confirm->palette();
    red.setColor(QPalette::ButtonText, themeOf(dialog).scheme.error);
    confirm->setPalette(red);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    column->addLayout(footer);
    return {cancel, confirm};
}

} // namespace

// `seams` is moved into m_seams before the body runs, so the body must read m_seams and never the
// parameter. Texts and theme come from the parent when there is one, else from the dialog itself.
InvoiceActionDialog::InvoiceActionDialog(const Invoice& invoice, InvoiceActionDialogSeams seams, QWidget* parent)
    : QDialog(parent), m_seams(std::move(seams))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setObjectName(u"invoiceActionDialog"_s);
    setWindowTitle(strings(financeSharedTexts::invoice) + invoice.invoiceNumber);
    setFixedWidth(420);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    QLabel* title = heading(strings(financeSharedTexts::invoice) + invoice.invoiceNumber, body);
    title->setObjectName(u"invoiceActionTitle"_s);
    column->addWidget(title);
    column->addWidget(financeLabel(strings(rowDialogTexts::chooseAction), body));

    // The outer lambda captures by reference and may be used only within this constructor. What it
    // leaves behind in the button holds `this` and the signal's member pointer by value, which
    // stay valid for later clicks.
    const auto tile = [&](const QString& name, char16_t glyph, const QColor& colour, const QString& text,
                          void (InvoiceActionDialog::*told)()) {
        addActionTile(this, body, column, name, glyph, colour, text,
            [this, told]() -> std::function<void()> { return [this, told] { emit(this->*told)(); }; });
    };
    tile(u"invoiceActionOpenPdf"_s, materialIcon::pictureAsPdf, theme.scheme.onSurfaceVariant, strings(commonTexts::openPdf),
        &InvoiceActionDialog::pdfRequested);
    tile(u"invoiceActionEdit"_s, materialIcon::edit, QColor(0x1976D2), strings(rowDialogTexts::editInvoice),
        &InvoiceActionDialog::editRequested);
    // Needs both a loader and at least one linked trip; otherwise the heading is left out too and
    // linkedWorkOrders() stays null.
    if (m_seams.loadLinkedWorkOrders && !invoiceLinkedTripIds(invoice).isEmpty()) {
        column->addWidget(horizontalRule(body));
        column->addWidget(heading(strings(commonTexts::workOrders), body));
        // Closes before it emits, in the same order as the tiles, so a receiver may open another
        // window at once.
        m_workOrders = new LinkedWorkOrdersPanel(m_seams.loadLinkedWorkOrders, [this](QString id) {
            accept();
            emit workOrderRequested(id);
        }, body);
        column->addWidget(m_workOrders);
    }
    column->addWidget(horizontalRule(body));
    column->addWidget(heading(strings(rowDialogTexts::relatedHeading), body));
    // The panel begins its load as it is built, so the dialog can open with the busy bar and fill
    // in later.
    m_notes = new RelatedNotesPanel(m_seams.loadRelatedNotes, body);
    column->addWidget(m_notes);
    column->addStretch(1);
    scroll->setWidget(body);
    // Only the body scrolls: Cancel is added to the outer layout and stays in view however many
    // notes or work orders arrive.
    outer->addWidget(scroll, 1);
    addCancelFooter(this, outer, u"invoiceActionCancel"_s, strings);
    // The width is fixed, so this sets the starting height; a longer body scrolls instead of
    // stretching the dialog.
    resize(420, 420);
}

// A missing URL and an empty one both count as no stored PDF, and null then tells the caller that
// no dialog was opened.
InvoiceActionDialog* showInvoiceActionDialog(QWidget* context, const Invoice& invoice, InvoiceActionDialogSeams seams)
{
    if (invoice.fileUrl.value_or(QString()).isEmpty())
        return nullptr;
    auto* dialog = new InvoiceActionDialog(invoice, std::move(seams), context);
    // The returned pointer is valid only until the dialog closes. open() returns at once, which
    // leaves the caller time to connect to the signals.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A row opens it with one click: the second of a double click is not taken as a choice in it.
    ignoreTheRestOfTheOpeningClick(dialog);
    return dialog;
}

NoteActionDialog::NoteActionDialog(const Invoice& row, NoteActionDialogSeams seams, QWidget* parent)
    : QDialog(parent), m_seams(std::move(seams))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // Chooses the wording only; any kind other than a credit note gets the debit-note texts.
    const bool credit = documentKind(row) == FinanceDocumentTableType::creditNote;
    setObjectName(u"noteActionDialog"_s);
    const QString titleText = strings(credit ? rowDialogTexts::creditNote : rowDialogTexts::debitNote) + row.invoiceNumber;
    setWindowTitle(titleText);
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    QLabel* title = heading(titleText, this);
    title->setObjectName(u"noteActionTitle"_s);
    column->addWidget(title);
    column->addWidget(financeLabel(strings(rowDialogTexts::chooseAction), this));
    // The lookup is optional, so it is dereferenced only after this test; without it banner()
    // stays null.
    if (m_seams.lookup) {
        m_banner = new OriginalInvoiceLinkBanner(m_seams.originalInvoiceNumber, m_seams.paymentType, *m_seams.lookup, this);
        column->addWidget(m_banner);
    }
    // Takes a pointer to a member of the seams, so one lambda both tests whether the function is
    // set and fetches it at the click. With only `edit` set, the dialog shows a single tile above
    // Cancel.
    const auto tile = [&](const QString& name, char16_t glyph, const QColor& colour, const QString& text,
                          std::function<void()> NoteActionDialogSeams::*member) {
        if (m_seams.*member)
            addActionTile(this, this, column, name, glyph, colour, text, [this, member] { return m_seams.*member; });
    };
    tile(u"noteActionViewPdf"_s, materialIcon::insertDriveFile, theme.scheme.onSurfaceVariant, strings(rowDialogTexts::viewPdf),
        &NoteActionDialogSeams::viewPdf);
    tile(u"noteActionEdit"_s, materialIcon::edit, QColor(0x1976D2),
        strings(credit ? rowDialogTexts::editCredit : rowDialogTexts::editDebit), &NoteActionDialogSeams::edit);
    tile(u"noteActionEmail"_s, materialIcon::email, theme.scheme.primary,
        strings(credit ? financeSharedTexts::emailCreditNote : rowDialogTexts::emailDebit), &NoteActionDialogSeams::email);
    column->addStretch(1);
    addCancelFooter(this, column, u"noteActionCancel"_s, strings);
}

bool NoteActionDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The banner shows its answer once the dialog is open, in as many wrapped lines as it takes:
    // the dialog grows to their height at its fixed width.
    if (event->type() == QEvent::LayoutRequest && layout()) {
        // At width 420, a needed height of 300 against a present 260 resizes to 420 x 300, while a
        // needed 220 changes nothing: the dialog grows but never shrinks. The request that the
        // resize may cause finds enough height, so this does not repeat. A layout without
        // height-for-width answers -1, which also leaves the size alone.
        const int needed = layout()->totalHeightForWidth(width());
        if (needed > height())
            resize(width(), needed);
    }
    return handled;
}

NoteActionDialog* showNoteActionDialog(QWidget* context, const Invoice& row, NoteActionDialogSeams seams)
{
    // Trimmed, so a URL of blanks counts as no PDF. The editor is then opened from here, and null
    // means that no dialog exists, whether or not `edit` was set.
    if (row.fileUrl.value_or(QString()).trimmed().isEmpty()) {
        if (seams.edit)
            seams.edit();
        return nullptr;
    }
    auto* dialog = new NoteActionDialog(row, std::move(seams), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A row opens it with one click: the second of a double click is not taken as a choice in it.
    ignoreTheRestOfTheOpeningClick(dialog);
    return dialog;
}

// The parameters are taken by value because the coroutine outlives the caller's statement; a
// reference could dangle after the first await.
QCoro::Task<bool> confirmDeleteInvoice(QPointer<QWidget> context, Invoice invoice, InvoiceDeletion deleteInvoice)
{
    if (!context || !deleteInvoice)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    // Built before the await, while the context is known to exist, so the message later needs the
    // widget only as a place to be shown.
    const QString failedPrefix = strings(financeSharedTexts::failedToDeleteInvoices);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"deleteInvoiceDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(rowDialogTexts::deleteTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(heading(strings(rowDialogTexts::deleteTitle), dialog));
    column->addWidget(financeLabel(strings(rowDialogTexts::deleteText) + invoice.invoiceNumber + u'?', dialog,
        u"deleteInvoiceText"_s));
    const std::pair<QPushButton*, QPushButton*> buttons = addDeleteFooter(dialog, column, u"deleteInvoice"_s, strings);
    QPushButton* cancel = buttons.first;
    QPushButton* confirm = buttons.second;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // The dialog stays while the backend decides: closing it first let a refused deletion pass
    // unreported while the row stayed listed.
    auto outcome = std::make_shared<std::optional<QString>>();
    // `outcome` is shared by this handler, the task and the waiting coroutine, as the dialog that
    // could have carried the error deletes itself on closing. It stays empty unless the deletion
    // reported an error.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, cancel, confirm, invoice, deleteInvoice, outcome] {
        // With both buttons off, a second click cannot start another deletion and Cancel cannot be
        // pressed during the wait.
        cancel->setEnabled(false);
        confirm->setEnabled(false);
        startOwnedTask(dialog, u"deleteInvoice"_s, [dialog = QPointer<QDialog>(dialog), invoice, deleteInvoice,
                                                        outcome]() -> QCoro::Task<void> {
            std::optional<QString> error;
            try {
                auto deleting = deleteInvoice(invoice);
                error = co_await std::move(deleting);
            } catch (const std::exception& failure) {
                // A thrown exception becomes the same error text as a returned one, so both are
                // reported in one way.
                error = QString::fromUtf8(failure.what());
            }
            if (!dialog)
                co_return;
            *outcome = error;
            // An error closes with 0 + 2 = 2, which is neither Accepted (1) nor a plain Cancel
            // (0). The outcome is stored before this call because done() ends the wait below.
            dialog->done(error ? QDialog::Rejected + 2 : QDialog::Accepted);
        });
    });
    const int result = co_await openAndAwait(dialog);
    if (result == QDialog::Accepted)
        co_return true;
    // Cancel leaves the outcome empty and returns false in silence; an error such as "locked" is
    // shown after the prefix, provided the context still exists. The first star reaches through
    // the shared pointer, the second through the optional.
    if (*outcome && context)
        showErrorSnackMessage(context, failedPrefix + **outcome);
    co_return false;
}

QCoro::Task<bool> confirmDeleteNoteRow(QPointer<QWidget> context, Invoice row, NoteDeletion deleteNote)
{
    if (!context || !deleteNote)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    // The kind is read from the row's id; a row without an id is looked up as an empty string.
    // Whatever is not a credit note is asked about as a debit note.
    const bool credit = financeDocumentKindFromId(row.id.value_or(QString())) == FinanceDocumentTableType::creditNote;
    const QString title = strings(credit ? TextPair{"Delete Credit Note", "Изтрий кредитно известие"}
                                         : TextPair{"Delete Debit Note", "Изтрий дебитно известие"});
    const QString ask = strings(credit ? TextPair{"Are you sure you want to delete credit note ",
                                             "Сигурни ли сте, че искате да изтриете кредитно известие "}
                                       : TextPair{"Are you sure you want to delete debit note ",
                                             "Сигурни ли сте, че искате да изтриете дебитно известие "});
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"deleteNoteDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(heading(title, dialog));
    column->addWidget(financeLabel(ask + row.invoiceNumber + u'?', dialog, u"deleteNoteText"_s));
    const std::pair<QPushButton*, QPushButton*> buttons = addDeleteFooter(dialog, column, u"deleteNote"_s, strings);
    QPushButton* cancel = buttons.first;
    QPushButton* confirm = buttons.second;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, cancel, confirm, deleteNote] {
        cancel->setEnabled(false);
        confirm->setEnabled(false);
        // The buttons are guarded as well as the dialog, since they are its children and go with
        // it while the deletion may still be running.
        startOwnedTask(dialog, u"deleteNote"_s, [dialog = QPointer<QDialog>(dialog), cancel = QPointer<QPushButton>(cancel),
                                                    confirm = QPointer<QPushButton>(confirm), deleteNote]() -> QCoro::Task<void> {
            bool deleted = false;
            try {
                // The deletion closes the dialog itself through this callback, at the moment it
                // chooses. A late call, after the dialog has gone, does nothing.
                auto deleting = deleteNote([dialog] {
                    if (dialog)
                        dialog->accept();
                });
                deleted = co_await std::move(deleting);
            } catch (...) {
                // An exception counts as a refusal, so the buttons come back and the user can try
                // again or cancel.
                deleted = false;
            }
            // After a success the buttons stay off, so a dialog that is closing cannot start a
            // second deletion.
            if (!deleted && cancel && confirm) {
                cancel->setEnabled(true);
                confirm->setEnabled(true);
            }
        });
    });
    const int result = co_await openAndAwait(dialog);
    // The answer rests on how the dialog closed: accept() is reached only through the callback
    // handed to deleteNote, so true means that the callback ran, and Cancel gives false.
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
