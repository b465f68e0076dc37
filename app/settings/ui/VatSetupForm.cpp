/*
 * Takes a VAT number through a local format check and then an account-side set-up that runs as a
 * background task. The button and Enter both lead to submit(), which refuses a second run, locks
 * the form with setSaving(true) and starts runSetUp. That task creates the company profile, reads
 * it back, updates the user's currency, and then either opens the manual fields or may show a
 * message. Its steps wait on the backend, so it looks at its ticket after waiting and leaves the
 * widgets alone once the form or the account has ended.
 */
#include "settings/ui/VatSetupForm.h"

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileController.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "partners/api/ViesProviders.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// Kept with a single "&" and passed through buttonText both at construction and when a save ends.
constexpr TextPair kSaveLabel{"Validate & Save", "Валидирай и запази"};

// A button reads "&" as the mark of its shortcut letter: the label's own "&" is doubled to show.
QString buttonText(QString label)
{
    return label.replace(u'&', QStringLiteral("&&"));
}
} // namespace

// Judges the shape alone: two letters, then at least one letter or digit. Nothing is trimmed, so
// "NL123456789B01" passes while "NL", "NL 123" and a number with a leading space fail. Whether the
// two letters name an EU country is not looked at here.
std::optional<QString> vatSetupFormatError(const QString& text, bool english)
{
    if (text.isEmpty())
        return english ? QStringLiteral("VAT number is required") : QStringLiteral("ДДС номерът е задължителен");
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression format(QStringLiteral("^[A-Za-z]{2}[0-9A-Za-z]+$"));
    if (!format.match(text).hasMatch())
        return english ? QStringLiteral("Invalid VAT format (e.g. NL123456789B01)")
                       : QStringLiteral("Невалиден формат на ДДС (напр. NL123456789B01)");
    return std::nullopt;
}

