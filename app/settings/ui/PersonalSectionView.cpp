/*
 * Builds the personal form once and then keeps it in step with the account's ProfileController.
 * State changes arrive in onState, which shows either the form or a status line and fills the two
 * text fields when the profile's update time has changed. Edits run through onEdited, which
 * compares the fields with the last stored texts and tells the owner when the unsaved state flips.
 * save() checks both fields, awaits the controller and then makes the typed texts the new stored
 * ones. The m_saving flag ties these together: while it is set, onState leaves the form on screen.
 */
#include "settings/ui/PersonalSectionView.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileReload.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/ProfileImageRepository.h"
#include "settings/shell/PersonalProfileRules.h"
#include "settings/ui/GmailConnectionCard.h"
#include "settings/ui/PictureViews.h"
#include "settings/ui/SettingsWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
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
    m_retry = variantButton(QStringLiteral("personalRetry"), strings({"Retry", "Опитай отново"}), "outlined", this);
    connect(m_retry, &QPushButton::clicked, this, [this] { reloadCurrentProfile(m_account); });
    m_retry->hide();
    outer->addWidget(m_retry, 0, Qt::AlignLeft);
    m_form = new QWidget(this);
    m_form->setMaximumWidth(500);
    m_form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // In a row, not straight in the column: a column asks its child for the height it needs at the
    // column's whole width, not at the 500 px the form is held to, so a line that wraps only at 500
    // (a connection error) was left out of the section's height and squeezed the fields above it.
    auto* formRow = new QHBoxLayout;
    formRow->addWidget(m_form, 0, Qt::AlignLeft);
    outer->addLayout(formRow);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(newProfileImageView(m_account, ProfileImageKind::avatar, QSize(100, 100), m_form), 0, Qt::AlignHCenter);
    QLabel* caption = settingsMutedLabel(strings({"Select to change photo", "Изберете за смяна на снимката"}), m_form);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    column->addWidget(settingsTitleLabel(strings({"Personal Information", "Лична информация"}), 15, m_form));
    QFrame* card = settingsCard(m_form);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    const QColor errorColor = themeOf(this).scheme.error;
    // Adds a label, an input and a hidden error line to the card. The error label goes back
    // through the reference parameter, and its object name is the field's plus "Error", so
    // "profileName" gives "profileNameError".
    const auto field = [&](const TextPair& label, const TextPair& hint, const char* name, QLabel*& error) {
        cardLayout->addWidget(plainTextLabel(strings(label), card));
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(strings(hint));
        cardLayout->addWidget(edit);
        error = plainTextLabel(card);
        error->setObjectName(QString::fromLatin1(name) + QStringLiteral("Error"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(errorColor)));
        error->hide();
        cardLayout->addWidget(error);
        // textChanged also fires for setText, so the fill in onState passes through onEdited as
        // typing does and the unsaved state is worked out again.
        connect(edit, &QLineEdit::textChanged, this, [this] { onEdited(); });
        return edit;
    };
    m_name = field({"Full Name", "Пълно име"}, {"Enter your full name", "Въведете пълното си име"}, "profileName", m_nameError);
    m_phone = field({"Phone Number", "Телефонен номер"}, {"Enter your phone number", "Въведете телефонния си номер"},
        "profilePhone", m_phoneError);
    column->addWidget(card);
    column->addWidget(settingsTitleLabel(strings({"Email Integration", "Имейл интеграция"}), 15, m_form));
    column->addWidget(new GmailConnectionCard(m_account, m_form));
    column->addWidget(settingsTitleLabel(strings({"Signature & Stamp", "Подпис и печат"}), 15, m_form));
    QFrame* pictures = settingsCard(m_form, QStringLiteral("signatureStampCard"));
    auto* picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->setContentsMargins(16, 16, 16, 16);
    QLabel* explanation = settingsMutedLabel(strings({"Upload your signature and stamp to auto-insert them in work order PDFs.",
        "Качете подписа и печата си, за да се добавят автоматично в PDF файловете на заявките."}), pictures);
    explanation->setWordWrap(true);
    picturesLayout->addWidget(explanation);
    m_pictureGrid = new QGridLayout;
    m_pictureGrid->setHorizontalSpacing(16);
    m_pictureGrid->setVerticalSpacing(12);
    picturesLayout->addLayout(m_pictureGrid);
    // The stretch at the end keeps label and picture at the top when the neighbouring column is
    // taller.
    const auto pictureColumn = [&](const TextPair& label, QWidget* view) {
        auto* box = new QWidget(pictures);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(plainTextLabel(strings(label), box));
        boxLayout->addWidget(view, 0, Qt::AlignLeft);
        boxLayout->addStretch(1);
        return box;
    };
    m_signatureColumn = pictureColumn({"Signature", "Подпис"},
        newProfileImageView(m_account, ProfileImageKind::signature, QSize(200, 67), pictures));
    m_stampColumn = pictureColumn({"Stamp", "Печат"}, newProfileImageView(m_account, ProfileImageKind::stamp, QSize(80, 80), pictures));
    m_picturesCard = pictures;
    // From here on a resize of the card reaches eventFilter, which calls placePictures. The card,
    // the grid and both columns must therefore be set before this line.
    pictures->installEventFilter(this);
    placePictures();
    column->addWidget(pictures);
    m_save = variantButton(QStringLiteral("profileSave"), strings({"Save Changes", "Запази промените"}), "filled", m_form);
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("profileSave"), [this] { return save(); }); });
    column->addWidget(m_save);

    ProfileController& controller = m_account.read(profileControllerProvider);
    connect(&controller, &ProfileController::stateChanged, this, [this] { onState(); });
    // The signal tells of later changes; this call shows the state the controller is already in.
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
        // The update time tells a changed profile from a repeated report of the same one. A repeat
        // leaves typed text alone; a different time refills both fields.
        if (m_lastFilled != updated) {
            m_lastFilled = updated;
            // The stored texts are set before the fields, because setText runs onEdited at once
            // and that compares against them.
            m_initialName = success->profile.name;
            m_initialPhone = success->profile.phoneNumber.value_or(QString());
            m_name->setText(m_initialName);
            m_phone->setText(m_initialPhone);
        }
        m_retry->hide();
    } else if (const auto* error = std::get_if<ProfileStateError>(&state)) {
        m_status->setText(strings({"Error loading profile", "Грешка при зареждане на профила"}) + QStringLiteral("\n") + error->message);
        m_status->show();
        m_retry->show();
        // A failed save can put the controller into its error state, so the form stays visible
        // while the save is still running. Otherwise the error text and the retry button replace
        // it.
        m_form->setVisible(m_saving);
    } else if (!m_saving) {
        // A loading state during a save doesn't get here, so the form isn't swapped for "Loading"
        // while its own save runs.
        m_retry->hide();
        m_status->setText(strings({"Loading", "Зареждане"}));
        m_status->show();
        m_form->hide();
    }
}

