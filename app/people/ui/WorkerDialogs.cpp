/*
 * Builds the forms for creating and for editing a worker, and the functions that open them. Both
 * forms are put together from the helpers at the top: scrollingForm makes the grid, addField fills
 * it, showCheck shows a check's result and the filters hold back unfit input. A save copies the
 * fields and then runs as a task owned by the shared mutation controller, so the dialog is reached
 * through a QPointer after the wait. Creating reads the outcome from the controller's state and
 * closes on success; editing closes once the update call returns.
 */
#include "people/ui/WorkerDialogs.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "core/util/TextHelpers.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerDialogFrame.h"
#include "people/ui/WorkerDialogsParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Places one labelled field in the grid over `span` columns. The widgets start as children of
// `dialog`; adding the box to the grid at the end moves them to the scroll area's content widget,
// so the grid must already sit on that widget.
WorkerFormField addField(QWidget* dialog, QGridLayout* grid, int row, int column, int span, const QString& objectName,
    const TextPair& label, const TextPair& hint, const QString& text, const QString& prefix = {},
    const QString& suffix = {})
{
    const AppStrings& strings = AppStrings::of(dialog);
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    auto* caption = plainTextLabel(strings(label), dialog);
    box->addWidget(caption);
    auto* line = new QHBoxLayout;
    if (!prefix.isEmpty())
        line->addWidget(plainTextLabel(prefix, dialog));
    WorkerFormField field;
    field.edit = new QLineEdit(text, dialog);
    field.edit->setObjectName(objectName);
    field.edit->setPlaceholderText(strings(hint));
    // Stretch 1 gives the edit the free width, while a prefix or suffix keeps its own size.
    line->addWidget(field.edit, 1);
    if (!suffix.isEmpty())
        line->addWidget(plainTextLabel(suffix, dialog));
    box->addLayout(line);
    // The message line is named after its field: "workerNameField" gets "workerNameFieldError".
    field.error = errorTextLine(objectName + QStringLiteral("Error"), dialog);
    box->addWidget(field.error);
    // A message is about the text it was given: a change of the text takes it away.
    QObject::connect(field.edit, &QLineEdit::textChanged, field.error, &QLabel::hide);
    grid->addLayout(box, row, column, 1, span);
    return field;
}

// Answers whether the check passed: no message means true, and the line is then emptied and
// hidden.
bool showCheck(const WorkerFormField& field, const std::optional<TextPair>& message)
{
    field.error->setText(message ? AppStrings::of(field.edit)(*message) : QString());
    field.error->setVisible(message.has_value());
    // Growing comes after the label is made visible, because a hidden label takes no room in the
    // layout.
    if (message)
        growToShowMessages(field.error);
    return !message;
}

// The validator's parent is the edit, since setValidator does not take ownership.
void filterPhoneInput(QLineEdit* edit)
{
    // Anything but digits, blanks and "+-()" is dropped, typed or pasted; a 21st character is refused.
    auto* validator = new TextInputFormatterValidator(
        [](const TextFieldValue& oldValue, const TextFieldValue& newValue) {
            QString kept;
            // The cursor moves back one place for each dropped character before it. With "+35x9"
            // and the cursor at 4, the x at index 3 goes, which leaves "+359" and the cursor at 3.
            int cursor = newValue.selection.end;
            for (int i = 0; i < newValue.text.size(); ++i) {
                const QChar c = newValue.text[i];
                if (acceptsWorkerPhoneInput(QString(c)))
                    kept.append(c);
                else if (i < newValue.selection.end)
                    --cursor;
            }
            // The loop tested single characters; this tests the whole text, where the length
            // counts. A refusal restores the old value, so a paste that makes the text too long
            // changes nothing.
            if (!acceptsWorkerPhoneInput(kept))
                return oldValue;
            return TextFieldValue{kept, TextRange{cursor, cursor}, TextRange{}};
        },
        edit);
    edit->setValidator(validator);
}

