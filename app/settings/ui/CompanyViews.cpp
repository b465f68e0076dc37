#include "settings/ui/CompanyViews.h"

#include "core/auth/AccountError.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/PictureViews.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/VatSetupForm.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

void showMessage(QWidget* context, const QString& text, bool failure)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(text, failure ? MessageHost::Tone::error : MessageHost::Tone::floating);
}

bool ownerFlag(ProviderContainer& account)
{
    const auto& owner = account.read(isCompanyOwnerProvider);
    return owner.hasValue() && owner.value();
}

QWidget* detailRow(char16_t icon, const QString& label, const QString& value, QWidget* parent)
{
    return settingsRow(icon, label, QString(), [&] {
        auto* text = new QLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return text;
    }(), parent);
}

// A line edit that saves on Enter or leaving the field when its text changed.
QLineEdit* savingField(const QString& objectName, const QString& value, bool editable, QWidget* parent,
    std::function<void(QLineEdit*)> save)
{
    auto* field = new QLineEdit(value, parent);
    field->setObjectName(objectName);
    field->setReadOnly(!editable);
    field->setMinimumWidth(260);
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, save] {
        if (!field->isReadOnly() && field->isModified()) {
            field->setModified(false);
            save(field);
        }
    });
    return field;
}

} // namespace

