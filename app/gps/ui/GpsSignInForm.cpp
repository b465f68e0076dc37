/*
 * Draws and runs the sign-in form for GPS accounts. The tiles report a choice to select(), which
 * shows that provider's fields, and retranslate() redraws texts, colours and enabled states from
 * m_selected, m_busy and m_errorShown, so those members are set first and the redraw follows.
 * Connect passes through validate() into connectBody(), a coroutine that finds or creates the
 * account, hands it to the live controller and emits connected. Prefilling is a separate coroutine
 * on the same m_fields. Both hold a ticket for the form and the account and test it after waits
 * before touching either again.
 */
#include "gps/ui/GpsSignInForm.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/links/GpsFleetLinkRepository.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsUiTexts.h"
#include "core/ui/FontSizes.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Null when the provider supplies a registry of another class, because the cast is made on a
// pointer. Callers test for null, and connectBody() also compares the result with an earlier one
// to notice that the registry was replaced.
ScopedGpsAccountRegistry* signInRegistry(ProviderContainer& account)
{
    return dynamic_cast<ScopedGpsAccountRegistry*>(&account.read(gpsAccountRegistryProvider));
}

// The trailing space is part of the text: retranslate() appends the provider's display name
// directly. kConnect works the same way.
constexpr TextPair kSignInTo{"Sign in to ", "Вход в "};
constexpr TextPair kEurowagHint{"Use your EW Telematics sign-in and Customer API key.",
    "Използвайте данните си за вход в EW Telematics и ключа за Customer API."};
constexpr TextPair kHint{"Use the same sign-in details as your GPS provider.", "Използвайте данните си за вход при GPS доставчика."};
constexpr TextPair kUsernameRequired{"Please enter your username", "Моля, въведете потребителското си име"};
constexpr TextPair kPasswordRequired{"Please enter your password", "Моля, въведете паролата си"};
constexpr TextPair kApiKey{"Customer API key", "Клиентски API ключ"};
constexpr TextPair kApiKeyHelp{"Generate once in EW Office > System connections > Customer API.",
    "Генерирайте веднъж в EW Office > System connections > Customer API."};
constexpr TextPair kShowApiKey{"Show API key", "Покажи API ключа"};
constexpr TextPair kHideApiKey{"Hide API key", "Скрий API ключа"};
constexpr TextPair kApiKeyRequired{"Please enter the Eurowag Customer API key", "Въведете клиентския API ключ на Eurowag"};
constexpr TextPair kNameHint{"e.g. Main fleet", "напр. Автопарк"};
constexpr TextPair kRemember{"Remember credentials", "Запомни данните за вход"};
constexpr TextPair kRememberLine{"Save for quick login next time", "Запази за бърз вход следващия път"};
constexpr TextPair kConnectFailed{"Couldn't connect. Check your connection and sign-in details, then try again.",
    "Неуспешно свързване. Проверете интернет връзката и данните за вход и опитайте отново."};
constexpr TextPair kConnect{"Connect ", "Свържи "};
constexpr TextPair kConnecting{"Connecting...", "Свързване..."};
constexpr TextPair kRememberFailure{
    "Login succeeded for this session. Your password could not be saved securely. Retry Remember login when secure storage is available.",
    "Влизането е успешно за тази сесия. Паролата не можа да бъде запазена сигурно. Опитайте отново „Запомни влизането“, когато защитеното хранилище е достъпно."};
constexpr TextPair kLoginSaved{"Login saved securely.", "Влизането е запазено сигурно."};

// The return after the switch covers a value outside the listed cases, so a tile still gets an
// icon.
char16_t providerIcon(GpsProvider provider)
{
    switch (provider) {
    case GpsProvider::rangeGps:
        return materialIcon::radar;
    case GpsProvider::advanceGps:
        return materialIcon::satellite;
    case GpsProvider::eurowag:
        return materialIcon::localShipping;
    }
    return materialIcon::satellite;
}

// Sort key for remembered logins: the last login, else the creation time, else the epoch, which
// puts an account without either time behind the dated ones. For example, an account last used on
// day 5 ranks below one never used but created on day 7.
Instant recency(const GpsAccount& account)
{
    if (account.lastLogin)
        return *account.lastLogin;
    if (account.createdAt)
        return *account.createdAt;
    return Instant::fromUtcMicros(0);
}

