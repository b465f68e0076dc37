/*
 * Shows the modal form that adds or edits a customer and carries its save through to the end.
 * openCustomerForm opens the dialog and waits for it; save validates and gathers the values, and
 * runSave asks about duplicates, writes the customer, then its MOL and labels, and accepts. The
 * dialog and the account can each end during a wait, so the coroutines keep copies and guarded
 * pointers and check them after waiting. A failure is shown in the dialog, which stays open with
 * what was typed.
 */
#include "partners/ui/CustomerFormDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/EntityMatcher.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/ui/CustomerFormFields.h"
#include "core/ui/FontSizes.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <memory>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace customerFormDialogTexts {
constexpr TextPair editTitle{"Edit Customer", "Редактирай клиент"};
constexpr TextPair duplicateTitle{"Possible duplicate customer", "Възможен дублиран клиент"};
// The customer's name goes between this and duplicateAfter, which together carry each language's
// own quotation marks.
constexpr TextPair duplicateBefore{"\u201C", "\u201E"};
constexpr TextPair duplicateAfter{
    "\u201D already looks like an existing customer. Review the existing record before creating another one.",
    "\u201C прилича на съществуващ клиент. Прегледайте съществуващия запис, преди да създадете нов."};
constexpr TextPair added{"Customer added successfully", "Клиентът е добавен успешно"};
constexpr TextPair updated{"Customer updated successfully", "Клиентът е обновен успешно"};
} // namespace customerFormDialogTexts

CustomerFormDialog::CustomerFormDialog(ProviderContainer& account, std::optional<Customer> customer, QWidget* parent)
    : QDialog(parent), m_account(account), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("customerFormDialog"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const bool editing = m_customer.has_value();
    setWindowTitle(strings(editing ? customerFormDialogTexts::editTitle : partnersSharedTexts::addCustomer));
    // Above 900 px of window the form takes half the window's width in two columns.
    const int windowWidth = parent ? parent->window()->width() : 0;
    const bool wide = windowWidth > 900;

    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("customerFormTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.3);
    title->setFont(bold);
    layout->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("customerFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fields = new CustomerFormFields(m_account, m_customer.value_or(Customer()), wide, scroll);
    scroll->setWidget(m_fields);
    // A window of 1200 gives 600, one of 800 gives 480, and one of 500 gives 436, which leaves 64
    // px beside the form. Without a parent the width counts as 0 and the form gets 480. The scroll
    // bar's width is added below so that its appearance doesn't narrow the fields.
    const int contentWidth = wide ? windowWidth / 2 : std::min(480, windowWidth > 0 ? windowWidth - 64 : 480);
    scroll->setMinimumWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());
    // The dialog grows with the form up to the window's height; beyond it the form scrolls.
    const int available = parent ? parent->window()->height() - 200 : 600;
    // A form 620 high in a window of 700 gets 500 and scrolls. The floor of 200 keeps a low window
    // from squeezing the form away, and a form shorter than the limit gets just its own height.
    scroll->setMinimumHeight(std::min(m_fields->sizeHint().height(), std::max(200, available)));
    layout->addWidget(scroll, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("customerFormError"));
    // Exception texts end up here; plain text keeps markup-like characters in them from being
    // rendered.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = variantButton(QStringLiteral("customerFormCancel"), strings(commonTexts::cancel), "text", this);
    m_submit = variantButton(QStringLiteral("customerFormSubmit"), strings(editing ? commonTexts::update : commonTexts::add), "filled", this);
    m_submit->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &CustomerFormDialog::save);
}

void CustomerFormDialog::save()
{
    if (!m_submit->isEnabled())
        return;
    // Hidden before validation, so that an earlier save's error doesn't stay beside new field
    // errors.
    m_error->hide();
    if (!m_fields->validate())
        return;
    // Starts from the stored customer, so values the form has no field for survive an edit.
    Customer customer = m_customer.value_or(Customer());
    // A placeholder only: create is given the separate values without an id, and the real id comes
    // back in the notifier's state.
    if (!m_customer)
        customer.id = QStringLiteral("temp");
    customer.name = m_fields->name().trimmed();
    customer.email = m_fields->email().trimmed();
    // Assigned even when blank, so emptying one of these optional fields during an edit clears the
    // stored value, unlike the MOL below.
    customer.phoneNumber = trimToNull(m_fields->phone());
    customer.vatNumber = trimToNull(m_fields->vatNumber());
    customer.address = trimToNull(m_fields->address());
    customer.iban = trimToNull(m_fields->iban());
    // An empty MOL leaves the stored one as it is.
    if (const auto mol = trimToNull(m_fields->mol()))
        customer.currentMol = mol;
    // Disabled until the save ends: a second click must not create a second customer.
    m_submit->setEnabled(false);
    m_cancel->setEnabled(false);
    startOwnedTask(this, QStringLiteral("customerSave"), [this, customer] { return runSave(customer); });
}

