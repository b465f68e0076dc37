/*
 * Runs a note editor's page from its first showing until it is closed. start() connects the texts,
 * the first show builds the form, and a zero-delay timer then ends the opening phase. After that,
 * changes go through refreshState(), which derives what is enabled and visible from the editor
 * state. A change of width class, language or palette replaces the whole form, so the controls are
 * held in QPointers and checked before use. The look-up and the save action work on the page
 * through the overrides in the second half, and m_closed stops drawing and messages once the page
 * has been left.
 */
#include "finance/ui/notes/NoteEditorPage.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorPageParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Maps a look-up field to the text that holds it, for both reading and writing. A value without a
// case of its own ends at the notes text, so a new enumerator needs a case here.
InvoiceEditorText& nepTextOf(NoteEditorFields& f, NoteLookupField field)
{
    switch (field) {
    case NoteLookupField::clientName: return f.clientName;
    case NoteLookupField::clientEmail: return f.clientEmail;
    case NoteLookupField::clientAddress: return f.clientAddress;
    case NoteLookupField::clientVatNumber: return f.clientVatNumber;
    case NoteLookupField::clientPhoneNumber: return f.clientPhoneNumber;
    case NoteLookupField::clientEik: return f.clientEik;
    case NoteLookupField::clientMol: return f.clientMol;
    case NoteLookupField::iban: return f.iban;
    case NoteLookupField::taxRate: return f.taxRate;
    case NoteLookupField::paymentTerms: return f.paymentTerms;
    case NoteLookupField::taxAmount: return f.taxAmount;
    case NoteLookupField::totalAmount: return f.totalAmount;
    case NoteLookupField::originalInvoiceNumber: return f.originalInvoiceNumber;
    }
    return f.notes;
}

} // namespace

NoteEditorPage::NoteEditorPage(NoteKind kind, std::unique_ptr<NoteEditorState> state, bool hasId,
    std::optional<QString> fileUrl, NoteEditorPageServices services, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_state(std::move(state)), m_hasId(hasId), m_fileUrl(std::move(fileUrl)),
      m_services(std::move(services))
{
    // Preconditions: the look-up and the clock are dereferenced just below, the host when the wide
    // debit form is built.
    Q_ASSERT(m_services.clock && m_services.lookup && m_services.host);
    setObjectName(kind == NoteKind::credit ? u"creditNoteEditorPage"_s : u"debitNoteEditorPage"_s);
    // A full-window page: it paints its own background over whatever lies below.
    setAutoFillBackground(true);
    m_lookupController = std::make_unique<NoteInvoiceLookupController>(*this, *m_services.lookup, *m_services.clock);
    // A stored note keeps its number, so suggestions are renewed just for a new one, for the day
    // of its issue date.
    if (!m_hasId && m_services.numberSuggestions)
        m_services.numberSuggestions->renew(sofiaCalendarDay(m_state->fields().issueDate));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_guard = new UnsavedChangesGuard(m_content,
        {.hasUnsavedChanges = [this] { return m_state->hasUnsavedChanges(); },
            .onSave = [this]() -> QCoro::Task<bool> {
                QCoro::Task<bool> saving = saveForGuard();
                co_return co_await saving;
            },
            .onLeave = [this]() -> QCoro::Task<> {
                // Set before anything is closed, so that a call coming back into the page during
                // closing finds it closed and draws nothing. The signal goes last, when the state
                // and the look-up have already stopped; the surrounding dialog accepts on it.
                m_closed = true;
                m_state->close();
                m_lookupController->close();
                emit left();
                co_return;
            }},
        m_services.registry, m_services.router, this);
    // The editor starts out busy; refreshState() replaces this with the real value once the
    // opening is over.
    m_guard->setBusy(true);
    outer->addWidget(m_guard);
    m_overlay = makeEditorLoadingOverlay(this);
    // A provisional answer from the size before layout; resizeEvent() corrects it.
    m_wide = width() >= kWideFrom;
}

NoteEditorPage::~NoteEditorPage()
{
    m_closed = true;
    // Cut first, so that a text changing during teardown cannot reach the look-up controller or
    // refreshState(). The explicit delete of the guard below matters because members such as
    // m_state are destroyed before QWidget deletes its remaining children.
    for (const QMetaObject::Connection& c : m_fieldConnections)
        disconnect(c);
    // The form's widgets are bound to the editor's texts: they go first.
    delete m_guard;
    m_guard = nullptr;
    if (m_lookupController)
        m_lookupController->close();
    m_state->close();
}

// Meant to run once, since a second call would connect the texts twice. Until m_started is set,
// rebuildForm() and refreshState() return without doing anything.
void NoteEditorPage::start()
{
    NoteEditorFields& f = fields();
    m_fieldConnections.append(connect(&f.originalInvoiceNumber, &InvoiceEditorText::changed, this,
        [this](const QString& text) { m_lookupController->scheduleInvoiceLookup(text); }));
    for (InvoiceEditorText* text : f.texts())
        m_fieldConnections.append(connect(text, &InvoiceEditorText::changed, this, [this] { refreshState(); }));
    m_started = true;
    // The form is drawn where the page is shown: its language and theme are those of its window.
}

void NoteEditorPage::run(const char* name, std::function<QCoro::Task<void>()> action)
{
    startOwnedTask(this, QString::fromLatin1(name), std::move(action));
}

// A running invoice look-up does not count as busy, so it does not hold back the guard.
bool NoteEditorPage::busy() const
{
    return m_state->isPrinting || m_state->isInitializing() || m_state->isSaving;
}

Language NoteEditorPage::language() const
{
    return AppStrings::of(this).language();
}

void NoteEditorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Not built earlier because the texts depend on the window the page is shown in. Showing the
    // page again keeps the existing form.
    if (!m_body)
        rebuildForm();
    if (!m_state->isInitializing())
        return;
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = makeEditorLoadingOverlay(this);
    }
    // The baseline is taken once the first frame has been drawn.
    QTimer::singleShot(0, this, [this] {
        // Two shows before the timer fires queue two calls; the second finds the opening finished
        // and stops here.
        if (m_closed || !m_state->isInitializing())
            return;
        // Must come before refreshState(), which would otherwise still see the page as
        // initializing and keep it busy.
        m_state->finishOpening();
        if (m_overlay) {
            m_overlay->hide();
            m_overlay->deleteLater();
            m_overlay = nullptr;
        }
        refreshState();
    });
}

void NoteEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit rebuilds the form: with a limit of 600, going from 590 to 610 does,
    // going from 700 to 900 does not.
    const bool wide = event->size().width() >= kWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        scheduleRebuild();
    }
}

void NoteEditorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && m_body)
        scheduleRebuild();
}

bool NoteEditorPage::eventFilter(QObject* watched, QEvent* event)
{
    // A tap on the debit form where there is no control takes the focus from the field.
    if (event->type() == QEvent::MouseButtonPress && m_kind == NoteKind::debit) {
        // Focus outside this page is left alone. The press is not consumed here, so it still goes
        // its normal way.
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditorPage::scheduleRebuild()
{
    // Not inside the event: the form being replaced may be the one sending it.
    runOnceNextTurn(this, m_rebuildPending, [this] { rebuildForm(); });
}

// Replaces the whole form. Typed values survive because they live in the editor state, not in the
// widgets.
void NoteEditorPage::rebuildForm()
{
    if (!m_started || m_closed)
        return;
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Entries of the old header would otherwise pile up with every rebuild.
    m_appBarActions.clear();
    m_body = new QWidget(m_content);
    m_body->setObjectName(u"noteEditorBody"_s);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(m_body));
    // Form and preview share the width equally; a credit note and a narrow debit note get the form
    // alone.
    if (m_kind == NoteKind::debit && m_wide) {
        auto* panes = new QHBoxLayout;
        panes->setContentsMargins(0, 0, 0, 0);
        panes->addWidget(buildForm(m_body), 1);
        // The cast relies on a page of kind debit being a DebitNoteEditorPage.
        auto* page = static_cast<DebitNoteEditorPage*>(this);
        QWidget* preview = m_services.host->makeDebitPreview(page->debitState(), [page] { page->refreshPreviewNow(); }, m_body);
        // The host may return null; an empty pane then keeps the form at half width.
        if (!preview) {
            preview = new QWidget(m_body);
            preview->setObjectName(u"debitNotePreviewPlaceholder"_s);
        }
        // A name given by the host wins over the default one.
        preview->setObjectName(preview->objectName().isEmpty() ? u"debitNoteLivePreviewPane"_s : preview->objectName());
        panes->addWidget(preview, 1);
        column->addLayout(panes, 1);
    } else {
        column->addWidget(buildForm(m_body), 1);
    }
    m_contentLayout->addWidget(m_body);
    // The new widgets know nothing of the current state until these two calls fill them.
    refreshLines();
    refreshState();
    if (m_overlay)
        m_overlay->raise();
}

void NoteEditorPage::refreshLines()
{
    if (m_lines)
        m_lines->show(fields().lineItems, fields().currency, m_state->lookupInProgress);
    if (m_totals)
        m_totals->refresh();
}

void NoteEditorPage::refreshState()
{
    if (!m_started || m_closed)
        return;
    const NoteEditorFlags flags{.isInitializing = m_state->isInitializing(), .isSaving = m_state->isSaving,
        .isPrinting = m_state->isPrinting};
    // Availability depends on the page's present width as well as on the three flags.
    const NoteActionAvailability a = noteActionAvailability(m_kind, width(), flags);
    m_guard->setBusy(busy());
    // The close button of a debit note is always enabled; that of a credit note follows the
    // availability rules.
    if (m_closeButton)
        m_closeButton->setEnabled(m_kind == NoteKind::debit || a.closeEnabled);
    if (m_actionBar) {
        m_actionBar->setBusy(a.busy, a.printBusy);
        // Without a mail service the button stays, disabled.
        if (auto* email = m_actionBar->findChild<QPushButton*>(u"noteEmailButton"_s); email && !m_services.email)
            email->setEnabled(false);
    }
    for (const QPointer<QWidget>& w : m_appBarActions) {
        if (!w)
            continue;
        w->setEnabled(a.saveEnabled && (w->objectName() != u"noteAppBarEmailButton"_s || m_services.email));
    }
    // The print button and its busy indicator take turns in the same place.
    if (m_appBarPrint) {
        m_appBarPrint->setVisible(!m_state->isPrinting);
        m_appBarPrint->setEnabled(a.printEnabled);
    }
    if (m_appBarPrintBusy)
        m_appBarPrintBusy->setVisible(m_state->isPrinting);
    const bool lookupBusy = m_state->lookupInProgress;
    if (m_lookupButton) {
        m_lookupButton->setVisible(!lookupBusy);
        m_lookupButton->setEnabled(!fields().originalInvoiceNumber.text().trimmed().isEmpty());
    }
    if (m_lookupBusy)
        m_lookupBusy->setVisible(lookupBusy);
    if (m_currencyLabel)
        m_currencyLabel->setText(
            AppStrings::of(this)(m_foundInvoice ? nepPt::currencyFromInvoice : commonTexts::currency));
    // The message is shown by validateForm() and taken away here as soon as a number is entered.
    if (m_numberMessage && m_numberMessage->isVisible() && !fields().number.text().trimmed().isEmpty())
        m_numberMessage->hide();
    if (m_companyNotice) {
        // The counterparty the PDF would print: what is missing is named, nothing when complete.
        const NoteEditorFields& f = fields();
        const AppStrings& strings = AppStrings::of(this);
        QList<QString> missing;
        const struct {
            const InvoiceEditorText& text;
            TextPair name;
        } parts[] = {{f.number, nepPt::missingNumber}, {f.clientName, financeSharedTexts::clientName}, {f.clientAddress, commonTexts::address},
            {f.clientVatNumber, commonTexts::vatNumber}, {f.clientEik, financeSharedTexts::eik}};
        // The address comparison singles out the number, whose absence is no gap in a new note.
        // With number and EIK both blank, a new note lists just the EIK, a stored note lists both.
        for (const auto& part : parts)
            if (part.text.text().trimmed().isEmpty() && !(&part.text == &f.number && !m_hasId))
                missing.append(strings(part.name));
        m_companyNotice->setVisible(!missing.isEmpty());
        if (auto* text = m_companyNotice->findChild<QLabel*>(u"companyDetailsWarningText"_s))
            text->setText(strings(nepPt::missingDetails) + missing.join(u", "_s));
    }
}

bool NoteEditorPage::validateForm()
{
    bool valid = true;
    // A new note may go without a number (it is drawn on save); a stored one keeps its own.
    if (m_hasId && fields().number.text().trimmed().isEmpty()) {
        valid = false;
        if (m_numberMessage)
            m_numberMessage->show();
    }
    // Checked even when the number has already failed, so that the user sees both problems at
    // once. Without a totals card there is nothing to object to.
    if (m_totals && !m_totals->validate())
        valid = false;
    return valid;
}

QCoro::Task<std::optional<PaymentType>> NoteEditorPage::classifyUnlinkedNote()
{
    QPointer<ClassifyUnlinkedNoteDialog> dialog = new ClassifyUnlinkedNoteDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = openAndAwait(dialog);
    co_await std::move(asking);
    // The dialog deletes itself on close, hence the QPointer: if it is gone after the wait, the
    // answer is no choice.
    co_return dialog ? dialog->choice() : std::nullopt;
}

QCoro::Task<bool> NoteEditorPage::confirmSaveUnlinked(QString number, QString kind)
{
    auto* dialog = new OriginalInvoiceNotFoundDialog(number, kind, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = openAndAwait(dialog);
    const int result = co_await std::move(asking);
    // Reads the awaited result and not the dialog, which may be deleted by now.
    co_return result == QDialog::Accepted;
}

QCoro::Task<void> NoteEditorPage::allowLeaving()
{
    auto releasing = m_guard->markBusyAndAwaitFrame();
    co_await std::move(releasing);
}

// Takes back allowLeaving(), so the two belong together.
void NoteEditorPage::stopAllowingLeaving()
{
    m_guard->clearBusy();
}

void NoteEditorPage::showSnack(NoteSnackKind kind, const QString& text)
{
    // A save or look-up may finish after the page was left; its message is then dropped.
    if (m_closed)
        return;
    const QPointer<QWidget> host(this);
    switch (kind) {
    case NoteSnackKind::error: showErrorSnackMessage(host, text); break;
    case NoteSnackKind::warning: showFloatingSnackMessage(host, text); break;
    case NoteSnackKind::info:
    case NoteSnackKind::success: showSnackMessage(host, text); break;
    }
}

QString NoteEditorPage::fieldText(NoteLookupField field) const
{
    // The const_cast is there because the shared mapping returns a writable text; here it is just
    // read.
    return nepTextOf(const_cast<NoteEditorPage*>(this)->fields(), field).text();
}

void NoteEditorPage::setFieldText(NoteLookupField field, const QString& text)
{
    nepTextOf(fields(), field).setText(text);
}

Instant NoteEditorPage::issueDate() const
{
    return m_state->fields().issueDate;
}

void NoteEditorPage::setDueDate(const Instant& due)
{
    m_state->setDueDate(due);
    // The page keeps no pointer to a due-date control, so the new date appears through a rebuild.
    scheduleRebuild();
}

void NoteEditorPage::setCurrency(const QString& currency)
{
    m_state->setCurrency(currency);
    // The lines take the new currency at once, while the rebuilt form follows on a later turn.
    refreshLines();
    schedulePreviewRefresh();
    scheduleRebuild();
}

void NoteEditorPage::replaceLineDrafts(const QList<LineItemDraft>& drafts)
{
    // Replaces the whole list, including lines entered by hand.
    fields().lineItems = drafts;
    refreshLines();
    refreshState();
}

void NoteEditorPage::setLookupInProgress(bool busy)
{
    m_state->lookupInProgress = busy;
    // The line section receives the flag here; refreshState() then swaps the look-up button for
    // its busy indicator.
    refreshLines();
    refreshState();
}

void NoteEditorPage::setFoundInvoice(const Invoice& invoice)
{
    m_foundInvoice = invoice;
    // From now on the currency label says that the currency comes from the invoice.
    refreshState();
}

void NoteEditorPage::schedulePreviewRefresh()
{
    // Credit notes have no live preview, so for them the request is ignored, as it is after
    // closing.
    if (m_kind == NoteKind::debit && !m_closed)
        static_cast<DebitNoteEditorPage*>(this)->debitState().schedulePreviewRefresh();
}

} // namespace quorvane
