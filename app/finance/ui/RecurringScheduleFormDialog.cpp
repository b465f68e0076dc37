/*
 * Edits one recurring schedule in a form and, in a second dialog, picks the invoice it copies. The
 * values live in RecurringScheduleForm: edits go into it, and refresh() copies them back to the
 * widgets, called by a handler here or through the form's onChanged. Choosing an invoice, picking
 * dates, previewing and saving run as owned tasks, which test a guarded pointer before using the
 * dialog after a wait. Texts that do not depend on the form are registered with translated() and
 * set again on a language change, before refresh() writes the rest.
 */
#include "finance/ui/RecurringScheduleFormDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/recurring/RecurringFormServices.h"
#include "finance/recurring/RecurringRules.h"
#include "finance/recurring/RecurringScheduleForm.h"
#include "finance/recurring/RecurringTexts.h"
#include "finance/ui/RecurringDialogParts.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace rt = recurringTexts;

namespace {

QLabel* formErrorLabel(const QString& name, QWidget* parent)
{
    QLabel* label = recurringParts::plainLabel({}, name, parent);
    recurringParts::useErrorColour(label, parent);
    label->hide();
    return label;
}

// The form keeps a message as a text pair, translated at each refresh, so it follows a language
// change. No message hides the label, which then takes no room.
void showFieldError(QLabel* label, const std::optional<TextPair>& message, const AppStrings& t)
{
    label->setVisible(message.has_value());
    label->setText(message ? t(*message) : QString());
}

} // namespace

// Builds the widgets from top to bottom, fills them from the form and starts the loads. Adding and
// editing differ in the title and in loadExisting(), which runs only when a schedule was given.
RecurringScheduleFormDialog::RecurringScheduleFormDialog(ProviderContainer& account,
    std::optional<RecurringInvoiceSchedule> schedule, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("recurringScheduleForm"));
    setModal(true);
    // Taken before the schedule is moved into the form, so that nothing below reads a moved-from
    // object.
    const bool editing = schedule.has_value();
    m_form = std::make_unique<RecurringScheduleForm>(recurringFormServices(account), std::move(schedule));
    // refresh() writes to the widgets built below, so the form must not report a change until they
    // are there.
    m_form->onChanged = [this] { refresh(); };
    const TextPair title = editing ? rt::editSchedule : rt::addSchedule;
    translated([this, title](const AppStrings& s) { setWindowTitle(s(title)); });

    auto* outer = new QVBoxLayout(this);
    buildHeader(title, outer);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("scheduleFormProgress"));
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(4);
    m_progress->setTextVisible(false);
    outer->addWidget(m_progress);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    buildSourceFields(content, layout);
    buildScheduleFields(content, layout);
    buildLanguageAndSending(content, layout);
    layout->addWidget(buildEmailArea(content));
    layout->addStretch();

    // Outside the scroll area, so that this message stays in view next to the buttons.
    m_error = formErrorLabel(QStringLiteral("scheduleErrorText"), this);
    outer->addWidget(m_error);
    buildButtons(outer);
    resize(560, 760);

    // The first fill comes after the last build step and before the tasks. The sender is looked up
    // for a new schedule as well, since it decides whether automatic sending can be switched on.
    refresh();
    startOwnedTask(this, QStringLiteral("recurringGmailSender"), [this] { return loadGmailSender(); });
    if (editing)
        startOwnedTask(this, QStringLiteral("recurringLoadSchedule"), [this] { return m_form->loadExisting(); });
}

// Applies a text now and keeps the function for changeEvent(). The functions hold plain pointers
// to widgets, so this suits widgets that last as long as the dialog. Texts that depend on the form
// belong in refresh().
void RecurringScheduleFormDialog::translated(std::function<void(const AppStrings&)> apply)
{
    apply(AppStrings::of(parentWidget()));
    m_retranslate.push_back(std::move(apply));
}

QLabel* RecurringScheduleFormDialog::staticLabel(const TextPair& text, const QString& name, QWidget* parent)
{
    QLabel* label = recurringParts::plainLabel({}, name, parent);
    translated([label, text](const AppStrings& s) { label->setText(s(text)); });
    return label;
}