// A text field that takes no suggestions and hides its text.
void makeSecret(QLineEdit* field)
{
    // The echo mode hides the characters on screen; the hints on the next line address the input
    // method, so that an on-screen keyboard does not suggest or capitalise the text. The show
    // buttons later change only the echo mode, and the hints stay.
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

// Accepts null, since fields.apiKey exists for the eurowag provider only and the destructor passes
// it for each entry.
void wipe(QLineEdit* field)
{
    if (field) {
        field->clear();
        field->setText(QString());
    }
}

} // namespace

// --- provider tiles ------------------------------------------------------------------------------

GpsProviderTiles::GpsProviderTiles(QList<GpsProvider> providers, GpsProvider selected,
    std::function<void(GpsProvider)> onSelected, QWidget* parent)
    : QWidget(parent), m_providers(std::move(providers)), m_selected(selected), m_onSelected(std::move(onSelected))
{
    setObjectName(u"gpsProviderTiles"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Iterating through as_const keeps the implicitly shared list from detaching.
    for (GpsProvider provider : std::as_const(m_providers)) {
        auto* tile = new QPushButton(gpsProviderDisplayName(provider), this);
        tile->setObjectName(u"gps-provider-"_s + enumName(provider));
        tile->setCheckable(true);
        tile->setAccessibleName(gpsProviderDisplayName(provider));
        tile->setMinimumHeight(56);
        // The compact form's mark of the selected tile, at the line's end.
        auto* tileLine = new QHBoxLayout(tile);
        tileLine->setContentsMargins(0, 0, 12, 0);
        tileLine->addStretch(1);
        QLabel* check = plainTextLabel(QString(), u"gps-provider-check"_s, tile);
        // The label lies on top of the button, so mouse events pass through it and a click on the
        // mark still counts as a click on the tile.
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        check->setFixedSize(20, 20);
        check->hide();
        tileLine->addWidget(check);
        // A checkable button flips its own checked state on a click. The restyle() after the
        // handler sets it back to match m_selected, so pressing the selected tile again does not
        // uncheck it, and a click without a handler leaves the selection as it was.
        connect(tile, &QPushButton::clicked, this, [this, provider] {
            if (m_onSelected)
                m_onSelected(provider);
            restyle();
        });
        row->addWidget(tile, 1);
        m_tiles.insert(int(provider), tile);
    }
    restyle();
}

// Changes the display only and does not call m_onSelected, so GpsSignInForm::select() can call it
// without being called back.
void GpsProviderTiles::setSelected(GpsProvider provider)
{
    m_selected = provider;
    restyle();
}

// A palette change means new theme colours, which are baked into the icons and style sheets and
// must be built again. m_restyling keeps a palette event raised by restyle() itself from starting
// another pass.
void GpsProviderTiles::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!m_restyling && event->type() == QEvent::PaletteChange)
        restyle();
}

void GpsProviderTiles::resizeEvent(QResizeEvent* event)
{
    // The cast holds because the constructor installs a QHBoxLayout, which is a QBoxLayout and can
    // change direction in place.
    QWidget::resizeEvent(event);
    // Below 400 the tiles stack.
    auto* row = static_cast<QBoxLayout*>(layout());
    const bool compact = event->size().width() < 400;
    const auto direction = compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Work is done only when the threshold is crossed: a width of 399 stacks the tiles, 400 puts
    // them side by side, and going from 500 to 450 changes nothing. m_compact changes together
    // with the direction, and restyle() then shows or hides the check mark.
    if (row->direction() != direction) {
        row->setDirection(direction);
        m_compact = compact;
        restyle();
    }
}