CompanySectionView::CompanySectionView(ProviderContainer& account, bool compact, QWidget* parent)
    : QWidget(parent), m_account(account), m_compact(compact)
{
    setObjectName(QStringLiteral("companySection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 32);
    CompanyProfileController& controller = account.read(companyProfileControllerProvider);
    connect(&controller, &CompanyProfileController::stateChanged, this, [this] { rebuild(); });
    m_subscriptions.push_back(account.listen(isCompanyOwnerProvider, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
    rebuild();
}

CompanySectionView::~CompanySectionView() = default;

bool CompanySectionView::isOwner() const
{
    return ownerFlag(m_account);
}

void CompanySectionView::rebuild()
{
    if (m_setup) {
        m_setup->hide();
        m_setup->setParent(this);
    }
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    column->setSpacing(16);
    const AppStrings& strings = AppStrings::of(this);
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    const CompanyProfileState& state = controller.state();
    if (m_setup && !std::holds_alternative<CompanyProfileStateEmpty>(state) && !m_setup->isSaving())
        m_setup->deleteLater();

    if (std::holds_alternative<CompanyProfileStateLoading>(state)) {
        column->addWidget(settingsMutedLabel(strings({"Loading", "Зареждане"}), m_body));
    } else if (const auto* error = std::get_if<CompanyProfileStateError>(&state)) {
        QLabel* message = settingsMutedLabel(error->message, m_body);
        message->setObjectName(QStringLiteral("companyProfileError"));
        column->addWidget(message);
        auto* retry = variantButton(QStringLiteral("companyProfileRetry"), strings({"Try Again", "Опитайте отново"}), "outlined", m_body);
        connect(retry, &QPushButton::clicked, this, [&controller] { controller.load(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
    } else if (std::holds_alternative<CompanyProfileStateEmpty>(state)) {
        QFrame* card = settingsCard(m_body, QStringLiteral("companySetupCard"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(20, 20, 20, 20);
        cardLayout->addWidget(settingsTitleLabel(strings({"Set Up Your Company Profile", "Настройте фирмения си профил"}), 17, card));
        cardLayout->addWidget(settingsMutedLabel(
            strings({"Enter your EU VAT number to automatically import your company details from the VIES database.",
                "Въведете вашия ДДС номер от ЕС, за да импортирате автоматично данните на фирмата от базата данни VIES."}),
            card));
        if (!m_setup)
            m_setup = new VatSetupForm(m_account, card);
        m_setup->setParent(card);
        cardLayout->addWidget(m_setup);
        m_setup->show();
        column->addWidget(card);
    } else if (const auto* success = std::get_if<CompanyProfileStateSuccess>(&state)) {
        const CompanyProfile& profile = success->profile;
        const bool owner = isOwner();
        QFrame* header = settingsCard(m_body, QStringLiteral("companyHeaderCard"));
        auto* headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(20, 20, 20, 20);
        headerLayout->setAlignment(Qt::AlignHCenter);
        headerLayout->addWidget(newCompanyLogoAvatar(m_account, m_compact ? 80 : 100, owner, this, header), 0, Qt::AlignHCenter);
        QLabel* name = settingsTitleLabel(profile.companyName, 20, header);
        name->setObjectName(QStringLiteral("companyName"));
        name->setAlignment(Qt::AlignHCenter);
        headerLayout->addWidget(name);
        if (!profile.vatNumber.isEmpty()) {
            auto* vat = new QLabel(strings({"VAT: ", "ДДС: "}) + profile.vatNumber, header);
            vat->setObjectName(QStringLiteral("companyVatChip"));
            vat->setStyleSheet(QStringLiteral("font-family: monospace;"));
            headerLayout->addWidget(vat, 0, Qt::AlignHCenter);
        }
        auto* refresh = variantButton(QStringLiteral("companyRefresh"), strings({"Refresh", "Обнови"}), "outlined", header);
        connect(refresh, &QPushButton::clicked, this, [&controller] { controller.load(); });
        headerLayout->addWidget(refresh, 0, Qt::AlignHCenter);
        column->addWidget(header);

        column->addWidget(settingsTitleLabel(strings({"Company Details", "Данни за фирмата"}), 15, m_body));
        QFrame* address = settingsCard(m_body, QStringLiteral("companyAddressCard"));
        auto* addressLayout = new QVBoxLayout(address);
        const std::tuple<char16_t, TextPair, std::optional<QString>> rows[] = {
            {materialIcon::locationOn, {"Address", "Адрес"}, profile.address},
            {materialIcon::business, {"City", "Град"}, profile.city},
            {materialIcon::description, {"Postal Code", "Пощенски код"}, profile.postalCode},
            {materialIcon::language, {"Country", "Държава"}, profile.countryCode},
        };
        for (const auto& [icon, label, value] : rows)
            if (value && !value->isEmpty())
                addressLayout->addWidget(detailRow(icon, strings(label), *value, address));
        column->addWidget(address);

        column->addWidget(settingsTitleLabel(strings({"Contact & Settings", "Контакти и настройки"}), 15, m_body));
        QFrame* contact = settingsCard(m_body, QStringLiteral("companyContactCard"));
        auto* contactLayout = new QVBoxLayout(contact);
        QPointer<CompanySectionView> self(this);
        QLineEdit* mol = savingField(QStringLiteral("companyMolField"), profile.molName.value_or(QString()), owner, contact,
            [self, &controller](QLineEdit* field) {
                const QString text = field->text();
                startOwnedTask(field, QStringLiteral("molSave"), [self, &controller, text]() -> QCoro::Task<void> {
                    try {
                        co_await controller.updateMol(text);
                        if (self)
                            showMessage(self, AppStrings::of(self)({"MOL saved", "МОЛ е запазен"}), false);
                    } catch (const std::exception& error) {
                        if (self)
                            showMessage(self, AppStrings::of(self)({"Error saving MOL: ", "Грешка при запазване на МОЛ: "}) +
                                    QString::fromUtf8(error.what()), true);
                    }
                });
            });
        contactLayout->addWidget(settingsRow(materialIcon::personOutline, strings({"MOL", "МОЛ"}),
            strings({"Responsible person", "Материално отговорно лице"}), mol, contact));
        QLineEdit* email = savingField(QStringLiteral("companyEmailField"), profile.email.value_or(QString()), owner, contact,
            [self, &controller](QLineEdit* field) {
                const QString text = field->text().trimmed();
                startOwnedTask(field, QStringLiteral("emailSave"), [self, &controller, text]() -> QCoro::Task<void> {
                    try {
                        co_await controller.updateEmail(text);
                        if (self)
                            showMessage(self, AppStrings::of(self)({"Email saved", "Имейлът е запазен"}), false);
                    } catch (const std::exception& error) {
                        if (self)
                            showMessage(self, AppStrings::of(self)({"Error: ", "Грешка: "}) + QString::fromUtf8(error.what()), true);
                    }
                });
            });
        contactLayout->addWidget(settingsRow(materialIcon::notifications, strings({"Company Email", "Фирмен имейл"}),
            strings({"Used on documents and e-mails", "Използва се в документи и имейли"}), email, contact));
        column->addWidget(contact);
    }
    column->addStretch(1);
}

BankAccountsView::BankAccountsView(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("bankAccountsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 32);
    BankAccountsController& controller = account.read(bankAccountsControllerProvider);
    connect(&controller, &BankAccountsController::stateChanged, this, [this] { rebuild(); });
    m_subscriptions.push_back(account.listen(isCompanyOwnerProvider, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
    rebuild();
}

BankAccountsView::~BankAccountsView() = default;

bool BankAccountsView::isOwner() const
{
    return ownerFlag(m_account);
}

namespace {

// The add dialog: bank name (required), IBAN, SWIFT and currency.
QCoro::Task<std::optional<BankAccount>> showBankAccountDialog(QWidget* context)
{
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("bankAccountDialog"));
    dialog->setWindowTitle(strings({"Add Bank Account", "Добавяне на банкова сметка"}));
    auto* layout = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    auto* bank = new QLineEdit(dialog);
    bank->setObjectName(QStringLiteral("bankNameField"));
    auto* iban = new QLineEdit(dialog);
    iban->setObjectName(QStringLiteral("ibanField"));
    auto* swift = new QLineEdit(dialog);
    swift->setObjectName(QStringLiteral("swiftField"));
    auto* currency = new QLineEdit(QStringLiteral("EUR"), dialog);
    currency->setObjectName(QStringLiteral("currencyField"));
    form->addRow(strings({"Bank Name", "Име на банката"}), bank);
    form->addRow(QStringLiteral("IBAN"), iban);
    form->addRow(QStringLiteral("SWIFT"), swift);
    form->addRow(strings({"Currency", "Валута"}), currency);
    layout->addLayout(form);
    addDialogFooter(dialog, layout, QStringLiteral("bankAccountCancel"), strings({"Cancel", "Отказ"}),
        QStringLiteral("bankAccountSave"), strings({"Save", "Запази"}));
    auto values = std::make_shared<BankAccount>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [=] {
        values->bankName = bank->text().trimmed();
        const auto optional = [](const QString& text) {
            const QString t = text.trimmed();
            return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        };
        values->iban = optional(iban->text().remove(QLatin1Char(' ')).toUpper());
        values->swiftCode = optional(swift->text().toUpper());
        values->currency = optional(currency->text().toUpper());
    });
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || values->bankName.isEmpty())
        co_return std::nullopt;
    co_return *values;
}

} // namespace

void BankAccountsView::rebuild()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    column->setSpacing(12);
    const AppStrings& strings = AppStrings::of(this);
    BankAccountsController& controller = m_account.read(bankAccountsControllerProvider);
    const BankAccountsState& state = controller.state();
    const bool owner = isOwner();
    QPointer<BankAccountsView> self(this);

    auto* top = new QHBoxLayout;
    top->addWidget(settingsTitleLabel(strings({"Bank Accounts", "Банкови сметки"}), 17, m_body), 1);
    if (owner) {
        auto* add = variantButton(QStringLiteral("addBankAccount"), strings({"Add Bank Account", "Добавяне на банкова сметка"}),
            "filled", m_body);
        connect(add, &QPushButton::clicked, this, [self, &controller] {
            startOwnedTask(self.data(), QStringLiteral("bankAccountAdd"), [self, &controller]() -> QCoro::Task<void> {
                const std::optional<BankAccount> account = co_await showBankAccountDialog(self);
                if (!account || !self)
                    co_return;
                try {
                    co_await controller.addBankAccount(*account);
                    if (self)
                        showMessage(self, AppStrings::of(self)({"Bank account added", "Банковата сметка е добавена"}), false);
                } catch (const std::exception& error) {
                    if (self)
                        showMessage(self, QString::fromUtf8(error.what()), true);
                }
            });
        });
        top->addWidget(add);
    }
    column->addLayout(top);

    if (state.isLoading) {
        column->addWidget(settingsMutedLabel(strings({"Loading", "Зареждане"}), m_body));
    } else if (state.errorMessage) {
        QLabel* message = settingsMutedLabel(*state.errorMessage, m_body);
        message->setObjectName(QStringLiteral("bankAccountsError"));
        column->addWidget(message);
        auto* retry = variantButton(QStringLiteral("bankAccountsRetry"), strings({"Retry", "Опитай пак"}), "outlined", m_body);
        connect(retry, &QPushButton::clicked, this, [&controller] { controller.load(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
    } else if (state.isEmpty) {
        QLabel* empty = settingsMutedLabel(strings({"No bank accounts", "Няма банкови сметки"}), m_body);
        empty->setObjectName(QStringLiteral("bankAccountsEmpty"));
        column->addWidget(empty);
    } else if (state.accounts) {
        for (const BankAccount& account : *state.accounts) {
            QFrame* card = settingsCard(m_body, QStringLiteral("bankAccountCard"));
            auto* cardLayout = new QHBoxLayout(card);
            cardLayout->setContentsMargins(16, 12, 16, 12);
            cardLayout->addWidget(settingsIconLabel(materialIcon::payments, 24, themeOf(this).scheme.primary, card));
            auto* texts = new QVBoxLayout;
            texts->addWidget(settingsTitleLabel(account.bankName, 15, card));
            QStringList details;
            if (account.iban)
                details << QStringLiteral("IBAN: ") + *account.iban;
            if (account.swiftCode)
                details << QStringLiteral("SWIFT: ") + *account.swiftCode;
            if (account.currency)
                details << *account.currency;
            texts->addWidget(settingsMutedLabel(details.join(QStringLiteral("  ·  ")), card));
            cardLayout->addLayout(texts, 1);
            if (owner) {
                auto* remove = iconToolButton(QStringLiteral("deleteBankAccount"), materialIcon::deleteOutline,
                    themeOf(this).scheme.error, strings({"Delete", "Изтрий"}), card);
                const QString id = account.id;
                connect(remove, &QToolButton::clicked, this, [self, &controller, id] {
                    startOwnedTask(self.data(), QStringLiteral("bankAccountDelete"), [self, &controller, id]() -> QCoro::Task<void> {
                        const AppStrings& s = AppStrings::of(self);
                        const std::optional<bool> confirmed = co_await showConfirmDialog(self, s({"Delete Bank Account", "Изтриване на банкова сметка"}),
                            s({"Are you sure you want to delete this bank account?", "Сигурни ли сте, че искате да изтриете тази банкова сметка?"}),
                            s({"Delete", "Изтрий"}));
                        if (!self || confirmed != true)
                            co_return;
                        try {
                            co_await controller.deleteBankAccount(id);
                        } catch (const std::exception& error) {
                            if (self)
                                showMessage(self, QString::fromUtf8(error.what()), true);
                        }
                    });
                });
                cardLayout->addWidget(remove);
            }
            column->addWidget(card);
        }
    }
    column->addStretch(1);
}

} // namespace quorvane
