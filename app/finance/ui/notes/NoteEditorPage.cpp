#include "finance/ui/notes/NoteEditorPage.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "finance/ui/DialogMessageHost.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/ui/notes/NoteEditorPageParts.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"
#include "finance/ui/notes/NoteTotalsCard.h"
#include "finance/ui/notes/NoteUnlinkedDialogs.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {


QFrame* nepCard(const QString& title, const QString& name, QWidget* parent, QVBoxLayout*& column)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("nepCard", true);
    column = new QVBoxLayout(frame);
    column->addWidget(editorPlainLabel(title, frame, {}, 600, 13));
    return frame;
}

QPlainTextEdit* nepBoundArea(InvoiceEditorText& text, const QString& name, int lines, QWidget* parent)
{
    auto* area = new QPlainTextEdit(text.text(), parent);
    area->setObjectName(name);
    area->setTabChangesFocus(true);
    area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 14);
    QObject::connect(area, &QPlainTextEdit::textChanged, &text, [&text, area] { text.setText(area->toPlainText()); });
    QObject::connect(&text, &InvoiceEditorText::changed, area, [area](const QString& value) {
        if (area->toPlainText() != value)
            area->setPlainText(value);
    });
    return area;
}

QHBoxLayout* nepSide(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w, 1);
    return row;
}

// A read-only date that opens its picker on a click anywhere on it.
class nepDateBox : public QLineEdit {
public:
    nepDateBox(const QString& text, std::function<void()> open, const QString& name, QWidget* parent)
        : QLineEdit(text, parent), m_open(std::move(open))
    {
        setObjectName(name);
        setReadOnly(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        if (m_open)
            QTimer::singleShot(0, this, m_open);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_open) {
            m_open();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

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

// The incomplete-details question of a note's PDF, asked over its page; the company settings are
// not opened from a note: Edit details shows the editor hint.
class NotePageCompanyDetailsCheck final : public CompanyDetailsCheckSurface {
public:
    NotePageCompanyDetailsCheck(QPointer<NoteEditorPage> page, std::shared_ptr<NotePdfAccountServices> account,
        Language language)
        : m_page(std::move(page)), m_account(std::move(account)), m_language(language)
    {
    }

    bool mounted() override { return m_page && !m_page->isClosed(); }
    quint64 sessionGeneration() override { return m_account->sessionGeneration(); }
    QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showDialog(QList<IncompleteDocumentDetails> documents) override
    {
        return showCompanyDetailsDialog(m_page, std::move(documents));
    }
    QCoro::Task<bool> openCompanySettings() override { co_return false; }
    void showMessage(QString message) override
    {
        if (m_page)
            m_page->showSnack(NoteSnackKind::error, message);
    }
    Language language() override { return m_language; }

private:
    QPointer<NoteEditorPage> m_page;
    std::shared_ptr<NotePdfAccountServices> m_account;
    Language m_language;
};

// The page as a PDF run sees it: its progress dialog, messages, stored PDF and details question,
// in the language it had when the run began; nothing once it is gone or closed.
class PageNotePdfScreen final : public NotePdfScreen {
public:
    PageNotePdfScreen(NoteEditorPage* page, std::shared_ptr<NotePdfAccountServices> account, Language language,
        std::shared_ptr<LoadingDialogHandle>& progress)
        : m_page(page), m_account(std::move(account)), m_language(language), m_progress(progress)
    {
    }

    bool isShown() override { return m_page && !m_page->isClosed(); }
    Language language() override { return m_language; }
    void showProgress(QString message) override
    {
        if (!m_page)
            return;
        closeLoadingDialogOf(m_progress);
        m_progress = showLoadingDialog(m_page, message);
    }
    void closeProgress() override
    {
        if (m_page)
            closeLoadingDialogOf(m_progress);
    }
    void showMessage(NoteSnackKind kind, QString text) override
    {
        if (m_page)
            m_page->showSnack(kind, text);
    }
    QCoro::Task<void> openStoredPdf(QString fileUrl) override { return openOnPage(m_page, std::move(fileUrl)); }
    QCoro::Task<bool> ensureDetails(CompanyProfile profile, DocumentCounterparty counterparty) override
    {
        QList<DocumentCounterparty> counterparties;
        counterparties.append(std::move(counterparty));
        return ensureCompanyDetailsComplete(std::move(profile),
            std::make_shared<NotePageCompanyDetailsCheck>(m_page, m_account, m_language), std::move(counterparties));
    }

private:
    static QCoro::Task<void> openOnPage(QPointer<NoteEditorPage> page, QString fileUrl)
    {
        if (page) {
            auto opening = page->openStoredPdf(std::move(fileUrl));
            co_await std::move(opening);
        }
    }

    QPointer<NoteEditorPage> m_page;
    std::shared_ptr<NotePdfAccountServices> m_account;
    Language m_language;
    // The page's own handle: read only while the page is there.
    std::shared_ptr<LoadingDialogHandle>& m_progress;
};

} // namespace

NoteEditorPage::NoteEditorPage(NoteKind kind, std::unique_ptr<NoteEditorState> state, bool hasId,
    std::optional<QString> fileUrl, NoteEditorPageServices services, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_state(std::move(state)), m_hasId(hasId), m_fileUrl(std::move(fileUrl)),
      m_services(std::move(services))
{
    Q_ASSERT(m_services.clock && m_services.lookup && m_services.host);
    setObjectName(kind == NoteKind::credit ? u"creditNoteEditorPage"_s : u"debitNoteEditorPage"_s);
    // A full-window page: it paints its own background over whatever lies below.
    setAutoFillBackground(true);
    m_lookupController = std::make_unique<NoteInvoiceLookupController>(*this, *m_services.lookup, *m_services.clock);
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
                m_closed = true;
                m_state->close();
                m_lookupController->close();
                emit left();
                co_return;
            }},
        m_services.registry, m_services.router, this);
    m_guard->setBusy(true);
    outer->addWidget(m_guard);
    m_overlay = makeEditorLoadingOverlay(this);
    m_wide = width() >= kWideFrom;
}