// Rebuilds each tile's look from m_selected, m_compact and the current theme. It keeps no earlier
// state, so it can be called after any change to these. It relies on m_tiles holding a button for
// each entry of m_providers, which the constructor ensures.
void GpsProviderTiles::restyle()
{
    m_restyling = true;
    const AppTheme& theme = themeOf(this);
    for (GpsProvider provider : std::as_const(m_providers)) {
        QPushButton* tile = m_tiles.value(int(provider));
        const bool selected = provider == m_selected;
        tile->setChecked(selected);
        tile->setIcon(materialIconOf(providerIcon(provider), selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 22));
        // Stacked, the selected tile also carries a check mark.
        if (auto* check = tile->findChild<QLabel*>(u"gps-provider-check"_s)) {
            check->setPixmap(materialIconOf(materialIcon::checkCircle, theme.scheme.primary, 20).pixmap(20, 20));
            check->setVisible(m_compact && selected);
        }
        // The selected background is a 7 percent tint, so it is written with HexArgb; the default
        // form of QColor::name() would drop the alpha and give the full primary colour. The other
        // colours are written without alpha.
        tile->setStyleSheet(selected ? u"QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                                           withAlpha(theme.scheme.primary, 0.07).name(QColor::HexArgb), theme.scheme.primary.name())
                                     : u"QPushButton { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                                           theme.scheme.surface.name(), theme.scheme.outline.name()));
    }
    m_restyling = false;
}

// --- the form ------------------------------------------------------------------------------------

GpsSignInForm::GpsSignInForm(ProviderContainer& account, Options options, QWidget* parent)
    : QWidget(parent), m_account(&account), m_options(std::move(options))
{
    setObjectName(u"gpsSignInForm"_s);
    // An empty list falls back to one provider, so constFirst() below has an element to return. If
    // the initial provider is not offered, the first one is taken: with {advanceGps, eurowag} and
    // rangeGps as the initial choice, the form opens on advanceGps.
    if (m_options.providers.isEmpty())
        m_options.providers = {GpsProvider::rangeGps};
    m_selected = m_options.providers.contains(m_options.initialProvider) ? m_options.initialProvider
                                                                         : m_options.providers.constFirst();
    auto* column = new QVBoxLayout(this);
    // Adding the header to the layout makes it a child of this form, which then deletes it.
    if (m_options.header)
        column->addWidget(m_options.header);
    m_providerCaption = plainTextLabel(QString(), u"gpsProviderCaption"_s, this);
    column->addWidget(m_providerCaption);
    // The tiles get the already corrected m_selected, so their first drawing agrees with the form.
    m_tiles = new GpsProviderTiles(m_options.providers, m_selected, [this](GpsProvider p) { select(p); }, this);
    column->addWidget(m_tiles);
    m_title = plainTextLabel(QString(), u"gpsSignInTitle"_s, this);
    QFont semi = m_title->font();
    semi.setWeight(QFont::DemiBold);
    semi = scaledBy(semi, 1.2);
    m_title->setFont(semi);
    column->addWidget(m_title);
    m_hint = plainTextLabel(QString(), u"gpsSignInHint"_s, this);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    // Fields are built for all three providers, even those not offered, so the lookups
    // m_fields[int(provider)] find a filled entry. select() keeps the boxes of the others hidden.
    for (GpsProvider provider : {GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag})
        buildFields(provider, column);
    m_error = plainTextLabel(QString(), u"gpsSignInError"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    auto* buttons = new QHBoxLayout();
    if (m_options.cancellable) {
        m_cancel = new QPushButton(this);
        m_cancel->setObjectName(u"gps-connect-cancel"_s);
        m_cancel->setFlat(true);
        // Cancelling is ignored during a sign-in; retranslate() also disables the button then. The
        // form does not close itself, it only emits the signal.
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (!m_busy)
                Q_EMIT cancelled();
        });
        buttons->addStretch(1);
        buttons->addWidget(m_cancel);
    }
    m_connect = new QPushButton(this);
    m_connect->setObjectName(u"gps-connect-submit"_s);
    m_connect->setMinimumHeight(48);
    m_connect->setDefault(true);
    connect(m_connect, &QPushButton::clicked, this, [this] { connectSelected(); });
    // With a Cancel button the stretch before it pushes both buttons to the end of the row; alone,
    // Connect takes the full width.
    buttons->addWidget(m_connect, m_options.cancellable ? 0 : 1);
    column->addLayout(buttons);
    column->addStretch(1);
    // Must come last: select() runs retranslate(), which uses the tiles, labels, fields and
    // buttons created above. It also gives them their first texts, as most were created empty.
    select(m_selected);
}

// The field widgets are children of this form and are deleted later, by the QWidget destructor, so
// the pointers in m_fields are still valid here.
GpsSignInForm::~GpsSignInForm()
{
    // The secrets do not outlive the form.
    for (ProviderFields& fields : m_fields) {
        wipe(fields.password);
        wipe(fields.apiKey);
    }
}