VatSetupForm::VatSetupForm(ProviderContainer& account, QWidget* parent, bool compact)
    : QWidget(parent), m_account(account), m_compact(compact)
{
    setObjectName(QStringLiteral("vatSetupForm"));
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = plainTextLabel(s({"VAT Number", "ДДС номер"}), this);
    QFont medium = caption->font();
    medium.setWeight(QFont::Medium);
    caption->setFont(medium);
    layout->addWidget(caption);
    m_vat = new QLineEdit(this);
    m_vat->setObjectName(QStringLiteral("vatSetupNumber"));
    m_vat->setPlaceholderText(s({"e.g. BG123456789", "напр. BG123456789"}));
    m_vat->setClearButtonEnabled(true);
    // Only a hint to on-screen keyboards: lower case can still be typed, which is why submit()
    // upper-cases the number.
    m_vat->setInputMethodHints(Qt::ImhPreferUppercase);
    m_vat->addAction(materialIconOf(materialIcon::receipt, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    layout->addWidget(m_vat);
    m_vatError = plainTextLabel(this);
    m_vatError->setObjectName(QStringLiteral("vatSetupNumberError"));
    m_vatError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_vatError->setVisible(false);
    layout->addWidget(m_vatError);
    auto* info = new QHBoxLayout;
    info->addWidget(settingsIconLabel(materialIcon::info, 16, theme.scheme.onSurfaceVariant, this));
    // The stretch of 1 gives the text the width that the icon leaves.
    info->addWidget(settingsMutedLabel(s({"Enter a valid EU VAT number. We'll set your default currency based on your country.",
                                           "Въведете валиден ДДС номер от ЕС. Ще зададем валутата по подразбиране според вашата държава."}),
                        this),
        1);
    layout->addLayout(info);

    // One container for the hint and both fields, so a single setVisible opens or closes them
    // together. The fields exist from the start, and submit() reads them even while they are
    // hidden.
    m_manual = new QWidget(this);
    auto* manual = new QVBoxLayout(m_manual);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->addWidget(settingsMutedLabel(s({"VAT number is valid. Some company details are unavailable from VIES. Please enter or review the company name and address manually.",
                                             "ДДС номерът е валиден. Част от фирмените данни не са налични във VIES. Моля, въведете или проверете ръчно името и адреса на фирмата."}),
        m_manual));
    manual->addWidget(plainTextLabel(s({"Company Name", "Име на компанията"}), m_manual));
    m_name = new QLineEdit(m_manual);
    m_name->setObjectName(QStringLiteral("vatSetupCompanyName"));
    manual->addWidget(m_name);
    manual->addWidget(plainTextLabel(s({"Address", "Адрес"}), m_manual));
    m_address = new QLineEdit(m_manual);
    m_address->setObjectName(QStringLiteral("vatSetupAddress"));
    manual->addWidget(m_address);
    m_manual->setVisible(false);
    layout->addWidget(m_manual);

    m_save = variantButton(QStringLiteral("vatSetupSave"), buttonText(s(kSaveLabel)), "filled", this);
    m_save->setMinimumHeight(44);
    layout->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &VatSetupForm::submit);
    connect(m_vat, &QLineEdit::returnPressed, this, &VatSetupForm::submit);
    // The manual values belong to the number they were entered for.
    connect(m_vat, &QLineEdit::textChanged, this, [this] {
        // Any edit takes down the message about the earlier text, without waiting for the next
        // submit.
        m_vatError->setVisible(false);
        m_showManual = false;
        m_name->clear();
        m_address->clear();
        m_manual->setVisible(false);
    });
}

void VatSetupForm::submit()
{
    // submit() is public, so disabling the button and the field is not enough to keep a second run
    // out.
    if (m_saving)
        return;
    const std::optional<QString> error = vatSetupFormatError(m_vat->text(), AppStrings::of(this).isEnglish());
    // Without an error this empties and hides the label, which clears what an earlier attempt left
    // there.
    m_vatError->setText(error.value_or(QString()));
    m_vatError->setVisible(error.has_value());
    if (error)
        return;
    const auto trimmed = [](const QLineEdit* field) { return trimToNull(field->text()); };
    // Has to come before the start: a task that finished at once would call setSaving(false)
    // first, and the form would then stay locked.
    setSaving(true);
    // The field texts are read now, in the captures, and runSetUp takes them by value, so they
    // live in its own frame across the waits.
    startOwnedTask(m_guard.ticket(), QStringLiteral("vatSetup"),
        [this, vat = m_vat->text().toUpper(), address = trimmed(m_address), name = trimmed(m_name)] {
            return runSetUp(vat, address, name);
        });
}

QCoro::Task<void> VatSetupForm::runSetUp(QString vat, std::optional<QString> address, std::optional<QString> name)
{
    // The controllers are the account's, which may end (a sign-out) while a step waits.
    const AsyncGuard::Ticket ticket = m_guard.ticket() & m_account.lifetimeTicket();
    // The controller and the client belong to the account and are held across waits, so a ticket
    // check has to stand between a wait and their next use.
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    ViesClient* vies = &m_account.read(viesClientProvider);
    // A plain lambda that hands back the client's task. Written as a coroutine it would need its
    // own captures to outlive the wait.
    VatCheck check = [vies](QString country, QString number) { return vies->checkVatNumberVies(country, number); };
    std::optional<VatCheckResult> missing;
    std::optional<QString> failure;
    std::optional<QString> currency;
    try {
        // A VatDetailsMissingException from here skips the reload and the currency, and leads to
        // the manual fields.
        co_await controller.createFromVat(vat, address, name, check);
        if (!ticket)
            co_return;
        co_await controller.load();
        if (!ticket)
            co_return;
        // `success` points into the controller's state, which may change during a wait. The
        // currency is therefore worked out before the next co_await, and the pointer is not used
        // after it.
        if (const auto* success = std::get_if<CompanyProfileStateSuccess>(&controller.state());
            success && !success->profile.countryCode.isEmpty()) {
            currency = countryDefaultCurrency(success->profile.countryCode);
            // Its own failures are kept in the user profile's state.
            const std::optional<QString> none;
            co_await m_account.read(profileControllerProvider).updateProfile(currency, none, none);
        }
    } catch (const VatDetailsMissingException& error) {
        // The handlers only keep the outcome. The form may have ended by the time a step throws,
        // so widgets are left until the ticket has been checked below.
        missing = error.result();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Covers the paths that passed no check above: a step that threw, and the wait for
    // updateProfile.
    if (!ticket)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    // The order matters: if updateProfile throws, both `failure` and `currency` are set, and the
    // error has to win over the message that the currency was set.
    if (missing) {
        // What VIES did supply is filled in, and the next submit sends the fields' contents along
        // with the number.
        showManualDetails(missing->companyName, missing->street);
    } else if (failure) {
        // Drops the technical prefix wherever it occurs: "Exception: timeout" is shown as "Error:
        // timeout".
        QString text = *failure;
        text.remove(QStringLiteral("Exception: "));
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(s({"Error: ", "Грешка: "}) + text, MessageHost::Tone::error);
    } else if (currency) {
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(s.isEnglish() ? QStringLiteral("Profile updated. Currency set to %1 based on your country.").arg(*currency)
                                            : QStringLiteral("Профилът е актуализиран. Валутата е зададена на %1 според вашата държава.").arg(*currency),
                MessageHost::Tone::primary);
    } else if (!m_compact) {
        // Stored, and read back without a country (or not read back at all): the set-up itself
        // succeeded, and says so.
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(s({"Company profile updated successfully", "Профилът на фирмата е актуализиран успешно"}),
                MessageHost::Tone::success);
    }
    // Placed after the branches, so each outcome that gets past the ticket check unlocks the form,
    // with or without a message host.
    setSaving(false);
}

// Keeps the flag, the enabled state of the inputs and the button's text in step; changing m_saving
// elsewhere would let them drift apart.
void VatSetupForm::setSaving(bool saving)
{
    m_saving = saving;
    m_vat->setEnabled(!saving);
    m_name->setEnabled(!saving);
    m_address->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QStringLiteral("…") : buttonText(AppStrings::of(this)(kSaveLabel)));
}

// Overwrites both fields, including anything typed for an earlier attempt at the same number; a
// missing value leaves its field empty.
void VatSetupForm::showManualDetails(const std::optional<QString>& name, const std::optional<QString>& address)
{
    m_showManual = true;
    m_name->setText(name.value_or(QString()).trimmed());
    m_address->setText(address.value_or(QString()).trimmed());
    m_manual->setVisible(true);
}

} // namespace quorvane
