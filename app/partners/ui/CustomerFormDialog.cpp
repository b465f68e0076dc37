#include "partners/ui/CustomerFormDialog.h"

#include "core/data/DataProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/runtime/FutureProvider.h"
#include "partners/EntityMatcher.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerProviders.h"
#include "partners/ui/CustomerLabelWidgets.h"

#include <memory>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace texts {
constexpr TextPair addTitle{"Add Customer", "Добави клиент"};
constexpr TextPair editTitle{"Edit Customer", "Редактирай клиент"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair add{"Add", "Добави"};
constexpr TextPair update{"Update", "Обнови"};
constexpr TextPair name{"Customer Name", "Име на клиент"};
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair phone{"Phone Number", "Телефонен номер"};
constexpr TextPair vat{"VAT Number", "ДДС номер"};
constexpr TextPair vatHint{"e.g. BG123456789", "напр. BG123456789"};
constexpr TextPair mol{"MOL (Materially Responsible Person)", "МОЛ (Материално отговорно лице)"};
constexpr TextPair molHint{"Used in invoices for this customer", "Използва се във фактурите за този клиент"};
constexpr TextPair address{"Address", "Адрес"};
constexpr TextPair iban{"IBAN", "IBAN"};
constexpr TextPair ibanHint{"e.g., BG00AAAA00000000000000", "напр. BG00AAAA00000000000000"};
constexpr TextPair error{"Error: ", "Грешка: "};
constexpr TextPair duplicateTitle{"Possible duplicate customer", "Възможен дублиран клиент"};
constexpr TextPair duplicateBefore{"\u201C", "\u201E"};
constexpr TextPair duplicateAfter{
    "\u201D already looks like an existing customer. Review the existing record before creating another one.",
    "\u201C прилича на съществуващ клиент. Прегледайте съществуващия запис, преди да създадете нов."};
constexpr TextPair saveAnyway{"Save anyway", "Запази въпреки това"};
constexpr TextPair createAnyway{"Create anyway", "Създай въпреки това"};
constexpr TextPair added{"Customer added successfully", "Клиентът е добавен успешно"};
constexpr TextPair updated{"Customer updated successfully", "Клиентът е обновен успешно"};
} // namespace texts

namespace {
std::optional<QString> optionalField(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QLineEdit* field(const char* objectName, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

// Keeps only Latin letters and digits, upper-cased, with the cursor where it was.
void upperAlnumField(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString cleaned = customerUpperAlnum(text);
        if (cleaned == text)
            return;
        const int cursor = std::min<int>(edit->cursorPosition(), int(cleaned.size()));
        edit->setText(cleaned);
        edit->setCursorPosition(cursor);
    });
}
} // namespace

CustomerFormDialog::CustomerFormDialog(ProviderContainer& account, std::optional<Customer> customer, QWidget* parent)
    : QDialog(parent), m_account(account), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("customerFormDialog"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const bool editing = m_customer.has_value();
    setWindowTitle(strings(editing ? texts::editTitle : texts::addTitle));
    setMinimumWidth(480);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("customerFormTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    layout->addWidget(title);

    const Customer base = m_customer.value_or(Customer());
    auto* form = new QFormLayout;
    m_name = field("customerNameField", base.name, this);
    m_email = field("customerEmailField", base.email, this);
    m_phone = field("customerPhoneField", base.phoneNumber.value_or(QString()), this);
    m_vat = field("customerVatField", base.vatNumber.value_or(QString()), this);
    m_vat->setPlaceholderText(strings(texts::vatHint));
    upperAlnumField(m_vat, 15);
    m_mol = field("customerMolField", base.currentMol.value_or(QString()), this);
    m_mol->setToolTip(strings(texts::molHint));
    m_address = field("customerAddressField", base.address.value_or(QString()), this);
    m_iban = field("customerIbanField", base.iban.value_or(QString()), this);
    m_iban->setPlaceholderText(strings(texts::ibanHint));
    upperAlnumField(m_iban, 34);
    form->addRow(strings(texts::name), m_name);
    form->addRow(strings(texts::email), m_email);
    form->addRow(strings(texts::phone), m_phone);
    form->addRow(strings(texts::vat), m_vat);
    form->addRow(strings(texts::mol), m_mol);
    form->addRow(strings(texts::address), m_address);
    form->addRow(strings(texts::iban), m_iban);
    layout->addLayout(form);
    m_labels = new CustomerLabelsSection(m_account, base.labels, this);
    layout->addWidget(m_labels);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("customerFormError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(strings(texts::cancel), this);
    m_cancel->setObjectName(QStringLiteral("customerFormCancel"));
    m_submit = new QPushButton(strings(editing ? texts::update : texts::add), this);
    m_submit->setObjectName(QStringLiteral("customerFormSubmit"));
    m_submit->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_submit);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &CustomerFormDialog::save);
}