// Unlike the phone filter, this drops no single characters: a change whose resulting text is not
// acceptable is undone as a whole, so a paste with one bad character leaves the field as it was.
void filterRateInput(QLineEdit* edit)
{
    auto* validator = new TextInputFormatterValidator(
        [](const TextFieldValue& oldValue, const TextFieldValue& newValue) {
            return acceptsWorkerRateInput(newValue.text) ? newValue : oldValue;
        },
        edit);
    edit->setValidator(validator);
}

// Also hands out, through `grid`, the layout the fields go into, so it must run before the first
// addField.
QScrollArea* scrollingForm(QDialog* dialog, QGridLayout*& grid, int width)
{
    auto* scroll = new QScrollArea(dialog);
    // Lets the content follow the width of the viewport instead of staying at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(16);
    scroll->setWidget(content);
    scroll->setMinimumWidth(width);
    return scroll;
}

} // namespace

// Name and job title can come prefilled; phone and email start empty.
WorkerFormDialog::WorkerFormDialog(ProviderContainer& account, std::optional<QString> initialName,
    std::optional<QString> initialJobTitle, QWidget* parent)
    : QDialog(parent), m_account(account)
{
    QVBoxLayout* layout = workerDialogColumn(this, QStringLiteral("workerFormDialog"), peopleSharedTexts::addWorker, parent);
    const AppStrings& strings = AppStrings::of(parent);
    QGridLayout* grid = nullptr;
    // Stretch 1 gives spare height to the form, so the footer keeps its size at the bottom.
    layout->addWidget(scrollingForm(this, grid, 380), 1);
    m_name = addField(this, grid, 0, 0, 1, QStringLiteral("workerNameField"), commonTexts::name, workerDialogsTexts::nameHint,
        initialName.value_or(QString()));
    m_jobTitle = addField(this, grid, 1, 0, 1, QStringLiteral("workerJobTitleField"), peopleSharedTexts::jobTitle,
        workerDialogsTexts::jobTitleHint, initialJobTitle.value_or(QString()));
    m_phone = addField(this, grid, 2, 0, 1, QStringLiteral("workerPhoneField"), commonTexts::phone, commonTexts::enterPhoneNumber, {});
    // The hint only suggests an on-screen keyboard; the filter installed next is what limits the
    // text.
    m_phone.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    filterPhoneInput(m_phone.edit);
    m_email = addField(this, grid, 3, 0, 1, QStringLiteral("workerEmailField"), workerDialogsTexts::email, commonTexts::enterEmailAddress, {});
    m_email.edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = variantButton(QStringLiteral("workerFormCancel"), strings(commonTexts::cancel), "text", this);
    m_add = variantButton(QStringLiteral("workerFormAdd"), strings(commonTexts::add), "filled", this);
    footer->addWidget(m_cancel);
    footer->addWidget(m_add);
    layout->addLayout(footer);
    connect(m_cancel, &QPushButton::clicked, this, &WorkerFormDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &WorkerFormDialog::save);
}

// The job title is left out because it has no check.
bool WorkerFormDialog::validate()
{
    bool ok = showCheck(m_name, workerNameError(m_name.edit->text()));
    // showCheck stands before `&& ok` so that it runs even after an earlier failure. The other way
    // round, a missing name would keep the message about a bad phone number from showing.
    ok = showCheck(m_phone, workerPhoneError(m_phone.edit->text())) && ok;
    ok = showCheck(m_email, workerEmailError(m_email.edit->text())) && ok;
    return ok;
}

// Locks or frees the whole form around a create. The flag also makes save() and reject() do
// nothing more while it is set.
void WorkerFormDialog::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    for (QLineEdit* edit : {m_name.edit, m_jobTitle.edit, m_phone.edit, m_email.edit})
        edit->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_add->setEnabled(!submitting);
    m_add->setText(submitting ? QStringLiteral("…") : AppStrings::of(this)(commonTexts::add));
}

// Escape and the window's close button arrive here as well as Cancel, since QDialog sends them
// through reject().
void WorkerFormDialog::reject()
{
    // A running save cannot be walked away from; its outcome decides.
    if (!m_submitting)
        QDialog::reject();
}