// Builds one provider's box from top to bottom; the order of the calls is the order on screen,
// because each helper appends to the same column. The pointers are gathered in a local struct that
// is copied into m_fields at the end. Signal handlers therefore look the entry up by provider when
// they run and must not capture the local struct.
void GpsSignInForm::buildFields(GpsProvider provider, QVBoxLayout* into)
{
    ProviderFields fields;
    const QString key = enumName(provider);
    fields.box = new QWidget(this);
    fields.box->setObjectName(u"gpsSignInFields-"_s + key);
    auto* column = new QVBoxLayout(fields.box);
    column->setContentsMargins(0, 0, 0, 0);
    // The label starts empty. Its object name is the key by which retranslate() finds the text, so
    // a new caption needs an entry in the table there too.
    const auto caption = [&](const QString& name) {
        QLabel* label = plainTextLabel(QString(), name, fields.box);
        fields.captions.append(label);
        column->addWidget(label);
        return label;
    };
    // Hidden until validate() finds a fault in the field above it.
    const auto errorLine = [&]() {
        QLabel* label = plainTextLabel(QString(), u"gpsFieldError"_s, fields.box);
        label->hide();
        column->addWidget(label);
        return label;
    };
    // Connected to textEdited, which fires for typing but not for setText(). Prefilling a field
    // therefore does not count as an edit, while typing in a text field of this provider keeps a
    // later prefill away from all of them.
    const auto markEdited = [this, provider](const QString&) { m_fields[int(provider)].edited = true; };
    caption(u"gpsUsernameCaption"_s);
    fields.username = new QLineEdit(fields.box);
    fields.username->setObjectName(u"gps-username-"_s + key);
    fields.username->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(fields.username, &QLineEdit::textEdited, this, markEdited);
    column->addWidget(fields.username);
    fields.usernameError = errorLine();

    caption(u"gpsPasswordCaption"_s);
    auto* passwordRow = new QHBoxLayout();
    fields.password = new QLineEdit(fields.box);
    fields.password->setObjectName(u"gps-password-"_s + key);
    makeSecret(fields.password);
    connect(fields.password, &QLineEdit::textEdited, this, markEdited);
    passwordRow->addWidget(fields.password, 1);
    fields.showPassword = new QToolButton(fields.box);
    fields.showPassword->setObjectName(u"gpsShowPassword-"_s + key);
    // The echo mode is itself the record of whether the password is shown. retranslate() reads it
    // back to choose the matching icon and tooltip.
    connect(fields.showPassword, &QToolButton::clicked, this, [this, provider] {
        QLineEdit* field = m_fields[int(provider)].password;
        field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        retranslate();
    });
    passwordRow->addWidget(fields.showPassword);
    column->addLayout(passwordRow);
    fields.passwordError = errorLine();

    // The eurowag provider gets one more secret, so Enter moves from password to key and submits
    // from the key. For the others Enter in the password field submits. fields.apiKey, showApiKey
    // and apiKeyError stay null for them, and code that walks m_fields tests for that.
    if (provider == GpsProvider::eurowag) {
        caption(u"gpsApiKeyCaption"_s);
        auto* keyRow = new QHBoxLayout();
        fields.apiKey = new QLineEdit(fields.box);
        fields.apiKey->setObjectName(u"gps-customer-api-key"_s);
        makeSecret(fields.apiKey);
        connect(fields.apiKey, &QLineEdit::textEdited, this, markEdited);
        connect(fields.apiKey, &QLineEdit::returnPressed, this, [this] { connectSelected(); });
        keyRow->addWidget(fields.apiKey, 1);
        fields.showApiKey = new QToolButton(fields.box);
        fields.showApiKey->setObjectName(u"gpsShowApiKey"_s);
        connect(fields.showApiKey, &QToolButton::clicked, this, [this] {
            QLineEdit* field = m_fields[int(GpsProvider::eurowag)].apiKey;
            field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
            retranslate();
        });
        keyRow->addWidget(fields.showApiKey);
        column->addLayout(keyRow);
        caption(u"gpsApiKeyHelp"_s)->setWordWrap(true);
        fields.apiKeyError = errorLine();
        connect(fields.password, &QLineEdit::returnPressed, fields.apiKey, qOverload<>(&QWidget::setFocus));
    } else {
        connect(fields.password, &QLineEdit::returnPressed, this, [this] { connectSelected(); });
    }
    // setFocus() has two overloads; qOverload<>() picks the one without arguments.
    connect(fields.username, &QLineEdit::returnPressed, fields.password, qOverload<>(&QWidget::setFocus));

    caption(u"gpsNameCaption"_s);
    fields.name = new QLineEdit(fields.box);
    fields.name->setObjectName(u"gps-label-"_s + key);
    connect(fields.name, &QLineEdit::textEdited, this, markEdited);
    column->addWidget(fields.name);
    // Without the switch fields.remember stays null, and connectBody() then treats the login as
    // one to remember.
    if (provider != GpsProvider::eurowag) {
        fields.remember = new QCheckBox(fields.box);
        fields.remember->setObjectName(u"gps-remember-"_s + key);
        fields.remember->setChecked(true);
        column->addWidget(fields.remember);
        caption(u"gpsRememberLine"_s);
    }
    into->addWidget(fields.box);
    // The copy carries the pointers; the entry must exist before a handler set up above can run.
    m_fields.insert(int(provider), fields);
}