NoteEditorPage::~NoteEditorPage()
{
    m_closed = true;
    for (const QMetaObject::Connection& c : m_fieldConnections)
        disconnect(c);
    // The form's widgets are bound to the editor's texts: they go first.
    delete m_guard;
    m_guard = nullptr;
    if (m_lookupController)
        m_lookupController->close();
    m_state->close();
}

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
        if (m_closed || !m_state->isInitializing())
            return;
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
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditorPage::scheduleRebuild()
{
    // Not inside the event: the form being replaced may be the one sending it.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuildForm();
    });
}

void NoteEditorPage::rebuildForm()
{
    if (!m_started || m_closed)
        return;
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_appBarActions.clear();
    m_body = new QWidget(m_content);
    m_body->setObjectName(u"noteEditorBody"_s);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(m_body));
    if (m_kind == NoteKind::debit && m_wide) {
        auto* panes = new QHBoxLayout;
        panes->setContentsMargins(0, 0, 0, 0);
        panes->addWidget(buildForm(m_body), 1);
        auto* page = static_cast<DebitNoteEditorPage*>(this);
        QWidget* preview = m_services.host->makeDebitPreview(page->debitState(), [page] { page->refreshPreviewNow(); }, m_body);
        if (!preview) {
            preview = new QWidget(m_body);
            preview->setObjectName(u"debitNotePreviewPlaceholder"_s);
        }
        preview->setObjectName(preview->objectName().isEmpty() ? u"debitNoteLivePreviewPane"_s : preview->objectName());
        panes->addWidget(preview, 1);
        column->addLayout(panes, 1);
    } else {
        column->addWidget(buildForm(m_body), 1);
    }
    m_contentLayout->addWidget(m_body);
    refreshLines();
    refreshState();
    if (m_overlay)
        m_overlay->raise();
}