// The title and the close button.
void RecurringScheduleFormDialog::buildHeader(const TextPair& title, QVBoxLayout* outer)
{
    auto* header = new QHBoxLayout();
    header->addWidget(staticLabel(title, QStringLiteral("scheduleFormTitle"), this), 1);
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    translated([this](const AppStrings& s) { m_close->setToolTip(s(commonTexts::close)); });
    m_close->setObjectName(QStringLiteral("scheduleFormCloseButton"));
    // reject() is virtual, so this connection reaches the override below and is refused during a
    // save.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    outer->addLayout(header);
}

// The name and the invoice the schedule copies.
void RecurringScheduleFormDialog::buildSourceFields(QWidget* content, QVBoxLayout* layout)
{
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("scheduleNameField"));
    translated([this](const AppStrings& s) { m_name->setPlaceholderText(s(rt::scheduleName)); });
    m_name->setMaxLength(120);
    // textEdited comes from the user's edits, not from setText(), so refresh() can fill the field
    // without an echo into the form.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_form->name = text; });
    layout->addWidget(staticLabel(rt::scheduleName, QStringLiteral("scheduleNameLabel"), content));
    layout->addWidget(m_name);
    m_nameError = formErrorLabel(QStringLiteral("scheduleNameError"), content);
    layout->addWidget(m_nameError);

    m_source = new QPushButton(content);
    m_source->setObjectName(QStringLiteral("scheduleSourceButton"));
    m_source->setFlat(true);
    connect(m_source, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringChooseSource"), [this] { return chooseSourceInvoice(); });
    });
    layout->addWidget(m_source);
    m_total = recurringParts::plainLabel({}, QStringLiteral("scheduleSourceTotal"), content);
    layout->addWidget(m_total);
    layout->addWidget(staticLabel(rt::sourceNote, QStringLiteral("scheduleSourceNote"), content));

}

// The billing day, the document type and the dates.
void RecurringScheduleFormDialog::buildScheduleFields(QWidget* content, QVBoxLayout* layout)
{
    // Side by side from 440 px on, else one under the other.
    auto* selectors = new QBoxLayout(QBoxLayout::LeftToRight);
    m_selectors = selectors;
    auto* dayBox = new QVBoxLayout();
    dayBox->addWidget(staticLabel(rt::dayOfMonth, QStringLiteral("scheduleDayLabel"), content));
    m_day = new QComboBox(content);
    m_day->setObjectName(QStringLiteral("scheduleDayCombo"));
    // The days run without gaps, so index and day differ by one: activated(30) stores day 31, and
    // refresh() selects index 30 for it. Another entry in front would shift both.
    for (int day = 1; day <= 31; ++day)
        m_day->addItem(QString::number(day), day);
    // activated is sent for the user's choice, not for setCurrentIndex(), so no guard against
    // refresh() is needed. The refresh here updates the next document's date.
    connect(m_day, &QComboBox::activated, this, [this](int index) {
        m_form->billingDay = index + 1;
        refresh();
    });
    dayBox->addWidget(m_day);
    selectors->addLayout(dayBox);
    auto* typeBox = new QVBoxLayout();
    typeBox->addWidget(staticLabel(commonTexts::documentType, QStringLiteral("scheduleTypeLabel"), content));
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("scheduleTypeCombo"));
    // The two items start without text and are named by position below: 0 is an invoice, 1 a
    // proforma. The handler and refresh() count on the same order.
    m_type->addItem(QString(), false);
    m_type->addItem(QString(), true);
    translated([this](const AppStrings& s) {
        m_type->setItemText(0, s(commonTexts::invoice));
        m_type->setItemText(1, s(commonTexts::proforma));
    });
    connect(m_type, &QComboBox::activated, this, [this](int index) { m_form->setProforma(index == 1); });
    typeBox->addWidget(m_type);
    selectors->addLayout(typeBox);
    layout->addLayout(selectors);
    layout->addWidget(staticLabel(rt::shorterMonths, QStringLiteral("scheduleShorterMonthsNote"), content));

    auto* dates = new QHBoxLayout();
    m_start = new QPushButton(content);
    m_start->setObjectName(QStringLiteral("scheduleStartButton"));
    connect(m_start, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringPickStart"), [this] { return pickDate(false); });
    });
    dates->addWidget(m_start);
    m_end = new QPushButton(content);
    m_end->setObjectName(QStringLiteral("scheduleEndButton"));
    connect(m_end, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringPickEnd"), [this] { return pickDate(true); });
    });
    dates->addWidget(m_end);
    m_clearEnd = new QToolButton(content);
    m_clearEnd->setObjectName(QStringLiteral("scheduleClearEndButton"));
    m_clearEnd->setText(QStringLiteral("✕"));
    translated([this](const AppStrings& s) { m_clearEnd->setToolTip(s(rt::noEndDate)); });
    // Without an end date refresh() hides this button and shows the "no end date" text.
    connect(m_clearEnd, &QToolButton::clicked, this, [this] {
        m_form->endDate.reset();
        refresh();
    });
    dates->addWidget(m_clearEnd);
    dates->addStretch();
    layout->addLayout(dates);
    m_next = recurringParts::plainLabel({}, QStringLiteral("scheduleNextDocument"), content);
    layout->addWidget(m_next);
    m_numbering = recurringParts::plainLabel({}, QStringLiteral("scheduleNumberingNote"), content);
    layout->addWidget(m_numbering);

}

