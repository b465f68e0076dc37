/*
 * Shows one of three pages, checking, failed or choice, following the state of a
 * `CompanyAccessGate`, and leaves for the dashboard once a membership is found or a company has
 * been created. The gate also holds the error message, for failed checks and for the creation flow
 * alike, and `showState()` puts it on the page that is due. Creation runs as a coroutine that
 * looks up the VAT number, falls back on typed details where the answer has gaps, creates the
 * company and then refreshes the account. Everything that reaches beyond the screen goes through
 * `OnboardingPorts`. `m_creating` keeps a second creation from starting while one runs.
 */
#include "team/ui/OnboardingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/BusyButton.h"
#include "domain/catalogue/DomainErrors.h"
#include "team/logic/TeamFormat.h"
#include "team/ui/RoleBadge.h"
#include "team/ui/TeamSharedTexts.h"
#include "team/ui/TeamWidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Each pair holds the English text first and the Bulgarian one second; `AppStrings` picks one when
// `retranslate()` or an error path asks for it, so a changed text needs both halves changed.
constexpr TextPair kOnboardingTitle{"Set up your company", "Настройте компанията си"};
constexpr TextPair kChecking{"Checking your company access...", "Проверка на достъпа до компанията..."};
constexpr TextPair kCheckingNote{"This can take a little longer while the service is starting.",
    "Това може да отнеме малко повече време, докато услугата стартира."};
constexpr TextPair kFailedTitle{"Company access could not be checked", "Достъпът до компанията не може да бъде проверен"};
constexpr TextPair kOnboardingHeading{"How do you want to continue?", "Как искате да продължите?"};
constexpr TextPair kIntro{"Every account must belong to a company before using Quorvane.",
    "Всеки акаунт трябва да принадлежи към компания, преди да използва Quorvane."};
constexpr TextPair kJoinTitle{"Join with invitation", "Присъединяване с покана"};
constexpr TextPair kJoinSubtitle{"Use the invitation code from your company owner or admin.",
    "Използвайте кода за покана от собственика или администратора на компанията."};
constexpr TextPair kJoin{"Join company", "Присъедини се към компанията"};
constexpr TextPair kCreateTitle{"Create a new company", "Създайте нова компания"};
constexpr TextPair kCreateSubtitle{"Validate the VAT details and create a workspace pending verification.",
    "Потвърдете данните по ДДС и създайте работно пространство в очакване на проверка."};
constexpr TextPair kVatLabel{"EU VAT number", "Номер по ДДС в ЕС"};
constexpr TextPair kViesNote{
    "Company details are loaded from VIES. New self-service companies are created as pending verification so an "
    "unverified account cannot claim a legal company permanently.",
    "Данните за компанията се зареждат от VIES. Новите компании, създадени от потребители, са в изчакване на "
    "проверка, за да не може непроверен акаунт трайно да заяви юридическа компания."};
constexpr TextPair kCreate{"Validate and create", "Провери и създай"};
constexpr TextPair kVerifying{"Verifying...", "Проверка..."};
constexpr TextPair kEnterVat{"Enter a valid EU VAT number to continue.", "Въведете валиден номер по ДДС в ЕС, за да продължите."};
constexpr TextPair kCreateFailed{"We could not create the company. Please try again.",
    "Фирмата не може да бъде създадена. Моля, опитайте отново."};

// Cards stand side by side from this width of the space they share.
constexpr int kSideBySideWidth = 680;

// The object name matters beyond styling: `fieldLabel()` derives the label's name from it.
QLineEdit* field(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumHeight(40);
    return edit;
}

// Creates an empty label named after its field, so `onboardingVat` gets `onboardingVatLabel`.
// `retranslate()` finds the label by that name to fill in its text, so the field must have its
// name and its parent before this is called.
QLabel* fieldLabel(QLineEdit* edit)
{
    auto* label = plainTextLabel(edit->parentWidget());
    label->setObjectName(edit->objectName() + QStringLiteral("Label"));
    label->setBuddy(edit);
    return label;
}

} // namespace