QWidget* NoteEditorPage::buildHeader(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* bar = new QFrame(parent);
    bar->setObjectName(m_kind == NoteKind::credit ? u"creditNoteAppBar"_s : u"debitNoteEditorHeader"_s);
    bar->setFrameShape(QFrame::NoFrame);
    auto* strip = new QVBoxLayout(bar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    auto* row = new QHBoxLayout;
    strip->addLayout(row);
    if (m_kind == NoteKind::debit) {
        // The debit header is set off from the content by a thin line.
        auto* border = new QFrame(bar);
        border->setFrameShape(QFrame::HLine);
        border->setFrameShadow(QFrame::Plain);
        border->setForegroundRole(QPalette::Mid);
        strip->addWidget(border);
    }
    row->setContentsMargins(8, 6, 12, 6);
    QToolButton* close = noteIconButton(materialIcon::close, m_kind == NoteKind::debit ? strings(commonTexts::cancel) : QString(),
        u"noteCloseButton"_s, bar);
    connect(close, &QToolButton::clicked, this, [this] { requestClose(); });
    m_closeButton = close;
    row->addWidget(close);
    QLabel* title = editorPlainLabel(noteEditorTitle(m_kind, m_hasId, strings.language()), bar, u"noteEditorTitle"_s, 600, 14);
    title->setMinimumWidth(40);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    if (m_kind == NoteKind::credit && m_wide) {
        QToolButton* email = noteIconButton(materialIcon::email, strings(financeSharedTexts::emailCreditNote), u"noteAppBarEmailButton"_s, bar);
        connect(email, &QToolButton::clicked, this, [this] { sendByEmail(); });
        m_appBarPrint = noteIconButton(materialIcon::print, strings(financeSharedTexts::print), u"noteAppBarPrintButton"_s, bar);
        connect(m_appBarPrint, &QToolButton::clicked, this, [this] { print(); });
        m_appBarPrintBusy = busyBar(u"noteAppBarPrintBusy"_s, bar);
        auto* save = new QPushButton(strings(commonTexts::save), bar);
        save->setObjectName(u"noteAppBarSaveButton"_s);
        save->setFlat(true);
        connect(save, &QPushButton::clicked, this, [this] { run("noteSave", [this] { return this->save(); }); });
        auto* savePdf = new QPushButton(strings(financeSharedTexts::savePdf).replace(QStringLiteral("&"), QStringLiteral("&&")), bar);
        savePdf->setObjectName(u"noteAppBarSavePdfButton"_s);
        savePdf->setProperty("filled", true);
        savePdf->setDefault(true);
        connect(savePdf, &QPushButton::clicked, this, [this] { saveAndGeneratePdf(); });
        for (QWidget* w : {static_cast<QWidget*>(email), static_cast<QWidget*>(m_appBarPrint.data()),
                 m_appBarPrintBusy.data(), static_cast<QWidget*>(save), static_cast<QWidget*>(savePdf)}) {
            row->addWidget(w);
            m_appBarActions.append(w);
        }
    }
    return bar;
}

QWidget* NoteEditorPage::buildForm(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(u"noteFormPane"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* sheet = new QWidget(scroll);
    sheet->setObjectName(u"noteFormSheet"_s);
    if (m_kind == NoteKind::debit)
        sheet->installEventFilter(this);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (m_kind == NoteKind::credit)
        column->addWidget(buildCompanyNotice(sheet));
    column->addWidget(buildBasicCard(sheet));
    column->addWidget(buildDetailsCard(sheet));
    column->addWidget(buildClientCard(sheet));

    m_lines = new NoteLineItemsSection({.add = [this] { addLine(); },
                                           .loadFromInvoice = [this] { m_lookupController->loadLinesFromInvoice(); },
                                           .edit = [this](qsizetype i) { editLine(i); },
                                           .remove = [this](qsizetype i) { removeLine(i); }},
        sheet);
    column->addWidget(m_lines);

    m_totals = new NoteTotalsCard(fields(), [this](const QString&) {
        if (m_kind == NoteKind::debit)
            schedulePreviewRefresh();
        refreshState();
    }, sheet);
    if (m_kind == NoteKind::debit && m_wide) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_totals->setFixedWidth(std::max(260, int(window()->width() * 0.3)));
        row->addWidget(m_totals);
        column->addLayout(row);
    } else {
        column->addWidget(m_totals);
    }
    column->addWidget(buildNotesCard(sheet));
    column->addWidget(new NotePdfAttachmentSection(m_fileUrl, fields().number.text(),
        m_kind == NoteKind::credit ? u"Credit Note PDF"_s : u"Debit Note PDF"_s,
        [this](const QString& url) {
            run("noteOpenPdf", [this, url]() -> QCoro::Task<void> {
                auto opening = openStoredPdf(url, u"finance-note"_s);
                co_await std::move(opening);
            });
        },
        sheet));
    if (m_kind == NoteKind::debit || !m_wide) {
        // The debit bar withholds e-mail while a save runs; it comes back when the form is redrawn.
        m_actionBar = new NoteEditorActionBar(!(m_kind == NoteKind::debit && m_state->isSaving), sheet);
        connect(m_actionBar, &NoteEditorActionBar::emailRequested, this, [this] { sendByEmail(); });
        connect(m_actionBar, &NoteEditorActionBar::printRequested, this, [this] { print(); });
        connect(m_actionBar, &NoteEditorActionBar::saveRequested, this, [this] { run("noteSave", [this] { return save(); }); });
        connect(m_actionBar, &NoteEditorActionBar::saveAndGeneratePdfRequested, this, [this] { saveAndGeneratePdf(); });
        column->addWidget(m_actionBar);
    }
    column->addStretch(1);
    scroll->setWidget(sheet);
    return scroll;
}

QWidget* NoteEditorPage::buildCompanyNotice(QWidget* parent)
{
    auto* notice = new QFrame(parent);
    notice->setObjectName(u"companyDetailsWarningBanner"_s);
    notice->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(notice);
    auto* icon = editorPlainLabel(QString(QChar(materialIcon::warning)), notice);
    icon->setFont(materialIconFont(20));
    row->addWidget(icon);
    QLabel* text = editorPlainLabel(QString(), notice, u"companyDetailsWarningText"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    m_companyNotice = notice;
    return notice;
}

QWidget* NoteEditorPage::buildBasicCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(commonTexts::basicInformation), u"noteBasicInformationCard"_s, parent, column);
    m_number = new DocumentNumberField(f.number,
        strings(m_kind == NoteKind::credit ? nepPt::creditNumber : nepPt::debitNumber), sofiaCalendarDay(f.issueDate), !m_hasId,
        m_services.numberSuggestions, box);
    m_number->setObjectName(u"noteNumberField"_s);
    auto* numberBox = new QWidget(box);
    auto* numberColumn = new QVBoxLayout(numberBox);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->addWidget(m_number);
    m_numberMessage = editorPlainLabel(strings(commonTexts::required), numberBox, u"noteNumberMessage"_s, 0, 8.5);
    m_numberMessage->hide();
    numberColumn->addWidget(m_numberMessage);

    auto* issue = new nepDateBox(formatDateOrDash(sofiaCalendarDay(f.issueDate)), [this] { pickIssueDate(); },
        u"noteIssueDateField"_s, box);
    auto* due = new nepDateBox(f.dueDate ? formatDateOrDash(sofiaCalendarDay(*f.dueDate)) : u"-"_s, [this] { pickDueDate(); },
        u"noteDueDateField"_s, box);
    QWidget* issueBox = editorLabelled(strings(financeSharedTexts::issueDate), issue, box);
    QWidget* dueBox = editorLabelled(strings(financeSharedTexts::dueDate), due, box);

    auto* currency = new QComboBox(box);
    currency->setObjectName(u"noteCurrencyField"_s);
    QList<QString> codes{u"EUR"_s, u"USD"_s, u"GBP"_s};
    if (!codes.contains(f.currency))
        codes.append(f.currency);
    currency->addItems(codes);
    currency->setCurrentText(f.currency);
    connect(currency, &QComboBox::textActivated, this, [this](const QString& code) { setCurrency(code); });
    auto* currencyBox = new QWidget(box);
    auto* currencyColumn = new QVBoxLayout(currencyBox);
    currencyColumn->setContentsMargins(0, 0, 0, 0);
    currencyColumn->setSpacing(2);
    m_currencyLabel = editorPlainLabel(strings(m_foundInvoice ? nepPt::currencyFromInvoice : commonTexts::currency), currencyBox,
        u"noteCurrencyLabel"_s);
    currencyColumn->addWidget(m_currencyLabel);
    currencyColumn->addWidget(currency);

    auto* statusBox = new QComboBox(box);
    statusBox->setObjectName(u"noteStatusField"_s);
    for (DocumentStatus s : {DocumentStatus::draft, DocumentStatus::sent, DocumentStatus::received, DocumentStatus::paid,
             DocumentStatus::overdue, DocumentStatus::cancelled})
        statusBox->addItem(noteStatusLabel(s, strings.language()).toUpper(), QVariant::fromValue(int(s)));
    statusBox->setCurrentIndex(statusBox->findData(int(f.status)));
    connect(statusBox, &QComboBox::activated, this, [this, statusBox](int index) {
        m_state->setStatus(DocumentStatus(statusBox->itemData(index).toInt()));
    });

    auto* copyBox = new QCheckBox(strings(commonTexts::copy), box);
    copyBox->setObjectName(u"noteCopyField"_s);
    copyBox->setChecked(f.isCopy);
    connect(copyBox, &QCheckBox::toggled, this, [this](bool on) { m_state->setIsCopy(on); });

    if (m_kind == NoteKind::credit) {
        column->addLayout(nepSide({numberBox, issueBox}));
        column->addLayout(nepSide({dueBox, currencyBox}));
    } else {
        column->addLayout(nepSide({numberBox, issueBox, dueBox}));
        column->addWidget(currencyBox);
    }
    column->addWidget(editorLabelled(strings(commonTexts::status), statusBox, box));
    column->addWidget(copyBox);
    return box;
}