// The document language, automatic sending and its sender.
void RecurringScheduleFormDialog::buildLanguageAndSending(QWidget* content, QVBoxLayout* layout)
{
    layout->addWidget(staticLabel(rt::invoiceLanguage, QStringLiteral("scheduleLanguageLabel"), content));
    // The languages are written in their own names, so they are not among the translated texts.
    // The item data holds the code given to the form, while refresh() selects by position: "bg" is
    // 1, another code gives 0.
    m_language = new QComboBox(content);
    m_language->setObjectName(QStringLiteral("scheduleLanguageCombo"));
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    m_language->addItem(QStringLiteral("Български"), QStringLiteral("bg"));
    connect(m_language, &QComboBox::activated, this,
        [this](int index) { m_form->setLanguage(m_language->itemData(index).toString()); });
    layout->addWidget(m_language);

    m_autoEmail = new QCheckBox(content);
    translated([this](const AppStrings& s) { m_autoEmail->setText(s(rt::autoEmail)); });
    m_autoEmail->setObjectName(QStringLiteral("scheduleAutoEmailSwitch"));
    // toggled is also sent when refresh() calls setChecked(); without the guard that would write
    // the value back and start a refresh inside the running one.
    connect(m_autoEmail, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_form->autoEmail = on;
        refresh();
    });
    layout->addWidget(m_autoEmail);
    m_sender = recurringParts::plainLabel({}, QStringLiteral("scheduleSenderLine"), content);
    layout->addWidget(m_sender);

}

