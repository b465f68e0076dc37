/*
 * Builds the wide settings panels for the company profile and the bank accounts, with the dialogs
 * that edit them. Both panels work alike: the constructor connects the controllers' stateChanged
 * signals and the owner flag to rebuild(), which throws the old body away and draws a new one from
 * the controller's current state. Buttons start coroutine tasks that call a controller, and what
 * the controller then reports comes back through rebuild(). Widgets and tasks may therefore end in
 * either order, so tasks hold QPointers and test them after each wait. The setup form and the two
 * auto-saved fields are moved out of the body before it is replaced, because they hold what the
 * user typed.
 */
#include "settings/ui/CompanyViews.h"

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/shell/BankAccountRules.h"
#include "core/util/RoutingCountries.h"
#include "settings/ui/CompanyAutoSaveField.h"
#include "settings/ui/CurrencyPicker.h"
#include "settings/ui/PictureViews.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/VatSetupForm.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A field's icon at its start, in the muted colour of the theme it opens in.
void leadingIcon(QLineEdit* field, char16_t glyph)
{
    // QLineEdit makes the action itself and owns it, so there is nothing to delete. The colour is
    // fixed in the icon here and nothing redraws it on a theme change, which suits fields that
    // live as long as a dialog.
    field->addAction(materialIconOf(glyph, themeOf(field).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
}

// A section title after its icon.
QLayout* iconTitle(char16_t glyph, const QString& text, QWidget* parent)
{
    // The layout comes back without a parent while its labels already belong to `parent`; the
    // caller has to add it to a layout of that same widget, which then takes ownership.
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(settingsIconLabel(glyph, 20, themeOf(parent).scheme.primary, parent));
    line->addWidget(settingsTitleLabel(text, 15, parent), 1);
    return line;
}

// Looks the host up from `context` at the moment of the message. When there is none, the text is
// dropped without a sign, so a caller must not count on the user having seen it.
void showMessage(QWidget* context, const QString& text, bool failure)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(text, failure ? MessageHost::Tone::error : MessageHost::Tone::primary);
}

// A flag that has not arrived yet, or failed to load, has no value and reads as "not the owner".
// The controls are thus missing at first and appear when the provider's listener rebuilds the
// view.
bool ownerFlag(ProviderContainer& account)
{
    const auto& owner = account.read(isCompanyOwnerProvider);
    return owner.hasValue() && owner.value();
}

// The value can be selected with the mouse, so that an address or a postal code can be copied. It
// is drawn as plain text, since it comes from the profile and not from the app's own strings.
QWidget* detailRow(char16_t icon, const QString& label, const QString& value, QWidget* parent)
{
    return settingsRow(icon, label, QString(), [&] {
        auto* text = plainTextLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return text;
    }(), parent);
}

// The two saves run in their own frames with their own copies: the field that started them may be
// gone before they end.
QCoro::Task<void> saveMolName(CompanyProfileController* controller, QString text)
{
    // `controller` is a bare pointer kept across the wait, so it must outlive the save; `text`
    // belongs to this coroutine's frame. A failure is not caught here: it passes through to
    // CompanyAutoSaveField::save(), which shows it and keeps the text pending.
    co_await controller->updateMol(std::move(text));
}

QCoro::Task<void> saveCompanyEmail(CompanyProfileController* controller, QString text)
{
    co_await controller->updateEmail(std::move(text));
}

// The kept field in a fresh holder: the row takes the holder, so the row's deletion on the next
// rebuild never takes the field with it.
QWidget* holding(QWidget* field)
{
    // The holder has no parent until settingsRow() takes it. addWidget() moves the field out of
    // the section and into the holder, and show() is needed because rebuild() hid it explicitly.
    // The show() matters for more than looks: CompanyAutoSaveField::save() returns at once while
    // its field is hidden.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    field->show();
    return holder;
}

// The owner's dialog for the details printed on documents. It saves while open: a failure leaves
// it open with what was typed.
void openCompanyDetailsDialog(QWidget* section, ProviderContainer& account, const CompanyProfile& profile)
{
    // `profile`, `strings` and `theme` are references used only while the dialog is being built.
    // The handlers below run after this function has returned, so they capture pointers and copies
    // and look the texts up again.
    const AppStrings& strings = AppStrings::of(section);
    const AppTheme& theme = themeOf(section);
    // The parent is the window and not the section, so a rebuild of the section leaves the open
    // dialog alone. It deletes itself on closing, which is why the save task watches it through a
    // QPointer.
    auto* dialog = new QDialog(section->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("companyDetailsDialog"));
    dialog->setWindowTitle(strings({"Edit Company Details", "Редактиране на фирмени данни"}));
    dialog->setMinimumWidth(500);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(settingsTitleLabel(strings({"Edit Company Details", "Редактиране на фирмени данни"}), 17, dialog));
    // Adds a label over an input to the given layout and returns the input. It captures by
    // reference, which is fine only because it is called within this function; it must not be
    // stored in a handler. A missing value gives an empty input.
    const auto field = [&](const char* name, char16_t icon, const TextPair& label, const std::optional<QString>& value,
                           QBoxLayout* into) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(plainTextLabel(strings(label), dialog));
        auto* edit = new QLineEdit(value.value_or(QString()), dialog);
        edit->setObjectName(QString::fromLatin1(name));
        leadingIcon(edit, icon);
        column->addWidget(edit);
        into->addLayout(column, 1);
        return edit;
    };
    QLineEdit* name = field("companyNameField", materialIcon::business, {"Company Name", "Име на компанията"}, profile.companyName, layout);
    QLabel* nameError = settingsMutedLabel(strings({"Please enter a company name", "Моля, въведете име на фирма"}), dialog);
    nameError->setObjectName(QStringLiteral("companyNameError"));
    nameError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    nameError->hide();
    layout->addWidget(nameError);
    QLineEdit* address = field("companyAddressField", materialIcon::locationOn, {"Address", "Адрес"}, profile.address, layout);
    auto* cityRow = new QHBoxLayout;
    QLineEdit* city = field("companyCityField", materialIcon::locationCity, {"City", "Град"}, profile.city, cityRow);
    QLineEdit* postal = field("companyPostalCodeField", materialIcon::markunreadMailbox, {"Postal Code", "Пощенски код"}, profile.postalCode, cityRow);
    // These factors replace the equal stretch that `field` gave both columns: the city gets two
    // thirds of the row and the postal code one third.
    cityRow->setStretch(0, 2);
    cityRow->setStretch(1, 1);
    layout->addLayout(cityRow);
    layout->addWidget(plainTextLabel(strings({"Country", "Държава"}), dialog));
    auto* country = new QComboBox(dialog);
    country->setObjectName(QStringLiteral("companyCountryField"));
    for (const RoutingCountry& entry : routingCountries())
        country->addItem(entry.displayName(strings.language() == Language::bulgarian), entry.iso2);
    // A stored code the list does not hold stays the value, with no entry shown.
    auto code = std::make_shared<QString>(profile.countryCode.isEmpty() ? QStringLiteral("BG") : profile.countryCode);
    // findData() gives -1 for a code that is not in the list, and the box then shows no entry
    // while *code keeps the stored value. A profile with an empty code starts at "BG" instead, and
    // saving writes that even if the box was never touched.
    country->setCurrentIndex(country->findData(*code));
    // `activated` fires only when the user picks an entry, not on setCurrentIndex(), so filling
    // the box never overwrites a stored code that the list lacks. The shared string is also held
    // by the save handler, so both see the same choice.
    QObject::connect(country, &QComboBox::activated, dialog, [country, code](int) { *code = country->currentData().toString(); });
    auto* countryLine = new QHBoxLayout;
    countryLine->setSpacing(8);
    QLabel* countryIcon = settingsIconLabel(materialIcon::flag, 18, theme.scheme.onSurfaceVariant, dialog);
    countryIcon->setObjectName(QStringLiteral("companyCountryIcon"));
    countryLine->addWidget(countryIcon);
    countryLine->addWidget(country, 1);
    layout->addLayout(countryLine);
    QLineEdit* phone = field("companyPhoneField", materialIcon::phone, {"Phone Number", "Телефонен номер"}, profile.phoneNumber, layout);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit* website = field("companyWebsiteField", materialIcon::language, {"Website", "Уебсайт"}, profile.website, layout);
    website->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    addDialogFooter(dialog, layout, QStringLiteral("companyDetailsCancel"), strings({"Cancel", "Отказ"}),
        QStringLiteral("companyDetailsSave"), strings({"Save Changes", "Запази промените"}));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("companyDetailsCancel"));
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("companyDetailsSave"));
    // The footer's button would close the dialog on the click. Here closing has to wait until the
    // write has succeeded, so accept() is called from the task below instead.
    QObject::disconnect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    CompanyProfileController* controller = &account.read(companyProfileControllerProvider);
    // Kept because the button shows "…" during the write; after a failure the label is put back
    // from this copy.
    const QString saveLabel = save->text();
    // The message goes once the name is changed.
    QObject::connect(name, &QLineEdit::textChanged, nameError, &QWidget::hide);
    // Everything is captured by copy: widget pointers that live as long as the dialog, the shared
    // country code and the label. The dialog is the context object, so the connection ends with
    // it.
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        // The name is the only required input, and spaces alone count as empty: "   " trims to ""
        // and shows the message. The other inputs may be sent empty.
        if (name->text().trimmed().isEmpty()) {
            nameError->show();
            growToShowMessages(dialog);
            return;
        }
        nameError->hide();
        // Both buttons are off during the write, so a second click cannot start another one and
        // Cancel cannot be pressed halfway. The dialog can still go away by other means, hence the
        // check of `open` after the wait.
        cancel->setEnabled(false);
        save->setEnabled(false);
        save->setText(QStringLiteral("…"));
        startOwnedTask(dialog, QStringLiteral("companyDetailsSave"), [=]() -> QCoro::Task<void> {
            QPointer<QDialog> open(dialog);
            QPointer<QWidget> owner(section);
            try {
                // The arguments are not in the order of the form: address, city, name, country,
                // phone, postal code, website. They are all strings, so two swapped ones would
                // still compile. The inputs are read here, before the wait, while the dialog is
                // certain to exist.
                auto write = controller->updateDetails(address->text().trimmed(), city->text().trimmed(), name->text().trimmed(),
                    *code, phone->text().trimmed(), postal->text().trimmed(), website->text().trimmed());
                co_await std::move(write);
            } catch (...) {
                // `cancel` and `save` are children of the dialog, so they may be touched only when
                // `open` is still set. The typed texts are left as they are, and the user can
                // correct them and press Save again.
                if (open) {
                    showMessage(open, AppStrings::of(open)({"Error: ", "Грешка: "}) + failureText(std::current_exception()), true);
                    cancel->setEnabled(true);
                    save->setEnabled(true);
                    save->setText(saveLabel);
                }
                co_return;
            }
            if (!open)
                co_return;
            // The text is fetched before accept(), because the dialog that gives the language is
            // about to be deleted. The message itself goes to the section, which stays on screen,
            // and is left out if the section has gone meanwhile.
            const QString done = AppStrings::of(open)({"Company details updated successfully", "Фирмените данни бяха обновени успешно"});
            open->accept();
            if (owner)
                showMessage(owner, done, false);
        });
    });
    name->setFocus();
    // open() shows a window-modal dialog and returns at once, unlike exec(). The caller goes on
    // while the dialog is still up, and the result is handled wholly by the save handler.
    dialog->open();
}