// During a sign-in another provider is refused, and the tiles are set back to the one being
// connected. Otherwise the connection error of the earlier choice is dropped and one box is shown.
// Typed text and field errors stay in each provider's own widgets, so they are there again on
// switching back.
void GpsSignInForm::select(GpsProvider provider)
{
    if (m_busy && provider != m_selected) {
        m_tiles->setSelected(m_selected);
        return;
    }
    m_selected = provider;
    m_errorShown = false;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        it->box->setVisible(it.key() == int(provider));
    m_tiles->setSelected(provider);
    retranslate();
}

void GpsSignInForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_connect is null until the constructor has almost finished. Change events that arrive
    // earlier are skipped, because retranslate() would use widgets that do not exist yet.
    if (!m_restyling && m_connect && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

// A widget can be shown many times; m_prefillStarted limits the automatic prefill to the first
// showing. The flag is set before the task starts.
void GpsSignInForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_options.prefillSaved && !m_prefillStarted) {
        m_prefillStarted = true;
        startOwnedTask(this, u"gpsPrefillRememberedLogins"_s, [this] { return prefillRememberedLogins(); });
    }
}

// Redraws the form from its members without changing the selection or what was typed. It runs
// after a change of provider, busy state, visibility of a secret, language or palette. m_restyling
// stops changes made in here from starting it again through changeEvent().
void GpsSignInForm::retranslate()
{
    m_restyling = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setLabelText(m_providerCaption, s(gpsSharedTexts::provider));
    const QString name = gpsProviderDisplayName(m_selected);
    setLabelText(m_title, s(kSignInTo) + name);
    setLabelText(m_hint, s(m_selected == GpsProvider::eurowag ? kEurowagHint : kHint));
    m_hint->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    // Keyed by the object names given in buildFields(). The same name occurs in several providers'
    // boxes, and one entry serves them all.
    const QHash<QString, TextPair> captions{{u"gpsUsernameCaption"_s, kGpsUsername}, {u"gpsPasswordCaption"_s, commonTexts::password},
        {u"gpsApiKeyCaption"_s, kApiKey}, {u"gpsApiKeyHelp"_s, kApiKeyHelp}, {u"gpsNameCaption"_s, gpsSharedTexts::formName},
        {u"gpsRememberLine"_s, kRememberLine}};
    for (ProviderFields& fields : m_fields) {
        for (QLabel* caption : std::as_const(fields.captions))
            setLabelText(caption, s(captions.value(caption->objectName())));
        fields.username->setEnabled(!m_busy);
        fields.password->setEnabled(!m_busy);
        fields.name->setEnabled(!m_busy);
        fields.name->setPlaceholderText(s(kNameHint));
        const bool passwordHidden = fields.password->echoMode() == QLineEdit::Password;
        fields.showPassword->setToolTip(s(passwordHidden ? commonTexts::showPassword : commonTexts::hidePassword));
        fields.showPassword->setIcon(materialIconOf(passwordHidden ? materialIcon::visibility : materialIcon::visibilityOff,
            theme.scheme.onSurfaceVariant, 18));
        if (fields.apiKey) {
            fields.apiKey->setEnabled(!m_busy);
            const bool keyHidden = fields.apiKey->echoMode() == QLineEdit::Password;
            fields.showApiKey->setToolTip(s(keyHidden ? kShowApiKey : kHideApiKey));
            fields.showApiKey->setIcon(materialIconOf(keyHidden ? materialIcon::visibility : materialIcon::visibilityOff,
                theme.scheme.onSurfaceVariant, 18));
        }
        if (fields.remember) {
            fields.remember->setText(s(kRemember));
            fields.remember->setEnabled(!m_busy);
        }
        // apiKeyError is null for providers without a key. A label with no entry in
        // m_fieldErrorTexts shows no error and keeps its text; the colour is set regardless, so it
        // is right when an error appears later.
        for (QLabel* error : {fields.usernameError, fields.passwordError, fields.apiKeyError}) {
            if (!error)
                continue;
            error->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
            if (const TextPair* shown = m_fieldErrorTexts.value(error))
                setLabelText(error, s(*shown));
        }
    }
    setLabelText(m_error, s(kConnectFailed));
    m_error->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 8px; padding: 10px; }"_s.arg(
        theme.scheme.errorContainer.name(), theme.scheme.onErrorContainer.name()));
    m_error->setVisible(m_errorShown);
    m_connect->setText(m_busy ? s(kConnecting) : s(kConnect) + name);
    m_connect->setIcon(m_busy ? QIcon() : materialIconOf(materialIcon::link, theme.scheme.primary, 18));
    m_connect->setEnabled(!m_busy);
    if (m_cancel) {
        m_cancel->setText(s(commonTexts::cancel));
        m_cancel->setEnabled(!m_busy);
    }
    // The empty handler during a sign-in makes tile clicks leave the choice alone; the next redraw
    // after it puts the handler back.
    m_tiles->setOnSelected(m_busy ? std::function<void(GpsProvider)>() : [this](GpsProvider p) { select(p); });
    m_restyling = false;
}