// The recipient, subject and message of the automatic e-mail.
QWidget* RecurringScheduleFormDialog::buildEmailArea(QWidget* content)
{
    // One container for the e-mail fields, so that refresh() can show or hide them together with
    // automatic sending. Hiding it clears nothing in the form.
    m_emailArea = new QWidget(content);
    auto* email = new QVBoxLayout(m_emailArea);
    email->setContentsMargins(0, 0, 0, 0);
    email->addWidget(staticLabel(rt::reviewRecipient, QStringLiteral("scheduleReviewNote"), m_emailArea));
    email->addWidget(staticLabel(commonTexts::recipientEmail, QStringLiteral("scheduleRecipientLabel"), m_emailArea));
    m_recipient = new QLineEdit(m_emailArea);
    m_recipient->setObjectName(QStringLiteral("scheduleRecipientField"));
    // A hint for on-screen keyboards; it does not check the address.
    m_recipient->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(m_recipient, &QLineEdit::textEdited, this, [this](const QString& text) { m_form->recipientEmail = text; });
    email->addWidget(m_recipient);
    m_recipientError = formErrorLabel(QStringLiteral("scheduleRecipientError"), m_emailArea);
    email->addWidget(m_recipientError);
    email->addWidget(staticLabel(rt::emailSubject, QStringLiteral("scheduleSubjectLabel"), m_emailArea));
    m_subject = new QLineEdit(m_emailArea);
    m_subject->setObjectName(QStringLiteral("scheduleSubjectField"));
    m_subject->setMaxLength(500);
    // Typing in the subject or the message also marks the e-mail text as edited. Text that
    // refresh() puts in does not, so it is not taken for the user's own.
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form->emailSubject = text;
        m_form->markEmailTextEdited();
    });
    email->addWidget(m_subject);
    m_subjectError = formErrorLabel(QStringLiteral("scheduleSubjectError"), m_emailArea);
    email->addWidget(m_subjectError);
    email->addWidget(staticLabel(rt::emailMessage, QStringLiteral("scheduleBodyLabel"), m_emailArea));
    m_body = new QPlainTextEdit(m_emailArea);
    m_body->setObjectName(QStringLiteral("scheduleBodyField"));
    // The height follows the font: a line spacing of 18 gives at least 18 times 5 plus 12, which
    // is 102 pixels, and at most 18 times 10 plus 12, which is 192. Longer text scrolls.
    const int line = m_body->fontMetrics().lineSpacing();
    m_body->setMinimumHeight(line * 5 + 12);
    m_body->setMaximumHeight(line * 10 + 12);
    // Unlike a line edit's textEdited, textChanged is also sent for setPlainText(), so changes
    // made under m_updating are skipped.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        QString text = m_body->toPlainText();
        // A plain text edit has no maximum length of its own, so longer input is cut here: 10003
        // characters lose the last 3. Writing the cut text back sends textChanged again, and the
        // flag makes that inner call return. The form then gets the cut text below.
        if (text.size() > 10000) {
            text.truncate(10000);
            m_updating = true;
            m_body->setPlainText(text);
            m_updating = false;
        }
        m_form->emailBody = text;
        m_form->markEmailTextEdited();
    });
    email->addWidget(m_body);
    m_bodyError = formErrorLabel(QStringLiteral("scheduleBodyError"), m_emailArea);
    email->addWidget(m_bodyError);
    email->addWidget(staticLabel(rt::placeholders, QStringLiteral("schedulePlaceholdersNote"), m_emailArea));
    return m_emailArea;
}

// Cancel, Preview and Save.
void RecurringScheduleFormDialog::buildButtons(QVBoxLayout* outer)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_cancel = new QPushButton(this);
    translated([this](const AppStrings& s) { m_cancel->setText(s(commonTexts::cancel)); });
    m_cancel->setObjectName(QStringLiteral("scheduleCancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_preview = new QPushButton(this);
    translated([this](const AppStrings& s) { m_preview->setText(s(commonTexts::preview)); });
    m_preview->setObjectName(QStringLiteral("schedulePreviewButton"));
    connect(m_preview, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringPreview"), [this] { return preview(); });
    });
    buttons->addWidget(m_preview);
    m_save = new QPushButton(this);
    translated([this](const AppStrings& s) { m_save->setText(s(commonTexts::save)); });
    m_save->setObjectName(QStringLiteral("scheduleSaveButton"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("recurringSave"), [this] { return save(); });
    });
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
}

// A language change sets the registered texts first and then refreshes. The order matters for
// Save, whose registered text would otherwise replace the "…" shown during a save.
void RecurringScheduleFormDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Save is the last widget the constructor makes, so before it exists refresh() has no complete
    // set of widgets to write to.
    if (event->type() != QEvent::LanguageChange || !m_save)
        return;
    const AppStrings& t = AppStrings::of(this);
    for (const auto& apply : m_retranslate)
        apply(t);
    refresh();
}

void RecurringScheduleFormDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // At 440 pixels the selectors stand side by side, at 439 one under the other; the first width
    // of 560 gives a row. A resize that stays on one side of the limit leaves the direction alone
    // and causes no new layout for it.
    const QBoxLayout::Direction direction = width() >= 440 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_selectors->direction() != direction)
        m_selectors->setDirection(direction);
}

// The form's callback refers to this dialog. It is cleared first, so a change reported while the
// members are being destroyed does not call refresh().
RecurringScheduleFormDialog::~RecurringScheduleFormDialog()
{
    m_form->onChanged = nullptr;
}

