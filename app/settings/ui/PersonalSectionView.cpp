#include "settings/ui/PersonalSectionView.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "settings/shell/PersonalProfileRules.h"
#include "settings/ui/SettingsWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

PersonalSectionView::PersonalSectionView(ProviderContainer& account, std::function<void(bool)> onUnsavedChangesChanged,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_onUnsaved(std::move(onUnsavedChangesChanged))
{
    setObjectName(QStringLiteral("personalSection"));
    const AppStrings& strings = AppStrings::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 32);
    m_status = settingsMutedLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("personalStatus"));
    outer->addWidget(m_status);
    m_form = new QWidget(this);
    m_form->setMaximumWidth(500);
    outer->addWidget(m_form);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(settingsTitleLabel(strings({"Personal Information", "Лична информация"}), 15, m_form));
    QFrame* card = settingsCard(m_form);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    const QColor errorColor = themeOf(this).scheme.error;
    const auto field = [&](const TextPair& label, const TextPair& hint, const char* name, QLabel*& error) {
        cardLayout->addWidget(new QLabel(strings(label), card));
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(strings(hint));
        cardLayout->addWidget(edit);
        error = new QLabel(card);
        error->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(errorColor)));
        error->hide();
        cardLayout->addWidget(error);
        connect(edit, &QLineEdit::textChanged, this, [this] { onEdited(); });
        return edit;
    };
    m_name = field({"Full Name", "Пълно име"}, {"Enter your full name", "Въведете пълното си име"}, "profileName", m_nameError);
    m_phone = field({"Phone Number", "Телефонен номер"}, {"Enter your phone number", "Въведете телефонния си номер"},
        "profilePhone", m_phoneError);
    column->addWidget(card);
    m_save = variantButton(QStringLiteral("profileSave"), strings({"Save Changes", "Запази промените"}), "filled", m_form);
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("profileSave"), [this] { return save(); }); });
    column->addWidget(m_save);

    ProfileController& controller = m_account.read(profileControllerProvider);
    connect(&controller, &ProfileController::stateChanged, this, [this] { onState(); });
    onState();
}

void PersonalSectionView::onState()
{
    const AppStrings& strings = AppStrings::of(this);
    const ProfileState& state = m_account.read(profileControllerProvider).state();
    if (const auto* success = std::get_if<ProfileStateSuccess>(&state)) {
        m_status->hide();
        m_form->show();
        const qint64 updated = success->profile.updatedAt.microsSinceEpoch();
        if (m_lastFilled != updated) {
            m_lastFilled = updated;
            m_initialName = success->profile.name;
            m_initialPhone = success->profile.phoneNumber.value_or(QString());
            m_name->setText(m_initialName);
            m_phone->setText(m_initialPhone);
        }
    } else if (const auto* error = std::get_if<ProfileStateError>(&state)) {
        m_status->setText(strings({"Error loading profile", "Грешка при зареждане на профила"}) + QStringLiteral("\n") + error->message);
        m_status->show();
        m_form->setVisible(m_saving);
    } else if (!m_saving) {
        m_status->setText(strings({"Loading", "Зареждане"}));
        m_status->show();
        m_form->hide();
    }
}

void PersonalSectionView::onEdited()
{
    const bool unsaved = m_name->text() != m_initialName || m_phone->text() != m_initialPhone;
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    if (m_onUnsaved)
        m_onUnsaved(unsaved);
}

QCoro::Task<void> PersonalSectionView::save()
{
    if (m_saving)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const std::optional<TextPair> nameError = validateProfileName(m_name->text());
    const std::optional<TextPair> phoneError = validateProfilePhone(m_phone->text());
    m_nameError->setVisible(nameError.has_value());
    m_phoneError->setVisible(phoneError.has_value());
    if (nameError)
        m_nameError->setText(strings(*nameError));
    if (phoneError)
        m_phoneError->setText(strings(*phoneError));
    if (nameError || phoneError)
        co_return;
    QPointer<PersonalSectionView> self(this);
    m_saving = true;
    m_save->setEnabled(false);
    ProfileController& controller = m_account.read(profileControllerProvider);
    std::optional<QString> failure;
    try {
        co_await controller.updateProfile(std::nullopt, m_name->text().trimmed(), m_phone->text().trimmed());
        if (const auto* error = std::get_if<ProfileStateError>(&controller.state()))
            failure = QStringLiteral("Exception: ") + error->message;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    if (failure) {
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(strings({"Failed to update profile", "Профилът не беше обновен"}) + QStringLiteral("\n") + *failure,
                MessageHost::Tone::error);
        onState();
        co_return;
    }
    m_initialName = m_name->text();
    m_initialPhone = m_phone->text();
    onEdited();
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(strings({"Profile updated successfully", "Профилът е обновен успешно"}));
    onState();
}

} // namespace quorvane