OnboardingScreen::OnboardingScreen(std::unique_ptr<OnboardingPorts> ports, std::optional<QString> inviteCode, QWidget* parent)
    : QWidget(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("onboardingScreen"));
    // The gate's two callbacks keep this raw pointer, so `m_ports` must not be replaced or reset
    // while the gate can still call them.
    OnboardingPorts* steps = m_ports.get();
    m_gate = new CompanyAccessGate({[steps] { return steps->hasCompanyMembership(); }, [steps] { return steps->refreshAccount(); }},
        [this] { return AppStrings::of(this).language(); }, this);

    // The order in which the pages are added fixes their indexes, which `showState()` uses as bare
    // numbers: 0 checking, 1 failed, 2 choice.
    m_stack = new QStackedWidget;
    m_stack->addWidget(buildChecking());
    m_stack->addWidget(buildFailed());
    m_stack->addWidget(buildChoice());

    m_signOut = variantButton(QStringLiteral("onboardingSignOut"), QString(), "text", nullptr);
    m_signOut->setIcon(materialIconOf(materialIcon::logout, themeOf(this).scheme.primary, 18));
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        m_ports->signOut();
    });
    CompactPageScaffold::Options options;
    options.body = m_stack;
    options.showBackButton = false;
    options.actions = {m_signOut};
    m_frame = new CompactPageScaffold(std::move(options), nullptr, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    // Connected only after the pages exist, because `showState()` uses their widgets without null
    // checks.
    connect(m_gate, &CompanyAccessGate::stateChanged, this, &OnboardingScreen::showState);
    connect(m_gate, &CompanyAccessGate::memberFound, this, [this] {
        m_ports->navigate(QStringLiteral("/dashboard"));
    });

    // A code handed to the screen only prefills the field; the user still has to press Join. It is
    // trimmed and put in upper case, so " ab12 " shows as "AB12", and a code of blanks alone
    // leaves the field empty with its placeholder visible.
    if (inviteCode) {
        const QString code = inviteCode->trimmed().toUpper();
        if (!code.isEmpty())
            m_code->setText(code);
    }
    // The build steps leave labels and buttons without text, and this fills them in. It has to
    // follow the creation of the frame and all three pages, whose widgets it uses directly.
    retranslate();
    showState();
    // After the screen's set-up, not inside it.
    QTimer::singleShot(0, m_gate, [gate = m_gate] { gate->check(); });
}

QWidget* OnboardingScreen::buildChecking()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("onboardingChecking"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* progress = new QProgressBar(page);
    // Equal minimum and maximum of 0 turn the bar into a busy indicator without a percentage, as
    // the length of the check is unknown.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(220);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    m_checkingTitle = plainTextLabel(page);
    m_checkingTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_checkingTitle);
    m_checkingNote = plainTextLabel(page);
    m_checkingNote->setAlignment(Qt::AlignCenter);
    m_checkingNote->setWordWrap(true);
    layout->addWidget(m_checkingNote);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingScreen::buildFailed()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("onboardingFailed"));
    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto* box = new QWidget(page);
    // The limit keeps the message lines short on wide windows; the stretches around the box take
    // up the rest.
    box->setMaximumWidth(520);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    auto* icon = new MaterialIconLabel(materialIcon::cloudOff, 48, box);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_failedTitle = plainTextLabel(box);
    m_failedTitle->setObjectName(QStringLiteral("onboardingFailedTitle"));
    QFont bold = m_failedTitle->font();
    bold.setBold(true);
    m_failedTitle->setFont(bold);
    m_failedTitle->setAlignment(Qt::AlignCenter);
    m_failedTitle->setWordWrap(true);
    layout->addWidget(m_failedTitle);
    m_failedMessage = plainTextLabel(box);
    m_failedMessage->setObjectName(QStringLiteral("onboardingFailedMessage"));
    m_failedMessage->setAlignment(Qt::AlignCenter);
    m_failedMessage->setWordWrap(true);
    layout->addWidget(m_failedMessage);
    m_tryAgain = variantButton(QStringLiteral("onboardingTryAgain"), QString(), "filled", box);
    m_tryAgain->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.onPrimary, 18));
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_gate->check(); });
    layout->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    // Centred between stretches, not by alignment: an aligned box would get the height its
    // wrapped lines take at the page's whole width, and at its own narrower width the lines wrap
    // once more and squeeze the button.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(box);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
    return page;
}