// Cancel, the ✕ button and Escape all come through here. A refused call leaves the dialog open; a
// successful save() ends it with accept(), which is not held back.
void RecurringScheduleFormDialog::reject()
{
    // Not while saving: the save decides how the dialog ends.
    if (!m_form->isSaving())
        QDialog::reject();
}

// Until the address is there, and when there is none, m_gmailSender is empty and the form shows
// the hint to connect instead.
QCoro::Task<void> RecurringScheduleFormDialog::loadGmailSender()
{
    QPointer<RecurringScheduleFormDialog> self(this);
    // The function is kept in a local through the wait, since a coroutine lambda would read its
    // captures from the function object.
    const auto sender = m_account.read(recurringGmailSenderProvider);
    QCoro::Task<std::optional<QString>> reading = sender();
    std::optional<QString> address = co_await std::move(reading);
    if (!self)
        co_return;
    m_gmailSender = std::move(address);
    refresh();
}

// Writes the form's state to the widgets and changes nothing in the form. It needs the widgets
// built but may then run as often as wanted, so a new field that depends on the form should be
// filled here.
void RecurringScheduleFormDialog::refresh()
{
    const AppStrings& t = AppStrings::of(this);
    const RecurringScheduleForm& f = *m_form;
    // Silences the handlers of the check box and the message field, whose signals are also sent
    // for changes made by code. It must be cleared at the end, or the user's edits there would no
    // longer reach the form.
    m_updating = true;
    const bool disabled = f.isDisabled();
    m_close->setEnabled(!disabled);
    m_progress->setVisible(disabled);
    // Set only when different: setText() moves the cursor to the end, which would disturb someone
    // typing in the middle of the name.
    if (m_name->text() != f.name)
        m_name->setText(f.name);
    // Read-only rather than disabled, so the text can still be selected and copied.
    m_name->setReadOnly(disabled);
    showFieldError(m_nameError, f.nameError, t);
    const std::optional<Invoice>& source = f.sourceInvoice();
    m_source->setText(source ? source->invoiceNumber + QStringLiteral(" · ") + source->clientName + QStringLiteral(" · ")
                                   + paymentTypeLabel(source->paymentType, t.language())
                             : t(rt::chooseInvoice));
    m_source->setEnabled(!disabled);
    m_total->setVisible(source.has_value());
    if (source)
        m_total->setText(recurringAmountText(sourceInvoiceTotal(*source)) + u' ' + source->currency);
    m_day->setCurrentIndex(f.billingDay - 1);
    m_day->setEnabled(!disabled);
    m_type->setCurrentIndex(f.isProforma ? 1 : 0);
    m_type->setEnabled(!disabled);
    m_start->setText(t(commonTexts::startDate) + QStringLiteral(": ") + formatDateOrDash(f.startDate));
    m_end->setText(t(commonTexts::endDate) + QStringLiteral(": ") + (f.endDate ? formatDateOrDash(*f.endDate) : t(rt::noEndDate)));
    m_start->setEnabled(!disabled);
    m_end->setEnabled(!disabled);
    m_clearEnd->setVisible(f.endDate.has_value());
    m_clearEnd->setEnabled(!disabled);
    m_next->setText(t(rt::nextDocument) + formatDateOrDash(f.nextDocumentDate()));
    // The credit numbering note needs a chosen source invoice of the credit type; with no source
    // the ordinary note appears.
    m_numbering->setText(t(source && source->paymentType == PaymentType::credit ? rt::creditNumberingNote : rt::numberingNote));
    m_language->setCurrentIndex(f.language == u"bg" ? 1 : 0);
    m_language->setEnabled(!disabled);
    const std::optional<QString>& sender = m_gmailSender;
    m_autoEmail->setChecked(f.autoEmail);
    // Without a sender the box can be switched off but not on: it stays enabled while ticked, and
    // once it is cleared the refresh disables it.
    m_autoEmail->setEnabled(!disabled && (sender || f.autoEmail));
    m_sender->setText(sender ? t(rt::sendFrom) + *sender : t(rt::connectGmail));
    m_emailArea->setVisible(f.autoEmail);
    if (m_recipient->text() != f.recipientEmail)
        m_recipient->setText(f.recipientEmail);
    if (m_subject->text() != f.emailSubject)
        m_subject->setText(f.emailSubject);
    // The comparison matters here too, as setPlainText() resets the cursor and the undo history.
    if (m_body->toPlainText() != f.emailBody)
        m_body->setPlainText(f.emailBody);
    for (QWidget* field : {static_cast<QWidget*>(m_recipient), static_cast<QWidget*>(m_subject)})
        static_cast<QLineEdit*>(field)->setReadOnly(disabled);
    m_body->setReadOnly(disabled);
    showFieldError(m_recipientError, f.recipientError, t);
    showFieldError(m_subjectError, f.subjectError, t);
    showFieldError(m_bodyError, f.bodyError, t);
    showFieldError(m_error, f.errorText(), t);
    m_cancel->setEnabled(!disabled);
    // Without a source invoice Preview is hidden, while Save stays visible but disabled.
    m_preview->setVisible(source.has_value());
    m_preview->setEnabled(!disabled);
    m_save->setText(f.isSaving() ? QStringLiteral("…") : t(commonTexts::save));
    m_save->setEnabled(!disabled && source.has_value());
    m_updating = false;
}