// The signed-in user's default currency, following the profile: a choice saves it at once.
class DefaultCurrencyRow : public QWidget {
public:
    // `editable` is fixed for the row's life. A change of ownership reaches it because the
    // section's rebuild creates a new row with the new flag, while changes of the user's profile
    // are followed here.
    DefaultCurrencyRow(ProviderContainer& account, bool editable, QWidget* parent)
        : QWidget(parent), m_account(account), m_editable(editable)
    {
        setObjectName(QStringLiteral("defaultCurrencyRow"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        connect(&account.read(profileControllerProvider), &ProfileController::stateChanged, this, [this] { rebuild(); });
        rebuild();
    }

private:
    // Draws one of three bodies: a loading line, the error text, or the picker. If the state is
    // none of the first two and there is no profile either, the body stays empty.
    void rebuild()
    {
        ProfileController& controller = m_account.read(profileControllerProvider);
        const ProfileState& state = controller.state();
        // A choice being saved keeps its row, held until the answer: a shorter "Loading" line in
        // its place would move the page under the person who made it.
        if (auto* shown = m_body ? m_body->findChild<CurrencyPicker*>(QStringLiteral("defaultCurrencyField")) : nullptr;
            shown && std::holds_alternative<ProfileStateLoading>(state)) {
            // The old body stays in place, with the picker disabled against a second choice. When
            // the state leaves loading, the next rebuild() no longer takes this way out and
            // replaces the body, so the picker need not be enabled again here.
            shown->setEnabled(false);
            return;
        }
        // m_body is null before the first call and points to the new body after it. Widgets made
        // below take m_body as their parent, so this call has to come first.
        QVBoxLayout* column = replaceSettingsBody(this, m_body);
        const AppStrings& strings = AppStrings::of(this);
        if (std::holds_alternative<ProfileStateLoading>(state)) {
            column->addWidget(settingsMutedLabel(strings({"Loading", "Зареждане"}), m_body), 0, Qt::AlignHCenter);
        } else if (const auto* error = std::get_if<ProfileStateError>(&state)) {
            QLabel* text = settingsMutedLabel(strings({"Error: ", "Грешка: "}) + error->message, m_body);
            text->setObjectName(QStringLiteral("defaultCurrencyError"));
            text->setAlignment(Qt::AlignHCenter);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
            column->addWidget(text);
        } else if (const std::optional<UserProfile> profile = controller.profile()) {
            // The picker is created with the stored currency before its signal is connected, so
            // showing the current value does not start a save.
            auto* picker = new CurrencyPicker(profile->defaultCurrency, m_body);
            picker->setObjectName(QStringLiteral("defaultCurrencyField"));
            picker->setEnabled(m_editable);
            // The task may end after a section rebuild has deleted this row. It therefore carries
            // a QPointer to the row and a plain pointer to the container, which must outlive it,
            // and does not use `this`.
            QPointer<QWidget> self(this);
            ProviderContainer* account = &m_account;
            connect(picker, &CurrencyPicker::currencyChosen, this, [self, account](const QString& code) {
                startOwnedTask(self.data(), QStringLiteral("defaultCurrencySave"), [self, account, code]() -> QCoro::Task<void> {
                    ProfileController& profiles = account->read(profileControllerProvider);
                    // Only the currency is passed; the two empty optionals carry no value for the
                    // other arguments.
                    auto update = profiles.updateProfile(code, std::nullopt, std::nullopt);
                    co_await std::move(update);
                    // The write is finished by now whether or not the row still exists; only the
                    // message is skipped. Since the call does not throw on a failed update, the
                    // outcome has to be read from the state, and that only after the wait.
                    if (!self)
                        co_return;
                    // The profile controller keeps a failure in its state rather than passing it on.
                    if (const auto* failed = std::get_if<ProfileStateError>(&profiles.state()))
                        showMessage(self, AppStrings::of(self)({"Error: ", "Грешка: "}) + failed->message, true);
                    else
                        showMessage(self, AppStrings::of(self)({"Default currency updated successfully",
                                              "Валутата по подразбиране е актуализирана успешно"}), false);
                });
            });
            column->addWidget(settingsRow(materialIcon::money, strings({"Default Currency", "Валута по подразбиране"}), QString(),
                picker, m_body));
        }
        showSettingsBody(m_body);
    }

    ProviderContainer& m_account;
    bool m_editable;
    QWidget* m_body = nullptr;
};

} // namespace

// `compact` only changes sizes and is handed on to the setup form. The closing rebuild() is needed
// because the connections report later changes, not the state the controllers are already in.
CompanySectionView::CompanySectionView(ProviderContainer& account, bool compact, QWidget* parent)
    : QWidget(parent), m_account(account), m_compact(compact)
{
    setObjectName(QStringLiteral("companySection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 32);
    CompanyProfileController& controller = account.read(companyProfileControllerProvider);
    connect(&controller, &CompanyProfileController::stateChanged, this, [this] { rebuild(); });
    // The company's own row says whether its VAT number still waits for review.
    CompanyController& company = account.read(companyControllerProvider);
    // This controller differs from the profile's, so one refresh can rebuild the section twice.
    // rebuild() has to stand being called at any time and in any number.
    connect(&company, &CompanyController::stateChanged, this, [this] { rebuild(); });
    // The rebuild is put off to the next turn of the event loop, so the listener returns before
    // isOwner() reads the same provider again. With `this` as the timer's context, a view deleted
    // in between is not called.
    m_subscriptions.push_back(account.listen(isCompanyOwnerProvider, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
    rebuild();
}

CompanySectionView::~CompanySectionView() = default;

bool CompanySectionView::isOwner() const
{
    return ownerFlag(m_account);
}

// The order matters: rescue the widgets that must survive, replace the body, then put them into
// the new one. Anything left inside the old body is lost with it.
void CompanySectionView::rebuild()
{
    // The form sits in a card of the old body, so it has to move to the section first. It is
    // hidden there because it is in no layout of the section and would otherwise be drawn over the
    // body.
    if (m_setup) {
        m_setup->hide();
        m_setup->setParent(this);
    }
    // The auto-saved fields outlive the body: typed text, pending pauses and running saves stay, and
    // so does the focus of the one being typed in (a save's rebuild comes while the user may type).
    QPointer<QWidget> typing;
    // The focus has to be noted before the next loop, since hiding a widget takes its focus away.
    // At most one of the two can have it; if neither has, `typing` stays empty and the focus is
    // left alone.
    for (CompanyAutoSaveField* field : {m_mol.data(), m_email.data()}) {
        if (field && field->field()->hasFocus())
            typing = field->field();
    }
    // Outside the success state the fields stay parked here, hidden, until a later rebuild puts
    // them back. A pause that ends in that time saves nothing, because save() refuses while the
    // field is hidden.
    for (CompanyAutoSaveField* field : {m_mol.data(), m_email.data()}) {
        if (field) {
            field->hide();
            field->setParent(this);
        }
    }
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    column->setSpacing(16);
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    const CompanyProfileState& state = controller.state();
    // The form is of use only while there is no profile. Any other state drops it, loading
    // included, unless its own save is running: then it stays hidden under the section, and a
    // later rebuild removes it once the save is over.
    if (m_setup && !std::holds_alternative<CompanyProfileStateEmpty>(state) && !m_setup->isSaving())
        m_setup->deleteLater();

    if (std::holds_alternative<CompanyProfileStateLoading>(state)) {
        column->addWidget(busyBar(QStringLiteral("companyProfileLoading"), m_body), 0, Qt::AlignHCenter);
    } else if (const auto* error = std::get_if<CompanyProfileStateError>(&state)) {
        addLoadError(column, error->message);
    } else if (std::holds_alternative<CompanyProfileStateEmpty>(state)) {
        addSetupCard(column);
    } else if (const auto* success = std::get_if<CompanyProfileStateSuccess>(&state)) {
        // `profile` refers into the controller's state, so it holds only until that state changes.
        // The three calls below read it at once; whatever a click needs later has to be copied.
        const CompanyProfile& profile = success->profile;
        const bool owner = isOwner();
        // The owner flag is read once and passed to all three cards, so one rebuild cannot draw
        // some of them with controls and others without.
        addProfileHeader(column, profile, owner);
        addAddressCard(column, profile, owner);
        addContactCard(column, profile, owner, typing);
    }
    // The stretch takes up the spare height, which keeps the cards at the top when the section is
    // taller than its content.
    column->addStretch(1);
    showSettingsBody(m_body);
}

void CompanySectionView::addLoadError(QVBoxLayout* column, const QString& text)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    const auto centred = [](QLabel* label) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        return label;
    };
    column->addWidget(settingsIconLabel(materialIcon::errorOutline, 48, theme.scheme.error, m_body), 0, Qt::AlignHCenter);
    QLabel* title = centred(settingsTitleLabel(strings({"Error loading company profile", "Грешка при зареждане на профила на фирмата"}),
        15, m_body));
    title->setObjectName(QStringLiteral("companyProfileErrorTitle"));
    column->addWidget(title);
    QLabel* message = centred(settingsMutedLabel(text, m_body));
    message->setObjectName(QStringLiteral("companyProfileError"));
    column->addWidget(message);
    auto* retry = variantButton(QStringLiteral("companyProfileRetry"), strings({"Retry", "Опитай отново"}), "outlined", m_body);
    retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    // The task belongs to the controller, not to this view or the button, because the state change
    // it brings about replaces the button. `controller` is itself a reference, so capturing it by
    // reference leads to the controller object and stays valid after this function returns.
    connect(retry, &QPushButton::clicked, this, [&controller] {
        startOwnedTask(&controller, QStringLiteral("companyProfileLoad"), [&controller] { return controller.load(); });
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);
}

void CompanySectionView::addSetupCard(QVBoxLayout* column)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFrame* card = settingsCard(m_body, QStringLiteral("companySetupCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->addWidget(settingsTitleLabel(strings({"Set Up Your Company Profile", "Настройте профила на фирмата"}), 17, card));
    cardLayout->addWidget(settingsMutedLabel(
        strings({"Enter your EU VAT number to automatically import your company details from the VIES database.",
            "Въведете вашия ДДС номер от ЕС, за да импортирате автоматично данните на фирмата от базата данни VIES."}),
        card));
    // Created for the first setup card only. Later rebuilds find the form that rebuild() parked
    // and put it back, so a half-typed VAT number is still there.
    if (!m_setup)
        m_setup = new VatSetupForm(m_account, card, m_compact);
    // The form comes either from the section or straight from its constructor; both ways it ends
    // up in the new card. setParent() hides a widget, so show() has to follow.
    m_setup->setParent(card);
    cardLayout->addWidget(m_setup);
    m_setup->show();
    auto* currencyInfo = new QHBoxLayout;
    currencyInfo->addWidget(settingsIconLabel(materialIcon::infoOutline, 16, theme.scheme.onSurfaceVariant, card));
    QLabel* currencyLine = settingsMutedLabel(strings({"Your default currency will be automatically set based on your country.",
                                                         "Валутата по подразбиране ще бъде зададена автоматично според вашата държава."}),
        card);
    currencyLine->setObjectName(QStringLiteral("companySetupCurrencyInfo"));
    currencyInfo->addWidget(currencyLine, 1);
    cardLayout->addLayout(currencyInfo);
    column->addWidget(card);
}

void CompanySectionView::addProfileHeader(QVBoxLayout* column, const CompanyProfile& profile, bool owner)
{
    const AppStrings& strings = AppStrings::of(this);
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    QFrame* header = settingsCard(m_body, QStringLiteral("companyHeaderCard"));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 20, 20, 20);
    // Each fixed item is centred on its own; the name takes the card's width, so that it wraps only
    // when the card is short of room and the logo above it keeps its height.
    headerLayout->addWidget(newCompanyLogoAvatar(m_account, m_compact ? 80 : 100, owner, this, header), 0, Qt::AlignHCenter);
    QLabel* name = settingsTitleLabel(profile.companyName, 20, header);
    name->setObjectName(QStringLiteral("companyName"));
    name->setAlignment(Qt::AlignHCenter);
    headerLayout->addWidget(name);
    // An empty VAT number gets no line at all, rather than a label with nothing after it.
    if (!profile.vatNumber.isEmpty()) {
        auto* vat = plainTextLabel(AppStrings::of(header)({"VAT: ", "ДДС: "}) + profile.vatNumber, header);
        vat->setObjectName(QStringLiteral("companyVatChip"));
        vat->setStyleSheet(QStringLiteral("font-family: monospace;"));
        headerLayout->addWidget(vat, 0, Qt::AlignHCenter);
    }
    // This comes from the company's own row and not from `profile`. The row may not have been read
    // yet; the line is then left out, and the company controller's next stateChanged draws it if
    // it applies.
    const std::optional<Company> company = m_account.read(companyControllerProvider).company();
    if (company && companyVerificationPending(*company)) {
        // One short line: a wrapped one would squeeze the logo in the centred column.
        QLabel* pending = settingsMutedLabel(strings({"Pending verification", "В очакване на проверка"}), header);
        pending->setObjectName(QStringLiteral("companyVerificationPending"));
        pending->setWordWrap(false);
        headerLayout->addWidget(pending, 0, Qt::AlignHCenter);
    }
    auto* refresh = variantButton(QStringLiteral("companyRefresh"), strings({"Refresh", "Обнови"}), "outlined", header);
    // The company's row too: its review may have ended since it was read.
    connect(refresh, &QPushButton::clicked, this, [&controller, &company = m_account.read(companyControllerProvider)] {
        // The two reads are independent. Whichever controller changes first rebuilds the section,
        // this button included, so the handler holds on to the controllers and to nothing of the
        // header.
        startOwnedTask(&controller, QStringLiteral("companyProfileLoad"), [&controller] { return controller.load(); });
        company.reload();
    });
    headerLayout->addWidget(refresh, 0, Qt::AlignHCenter);
    column->addWidget(header);

}

void CompanySectionView::addAddressCard(QVBoxLayout* column, const CompanyProfile& profile, bool owner)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* detailsTitle = new QHBoxLayout;
    detailsTitle->addLayout(iconTitle(materialIcon::business, strings({"Company Details", "Данни за фирмата"}), m_body), 1);
    if (owner) {
        QToolButton* edit = iconToolButton(QStringLiteral("editCompanyDetails"), materialIcon::edit, themeOf(this).scheme.primary,
            strings({"Edit Company Details", "Редактиране на фирмени данни"}), m_body);
        // The profile is copied into the handler, since the reference would point into a state
        // that may be replaced before the click. The dialog thus opens with the values this card
        // shows.
        connect(edit, &QToolButton::clicked, this, [this, profile] { openCompanyDetailsDialog(this, m_account, profile); });
        detailsTitle->addWidget(edit);
    }
    column->addLayout(detailsTitle);
    QFrame* address = settingsCard(m_body, QStringLiteral("companyAddressCard"));
    auto* addressLayout = new QVBoxLayout(address);
    // The fourth value is a plain string that becomes an optional here, so one loop can serve all
    // four. Country is shown as its stored code, for example "BG", not as a name.
    const std::tuple<char16_t, TextPair, std::optional<QString>> rows[] = {
        {materialIcon::locationOn, {"Address", "Адрес"}, profile.address},
        {materialIcon::locationCity, {"City", "Град"}, profile.city},
        {materialIcon::markunreadMailbox, {"Postal Code", "Пощенски код"}, profile.postalCode},
        {materialIcon::flag, {"Country", "Държава"}, profile.countryCode},
    };
    // A missing value and an empty one are treated alike: both leave the row out. With only a city
    // and a country code stored, the card has two rows; with nothing stored it is still added,
    // without rows.
    for (const auto& [icon, label, value] : rows)
        if (value && !value->isEmpty())
            addressLayout->addWidget(detailRow(icon, strings(label), *value, address));
    column->addWidget(address);

}

// `typing` is the input that had the focus before the rebuild, or empty. It can only be inside one
// of the two kept fields, so this is the one card that gets it.
void CompanySectionView::addContactCard(QVBoxLayout* column, const CompanyProfile& profile, bool owner,
    const QPointer<QWidget>& typing)
{
    const AppStrings& strings = AppStrings::of(this);
    CompanyProfileController& controller = m_account.read(companyProfileControllerProvider);
    column->addLayout(iconTitle(materialIcon::settings, strings({"Contact & Settings", "Контакти и настройки"}), m_body));
    QFrame* contact = settingsCard(m_body, QStringLiteral("companyContactCard"));
    auto* contactLayout = new QVBoxLayout(contact);
    Clock& clock = m_account.clock();
    // Made once and then kept across rebuilds, with the section as first parent. The save handler
    // is therefore kept as well, and may hold only things that outlive the section's bodies: it
    // has the controller and no widget. It is a plain function that starts saveMolName(), whose
    // frame owns the text.
    if (!m_mol)
        m_mol = new CompanyAutoSaveField(QStringLiteral("companyMolField"), materialIcon::personOutline,
            {{"Enter MOL name", "Въведете име на МОЛ"}, {"MOL saved", "МОЛ е запазен"},
                {"Error saving MOL: ", "Грешка при запазване на МОЛ: "}},
            clock, [&controller](QString text) { return saveMolName(&controller, std::move(text)); }, this);
    if (!m_email)
        m_email = new CompanyAutoSaveField(QStringLiteral("companyEmailField"), materialIcon::email,
            {{"Enter company email", "Въведете имейл на фирмата"}, {"Email saved", "Имейлът е запазен"},
                {"Error saving email: ", "Грешка при запазване на имейла: "}},
            clock, [&controller](QString text) { return saveCompanyEmail(&controller, std::move(text)); }, this);
    // holding() takes the field out of the section and into the new row. From here until the next
    // rebuild it belongs to the body, which is why rebuild() must move it out first.
    contactLayout->addWidget(settingsRow(materialIcon::personOutline,
        strings({"MOL (Materially Responsible Person)", "МОЛ (Материално отговорно лице)"}),
        strings({"Responsible person", "Материално отговорно лице"}), holding(m_mol), contact));
    contactLayout->addWidget(settingsRow(materialIcon::email, strings({"Company Email", "Имейл на фирмата"}),
        strings({"Used on documents and e-mails", "Използва се в документи и имейли"}), holding(m_email), contact));
    // Called on every rebuild, also for a field just made. A text being typed or saved is kept and
    // compared with the new value; otherwise the field takes it. Example: stored "Ana", typed
    // "Anna", and a rebuild still bringing "Ana" leaves "Anna" pending.
    m_mol->setStored(profile.molName.value_or(QString()), owner);
    m_email->setStored(profile.email.value_or(QString()), owner);
    // Has to come after setStored(), which enables or disables the input. If the user is no longer
    // the owner, the input is disabled and could not take the focus.
    if (typing && typing->isEnabled())
        typing->setFocus();
    // The currency row appears only for a profile that has a country code; without one the rule
    // above it is left out too.
    if (!profile.countryCode.isEmpty()) {
        contactLayout->addWidget(horizontalRule(contact));
        // Unlike the two fields, this row is made anew each time. It has no typed text to lose,
        // and a save it started goes on without it, only without a message.
        contactLayout->addWidget(new DefaultCurrencyRow(m_account, owner, contact));
    }
    column->addWidget(contact);
}

// Follows the same pattern as CompanySectionView: rebuild on each change of the controller, on
// each change of ownership, and once now for the state already there.
BankAccountsView::BankAccountsView(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("bankAccountsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 32);
    BankAccountsController& controller = account.read(bankAccountsControllerProvider);
    connect(&controller, &BankAccountsController::stateChanged, this, [this] { rebuild(); });
    // Put off by one turn of the event loop, as in CompanySectionView, so that the provider is not
    // read from inside its own listener.
    m_subscriptions.push_back(account.listen(isCompanyOwnerProvider, [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); }));
    rebuild();
}

BankAccountsView::~BankAccountsView() = default;

bool BankAccountsView::isOwner() const
{
    return ownerFlag(m_account);
}

namespace {

namespace bankTexts {
// Texts used in more than one place: addAccount is both the dialog's title and the button of the
// empty view, and swiftLabel names the input as well as the row on the card.
constexpr TextPair addAccount{"Add Bank Account", "Добави банкова сметка"};
constexpr TextPair editAccount{"Edit Bank Account", "Редактирай банкова сметка"};
constexpr TextPair swiftLabel{"BIC/SWIFT Code", "BIC/SWIFT код"};
} // namespace bankTexts

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// The IBAN and BIC/SWIFT inputs keep only A to Z and 0 to 9 of what is typed or pasted.
QLineEdit* bankCodeField(const QString& objectName, const QString& value, const QString& hint, QWidget* parent)
{
    // The starting value is shown as stored. The filter below runs on the user's edits only, so an
    // older value with spaces stays as it is until someone changes it.
    auto* field = new QLineEdit(value, parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    // textEdited is not sent for setText(), so writing the filtered text back does not call this
    // handler again. With textChanged it would.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        const QString kept = bankCodeCharacters(text);
        if (kept == text)
            return;
        // setText() puts the cursor at the end, so its place is worked out first by filtering only
        // the text before it. With "AB-12" and the cursor after the dash, position 3, the part
        // "AB-" filters to "AB": the field becomes "AB12" with the cursor at 2, still before the
        // 1.
        const int cursor = bankCodeCharacters(text.left(field->cursorPosition())).size();
        field->setText(kept);
        field->setCursorPosition(cursor);
    });
    return field;
}

// The add and edit dialog: bank name (required), BIC/SWIFT, IBAN and a currency from the fixed list.
QCoro::Task<std::optional<BankAccount>> showBankAccountDialog(QWidget* context, std::optional<BankAccount> editing)
{
    // `context`, `strings` and `theme` are used only up to the wait at the end, as they may be
    // gone after it. `editing` is the coroutine's own copy; without a value the dialog adds an
    // account.
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("bankAccountDialog"));
    dialog->setWindowTitle(strings(editing ? bankTexts::editAccount : bankTexts::addAccount));
    dialog->setMaximumWidth(480);
    dialog->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(settingsIconLabel(materialIcon::accountBalance, 24, theme.scheme.primary, dialog), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    QLabel* title = settingsTitleLabel(strings(editing ? bankTexts::editAccount : bankTexts::addAccount), 17, dialog);
    title->setObjectName(QStringLiteral("bankAccountDialogTitle"));
    titles->addWidget(title);
    titles->addWidget(settingsMutedLabel(strings(editing ? TextPair{"Update your bank account details", "Актуализирайте данните на банковата сметка"}
                                                        : TextPair{"Enter your bank account details", "Въведете данните на банковата сметка"}),
        dialog));
    header->addLayout(titles, 1);
    QToolButton* close = iconToolButton(QStringLiteral("bankAccountClose"), materialIcon::close, theme.scheme.onSurfaceVariant,
        strings({"Cancel", "Отказ"}), dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(horizontalRule(dialog));

    // The red star is markup inside the label's text, so the label has to be switched to rich
    // text. The text around it is the app's own, with nothing the user typed.
    auto* nameLabel = fieldLabel(strings({"Bank Name", "Име на банката"}) + QStringLiteral(" <span style=\"color: %1;\">*</span>")
                                                                               .arg(cssColor(theme.scheme.error)),
        dialog);
    nameLabel->setTextFormat(Qt::RichText);
    layout->addWidget(nameLabel);
    auto* bank = new QLineEdit(editing ? editing->bankName : QString(), dialog);
    bank->setObjectName(QStringLiteral("bankNameField"));
    bank->setPlaceholderText(strings({"Enter bank name", "Въведете име на банката"}));
    layout->addWidget(bank);
    QLabel* nameError = settingsMutedLabel(strings({"Please enter a bank name", "Моля, въведете име на банка"}), dialog);
    nameError->setObjectName(QStringLiteral("bankNameError"));
    nameError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    nameError->hide();
    layout->addWidget(nameError);

    layout->addWidget(fieldLabel(strings(bankTexts::swiftLabel), dialog));
    QLineEdit* swift = bankCodeField(QStringLiteral("swiftField"), editing ? editing->swiftCode.value_or(QString()) : QString(),
        strings({"Enter BIC/SWIFT code", "Въведете BIC/SWIFT код"}), dialog);
    layout->addWidget(swift);
    layout->addWidget(fieldLabel(QStringLiteral("IBAN"), dialog));
    QLineEdit* iban = bankCodeField(QStringLiteral("ibanField"), editing ? editing->iban.value_or(QString()) : QString(),
        strings({"Enter IBAN", "Въведете IBAN"}), dialog);
    layout->addWidget(iban);

    layout->addWidget(fieldLabel(strings({"Currency", "Валута"}), dialog));
    auto* currency = new CurrencyPicker(editing ? editing->currency : std::nullopt, dialog);
    currency->setObjectName(QStringLiteral("currencyField"));
    layout->addWidget(currency);

    layout->addWidget(horizontalRule(dialog));
    addDialogFooter(dialog, layout, QStringLiteral("bankAccountCancel"), strings({"Cancel", "Отказ"}),
        QStringLiteral("bankAccountSave"),
        strings(editing ? TextPair{"Save Changes", "Запази промените"} : TextPair{"Add Account", "Добави сметка"}));
    // The footer's save button accepts; an empty bank name keeps the dialog open with its message.
    auto* save = dialog->findChild<QPushButton*>(QStringLiteral("bankAccountSave"));
    // Without this the footer would accept the dialog on every click, also with an empty bank
    // name, and the check below could not hold it open.
    QObject::disconnect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    // Shared by the handler and this coroutine, because the dialog and its inputs are deleted on
    // closing. It starts empty and is filled only on a valid save, so Cancel, the close button and
    // Escape all return no account.
    auto result = std::make_shared<std::optional<BankAccount>>();
    QObject::connect(bank, &QLineEdit::textChanged, nameError, &QWidget::hide);
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        // Returning before accept() keeps the dialog open. The message was created hidden, so the
        // dialog has to grow to make room for it; the next change of the name hides it again.
        if (bank->text().isEmpty()) {
            nameError->show();
            growToShowMessages(dialog);
            return;
        }
        // With no currency chosen the picker gives an invalid QVariant. That is passed on as "no
        // currency" and not as an empty string.
        const QVariant chosen = currency->currentData();
        *result = bankAccountFromDialog(editing, {bank->text(), swift->text(), iban->text(),
                                                     chosen.isValid() ? std::optional<QString>(chosen.toString()) : std::nullopt});
        // The result has to be written before this call, since closing the dialog is what lets the
        // waiting coroutine go on and read it.
        dialog->accept();
    });
    bank->setFocus();
    // Suspends until the dialog has closed. After this line only `result` may be used: the dialog
    // deletes itself, and the input pointers with it.
    co_await openAndAwait(dialog);
    co_return *result;
}

// Adds or edits through the dialog and says how it went while `panel` is on screen.
QCoro::Task<void> editBankAccountInDialog(QPointer<QWidget> panel, BankAccountsController& controller,
    std::optional<BankAccount> editing)
{
    // `panel` is a QPointer held in this frame, so it turns null if the view is deleted while the
    // dialog is up. `controller` is a plain reference and must outlive the whole task.
    auto ask = showBankAccountDialog(panel, editing);
    const std::optional<BankAccount> account = co_await std::move(ask);
    // No account means the dialog was closed without saving. If the view has gone in the meantime,
    // nothing is written either, even when an account was returned.
    if (!account || !panel)
        co_return;
    try {
        // Whether `editing` was given decides between update and add; the account itself comes
        // from the dialog in both cases.
        auto write = editing ? controller.updateBankAccount(*account) : controller.addBankAccount(*account);
        co_await std::move(write);
        // The view may have gone during the write, so it is tested again, here and in the failure
        // branch. The write stands either way; only the message needs the view.
        if (panel)
            showMessage(panel,
                AppStrings::of(panel)(editing ? TextPair{"Bank account updated successfully", "Банковата сметка е актуализирана успешно"}
                                              : TextPair{"Bank account added successfully", "Банковата сметка е добавена успешно"}),
                false);
    } catch (...) {
        if (panel)
            showMessage(panel, AppStrings::of(panel)(commonTexts::errorPrefix) + failureText(std::current_exception()), true);
    }
}

QCoro::Task<void> deleteBankAccountAfterConfirm(QPointer<QWidget> panel, BankAccountsController& controller, QString id)
{
    // `strings` is used only before the first wait. The messages after it ask for the texts again,
    // since the language may have changed or the view may have gone.
    const AppStrings& strings = AppStrings::of(panel);
    auto ask = showConfirmDialog(panel, strings({"Delete Bank Account", "Изтрий банкова сметка"}),
        strings({"Are you sure you want to delete this bank account?", "Сигурни ли сте, че искате да изтриете тази банкова сметка?"}),
        strings(commonTexts::deleteText));
    const std::optional<bool> confirmed = co_await std::move(ask);
    // The answer has three forms: true, false, or none when the dialog was closed without one.
    // Comparing the optional with true lets only a clear yes through, since an empty optional is
    // never equal to true.
    if (!panel || confirmed != true)
        co_return;
    try {
        auto write = controller.deleteBankAccount(id);
        co_await std::move(write);
        if (panel)
            showMessage(panel, AppStrings::of(panel)({"Bank account deleted successfully", "Банковата сметка е изтрита успешно"}), false);
    } catch (...) {
        if (panel)
            showMessage(panel, AppStrings::of(panel)(commonTexts::errorPrefix) + failureText(std::current_exception()), true);
    }
}

// One row of a bank-account card: an icon tile beside the label with the value, or "Not provided".
QWidget* bankValueRow(char16_t icon, const QString& label, const std::optional<QString>& value, bool monospace,
    const QString& valueName, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsIconLabel(icon, 18, theme.scheme.onSurfaceVariant, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsMutedLabel(label, row));
    // An empty string counts as missing, like no value at all, so both show "Not provided". The
    // value is read only when this is true.
    const bool present = value && !value->isEmpty();
    auto* text = plainTextLabel(present ? *value : strings({"Not provided", "Не е предоставено"}), row);
    text->setObjectName(valueName);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = text->font();
    if (present && monospace)
        font.setFamily(QStringLiteral("monospace"));
    font.setItalic(!present);
    text->setFont(font);
    if (!present)
        text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// Nothing is carried over from the old body: this view has no inputs of its own, as typing happens
// in the dialog, which belongs to the window.
void BankAccountsView::rebuild()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    column->setSpacing(12);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    BankAccountsController& controller = m_account.read(bankAccountsControllerProvider);
    const BankAccountsState& state = controller.state();
    const bool owner = isOwner();
    QPointer<QWidget> self(this);
    // Copied into each button's handler, so it must not refer to locals of this function: it holds
    // a QPointer to the view and a reference to the controller. An empty account means "add".
    const auto edit = [self, &controller](std::optional<BankAccount> account) {
        startOwnedTask(self.data(), QStringLiteral("bankAccountEdit"),
            [self, &controller, account] { return editBankAccountInDialog(self, controller, account); });
    };
    const auto centred = [this](QLabel* label) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        return label;
    };

    auto* top = new QHBoxLayout;
    top->addWidget(settingsTitleLabel(strings({"Bank Accounts", "Банкови сметки"}), 17, m_body), 1);
    // Shown only above a list that is actually drawn. The empty view has its own add button of the
    // same object name, and as this test asks for !isEmpty the two never appear together.
    if (owner && state.accounts && !state.isLoading && !state.errorMessage && !state.isEmpty) {
        auto* add = variantButton(QStringLiteral("addBankAccount"), strings({"Add New", "Добави нова"}), "filled", m_body);
        add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
        connect(add, &QPushButton::clicked, this, [edit] { edit(std::nullopt); });
        top->addWidget(add);
    }
    column->addLayout(top);

    // The order decides when several flags are set: loading comes before an error, an error before
    // empty, and empty before the list. Accounts still held during a reload are therefore not
    // drawn. If nothing applies, only the title remains.
    if (state.isLoading) {
        column->addWidget(settingsMutedLabel(strings({"Loading", "Зареждане"}), m_body));
    } else if (state.errorMessage) {
        column->addWidget(settingsIconLabel(materialIcon::errorOutline, 40, theme.scheme.error, m_body), 0, Qt::AlignHCenter);
        column->addWidget(centred(settingsTitleLabel(strings({"Error loading bank accounts", "Грешка при зареждане на банковите сметки"}),
            15, m_body)));
        QLabel* message = centred(settingsMutedLabel(*state.errorMessage, m_body));
        message->setObjectName(QStringLiteral("bankAccountsError"));
        column->addWidget(message);
        auto* retry = variantButton(QStringLiteral("bankAccountsRetry"), strings({"Retry", "Опитай отново"}), "outlined", m_body);
        retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
        // The controller owns the load, since the state change that follows replaces this button.
        // Success and failure both come back through stateChanged and rebuild().
        connect(retry, &QPushButton::clicked, this, [&controller] { startOwnedTask(&controller, QStringLiteral("bankAccountsLoad"), [&controller] { return controller.load(); }); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    } else if (state.isEmpty) {
        column->addWidget(settingsIconLabel(materialIcon::accountBalance, 40, theme.scheme.onSurfaceVariant, m_body), 0, Qt::AlignHCenter);
        QLabel* empty = centred(settingsTitleLabel(strings({"No Bank Accounts", "Няма банкови сметки"}), 15, m_body));
        empty->setObjectName(QStringLiteral("bankAccountsEmpty"));
        column->addWidget(empty);
        column->addWidget(centred(settingsMutedLabel(strings({"Add your bank account details to include them in your invoices and financial documents.",
                                                              "Добавете данните на банковата си сметка, за да ги включите във фактурите и финансовите документи."}),
            m_body)));
        // Someone who is not the owner still reads that there are no accounts but gets no button.
        if (owner) {
            auto* add = variantButton(QStringLiteral("addBankAccount"), strings(bankTexts::addAccount), "filled", m_body);
            add->setIcon(materialIconOf(materialIcon::add, theme.scheme.onPrimary, 18));
            connect(add, &QPushButton::clicked, this, [edit] { edit(std::nullopt); });
            column->addWidget(add, 0, Qt::AlignHCenter);
        }
    } else if (state.accounts) {
        column->addWidget(settingsMutedLabel(
            strings({"Manage your bank accounts for invoices and payments.", "Управлявайте банковите си сметки за фактури и плащания."}),
            m_body));
        // `account` refers into the controller's state and holds only during this loop. The
        // handlers below copy what they need.
        for (const BankAccount& account : *state.accounts) {
            QFrame* card = settingsCard(m_body, QStringLiteral("bankAccountCard"));
            auto* cardLayout = new QVBoxLayout(card);
            // No margin at the sides or the top, so that the header's tint reaches the card's
            // edges; the rows below bring their own side margins of 16.
            cardLayout->setContentsMargins(0, 0, 0, 12);
            auto* head = new QFrame(card);
            head->setObjectName(QStringLiteral("bankAccountCardHeader"));
            QColor tint = theme.scheme.primary;
            // The primary colour at 8 % opacity, so the header stands out slightly and the card's
            // background shows through.
            tint.setAlphaF(0.08);
            // The selector names the object because a bare QFrame rule would also match the labels
            // inside, QLabel being a QFrame, and draw the tint on each of them a second time.
            head->setStyleSheet(QStringLiteral("QFrame#bankAccountCardHeader { background: %1; border-top-left-radius: 8px; "
                                               "border-top-right-radius: 8px; }")
                                    .arg(cssColor(tint)));
            auto* headRow = new QHBoxLayout(head);
            headRow->setContentsMargins(16, 10, 8, 10);
            headRow->addWidget(settingsIconLabel(materialIcon::accountBalance, 22, theme.scheme.primary, head));
            QLabel* name = settingsTitleLabel(account.bankName, 15, head);
            name->setObjectName(QStringLiteral("bankAccountName"));
            headRow->addWidget(name, 1);
            // The currency is optional on an account; a missing or empty one leaves the badge out
            // instead of drawing an empty pill.
            if (account.currency && !account.currency->isEmpty()) {
                auto* badge = plainTextLabel(*account.currency, head);
                badge->setObjectName(QStringLiteral("bankAccountCurrency"));
                badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                         .arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.onPrimaryContainer)));
                // Holds the badge at the size of its text, so that spare room in the header goes
                // to the bank's name.
                badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                headRow->addWidget(badge, 0, Qt::AlignVCenter);
            }
            if (owner) {
                QToolButton* change = iconToolButton(QStringLiteral("editBankAccount"), materialIcon::edit, theme.scheme.primary,
                    strings(commonTexts::edit), head);
                // Captures a copy of the account, so a click still edits the one this card shows
                // even if the list has been replaced since.
                connect(change, &QToolButton::clicked, this, [edit, account] { edit(account); });
                headRow->addWidget(change);
                QToolButton* drop = iconToolButton(QStringLiteral("deleteBankAccount"), materialIcon::deleteOutline,
                    theme.scheme.error, strings(commonTexts::deleteText), head);
                // Deleting needs the id alone, copied out of the state. The task checks the view
                // again after the question and after the write.
                const QString id = account.id;
                connect(drop, &QToolButton::clicked, this, [self, &controller, id] {
                    startOwnedTask(self.data(), QStringLiteral("bankAccountDelete"),
                        [self, &controller, id] { return deleteBankAccountAfterConfirm(self, controller, id); });
                });
                headRow->addWidget(drop);
            }
            cardLayout->addWidget(head);
            auto* body = new QVBoxLayout;
            body->setContentsMargins(16, 4, 16, 0);
            body->setSpacing(10);
            // The IBAN is set in the fixed-width font and the BIC/SWIFT code is not. Both rows are
            // always there, with "Not provided" for a missing value, so the cards stay equal in
            // height.
            body->addWidget(bankValueRow(materialIcon::receipt, strings(bankTexts::swiftLabel), account.swiftCode, false,
                QStringLiteral("bankAccountSwift"), card));
            body->addWidget(bankValueRow(materialIcon::payments, QStringLiteral("IBAN"), account.iban, true,
                QStringLiteral("bankAccountIban"), card));
            cardLayout->addLayout(body);
            column->addWidget(card);
        }
    }
    // Added in every state, so the title and whatever follows it stay at the top of the panel.
    column->addStretch(1);
    showSettingsBody(m_body);
}

} // namespace quorvane