QWidget* OnboardingScreen::buildChoice()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("onboardingChoice"));
    // The page then follows the viewport's width. Without this it would keep its own preferred
    // size, and the column would not change width with the window, which `arrangeCards()` depends
    // on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    // At its full 760 the column leaves 728 for the cards after its two margins of 16, enough for
    // them to stand side by side from 680.
    column->setMaximumWidth(760);
    outer->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(12);
    m_heading = plainTextLabel(column);
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.4);
    m_heading->setFont(bold);
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    m_intro = plainTextLabel(column);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);

    m_cards = new QWidget(column);
    m_cards->setObjectName(QStringLiteral("onboardingCards"));
    auto* grid = new QGridLayout(m_cards);
    grid->setContentsMargins(0, 8, 0, 0);
    grid->setSpacing(16);

    m_joinCard = new OnboardingChoiceCard(QStringLiteral("joinCard"), materialIcon::key, m_cards);
    m_code = field(QStringLiteral("onboardingInviteCode"), m_joinCard);
    installCodeInputRules(m_code, 8);
    connect(m_code, &QLineEdit::returnPressed, this, &OnboardingScreen::openAcceptInvitation);
    m_joinCard->content()->addWidget(fieldLabel(m_code));
    m_joinCard->content()->addWidget(m_code);
    m_join = variantButton(QStringLiteral("onboardingJoin"), QString(), "filled", m_joinCard);
    m_join->setIcon(materialIconOf(materialIcon::groupAdd, themeOf(this).scheme.onPrimary, 18));
    connect(m_join, &QPushButton::clicked, this, &OnboardingScreen::openAcceptInvitation);
    m_joinCard->content()->addSpacing(4);
    m_joinCard->content()->addWidget(m_join);

    m_createCard = new OnboardingChoiceCard(QStringLiteral("createCard"), materialIcon::business, m_cards);
    m_vat = field(QStringLiteral("onboardingVat"), m_createCard);
    installCodeInputRules(m_vat, 0, QStringLiteral(" \t.-"));
    connect(m_vat, &QLineEdit::returnPressed, this, &OnboardingScreen::validateAndCreateCompany);
    // Typed or prefilled details belong to the number they were entered for, so a change of the
    // number discards them. Clearing matters as much as hiding, since `runCreate()` reads both
    // fields whether they are visible or not and would otherwise give the old name or address to
    // the new number. The early return also covers the time before the manual fields are created
    // further down.
    connect(m_vat, &QLineEdit::textChanged, this, [this] {
        if (!m_showManualFields)
            return;
        m_showManualFields = false;
        m_companyName->clear();
        m_address->clear();
        m_manualFields->setVisible(false);
    });
    m_createCard->content()->addWidget(fieldLabel(m_vat));
    m_createCard->content()->addWidget(m_vat);
    // Name and address share one container, so that a single call shows or hides both fields with
    // their labels.
    m_manualFields = new QWidget(m_createCard);
    auto* manual = new QVBoxLayout(m_manualFields);
    manual->setContentsMargins(0, 0, 0, 0);
    m_companyName = field(QStringLiteral("onboardingCompanyName"), m_manualFields);
    m_address = field(QStringLiteral("onboardingAddress"), m_manualFields);
    manual->addWidget(fieldLabel(m_companyName));
    manual->addWidget(m_companyName);
    manual->addWidget(fieldLabel(m_address));
    manual->addWidget(m_address);
    m_manualFields->setVisible(false);
    m_createCard->content()->addWidget(m_manualFields);
    m_viesNote = plainTextLabel(m_createCard);
    m_viesNote->setWordWrap(true);
    m_createCard->content()->addWidget(m_viesNote);
    m_create = new BusyButton(m_createCard);
    m_create->setObjectName(QStringLiteral("onboardingCreate"));
    m_create->setProperty("variant", "filled");
    m_create->setIcon(materialIconOf(materialIcon::addBusiness, themeOf(this).scheme.onPrimary, 18));
    connect(m_create, &QPushButton::clicked, this, &OnboardingScreen::validateAndCreateCompany);
    m_createCard->content()->addWidget(m_create);

    layout->addWidget(m_cards);
    m_banner = new ErrorBanner(QStringLiteral("onboardingBanner"), column);
    m_banner->setVisible(false);
    layout->addWidget(m_banner);
    layout->addStretch(1);
    scroll->setWidget(page);
    // The cards follow the width they share, whenever the column changes size.
    column->installEventFilter(this);
    // Places the cards for the first time; until this call the grid is empty.
    arrangeCards();
    return scroll;
}