QWidget* NoteEditorPage::buildDetailsCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(m_kind == NoteKind::credit ? nepPt::creditDetails : nepPt::debitDetails),
        u"noteDetailsCard"_s, parent, column);
    auto* row = new QHBoxLayout;
    QLineEdit* number = editorBoundEdit(f.originalInvoiceNumber, u"noteOriginalInvoiceField"_s, box);
    number->setPlaceholderText(strings(nepPt::originalHint));
    row->addWidget(number, 1);
    m_lookupButton = noteIconButton(materialIcon::search, strings(nepPt::lookUp), u"noteLookUpInvoiceButton"_s, box);
    connect(m_lookupButton, &QToolButton::clicked, this, [this] { lookUpOriginalInvoice(); });
    row->addWidget(m_lookupButton);
    m_lookupBusy = busyBar(u"noteLookUpInvoiceBusy"_s, box);
    row->addWidget(m_lookupBusy);
    auto* numberBox = new QWidget(box);
    auto* numberColumn = new QVBoxLayout(numberBox);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->setSpacing(2);
    numberColumn->addWidget(editorPlainLabel(strings(nepPt::originalNumber), numberBox));
    numberColumn->addLayout(row);
    column->addWidget(numberBox);

    auto* type = new QComboBox(box);
    type->setObjectName(u"noteOriginalTypeField"_s);
    for (const PaymentType kind : {PaymentType::debit, PaymentType::credit})
        type->addItem(paymentTypeLabel(kind, strings.language()).toUpper(), int(kind));
    type->setCurrentIndex(f.paymentType == PaymentType::credit ? 1 : 0);
    connect(type, &QComboBox::activated, this,
        [this, type](int index) { setPaymentType(PaymentType(type->itemData(index).toInt())); });
    column->addWidget(editorLabelled(strings(nepPt::originalType), type, box));
    QLabel* help = editorPlainLabel(strings(nepPt::originalTypeHelp), box, u"noteOriginalTypeHelp"_s, 0, 8.5);
    help->setWordWrap(true);
    help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(help);
    return box;
}