// Returns true when the required fields are filled. It updates the error lines on each call, so a
// message disappears on the next attempt once its field is filled.
bool GpsSignInForm::validate(ProviderFields& fields)
{
    const AppStrings& s = AppStrings::of(this);
    // The address of the text is kept so that retranslate() can show the error in another
    // language. Pass only the file-level constants here: a temporary TextPair would leave a
    // dangling pointer in m_fieldErrorTexts.
    const auto check = [&](QLabel* error, bool ok, const TextPair& text) {
        if (!error)
            return true;
        setLabelText(error, ok ? QString() : s(text));
        error->setVisible(!ok);
        if (ok)
            m_fieldErrorTexts.remove(error);
        else
            m_fieldErrorTexts.insert(error, &text);
        return ok;
    };
    // The checks are stored first and combined at the end, so two empty fields show two messages
    // at once instead of stopping at the first. A username of only spaces counts as empty. The
    // password is not trimmed, because spaces can belong to it.
    const bool username = check(fields.usernameError, !fields.username->text().trimmed().isEmpty(), kUsernameRequired);
    const bool password = check(fields.passwordError, !fields.password->text().isEmpty(), kPasswordRequired);
    const bool apiKey = !fields.apiKey || check(fields.apiKeyError, !fields.apiKey->text().trimmed().isEmpty(), kApiKeyRequired);
    // The focus goes to the first faulty field from the top.
    if (!username)
        fields.username->setFocus();
    else if (!password)
        fields.password->setFocus();
    else if (!apiKey)
        fields.apiKey->setFocus();
    return username && password && apiKey;
}

// Starting a sign-in clears the previous connection error; ending one leaves m_errorShown alone.
// The signal comes after the redraw, so listeners find busy() and the widgets already in the new
// state.
void GpsSignInForm::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_errorShown = false;
    retranslate();
    Q_EMIT busyChanged(busy);
}

QCoro::Task<void> GpsSignInForm::prefillRememberedLogins()
{
    // The registry is the account's: after a wait it is used only while the form and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    ScopedGpsAccountRegistry* registry = signInRegistry(*m_account);
    if (!registry)
        co_return;
    try {
        auto reading = registry->rememberedAccounts();
        QList<GpsAccount> remembered = co_await std::move(reading);
        if (!alive)
            co_return;
        // Newest first, so the first account met for a provider is the one to use. The stable sort
        // keeps the registry's order for equal times.
        std::stable_sort(remembered.begin(), remembered.end(),
            [](const GpsAccount& a, const GpsAccount& b) { return recency(a) > recency(b); });
        for (const GpsAccount& account : std::as_const(remembered)) {
            if (!alive)
                co_return;
            // Skips providers that are not offered, the eurowag provider, and those already
            // handled.
            if (!m_options.providers.contains(account.provider) || account.provider == GpsProvider::eurowag
                || m_fields[int(account.provider)].filled)
                continue;
            // Marked before the wait, so a second run of this method skips the provider. It also
            // means one try per provider: if the newest login has no stored credentials, an older
            // one is not used instead.
            m_fields[int(account.provider)].filled = true;
            auto credentials = registry->readCredentials(account.id);
            const std::optional<GpsCredentials> stored = co_await std::move(credentials);
            if (!alive)
                co_return;
            ProviderFields& fields = m_fields[int(account.provider)];
            // Tested after the wait, because the user may have typed or pressed Connect while the
            // credentials were being read. Their input then wins.
            if (!stored || fields.edited || m_busy)
                continue;
            fields.username->setText(account.username);
            fields.password->setText(stored->password);
            fields.name->setText(account.label);
            // Kept so that connectBody() can sign in with this same account, and its id, if the
            // username is left unchanged.
            fields.prefilled = account;
        }
    } catch (...) {
        // A failure here only means empty fields, so it is logged and not shown. The log gets the
        // type of the failure, and fields filled before it stay filled.
        qDebug().noquote() << QLatin1String("GPS remembered sign-in unavailable (") + failureTypeName(std::current_exception())
                + QLatin1String(").");
    }
}

