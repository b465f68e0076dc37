/*
 * Builds the form cards for number, dates, client, bank and notes. The entries work on the texts
 * in m_fields, and the changed signal of those texts carries values set elsewhere back to the
 * widgets. Conditions such as the payment type, the saved state and the dates to review are read
 * once while a card is built, so a later change shows only when the card is built again. Where
 * fieldViews() offers no special field, a plain bound entry takes its place.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/EditorFieldPieces.h"
#include "finance/ui/InvoiceEditorPageParts.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace invoiceEditorPageParts;

QWidget* InvoiceEditorPage::buildDetails(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceDetailsSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::details), box));
    // A credit document, or one with a source document, must have its number typed in. The result
    // is copied into the check below and does not follow later changes to m_fields.
    const bool required = m_fields->paymentType == PaymentType::credit || m_fields->hasSourceDocument;
    // Being required wins over the automatic flag: a new credit document with isInvoiceNumberAuto
    // set gives required = true and so automatic = false.
    const bool automatic = !m_controller->isSaved() && m_fields->isInvoiceNumberAuto && !required;
    auto* number = new DocumentNumberField(m_fields->invoiceNumber, strings(pageTexts::invoiceNumber),
        sofiaCalendarDay(m_fields->issueDate), automatic, fieldViews().numberSuggestions(), box);
    number->edit()->setObjectName(u"invoiceNumberField"_s);
    column->addWidget(number);
    QLabel* error = pagePlain(strings(pageTexts::numberRequired), box, "invoiceNumberError");
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, themeOf(this).scheme.error);
    error->setPalette(red);
    column->addWidget(error);
    // The message shows only when the number is required, immediate validation is on and the
    // trimmed text is empty. A number of two spaces trims to nothing and counts as missing.
    const auto check = [this, error, required] {
        error->setVisible(required && m_params.validateImmediately && m_fields->invoiceNumber.text().trimmed().isEmpty());
    };
    // Sets the starting state, since the signal connected below reports only later changes.
    check();
    // The label is the context object, so the connection ends with this card. With the page as
    // context, a rebuilt form would leave old connections calling check() on a deleted label.
    connect(&m_fields->invoiceNumber, &InvoiceEditorText::changed, error, [this, check] {
        m_fields->invoiceNumberChanged();
        check();
    });
    return box;
}

// Lays out the issue date and payment terms in one row and the due date below. The dates are
// buttons that open pickDate(); their captions are plain text, so code that changes a date must
// also renew the caption.
QWidget* InvoiceEditorPage::buildDates(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFrame* box = pageCard(parent, "invoiceDatesSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::dates), box));
    // Makes the issue date field for true and the due date field for false. It captures the locals
    // by reference and so must not outlive this function, while the click handler inside copies
    // the flag.
    const auto dateField = [&](bool issue) {
        auto* field = new QWidget(box);
        auto* fieldColumn = new QVBoxLayout(field);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(2);
        fieldColumn->addWidget(pagePlain(strings(issue ? financeSharedTexts::issueDate : financeSharedTexts::dueDate), field));
        auto* button = new QPushButton(materialIconOf(materialIcon::calendarToday, theme.scheme.onSurfaceVariant, 18),
            sofiaCalendarDay(issue ? m_fields->issueDate : m_fields->dueDate).toString(u"dd.MM.yyyy"_s), field);
        button->setObjectName(issue ? u"invoiceIssueDateField"_s : u"invoiceDueDateField"_s);
        button->setStyleSheet(u"text-align: left;"_s);
        connect(button, &QPushButton::clicked, this, [this, issue] { pickDate(issue); });
        fieldColumn->addWidget(button);
        // The red note appears only for a date listed in fieldsToReview under exactly these keys.
        if (m_fields->fieldsToReview.contains(issue ? u"issueDate"_s : u"dueDate"_s)) {
            QLabel* review = pagePlain(strings(pageTexts::reviewDate), field, issue ? "invoiceIssueDateReview" : "invoiceDueDateReview");
            QPalette red = review->palette();
            red.setColor(QPalette::WindowText, theme.scheme.error);
            review->setPalette(red);
            fieldColumn->addWidget(review);
        }
        return field;
    };
    // The stretch factors 7 and 3 give the issue date about 70% of the row's width and the terms
    // about 30%.
    auto* row = new QHBoxLayout;
    row->addWidget(dateField(true), 7);
    QLineEdit* terms = pageBoundEdit(m_fields->paymentTerms, strings(pageTexts::paymentTermsHint), "invoicePaymentTermsField", box);
    // textEdited fires for the user's typing but not for setText(), so terms filled in by code
    // leave the due date alone.
    connect(terms, &QLineEdit::textEdited, this, [this] {
        m_fields->applyPaymentTermDueDate();
        // The due date button is created further down, after this connection, so it is looked up
        // by object name at the time of the edit. The name here must match the one set in
        // dateField, or the old date stays on screen.
        if (auto* due = findChild<QPushButton*>(u"invoiceDueDateField"_s))
            due->setText(sofiaCalendarDay(m_fields->dueDate).toString(u"dd.MM.yyyy"_s));
        m_controller->schedulePreviewRefresh();
    });
    row->addWidget(editorLabelled(strings(commonTexts::paymentTerms), terms, box), 3);
    column->addLayout(row);
    column->addWidget(dateField(false));
    return box;
}

// Builds the client card. The mol and client name entries come from fieldViews() when it has them,
// otherwise they are plain bound entries under the same object names, so a lookup by name works in
// both cases.
QWidget* InvoiceEditorPage::buildClient(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceClientSection");
    auto* column = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(pageHeading(strings(financeSharedTexts::companyInformation), box), 1);
    QToolButton* clear = pageIconButton(materialIcon::clearAll, strings(pageTexts::clearClient), "invoiceClearClientButton", box);
    connect(clear, &QToolButton::clicked, this, [this] { clearClient(); });
    titleRow->addWidget(clear);
    column->addLayout(titleRow);
    // A field made with suggestions shows its own caption; the form's text follows both ways.
    auto suggesting = [](InvoiceEditorText& text, InvoiceClientTextField field, const char* name) {
        field.input->setObjectName(QString::fromLatin1(name));
        // The setter is copied into the connection because field is local to this call. The widget
        // as context ends the connection when the field is deleted.
        QObject::connect(&text, &InvoiceEditorText::changed, field.widget, [set = field.setText](const QString& value) {
            set(value);
        });
        return field.widget;
    };
    // Cleared first so that a setter from an earlier build cannot remain. It stays null when the
    // plain entry is used, so test it before calling.
    m_molCustomer = nullptr;
    if (std::optional<InvoiceClientTextField> mol = fieldViews().makeMolField(m_fields->mol.text(),
            m_controller->customerLink().linkedCustomerId, [this](const QString& text) { m_fields->mol.setText(text); }, box)) {
        // Must be taken before mol is moved from in the next statement.
        m_molCustomer = mol->setCustomerId;
        column->addWidget(suggesting(m_fields->mol, std::move(*mol), "invoiceMolField"));
    } else {
        column->addWidget(editorLabelled(strings(commonTexts::mol), pageBoundEdit(m_fields->mol, {}, "invoiceMolField", box), box));
    }
    // Typing only writes the text into clientName, while picking a customer goes through
    // selectCustomer().
    if (std::optional<InvoiceClientTextField> name = fieldViews().makeClientNameField(m_fields->clientName.text(),
            [this](const QString& text) { m_fields->clientName.setText(text); },
            [this](const Customer& customer) { selectCustomer(customer); }, box)) {
        column->addWidget(suggesting(m_fields->clientName, std::move(*name), "invoiceClientNameField"));
    } else {
        column->addWidget(editorLabelled(strings(financeSharedTexts::clientName),
            pageBoundEdit(m_fields->clientName, {}, "invoiceClientNameField", box), box));
    }
    column->addWidget(editorLabelled(strings(commonTexts::email),
        pageBoundEdit(m_fields->clientEmail, {}, "invoiceClientEmailField", box), box));
    column->addWidget(editorLabelled(strings(commonTexts::address),
        pageBoundEdit(m_fields->clientAddress, {}, "invoiceClientAddressField", box), box));
    auto* vatRow = new QHBoxLayout;
    QLineEdit* vatEdit = pageBoundEdit(m_fields->clientVatNumber, strings(commonTexts::vatHint), "invoiceClientVatField", box);
    // The search sits at the entry's end, inside it: a button beside it took a third of the half
    // row, and the number showed its end with its first characters cut.
    QAction* search = vatEdit->addAction(
        materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 20), QLineEdit::TrailingPosition);
    search->setToolTip(strings(pageTexts::searchVat));
    // QLineEdit makes its own tool button for the action, reachable only through the associated
    // objects. The entry itself is among them too, hence the cast, and the action has to be added
    // before this loop.
    for (QObject* shown : search->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(shown))
            button->setObjectName(u"invoiceSearchVatButton"_s);
    connect(search, &QAction::triggered, this, [this] {
        run("invoiceVatLookup", [this] { return editorWork().lookupVatNumber(*m_controller, this); });
    });
    vatRow->addWidget(editorLabelled(strings(commonTexts::vatNumber), vatEdit, box), 1);
    QLineEdit* eikEdit = pageBoundEdit(m_fields->clientEik, strings(pageTexts::eikHint), "invoiceClientEikField", box);
    // Read-only stops typing but not setText(), so code can still fill the entry.
    eikEdit->setReadOnly(true);
    vatRow->addWidget(editorLabelled(strings(financeSharedTexts::eik), eikEdit, box), 1);
    column->addLayout(vatRow);
    column->addWidget(editorLabelled(strings(commonTexts::phoneNumber),
        pageBoundEdit(m_fields->clientPhoneNumber, {}, "invoiceClientPhoneField", box), box));
    return box;
}

QWidget* InvoiceEditorPage::buildBank(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceBankDetailsSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(pageTexts::bank), box));
    column->addWidget(editorLabelled(strings(commonTexts::iban), pageBoundEdit(m_fields->iban, {}, "invoiceIbanField", box), box));
    return box;
}

// Keeps the notes box and m_fields->notes equal in both directions, so text put into the notes by
// code also reaches the box.
QWidget* InvoiceEditorPage::buildNotes(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    QFrame* box = pageCard(parent, "invoiceNotesSection");
    auto* column = new QVBoxLayout(box);
    column->addWidget(pageHeading(strings(commonTexts::notes), box));
    auto* edit = new QPlainTextEdit(m_fields->notes.text(), box);
    edit->setObjectName(u"invoiceNotesField"_s);
    edit->setPlaceholderText(strings(pageTexts::notesHint));
    edit->setMaximumHeight(90);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { m_fields->notes.setText(edit->toPlainText()); });
    // The comparison ends the loop between the two connections. Typing "ab" stores "ab", and when
    // changed returns with "ab" nothing is written. Without it, setPlainText() would run on each
    // keystroke, moving the cursor to the start and clearing the undo history.
    connect(&m_fields->notes, &InvoiceEditorText::changed, edit, [edit](const QString& value) {
        if (edit->toPlainText() != value)
            edit->setPlainText(value);
    });
    column->addWidget(editorLabelled(strings(financeSharedTexts::notesLabel), edit, box));
    // The template buttons are optional; a null result adds nothing to the card.
    if (QWidget* templates = fieldViews().makeTemplateButtons(m_fields->notes, [this] { m_controller->flushPreview(); }, box))
        column->addWidget(templates);
    return box;
}

} // namespace quorvane