QWidget* NoteEditorPage::buildClientCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(financeSharedTexts::companyInformation), u"noteClientCard"_s, parent, column);
    QWidget* name = editorBoundEdit(f.clientName, u"noteClientNameField"_s, box);
    column->addWidget(editorLabelled(strings(financeSharedTexts::clientName), name, box));
    QLineEdit* email = editorBoundEdit(f.clientEmail, u"noteClientEmailField"_s, box);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* phone = editorBoundEdit(f.clientPhoneNumber, u"noteClientPhoneField"_s, box);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addLayout(nepSide({editorLabelled(strings(commonTexts::email), email, box), editorLabelled(strings(commonTexts::phoneNumber), phone, box)}));
    column->addWidget(editorLabelled(strings(commonTexts::address), nepBoundArea(f.clientAddress, u"noteClientAddressField"_s, 2, box), box));
    column->addWidget(editorLabelled(strings(commonTexts::vatNumber), editorBoundEdit(f.clientVatNumber, u"noteClientVatField"_s, box), box));
    column->addLayout(nepSide({editorLabelled(strings(financeSharedTexts::eik), editorBoundEdit(f.clientEik, u"noteClientEikField"_s, box), box),
        editorLabelled(strings(commonTexts::mol), editorBoundEdit(f.clientMol, u"noteClientMolField"_s, box), box)}));
    column->addWidget(editorLabelled(strings(commonTexts::iban), editorBoundEdit(f.iban, u"noteClientIbanField"_s, box), box));
    return box;
}