// The entry point for both the button and the Enter key. The busy test keeps a second sign-in from
// starting beside the first, and the provider is copied so the task does not depend on later
// changes to m_selected.
void GpsSignInForm::connectSelected()
{
    if (m_busy)
        return;
    if (!validate(m_fields[int(m_selected)]))
        return;
    startOwnedTask(this, u"gpsConnectAccount"_s, [this, provider = m_selected] { return connectBody(provider); });
}

QCoro::Task<void> GpsSignInForm::connectBody(GpsProvider provider)
{
    const QPointer<GpsSignInForm> self(this);
    // The account may end (a sign-out) while a step waits: nothing of it is read again then.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    ProviderFields& fields = m_fields[int(provider)];
    // The inputs are copied before the first wait, so the rest of the sign-in works with the
    // values that were validated. An empty name becomes the provider's display name, while
    // enteredName remembers that nothing was typed.
    const QString username = fields.username->text().trimmed();
    const QString enteredName = fields.name->text().trimmed();
    const QString name = enteredName.isEmpty() ? gpsProviderDisplayName(provider) : enteredName;
    const QString password = fields.password->text();
    const QString apiKey = fields.apiKey ? fields.apiKey->text().trimmed() : QString();
    const bool remember = fields.remember ? fields.remember->isChecked() : true;
    const std::optional<GpsAccount> prefilled = fields.prefilled;
    ScopedGpsAccountRegistry* registry = signInRegistry(*m_account);
    GpsLiveController* controller = &m_account->read(gpsLiveControllerProvider);
    // True while the form and account live and the account still supplies the registry and
    // controller taken above. The ticket is tested first, since m_account may not be read once it
    // has expired.
    const auto current = [&] {
        return alive && signInRegistry(*m_account) == registry && &m_account->read(gpsLiveControllerProvider) == controller;
    };
    // Returns before setBusy(true), so the form is not left locked.
    if (!registry || !controller)
        co_return;
    setBusy(true);
    // Holds an id only if this attempt made the backend account. One that already existed leaves
    // it empty and is not deleted after a failure.
    std::optional<QString> createdEurowag;
    bool failed = false;
    // Steps that find the form no longer current stop silently: no error, no callback.
    const auto connectOnce = [&]() -> QCoro::Task<std::optional<GpsAccount>> {
        GpsAccount account;
        if (provider == GpsProvider::eurowag) {
            auto provisioning =
                m_account->read(backendGpsFleetLinkRepositoryProvider).provisionEurowagAccount(apiKey, name, password, username);
            const auto [provisioned, created] = co_await std::move(provisioning);
            if (created)
                createdEurowag = provisioned.id;
            account = provisioned;
        } else {
            // The order of the candidates is their rank, because find_if takes the first match:
            // enabled accounts, then the prefilled one, then stored ones. Stored accounts are
            // loaded only in remembered-login mode with the switch on.
            QList<GpsAccount> candidates = registry->enabledAccounts();
            if (prefilled)
                candidates.append(*prefilled);
            if (m_options.prefillSaved && remember) {
                auto loading = registry->storedAccounts();
                candidates.append(co_await std::move(loading));
            }
            if (!current())
                co_return std::nullopt;
            // Usernames are compared trimmed but case-sensitively: "anna " matches "anna", while
            // "Anna" does not and leads to a new account.
            const auto match = std::find_if(candidates.cbegin(), candidates.cend(), [&](const GpsAccount& a) {
                return a.provider == provider && a.username.trimmed() == username;
            });
            if (match != candidates.cend()) {
                // Reusing the account keeps its id, so signing in again does not add a duplicate.
                // The label changes only if a name was typed: an account labelled "Depot" stays
                // "Depot" when the name field is empty.
                account = *match;
                if (!enteredName.isEmpty())
                    account.label = enteredName;
            } else {
                account.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                account.provider = provider;
                account.username = username;
                account.label = name;
                account.isEnabled = true;
                account.createdAt = m_account->clock().now();
            }
        }
        if (!current())
            co_return std::nullopt;
        // The eurowag password has already gone to provisionEurowagAccount(), so connectAccount()
        // is not given it.
        const QString connectPassword = provider == GpsProvider::eurowag ? QString() : password;
        auto connecting = controller->connectAccount(account, connectPassword, remember);
        const bool connected = co_await std::move(connecting);
        if (!current())
            co_return std::nullopt;
        // A refusal is reported through the flag, not an exception, so it takes the same path as a
        // thrown failure below.
        if (!connected)
            failed = true;
        co_return account;
    };
    std::optional<GpsAccount> connected;
    try {
        // The lambda is a coroutine that reaches its captures through the closure object.
        // connectOnce must therefore live until the task has finished, which it does as a local of
        // this waiting coroutine.
        auto running = connectOnce();
        connected = co_await std::move(running);
    } catch (...) {
        failed = true;
        qDebug().noquote() << QLatin1String("GPS connection failed (") + failureTypeName(std::current_exception())
                + QLatin1String(").");
    }
    if (failed && createdEurowag && current()) {
        // The backend account made for this attempt goes again.
        try {
            // An error during this cleanup is only logged, so the user still sees the connection
            // error that led to it.
            auto deleting = m_account->read(backendGpsFleetLinkRepositoryProvider).deleteGeofenceAccount(*createdEurowag);
            co_await std::move(deleting);
        } catch (...) {
            qDebug().noquote() << QLatin1String("GPS account cleanup failed (") + failureTypeName(std::current_exception())
                    + QLatin1String(").");
        }
    }
    // The members may be used only if the form still exists. An ended account alone does not stop
    // here, so a form that is still open is released from its busy state.
    if (!self)
        co_return;
    if (failed) {
        m_errorShown = true;
        setBusy(false);
        m_errorShown = true;
        retranslate();
        co_return;
    }
    setBusy(false);
    // Covers the silent stops, where connectOnce returned no account, and a change of account or
    // registry since then.
    if (!connected || !current())
        co_return;
    // A login that could not be remembered is still a successful sign-in: the message is shown and
    // the signal follows.
    if (registry->rememberFailureFor(provider))
        showRememberLoginFailure(provider);
    // The local variable hides the signal of the same name, hence this->. Emitted last, because
    // the host may close the form in response.
    Q_EMIT this->connected(*connected);
}