// Takes the customer by value, so it lives in the coroutine's frame and not in the dialog. After
// the first wait `this` may be gone; members are touched only once `self` or `alive` has been
// checked.
QCoro::Task<void> CustomerFormDialog::runSave(Customer customer)
{
    QPointer<CustomerFormDialog> self(this);
    ProviderContainer& account = m_account;
    // The account may end (a sign-out) while the duplicate question is open: the save starts only
    // while both the dialog and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & account.lifetimeTicket();
    // Copied before the first wait, because the writes go on even if the dialog is destroyed
    // meanwhile.
    const std::optional<Customer> edited = m_customer;
    const QList<CustomerLabel> selectedLabels = m_fields->selectedLabels();
    const std::optional<QString> mol = trimToNull(m_fields->mol());
    const auto enable = [self] {
        if (!self)
            return;
        self->m_submit->setEnabled(true);
        self->m_cancel->setEnabled(true);
    };
    auto check = confirmPossibleDuplicateCustomer(this, account, customer.email, customer.name, customer.vatNumber,
        edited.has_value(), edited ? std::optional<QString>(edited->id) : std::nullopt);
    // `alive` is read after the answer has come. A refusal brings the buttons back and leaves the
    // form open for changes.
    if (!co_await std::move(check) || !alive) {
        enable();
        co_return;
    }
    // The notifier lives as long as the account; past each wait it says whether the account is
    // still there, whatever became of the dialog.
    QPointer<CustomerActionsNotifier> actions = &account.read(customerActionsProvider);
    std::optional<Customer> stored;
    QString failure;
    try {
        if (edited) {
            customer.labels = selectedLabels;
            auto write = actions->update(customer);
            co_await std::move(write);
        } else {
            auto write = actions->create(customer.name, customer.email, customer.phoneNumber, customer.vatNumber,
                                         customer.address, customer.iban);
            co_await std::move(write);
        }
        if (!actions)
            co_return;
        // The state right after the call is this save's: the dialog is modal, so nothing else on
        // the screen writes customers meanwhile.
        const CustomerActionState& outcome = actions->state();
        // A call that returns without throwing may still have failed, so the state decides. The
        // exception is caught below and takes the same path to the error label as one thrown by
        // the write.
        if (outcome.kind != CustomerActionState::Kind::saved || !outcome.customer)
            throw std::runtime_error(edited ? "Failed to update customer" : "Failed to get customer ID");
        stored = outcome.customer;
        if (mol) {
            // Touches the customer's MOL history and sets its current MOL; a failure there never
            // undoes the save.
            auto record = actions->recordMol(stored->id, *mol);
            co_await std::move(record);
            if (!actions)
                co_return;
        }
        // One change at a time, removals first; a failed change does not stop the others.
        auto labels = syncCustomerLabels(account.read(customerLabelActionsProvider), stored->id,
            edited ? edited->labels : QList<CustomerLabel>(), selectedLabels);
        co_await std::move(labels);
        if (!actions)
            co_return;
        // Comes after the label changes, so that a reload started by it doesn't run ahead of them.
        account.invalidate(customersListProvider);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The writes stand even when the dialog is gone; only what concerns the screen is skipped.
    if (!self)
        co_return;
    enable();
    // An exception with an empty text leaves `failure` empty, and the missing `stored` still marks
    // the save as failed.
    if (!failure.isEmpty() || !stored) {
        m_error->setText(AppStrings::of(this)(commonTexts::errorPrefix) + failure);
        m_error->show();
        co_return;
    }
    // `stored` was taken before the labels were synchronised, so the selection is put on it here.
    // This must precede accept, whose signal makes openCustomerForm copy the result.
    m_saved = stored;
    m_saved->labels = selectedLabels;
    accept();
}

// True means the save may go on: no match was found, the user confirmed, or the check itself
// failed while the account lives. The texts are taken by value because they must outlast the
// waits.
QCoro::Task<bool> confirmPossibleDuplicateCustomer(QWidget* context, ProviderContainer& account, QString email,
    QString name, std::optional<QString> vatNumber, bool isEditing, std::optional<QString> excludeId)
{
    QPointer<QWidget> self(context);
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    std::optional<Customer> match;
    try {
        CustomerMatchQuery query;
        query.name = name;
        query.vatNumber = vatNumber;
        query.email = email;
        // Only the customers sharing a compared value with the new one can be its duplicate.
        auto load = account.read(customersRepositoryProvider).matchCandidates(customerMatchKeys(query));
        QList<Customer> customers = co_await std::move(load);
        // When editing, the customer's own record shares its values and would be reported as its
        // own duplicate.
        if (excludeId)
            customers.removeIf([&](const Customer& c) { return c.id == *excludeId; });
        match = findBestCustomerMatch(query, customers);
    } catch (const std::exception&) {
        // The check never blocks a save by failing; but an account that ended saves nothing.
        co_return bool(accountAlive);
    }
    // With the context widget gone there is nowhere to ask, so this returns true; runSave still
    // stops there, because its own ticket covers the dialog.
    if (!match || !self)
        co_return true;
    const AppStrings& strings = AppStrings::of(self);
    auto ask = showConfirmDialog(self, strings(customerFormDialogTexts::duplicateTitle),
        strings(customerFormDialogTexts::duplicateBefore) + match->name + strings(customerFormDialogTexts::duplicateAfter),
        strings(isEditing ? commonTexts::saveAnyway : partnersSharedTexts::createAnyway));
    const std::optional<bool> answer = co_await std::move(ask);
    // An answer without a value counts as a no.
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<Customer>> openCustomerForm(QWidget* context, ProviderContainer& account,
                                                      std::optional<Customer> customer)
{
    auto* dialog = new CustomerFormDialog(account, std::move(customer), context);
    // The dialog deletes itself on close, so nothing after the wait may use the pointer. The
    // result therefore sits in shared storage held by both the handler and this coroutine, and
    // isEditing is read beforehand.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when the dialog accepts, before it is deleted on close.
    auto saved = std::make_shared<std::optional<Customer>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, saved] { *saved = dialog->saved(); });
    QPointer<QWidget> host(context);
    const bool editing = dialog->isEditing();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || !*saved)
        co_return std::nullopt;
    // The context may have gone while the dialog was open; then the message is left out, but the
    // saved customer is still returned.
    if (host)
        showFloatingSnackMessage(host, AppStrings::of(host)(editing ? customerFormDialogTexts::updated : customerFormDialogTexts::added));
    co_return *saved;
}

} // namespace quorvane