QWidget* NoteEditorPage::buildNotesCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(commonTexts::notes), u"noteNotesCard"_s, parent, column);
    column->addWidget(editorLabelled(strings(commonTexts::paymentTerms), editorBoundEdit(f.paymentTerms, u"notePaymentTermsField"_s, box), box));
    column->addWidget(editorLabelled(strings(commonTexts::notes), nepBoundArea(f.notes, u"noteNotesField"_s, 3, box), box));
    return box;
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
    const NoteActionAvailability a = noteActionAvailability(m_kind, width(), flags);
    m_guard->setBusy(busy());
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
        for (const auto& part : parts)
            if (part.text.text().trimmed().isEmpty() && !(&part.text == &f.number && !m_hasId))
                missing.append(strings(part.name));
        m_companyNotice->setVisible(!missing.isEmpty());
        if (auto* text = m_companyNotice->findChild<QLabel*>(u"companyDetailsWarningText"_s))
            text->setText(strings(nepPt::missingDetails) + missing.join(u", "_s));
    }
}

void NoteEditorPage::requestClose()
{
    if (m_closed || m_state->isInitializing() || m_state->isSaving)
        return;
    run("noteLeave", [guard = QPointer<UnsavedChangesGuard>(m_guard)]() -> QCoro::Task<void> {
        if (guard) {
            auto leaving = guard->handleBack();
            co_await std::move(leaving);
        }
    });
}

void NoteEditorPage::closeAfterSave()
{
    m_closed = true;
    m_state->close();
    m_lookupController->close();
    emit left();
}

void NoteEditorPage::addLine()
{
    run("noteAddLine", [this, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<InvoiceLineItem>> asking = m_services.host->editLine(this, std::nullopt, fields().currency);
        const std::optional<InvoiceLineItem> line = co_await std::move(asking);
        if (!self || m_closed)
            co_return;
        m_state->appendLine(line);
        refreshLines();
        schedulePreviewRefresh();
    });
}

void NoteEditorPage::editLine(qsizetype index)
{
    if (index < 0 || index >= fields().lineItems.size())
        return;
    run("noteEditLine", [this, index, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<InvoiceLineItem>> asking =
            m_services.host->editLine(this, fields().lineForEditing(index), fields().currency);
        const std::optional<InvoiceLineItem> line = co_await std::move(asking);
        if (!self || m_closed || index >= fields().lineItems.size())
            co_return;
        m_state->applyEditedLine(index, line);
        refreshLines();
        schedulePreviewRefresh();
    });
}

void NoteEditorPage::removeLine(qsizetype index)
{
    if (index < 0 || index >= fields().lineItems.size())
        return;
    m_state->removeLine(index);
    refreshLines();
    schedulePreviewRefresh();
}

void NoteEditorPage::pickIssueDate()
{
    pickDate(true);
}

void NoteEditorPage::pickDueDate()
{
    pickDate(false);
}

void NoteEditorPage::pickDate(bool issue)
{
    run("notePickDate", [this, issue, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        const NoteEditorFields& f = fields();
        const std::optional<Instant> current = issue ? std::optional<Instant>(f.issueDate) : f.dueDate;
        const QDate today = sofiaCalendarDay(m_services.clock->now());
        const std::optional<QDate> own = current ? std::optional<QDate>(sofiaCalendarDay(*current)) : std::nullopt;
        const NoteDateRange range = noteDatePickerRange(today, own);
        QCoro::Task<std::optional<QDate>> asking = m_services.host->pickDate(this, own.value_or(today), range.first, range.last);
        const std::optional<QDate> day = co_await std::move(asking);
        if (!self || m_closed || !day)
            co_return;
        const Instant base = current.value_or(fields().issueDate);
        if (issue)
            m_state->setIssueDate(onCompanyDay(base, *day));
        else
            m_state->setDueDate(onCompanyDay(base, *day));
        schedulePreviewRefresh();
        rebuildForm();
    });
}

void NoteEditorPage::lookUpOriginalInvoice()
{
    const QString typed = fields().originalInvoiceNumber.text();
    const QString number = m_kind == NoteKind::debit ? typed.trimmed() : typed;
    if (number.trimmed().isEmpty())
        return;
    run("noteLookUp", [this, number]() -> QCoro::Task<void> {
        auto looking = m_lookupController->lookUpOriginalInvoice(number, false, false);
        co_await std::move(looking);
    });
}