// Offers a retry that can outlast the form: the action captures the message host, account and
// texts, but not this. Without a host there is no message.
void GpsSignInForm::showRememberLoginFailure(GpsProvider provider)
{
    MessageHost* host = MessageHost::of(this);
    if (!host)
        return;
    const AppStrings& s = AppStrings::of(this);
    MessageHost::Extras extras;
    extras.actionText = s(commonTexts::retry);
    QPointer<MessageHost> held(host);
    ProviderContainer* account = m_account;
    const AsyncGuard::Ticket accountAlive = account->lifetimeTicket();
    ScopedGpsAccountRegistry* registry = signInRegistry(*account);
    const QString failure = s(kRememberFailure);
    const QString saved = s(kLoginSaved);
    const QString retry = s(commonTexts::retry);
    // The ticket must be tested before *account is used, as the pointer says nothing about whether
    // the account still lives. A different registry means the sign-in belongs to an earlier state,
    // and the retry is dropped.
    extras.action = [held, account, accountAlive, registry, provider, failure, saved, retry] {
        // Only while the account lives and the registry of the sign-in is still its own.
        if (!registry || !held || !accountAlive || signInRegistry(*account) != registry)
            return;
        // Owned by the message host, not the form, which may be closed by the time the button is
        // pressed. The host can also vanish during the wait, so held is tested again before the
        // result is shown.
        startOwnedTask(held.data(), u"gpsRetryRememberLogin"_s, [held, registry, provider, failure, saved]() -> QCoro::Task<void> {
            auto retrying = registry->retryRememberLogin(provider);
            const bool ok = co_await std::move(retrying);
            if (!held)
                co_return;
            if (ok)
                held->showMessage(saved, MessageHost::Tone::floating, std::chrono::seconds(4));
            else
                held->showMessage(failure, MessageHost::Tone::floating, std::chrono::seconds(12));
        });
    };
    host->showMessage(failure, MessageHost::Tone::floating, std::chrono::seconds(12), extras);
}

} // namespace quorvane