// Lays the two picture columns out anew when the card's width crosses the limit. A card 452 pixels
// wide leaves 420 after its two 16 pixel margins and gets one row; at 451 the stamp goes under the
// signature.
void PersonalSectionView::placePictures()
{
    // Side by side (3 : 2) where the card's content has 420 pixels, else one above the other.
    const bool sideBySide = m_picturesCard->width() - 32 >= 420;
    // The count matters for the first call: m_sideBySide starts out true while the grid is still
    // empty, so comparing the flag alone could leave the columns unplaced.
    if (m_sideBySide == sideBySide && m_pictureGrid->count() == 2)
        return;
    m_sideBySide = sideBySide;
    m_pictureGrid->removeWidget(m_signatureColumn);
    m_pictureGrid->removeWidget(m_stampColumn);
    m_pictureGrid->addWidget(m_signatureColumn, 0, 0);
    m_pictureGrid->addWidget(m_stampColumn, sideBySide ? 0 : 1, sideBySide ? 1 : 0);
    m_pictureGrid->setColumnStretch(0, sideBySide ? 3 : 1);
    // When stacked, the second column is empty and a stretch of 0 gives it no share of the width.
    m_pictureGrid->setColumnStretch(1, sideBySide ? 2 : 0);
}

bool PersonalSectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picturesCard && event->type() == QEvent::Resize)
        placePictures();
    return QWidget::eventFilter(watched, event);
}

void PersonalSectionView::onEdited()
{
    // The texts are compared as typed, so an added space at the end counts as a change although
    // save() trims it.
    const bool unsaved = m_name->text() != m_initialName || m_phone->text() != m_initialPhone;
    if (unsaved == m_unsaved)
        return;
    // Set before the callback, so that hasUnsavedChanges() already gives the new answer when the
    // callback asks.
    m_unsaved = unsaved;
    if (m_onUnsaved)
        m_onUnsaved(unsaved);
}

QCoro::Task<void> PersonalSectionView::save()
{
    // The button is disabled during a save, but save() is public and can be called without it.
    if (m_saving)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const std::optional<TextPair> nameError = validateProfileName(m_name->text());
    const std::optional<TextPair> phoneError = validateProfilePhone(m_phone->text());
    // Both fields are checked before returning, so two mistakes show together, and a field that
    // has become valid loses its old error.
    m_nameError->setVisible(nameError.has_value());
    m_phoneError->setVisible(phoneError.has_value());
    if (nameError)
        m_nameError->setText(strings(*nameError));
    if (phoneError)
        m_phoneError->setText(strings(*phoneError));
    if (nameError || phoneError)
        co_return;
    // The view can be destroyed while the update is awaited, for instance when its screen closes.
    QPointer<PersonalSectionView> self(this);
    // Must be set before updateProfile starts, since onState reads it for state changes that
    // arrive during the call.
    m_saving = true;
    m_save->setEnabled(false);
    ProfileController& controller = m_account.read(profileControllerProvider);
    std::optional<QString> failure;
    try {
        co_await controller.updateProfile(std::nullopt, m_name->text().trimmed(), m_phone->text().trimmed());
        // A failure can come back in two ways, as an error state of the controller or as an
        // exception; both end up in `failure`.
        if (const auto* error = std::get_if<ProfileStateError>(&controller.state()))
            failure = QStringLiteral("Exception: ") + error->message;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // No member of the view may be touched between the await and this check.
    if (!self)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    if (failure) {
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(strings({"Failed to update profile", "Неуспешно актуализиране на профила"}) + QStringLiteral("\n") + *failure,
                MessageHost::Tone::error, std::chrono::seconds(5), MessageHost::Extras{true, {}, {}});
        // Changes during the save were handled with m_saving set. Now that it is cleared, the same
        // state is shown again by the normal rules.
        onState();
        co_return;
    }
    // With the stored texts equal to the fields, onEdited finds no difference and reports the
    // cleared state if it was set.
    m_initialName = m_name->text();
    m_initialPhone = m_phone->text();
    onEdited();
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(strings({"Profile updated successfully", "Профилът е обновен успешно"}), MessageHost::Tone::primary);
    onState();
}

} // namespace quorvane