// Puts the two cards side by side or one below the other, by the width inside the column's
// margins. With margins of 16 on both sides, a column of 712 leaves exactly 680 and is wide, while
// one of 700 leaves 668 and is stacked.
void OnboardingScreen::arrangeCards()
{
    // The cast relies on `buildChoice()` having given `m_cards` a grid layout; another layout type
    // there must be changed here too.
    auto* grid = static_cast<QGridLayout*>(m_cards->layout());
    QWidget* column = m_cards->parentWidget();
    const QMargins margins = column->layout()->contentsMargins();
    const int available = column->width() - margins.left() - margins.right();
    // A column without usable width counts as wide, the same as the initial value of `m_wide`.
    const bool wide = available <= 0 || available >= kSideBySideWidth;
    // Skips resizes that do not cross the threshold. The count is needed for the first call:
    // `m_wide` starts as true, so a wide first layout would otherwise look finished while the grid
    // holds no cards.
    if (wide == m_wide && grid->count() == 2)
        return;
    m_wide = wide;
    grid->removeWidget(m_joinCard);
    grid->removeWidget(m_createCard);
    grid->addWidget(m_joinCard, 0, 0);
    // The second card moves from row 0, column 1 to row 1, column 0 when stacked. The stretch of
    // column 1 then returns to 0, so the unused column claims no share of the width.
    grid->addWidget(m_createCard, wide ? 0 : 1, wide ? 1 : 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, wide ? 1 : 0);
}

bool OnboardingScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The column is watched, not the screen, because its width is limited and can differ from the
    // window's. The event is passed on afterwards, so the column still handles its own resize.
    if (event->type() == QEvent::Resize && m_cards && watched == m_cards->parentWidget())
        arrangeCards();
    return QWidget::eventFilter(watched, event);
}

// Brings the page in line with the gate's state and message. It only reads the gate, so it can be
// repeated at any time, as `retranslate()` does.
void OnboardingScreen::showState()
{
    const std::optional<QString>& message = m_gate->errorMessage();
    switch (m_gate->state()) {
    case CompanyAccessGate::State::checking:
        m_stack->setCurrentIndex(0);
        break;
    case CompanyAccessGate::State::failed:
        // Without a message the title's text is repeated, so the title must have been set before.
        m_failedMessage->setText(message.value_or(m_failedTitle->text()));
        m_stack->setCurrentIndex(1);
        break;
    case CompanyAccessGate::State::choice:
        m_banner->setText(message.value_or(QString()));
        // An absent message hides the banner; this is how clearing the error at the start of a
        // creation removes the old text.
        m_banner->setVisible(message.has_value());
        m_stack->setCurrentIndex(2);
        break;
    }
}