void WorkerFormDialog::save()
{
    // The flag is tested in addition to disabling the button because save() is public and can be
    // called directly.
    if (!validate() || m_submitting)
        return;
    setSubmitting(true);
    const auto trimmedOrNone = [](QLineEdit* edit) { return trimToNull(edit->text()); };
    // The values are copied before the task starts, as the fields may be gone while it runs.
    const QString name = m_name.edit->text().trimmed();
    const auto jobTitle = trimmedOrNone(m_jobTitle.edit);
    const auto email = trimmedOrNone(m_email.edit);
    const auto phone = trimmedOrNone(m_phone.edit);
    QPointer<WorkerFormDialog> self(this);
    ProviderContainer* account = &m_account;
    WorkerMutationController* controller = &account->read(workerMutationProvider);
    // With the controller as owner rather than the dialog, the create is not tied to the dialog's
    // life.
    startOwnedTask(controller, QStringLiteral("workerCreate"), [self, controller, name, jobTitle, email, phone]() -> QCoro::Task<void> {
        co_await controller->createWorker(name, jobTitle, email, phone);
        if (!self)
            co_return;
        // The outcome is read from the controller's state: a savedWorker there means success.
        const WorkerMutationState& state = controller->state();
        if (state.savedWorker) {
            // Stored before accept(), because showWorkerFormDialog reads created() once the dialog
            // has ended. The flag is cleared directly, not through setSubmitting, so the fields
            // stay disabled while the dialog closes.
            self->m_created = state.savedWorker;
            self->m_submitting = false;
            self->accept();
            co_return;
        }
        // After a failure the fields are enabled again with their text kept, so the user can
        // correct it and retry.
        self->setSubmitting(false);
        showErrorSnackMessage(self.data(), state.errorMessage.value_or(AppStrings::of(self)(workerDialogsTexts::unknownFailure)));
    });
}

// The fields are filled from m_worker, since `worker` has been moved from by then. The grid has
// two columns here: the wide fields span both, and in row 5 the per-kilometre and per-dropoff
// rates sit side by side.
EditWorkerDialog::EditWorkerDialog(ProviderContainer& account, Worker worker, QWidget* parent)
    : QDialog(parent), m_account(account), m_worker(std::move(worker))
{
    QVBoxLayout* layout = workerDialogColumn(this, QStringLiteral("editWorkerDialog"), workerDialogsTexts::editTitle, parent);
    const AppStrings& strings = AppStrings::of(parent);
    QGridLayout* grid = nullptr;
    layout->addWidget(scrollingForm(this, grid, 400), 1);
    m_name = addField(this, grid, 0, 0, 2, QStringLiteral("workerNameField"), commonTexts::name, workerDialogsTexts::nameHint, m_worker.name);
    m_jobTitle = addField(this, grid, 1, 0, 2, QStringLiteral("workerJobTitleField"), peopleSharedTexts::jobTitle,
        workerDialogsTexts::jobTitleHint, m_worker.jobTitle.value_or(QString()));
    m_phone = addField(this, grid, 2, 0, 2, QStringLiteral("workerPhoneField"), commonTexts::phone, commonTexts::enterPhoneNumber,
        m_worker.phone.value_or(QString()));
    m_email = addField(this, grid, 3, 0, 2, QStringLiteral("workerEmailField"), workerDialogsTexts::email, commonTexts::enterEmailAddress,
        m_worker.email.value_or(QString()));
    auto* heading = plainTextLabel(strings(workerDialogsTexts::payment), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 4, 0, 1, 2);
    // Digits need no translation, so both languages get the same hint.
    const TextPair zeroHint{"0.00", "0.00"};
    m_perKm = addField(this, grid, 5, 0, 1, QStringLiteral("workerPerKmField"), peopleSharedTexts::perKilometerRate, zeroHint,
        workerRateFieldText(m_worker.perKmRate), QStringLiteral("€ "), strings(sharedTexts::perKm));
    m_perDropoff = addField(this, grid, 5, 1, 1, QStringLiteral("workerPerDropoffField"), workerDialogsTexts::perDropoff, zeroHint,
        workerRateFieldText(m_worker.perTripRate), QStringLiteral("€ "), strings(sharedTexts::perDrop));
    m_perDay = addField(this, grid, 6, 0, 2, QStringLiteral("workerPerDayField"), peopleSharedTexts::perDayRate, zeroHint,
        workerRateFieldText(m_worker.perDayRate), QStringLiteral("€ "), strings(sharedTexts::perDay));
    for (QLineEdit* rate : {m_perKm.edit, m_perDropoff.edit, m_perDay.edit}) {
        rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        filterRateInput(rate);
    }
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancelButton = variantButton(QStringLiteral("workerFormCancel"), strings(commonTexts::cancel), "text", this);
    auto* saveButton = variantButton(QStringLiteral("workerFormSave"), strings(commonTexts::save), "filled", this);
    footer->addWidget(cancelButton);
    footer->addWidget(saveButton);
    layout->addLayout(footer);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &EditWorkerDialog::save);
}