void NoteEditorPage::print()
{
    if (m_state->isPrinting || m_state->isInitializing() || !m_services.pdf || !m_services.pdf->printService())
        return;
    run("notePrint", [this]() -> QCoro::Task<void> {
        auto printing = runPrint();
        co_await std::move(printing);
    });
}

void NoteEditorPage::setPrinting(bool printing)
{
    m_state->isPrinting = printing;
    if (printing && !m_closed) {
        m_printProgress = showLoadingDialog(this, AppStrings::of(this)(financeSharedTexts::preparingPrint));
    } else {
        closeLoadingDialogOf(m_printProgress);
    }
    refreshState();
}

void NoteEditorPage::saveAndGeneratePdf()
{
    if (m_state->isInitializing() || m_state->isSaving || !m_services.pdf)
        return;
    run("noteSavePdf", [this]() -> QCoro::Task<void> {
        auto saving = runSaveAndGeneratePdf();
        co_await std::move(saving);
    });
}

NotePdfActionServices NoteEditorPage::pdfActionServices()
{
    return {m_services.pdf, std::make_shared<PageNotePdfScreen>(this, m_services.pdf, language(), m_progress)};
}

QCoro::Task<void> NoteEditorPage::openStoredPdf(QString fileUrl, std::optional<QString> cacheKind)
{
    if (!m_services.pdf)
        co_return;
    const QPointer<NoteEditorPage> self(this);
    const std::shared_ptr<NotePdfAccountServices> account = m_services.pdf;
    const quint64 before = account->sessionGeneration();
    QString error;
    try {
        // Opened only while the page and the company that asked are still there.
        if (account->sessionGeneration() == before)
        {
            auto opening = account->openStoredPdf(fileUrl,
                cacheKind.value_or(m_kind == NoteKind::credit ? u"credit-note"_s : u"debit-note"_s));
            co_await std::move(opening);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = u"unknown error"_s;
    }
    if (self && !error.isEmpty() && !m_closed) {
        showSnack(NoteSnackKind::error, AppStrings::of(this)(commonTexts::prefix) + error);
    }
}

void NoteEditorPage::sendByEmail()
{
    if (m_state->isInitializing() || m_state->isSaving || !m_services.email)
        return;
    run("noteEmail", [this, email = m_services.email]() -> QCoro::Task<void> {
        auto sending = email->sendByEmail(*this);
        co_await std::move(sending);
    });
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
    co_return dialog ? dialog->choice() : std::nullopt;
}

QCoro::Task<bool> NoteEditorPage::confirmSaveUnlinked(QString number, QString kind)
{
    auto* dialog = new OriginalInvoiceNotFoundDialog(number, kind, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = openAndAwait(dialog);
    const int result = co_await std::move(asking);
    co_return result == QDialog::Accepted;
}

QCoro::Task<void> NoteEditorPage::allowLeaving()
{
    auto releasing = m_guard->markBusyAndAwaitFrame();
    co_await std::move(releasing);
}

void NoteEditorPage::stopAllowingLeaving()
{
    m_guard->clearBusy();
}

void NoteEditorPage::showSnack(NoteSnackKind kind, const QString& text)
{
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
    scheduleRebuild();
}

void NoteEditorPage::setCurrency(const QString& currency)
{
    m_state->setCurrency(currency);
    refreshLines();
    schedulePreviewRefresh();
    scheduleRebuild();
}

void NoteEditorPage::replaceLineDrafts(const QList<LineItemDraft>& drafts)
{
    fields().lineItems = drafts;
    refreshLines();
    refreshState();
}

void NoteEditorPage::setLookupInProgress(bool busy)
{
    m_state->lookupInProgress = busy;
    refreshLines();
    refreshState();
}

void NoteEditorPage::setFoundInvoice(const Invoice& invoice)
{
    m_foundInvoice = invoice;
    refreshState();
}

void NoteEditorPage::schedulePreviewRefresh()
{
    if (m_kind == NoteKind::debit && !m_closed)
        static_cast<DebitNoteEditorPage*>(this)->debitState().schedulePreviewRefresh();
}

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