// Checks nothing about the code and leaves that to the destination. A typed "ab12" leads to
// `/accept-invitation?code=AB12`, and an empty field to the same path without a query.
void OnboardingScreen::openAcceptInvitation()
{
    const QString code = m_code->text().trimmed().toUpper();
    QString location = QStringLiteral("/accept-invitation");
    if (!code.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("code"), code);
        // Full encoding keeps characters such as a space from breaking the location.
        location += u'?' + query.toString(QUrl::FullyEncoded);
    }
    m_ports->navigate(location);
}

// Switches the flag, the number field and the button together, so each way out of `runCreate()`
// that stays on this screen has to call it with false. The number cannot be edited meanwhile, but
// the manual fields stay editable.
void OnboardingScreen::setCreating(bool creating)
{
    m_creating = creating;
    m_vat->setEnabled(!creating);
    m_create->setBusy(creating, AppStrings::of(this)(kVerifying));
}

void OnboardingScreen::validateAndCreateCompany()
{
    // The button and the Enter key both lead here, and this check drops a second request while one
    // is running.
    if (m_creating)
        return;
    // The first two characters are taken as the country, so at least one more is needed: "BG" is
    // refused here, "BG1" goes on to the real check.
    if (normalizeVatInput(m_vat->text()).size() < 3) {
        m_gate->setErrorMessage(AppStrings::of(this)(kEnterVat));
        return;
    }
    // Set before the task starts, so that no further press can get past the check above.
    setCreating(true);
    m_gate->setErrorMessage(std::nullopt);
    startOwnedTask(m_guard.ticket(), QStringLiteral("createCompanyFromVat"), [this] { return runCreate(); });
}

// Takes the number through check, creation, account refresh and profile storage, in that order.
// Successful and incomplete runs return from inside the try block; only failures reach the code
// after it.
QCoro::Task<void> OnboardingScreen::runCreate()
{
    // The ticket is tested after each wait, before any widget or port is used again, because the
    // screen may be gone by then. A new `co_await` needs the same test after it.
    const auto ticket = m_guard.ticket();
    const QString vat = normalizeVatInput(m_vat->text());
    const AppStrings& strings = AppStrings::of(this);
    std::optional<QString> failure;
    try {
        // Named, not temporaries of the co_await expression: g++ 12 may destroy those twice.
        const QString country = vat.left(2);
        // "BG123456789" is sent as country "BG" and number "123456789"; the creation below gets
        // the undivided form.
        const QString number = vat.mid(2);
        const VatCheckResult result = co_await m_ports->checkVat(country, number);
        if (!ticket)
            co_return;
        // Thrown rather than handled here, so that an invalid number gets the same prefix and the
        // same clean-up as a failed check.
        if (!result.valid)
            throw VatCheckException(TextPair{"The provided VAT number is not valid", "Въведеният ДДС номер не е валиден"});
        // The name from VIES takes precedence over the typed one, which only fills a gap. The
        // typed text is read after the wait, so edits made during the check still count.
        QString name = result.companyName.value_or(QString()).trimmed();
        if (name.isEmpty())
            name = m_companyName->text().trimmed();
        std::optional<QString> address;
        // The street decides: when it is blank, the other address parts of the answer are ignored
        // and the typed address is used, if there is one.
        if (!result.street.value_or(QString()).trimmed().isEmpty())
            address = formatViesAddress(result);
        else if (!m_address->text().trimmed().isEmpty())
            address = m_address->text().trimmed();
        // An incomplete answer is no failure but a request for input. If VIES gives a name and no
        // street, the fields appear with the name filled in and the address empty. The next press
        // checks the number again, and this time the typed address closes the gap. The test for an
        // empty address covers a formatted one that came out blank.
        if (name.isEmpty() || !address || address->isEmpty()) {
            m_showManualFields = true;
            m_companyName->setText(name);
            m_address->setText(address.value_or(QString()));
            m_manualFields->setVisible(true);
            setCreating(false);
            m_gate->setErrorMessage(strings(commonTexts::partial));
            co_return;
        }
        const QString companyId = co_await m_ports->createCompanyFromVat(*address, name, vat);
        if (!ticket)
            co_return;
        // Needs the new company's id, so it cannot come before the creation, and it is not waited
        // for.
        m_ports->recordVatEvidence(result, companyId);
        // Has to come before the profile is stored, which requires the account to be open already.
        co_await m_ports->refreshAccount();
        if (!ticket)
            co_return;
        try {
            // A failure here is swallowed on purpose: the company exists by now, and an error
            // message would invite the user to create it again.
            co_await m_ports->storeCompanyProfile(result, vat, name, *address);
        } catch (...) {
        }
        if (!ticket)
            co_return;
        // The button stays busy while the screen leaves.
        m_ports->navigate(QStringLiteral("/dashboard"));
        co_return;
    } catch (const VatServiceBusyException&) {
        // A busy service gets its own text without the validation prefix, since it says nothing
        // about the number.
        failure = strings(commonTexts::busy);
    } catch (const VatCheckException& error) {
        failure = strings(commonTexts::errorValidatingVatNumber) + error.message(strings.language());
    } catch (...) {
        failure = strings(kCreateFailed);
    }
    if (!ticket)
        co_return;
    // Must come before the focus call at the end, because a disabled field cannot take the focus.
    setCreating(false);
    m_gate->setErrorMessage(failure);
    // The field, disabled while the number was checked, gave its focus away (to Sign Out, the
    // next control): the number is what the user corrects next.
    m_vat->setFocus(Qt::OtherFocusReason);
}