// The name check is the one that can stop this save; the other fields go into the edit as they
// stand.
void EditWorkerDialog::save()
{
    if (!showCheck(m_name, workerNameError(m_name.edit->text())))
        return;
    WorkerEdit edit;
    // The id comes from the worker the dialog was opened with, as no field shows it.
    edit.id = m_worker.id;
    edit.name = m_name.edit->text();
    edit.jobTitle = emptyToNull(m_jobTitle.edit->text());
    edit.phone = emptyToNull(m_phone.edit->text());
    edit.email = emptyToNull(m_email.edit->text());
    edit.perKmRate = parseDecimalText(m_perKm.edit->text());
    // The per-dropoff field maps to perTripRate, the same value it was filled from.
    edit.perTripRate = parseDecimalText(m_perDropoff.edit->text());
    edit.perDayRate = parseDecimalText(m_perDay.edit->text());
    QPointer<EditWorkerDialog> self(this);
    WorkerMutationController* controller = &m_account.read(workerMutationProvider);
    // The update belongs to the shared controller: it completes and publishes its outcome even
    // when the dialog has gone meanwhile.
    startOwnedTask(controller, QStringLiteral("workerUpdate"), [self, controller, edit]() -> QCoro::Task<void> {
        // The dialog accepts once the call returns, without looking at the outcome. If it was
        // cancelled and deleted meanwhile, `self` is empty and nothing is left to close.
        co_await controller->updateWorker(edit);
        if (self)
            self->accept();
    });
}

QCoro::Task<std::optional<Worker>> showWorkerFormDialog(QWidget* context, ProviderContainer& account,
    std::optional<QString> initialName, std::optional<QString> initialJobTitle)
{
    // The dialog is a child of `context` and can be destroyed with it during the wait; the
    // QPointer then turns null and the answer is none.
    QPointer<WorkerFormDialog> dialog = new WorkerFormDialog(account, std::move(initialName),
        std::move(initialJobTitle), context);
    const int result = co_await openAndAwait(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Read before deleteLater(): this dialog does not delete itself on closing, so the created
    // worker is still there to copy.
    std::optional<Worker> created = result == QDialog::Accepted ? dialog->created() : std::nullopt;
    dialog->deleteLater();
    co_return created;
}

void openAddWorkerDialog(QWidget* context, ProviderContainer& account)
{
    // The task belongs to `context`, and the created worker it gets back is dropped.
    startOwnedTask(context, QStringLiteral("addWorker"), [context, &account]() -> QCoro::Task<void> {
        co_await showWorkerFormDialog(context, account);
    });
}

QCoro::Task<void> openEditWorkerDialog(QWidget* context, ProviderContainer& account, Worker worker)
{
    auto* dialog = new EditWorkerDialog(account, std::move(worker), context);
    // Nothing is read from this dialog after it closes, so it can delete itself, unlike the one in
    // showWorkerFormDialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openAndAwait(dialog);
}

} // namespace quorvane