bool CustomerFormDialog::validate()
{
    const AppStrings& strings = AppStrings::of(this);
    const std::pair<QLineEdit*, std::optional<TextPair>> checks[] = {
        {m_name, customerNameError(m_name->text())},
        {m_email, customerEmailError(m_email->text())},
        {m_phone, customerPhoneError(m_phone->text())},
        {m_vat, customerVatError(m_vat->text())},
        {m_iban, customerIbanError(m_iban->text())},
    };
    QStringList messages;
    for (const auto& [edit, message] : checks) {
        edit->setProperty("invalid", message.has_value());
        edit->setToolTip(message ? strings(*message) : QString());
        if (message)
            messages << strings(*message);
    }
    m_error->setText(messages.join(u'\n'));
    m_error->setVisible(!messages.isEmpty());
    return messages.isEmpty();
}

void CustomerFormDialog::save()
{
    if (!m_submit->isEnabled() || !validate())
        return;
    Customer customer = m_customer.value_or(Customer());
    if (!m_customer)
        customer.id = QStringLiteral("temp");
    customer.name = m_name->text().trimmed();
    customer.email = m_email->text().trimmed();
    customer.phoneNumber = optionalField(m_phone);
    customer.vatNumber = optionalField(m_vat);
    customer.address = optionalField(m_address);
    customer.iban = optionalField(m_iban);
    // An empty MOL leaves the stored one as it is.
    if (const auto mol = optionalField(m_mol))
        customer.currentMol = mol;
    // Disabled until the save ends: a second click must not create a second customer.
    m_submit->setEnabled(false);
    m_cancel->setEnabled(false);
    startOwnedTask(this, QStringLiteral("customerSave"), [this, customer] { return runSave(customer); });
}

QCoro::Task<void> CustomerFormDialog::runSave(Customer customer)
{
    QPointer<CustomerFormDialog> self(this);
    ProviderContainer& account = m_account;
    const std::optional<Customer> edited = m_customer;
    const QList<CustomerLabel> selectedLabels = m_labels->selected();
    const std::optional<QString> mol = optionalField(m_mol);
    const auto enable = [self] {
        if (!self)
            return;
        self->m_submit->setEnabled(true);
        self->m_cancel->setEnabled(true);
    };
    auto check = confirmPossibleDuplicateCustomer(this, account, customer.email, customer.name, customer.vatNumber,
        edited.has_value(), edited ? std::optional<QString>(edited->id) : std::nullopt);
    if (!co_await std::move(check) || !self) {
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
        auto labels = syncCustomerLabels(account.read(customerLabelsRepositoryProvider), stored->id,
            edited ? edited->labels : QList<CustomerLabel>(), selectedLabels);
        co_await std::move(labels);
        if (!actions)
            co_return;
        account.invalidate(customersListProvider);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    enable();
    if (!failure.isEmpty() || !stored) {
        m_error->setText(AppStrings::of(this)(texts::error) + failure);
        m_error->show();
        co_return;
    }
    m_saved = stored;
    m_saved->labels = selectedLabels;
    accept();
}

QCoro::Task<bool> confirmPossibleDuplicateCustomer(QWidget* context, ProviderContainer& account, QString email,
    QString name, std::optional<QString> vatNumber, bool isEditing, std::optional<QString> excludeId)
{
    QPointer<QWidget> self(context);
    std::optional<Customer> match;
    try {
        auto load = readFuture(account, customersListProvider);
        QList<Customer> customers = co_await std::move(load);
        if (excludeId)
            customers.removeIf([&](const Customer& c) { return c.id == *excludeId; });
        CustomerMatchQuery query;
        query.name = name;
        query.vatNumber = vatNumber;
        query.email = email;
        match = findBestCustomerMatch(query, customers);
    } catch (const std::exception&) {
        // The check never blocks a save by failing.
        co_return true;
    }
    if (!match || !self)
        co_return true;
    const AppStrings& strings = AppStrings::of(self);
    auto ask = showConfirmDialog(self, strings(texts::duplicateTitle),
        strings(texts::duplicateBefore) + match->name + strings(texts::duplicateAfter),
        strings(isEditing ? texts::saveAnyway : texts::createAnyway));
    const std::optional<bool> answer = co_await std::move(ask);
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<Customer>> openCustomerForm(QWidget* context, ProviderContainer& account,
                                                      std::optional<Customer> customer)
{
    auto* dialog = new CustomerFormDialog(account, std::move(customer), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken when the dialog accepts, before it is deleted on close.
    auto saved = std::make_shared<std::optional<Customer>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, saved] { *saved = dialog->saved(); });
    QPointer<QWidget> host(context);
    const bool editing = dialog->isEditing();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || !*saved)
        co_return std::nullopt;
    if (host)
        showFloatingSnackMessage(host, AppStrings::of(host)(editing ? texts::updated : texts::added));
    co_return *saved;
}

} // namespace quorvane