void OnboardingScreen::changeEvent(QEvent* event)
{
    // Texts are set in code, so a language change while the screen is open has to set them again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void OnboardingScreen::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    m_frame->setTitle(s(kOnboardingTitle));
    m_signOut->setText(s(commonTexts::signOut));
    m_checkingTitle->setText(s(kChecking));
    m_checkingNote->setText(s(kCheckingNote));
    m_failedTitle->setText(s(kFailedTitle));
    m_tryAgain->setText(s(commonTexts::tryAgain));
    m_heading->setText(s(kOnboardingHeading));
    m_intro->setText(s(kIntro));
    m_joinCard->setTexts(s(kJoinTitle), s(kJoinSubtitle));
    m_createCard->setTexts(s(kCreateTitle), s(kCreateSubtitle));
    m_code->setPlaceholderText(s(teamSharedTexts::codeHint));
    // The field labels are not kept as members but found by the names that `fieldLabel()` gave
    // them. If a field is renamed without its line here, the label silently stays blank.
    if (auto* label = findChild<QLabel*>(QStringLiteral("onboardingInviteCodeLabel")))
        label->setText(s(teamSharedTexts::invitationCode));
    if (auto* label = findChild<QLabel*>(QStringLiteral("onboardingVatLabel")))
        label->setText(s(kVatLabel));
    if (auto* label = findChild<QLabel*>(QStringLiteral("onboardingCompanyNameLabel")))
        label->setText(s(commonTexts::companyName));
    if (auto* label = findChild<QLabel*>(QStringLiteral("onboardingAddressLabel")))
        label->setText(s(commonTexts::address));
    m_vat->setPlaceholderText(s(commonTexts::vatHint));
    m_join->setText(s(kJoin));
    m_viesNote->setText(s(kViesNote));
    m_create->setText(s(kCreate));
    // The muted colour is read from the theme here and shared with the note on the checking page,
    // so both are renewed each time this method runs.
    m_viesNote->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    m_checkingNote->setStyleSheet(m_viesNote->styleSheet());
    // Comes last because the failed page may repeat the title's text, which has just changed
    // language.
    showState();
}

} // namespace quorvane
