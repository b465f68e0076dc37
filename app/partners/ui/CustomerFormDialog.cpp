#include "partners/ui/CustomerFormDialog.h"

#include "core/data/DataProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "partners/customers/CustomerFormRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace texts {
inline constexpr TextPair addTitle{"Add Customer", "Добави клиент"};
inline constexpr TextPair editTitle{"Edit Customer", "Редактирай клиент"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair add{"Add", "Добави"};
inline constexpr TextPair update{"Update", "Обнови"};
inline constexpr TextPair name{"Customer Name", "Име на клиент"};
inline constexpr TextPair email{"Email", "Имейл"};
inline constexpr TextPair phone{"Phone Number", "Телефонен номер"};
inline constexpr TextPair vat{"VAT Number", "ДДС номер"};
inline constexpr TextPair vatHint{"e.g. BG123456789", "напр. BG123456789"};
inline constexpr TextPair eik{"EIK", "ЕИК"};
inline constexpr TextPair mol{"MOL (Materially Responsible Person)", "МОЛ (Материално отговорно лице)"};
inline constexpr TextPair molHint{"Used in invoices for this customer", "Използва се във фактурите за този клиент"};
inline constexpr TextPair address{"Address", "Адрес"};
inline constexpr TextPair iban{"IBAN", "IBAN"};
inline constexpr TextPair ibanHint{"e.g., BG00AAAA00000000000000", "напр. BG00AAAA00000000000000"};
inline constexpr TextPair error{"Error: ", "Грешка: "};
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
    m_eik = field("customerEikField", base.eik.value_or(QString()), this);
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
    form->addRow(strings(texts::eik), m_eik);
    form->addRow(strings(texts::mol), m_mol);
    form->addRow(strings(texts::address), m_address);
    form->addRow(strings(texts::iban), m_iban);
    layout->addLayout(form);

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
    customer.eik = optionalField(m_eik);
    customer.address = optionalField(m_address);
    customer.iban = optionalField(m_iban);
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
    CustomersRepository& repository = m_account.read(customersRepositoryProvider);
    std::optional<Customer> stored;
    QString failure;
    try {
        auto write = m_customer ? repository.updateCustomer(customer) : repository.createCustomer(customer);
        stored = co_await std::move(write);
        if (stored && customer.currentMol && customer.currentMol != m_customer.value_or(Customer()).currentMol) {
            auto mol = repository.saveCustomerMol(stored->id, *customer.currentMol);
            co_await std::move(mol);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_submit->setEnabled(true);
    m_cancel->setEnabled(true);
    if (!stored) {
        m_error->setText(AppStrings::of(this)(texts::error) + failure);
        m_error->show();
        co_return;
    }
    m_saved = stored;
    accept();
}

QCoro::Task<bool> openCustomerForm(QWidget* context, ProviderContainer& account, std::optional<Customer> customer)
{
    auto* dialog = new CustomerFormDialog(account, std::move(customer), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