// Lets the user pick an invoice and hands its id to the form. The dialog is not touched after the
// second wait, so no check follows it.
QCoro::Task<void> RecurringScheduleFormDialog::chooseSourceInvoice()
{
    if (m_form->isDisabled())
        co_return;
    QPointer<RecurringScheduleFormDialog> self(this);
    auto* picker = new SourceInvoicePicker(m_account, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The picker deletes itself on closing, so it needs a guarded pointer of its own before
    // chosenId() is read. The id is then copied, as the picker may be gone during the next wait.
    QPointer<SourceInvoicePicker> held(picker);
    const int result = co_await openAndAwait(picker);
    if (!self || !held || result != QDialog::Accepted || !held->chosenId())
        co_return;
    const QString id = *held->chosenId();
    QCoro::Task<void> choosing = m_form->chooseSourceInvoice(id);
    co_await std::move(choosing);
}

// Picks the end date for true, else the start date. The form supplies the first day shown and the
// limits, so those rules stay in one place.
QCoro::Task<void> RecurringScheduleFormDialog::pickDate(bool endDateField)
{
    QPointer<RecurringScheduleFormDialog> self(this);
    const QString title = AppStrings::of(this)(endDateField ? commonTexts::endDate : commonTexts::startDate);
    QCoro::Task<std::optional<QDate>> picking = showSingleDateDialog(this, m_form->initialPickerDate(endDateField), title,
        m_account.clock(), m_form->firstSelectableDate(endDateField), m_form->lastSelectableDate());
    const std::optional<QDate> day = co_await std::move(picking);
    // A dismissed picker gives no day and leaves the date as it was; an end date is removed with
    // its own button.
    if (!self || !day)
        co_return;
    if (endDateField)
        m_form->endDate = *day;
    else
        m_form->startDate = *day;
    refresh();
}

// Gets the PDF from the form and waits until its preview is closed. If no bytes come back, no
// dialog opens.
QCoro::Task<void> RecurringScheduleFormDialog::preview()
{
    QPointer<RecurringScheduleFormDialog> self(this);
    QCoro::Task<std::optional<QByteArray>> rendering = m_form->previewPdf();
    const std::optional<QByteArray> bytes = co_await std::move(rendering);
    if (!self || !bytes)
        co_return;
    auto* dialog = new SavedPdfPreviewDialog(*bytes, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openAndAwait(dialog);
}

// Tells the form whether a sender is known and closes with accept() once a schedule comes back;
// without one the dialog stays open. The accepted result is what openScheduleForm() of the
// schedules dialog needs to show its message.
QCoro::Task<void> RecurringScheduleFormDialog::save()
{
    QPointer<RecurringScheduleFormDialog> self(this);
    QCoro::Task<std::optional<RecurringInvoiceSchedule>> saving = m_form->save(m_gmailSender.has_value());
    std::optional<RecurringInvoiceSchedule> saved = co_await std::move(saving);
    if (!self || !saved)
        co_return;
    accept();
}

// Builds the search field, the pages and the rows' layout, then searches at once with the field
// still empty, so the picker has a query from the start.
SourceInvoicePicker::SourceInvoicePicker(ProviderContainer& account, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("sourceInvoicePicker"));
    const AppStrings& t = AppStrings::of(parent);
    setWindowTitle(t(rt::chooseInvoice));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recurringParts::plainLabel(t(rt::chooseInvoice), QStringLiteral("sourcePickerTitle"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("sourcePickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("🔍 ") + t(rt::searchByNumber));
    layout->addWidget(m_search);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    // Each edit restarts the single-shot timer, so a search runs 300 ms after the last one: edits
    // at 0, 200 and 400 ms give one search at 700.
    connect(m_search, &QLineEdit::textEdited, m_timer, qOverload<>(&QTimer::start));
    connect(m_timer, &QTimer::timeout, this, &SourceInvoicePicker::searchNow);

    // The pages follow the order showListState() expects: loading, failed, empty, list.
    m_states = new QStackedWidget(this);
    auto* loading = new QProgressBar(m_states);
    loading->setRange(0, 0);
    loading->setObjectName(QStringLiteral("sourcePickerLoading"));
    m_states->addWidget(loading);
    auto* error = new QWidget(m_states);
    error->setObjectName(QStringLiteral("sourcePickerError"));
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->addWidget(recurringParts::plainLabel(t(rt::loadFailed), QStringLiteral("sourcePickerErrorText"), error));
    auto* retryButton = new QPushButton(t(commonTexts::retry), error);
    retryButton->setObjectName(QStringLiteral("sourcePickerRetryButton"));
    // m_query is read at the click, so the retry concerns the search now shown and not the one
    // current when the button was made.
    connect(retryButton, &QPushButton::clicked, this, [this] { m_account.invalidate(sourceInvoiceSearchProvider(m_query)); });
    errorLayout->addWidget(retryButton, 0, Qt::AlignLeft);
    errorLayout->addStretch();
    m_states->addWidget(error);
    m_states->addWidget(recurringParts::plainLabel(t(rt::noInvoicesFound), QStringLiteral("sourcePickerEmpty"), m_states));
    auto* scroll = new QScrollArea(m_states);
    scroll->setObjectName(QStringLiteral("sourcePickerList"));
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    m_rows = new QVBoxLayout(content);
    scroll->setWidget(content);
    m_states->addWidget(scroll);
    layout->addWidget(m_states, 1);

    auto* cancelButton = new QPushButton(t(commonTexts::cancel), this);
    cancelButton->setObjectName(QStringLiteral("sourcePickerCancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    resize(480, 520);
    searchNow();
}

SourceInvoicePicker::~SourceInvoicePicker() = default;

void SourceInvoicePicker::searchNow()
{
    // Ends a delay that is still pending, so that the same text is not searched twice.
    m_timer->stop();
    m_query = m_search->text();
    // Takes the place of the subscription for the previous query. m_query is set before, since
    // rebuild() reads the provider by it and must read the one listened to.
    m_subscription = m_account.listen(sourceInvoiceSearchProvider(m_query), [this] { rebuild(); });
    rebuild();
}

void SourceInvoicePicker::rebuild()
{
    const QList<SourceInvoiceOption>* options =
        recurringParts::showListState(m_states, m_account.read(sourceInvoiceSearchProvider(m_query)), m_rows);
    if (!options)
        return;
    const Language language = AppStrings::of(this).language();
    for (const SourceInvoiceOption& option : *options) {
        auto* row = new QPushButton(QStringLiteral("🧾 ") + option.invoiceNumber + u'\n' + option.clientName
            + QStringLiteral(" · ") + paymentTypeLabel(option.paymentType, language));
        row->setObjectName(QStringLiteral("sourcePickerRow"));
        row->setProperty("invoiceId", option.id);
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        // The id is copied, as option points into the provider's list. It is stored before
        // accept(), so it is there when chooseSourceInvoice() goes on.
        connect(row, &QPushButton::clicked, this, [this, id = option.id] {
            m_chosen = id;
            accept();
        });
        m_rows->addWidget(row);
    }
    m_rows->addStretch();
    // The list page comes up last, with the rows in place.
    m_states->setCurrentIndex(3);
}

} // namespace quorvane
