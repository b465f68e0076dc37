/*
 * Draws a card that lists tachograph findings and the evidence for exceptions to them, and lets a
 * manager act on both. Three reads (the findings, the one finding a notification opened, the
 * evidence) each store their rows and a load state, then call `rebuild`, which draws the whole
 * body again from those members. Buttons start tasks that end in `review`, which makes one
 * repository call, reads again and shows a message. A realtime channel starts the findings read
 * when a row of the company changes. Code that goes on after a wait first checks that the card, or
 * its dialog, and the account still exist.
 */
#include "tachograph/ui/ComplianceReviewCard.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/ui/TachoLoggedRead.h"
#include "tachograph/ui/TachoPageParts.h"
#include "core/backend/BackendErrorClassification.h"

#include <QComboBox>

#include <atomic>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace complianceReviewTexts {
constexpr TextPair title{"Compliance review", "Проверка за съответствие"};
constexpr TextPair subtitle{"Potential findings require human review and documented exceptions",
    "Потенциалните нарушения изискват човешка проверка и документирани изключения"};
constexpr TextPair refresh{"Refresh findings", "Обнови нарушенията"};
constexpr TextPair unavailable{"Compliance review is unavailable until the tachograph database upgrade is applied.",
    "Проверката за съответствие е недостъпна, докато не бъде приложена актуализацията на базата данни за тахографа."};
constexpr TextPair none{"No open or reviewed tachograph findings.", "Няма отворени или прегледани нарушения на тахографа."};
// `%1` is the number of findings left out of the list, not the number of all findings.
constexpr TextPair more{"%1 more finding(s) available in the retained review history.",
    "Още %1 нарушение/я са налични в запазената история на проверките."};
constexpr TextPair evidenceHeading{"Exception evidence", "Доказателства за изключение"};
constexpr TextPair evidenceFailed{"Exception evidence could not be loaded.", "Доказателствата за изключение не могат да бъдат заредени."};
constexpr TextPair evidenceNone{"No documented exceptions.", "Няма документирани изключения."};
constexpr TextPair noReference{"No rule reference", "Няма посочено правило"};
constexpr TextPair markReviewed{"Mark reviewed", "Маркирай като прегледано"};
constexpr TextPair documentException{"Document exception", "Документирай изключение"};
constexpr TextPair accept{"Accept evidence", "Приеми доказателствата"};
constexpr TextPair reviewed{"Reviewed", "Прегледано"};
constexpr TextPair potential{"Potential", "Потенциално"};
constexpr TextPair confirmed{"Confirmed", "Потвърдено"};
constexpr TextPair dismissed{"Dismissed", "Отхвърлено"};
constexpr TextPair markedReviewed{"Tachograph finding marked reviewed.", "Нарушението на тахографа е маркирано като прегледано."};
// The failure text is joined directly to this one, so the colon and the space at its end are part
// of the message. The same holds for the other two "Could not" texts.
constexpr TextPair reviewFailed{"Could not review finding: ", "Нарушението не може да бъде прегледано: "};
constexpr TextPair evidenceSaved{"Exception evidence saved for review.", "Доказателствата за изключение са запазени за преглед."};
constexpr TextPair saveFailed{"Could not save exception: ", "Изключението не може да бъде запазено: "};
constexpr TextPair accepted{"Exception evidence accepted.", "Доказателствата за изключение са приети."};
constexpr TextPair rejected{"Evidence rejected.", "Доказателствата са отхвърлени."};
constexpr TextPair evidenceReviewFailed{"Could not review evidence: ", "Доказателствата не могат да бъдат прегледани: "};
// Both places take text that is already formatted, the measured value first and the limit second.
// A translation may change their order but must keep both.
constexpr TextPair recorded{"Recorded value %1 exceeds %2.", "Отчетената стойност %1 надхвърля %2."};
// The dialog.
constexpr TextPair dialogTitle{"Document tachograph exception", "Документиране на изключение от тахографа"};
constexpr TextPair dialogText{"This creates pending evidence for the finding period. A reviewer must still validate it.",
    "Това създава чакащи доказателства за периода на нарушението. Те трябва да бъдат потвърдени от проверяващ."};
constexpr TextPair typeLabel{"Exception type", "Тип изключение"};
constexpr TextPair noteLabel{"Evidence note", "Бележка към доказателствата"};
constexpr TextPair noteHint{"Explain the facts and supporting evidence", "Опишете фактите и подкрепящите доказателства"};
constexpr TextPair saveEvidence{"Save evidence", "Запази доказателствата"};
} // namespace complianceReviewTexts

namespace {

// One choice of the dialog: the code that is saved and the label that is shown for it.
struct ExceptionType {
    // This goes to the repository as the exception type and comes back in the evidence rows, where
    // the heading is made from it. Changing a value here therefore changes what is saved, not only
    // what is shown.
    const char* value;
    TextPair label;
};
// The combo box lists these in this order, and the first one is selected when the dialog opens.
constexpr ExceptionType kExceptionTypes[] = {
    {"operational_derogation", {"Operational derogation", "Оперативна дерогация"}},
    {"ferry_train_interruption", {"Ferry/train interruption", "Прекъсване при ферибот/влак"}},
    {"emergency_article_12", {"Emergency / Article 12", "Извънреден случай / член 12"}},
    {"manual_record_correction", {"Manual record correction", "Ръчна корекция на запис"}},
    {"other", {"Other documented reason", "Друга документирана причина"}},
};

// How an explanation is made: a fixed text, the recorded value against its limit, or a count.
enum class Explained { text, recorded, days };

// The texts for one rule code. `how` decides whether `explanation` is a whole sentence, the end of
// one, or not read at all.
struct RuleText {
    // Compared with the finding's code exactly, including case.
    const char* code;
    TextPair title;
    Explained how;
    // For `Explained::days` it starts with a space, because the number is put directly before it.
    // For `Explained::recorded` it stays empty, and the shared "Recorded value" sentence is used.
    TextPair explanation; // the text, or what follows the count
};
// A finding whose code has no entry here still gets a row, with the general title and explanation
// below. A new rule needs one entry and no other change in this file, as long as one of the three
// kinds of explanation fits it.
constexpr RuleText kRuleTexts[] = {
    {"EU561_DAILY_DRIVING_10H", {"Daily driving exceeded 10 hours", "Дневното шофиране надхвърля 10 часа"}, Explained::text,
        {"Recorded daily driving is above the absolute extended limit.",
            "Отчетеното дневно шофиране надхвърля абсолютния удължен лимит."}},
    {"EU561_DAILY_EXTENSION_COUNT", {"Too many extended driving days", "Твърде много удължени дни на шофиране"},
        Explained::days,
        {" days exceeded 9 hours in one week; only two are allowed.",
            " дни надхвърлят 9 часа в една седмица; разрешени са само два."}},
    {"EU561_WEEKLY_DRIVING_56H", {"Weekly driving exceeded 56 hours", "Седмичното шофиране надхвърля 56 часа"},
        Explained::recorded, {}},
    {"EU2002_15_WEEKLY_WORK_60H", {"Weekly working time exceeded 60 hours", "Седмичното работно време надхвърля 60 часа"},
        Explained::recorded, {}},
    {"EU561_FORTNIGHT_DRIVING_90H", {"Fortnight driving exceeded 90 hours", "Шофирането за две седмици надхвърля 90 часа"},
        Explained::recorded, {}},
    {"EU561_CONTINUOUS_DRIVING_4H30", {"Continuous driving exceeded 4h 30m", "Непрекъснатото шофиране надхвърля 4 ч. и 30 мин."},
        Explained::recorded, {}},
    {"EU2002_15_AVERAGE_WEEKLY_WORK_48H",
        {"Average weekly working time exceeded 48 hours", "Средното седмично работно време надхвърля 48 часа"},
        Explained::recorded, {}},
    {"EU2002_15_DAILY_WORK_BREAK", {"Working-time breaks are insufficient", "Почивките в работното време са недостатъчни"},
        Explained::text,
        {"The recorded qualifying breaks do not meet the required working-time limit.",
            "Отчетените подходящи почивки не отговарят на изискването за работното време."}},
    {"EU2002_15_CONTINUOUS_WORK_6H", {"More than six hours worked without a break", "Повече от шест часа работа без почивка"},
        Explained::text,
        {"Driving and other work continued without a qualifying break of at least 15 minutes.",
            "Шофирането и другата работа продължават без подходяща почивка от поне 15 минути."}},
    {"TACHO_DRIVING_WITHOUT_CARD", {"Driving without a card", "Шофиране без карта"}, Explained::text,
        {"The vehicle unit recorded driving with no driver card in the driver slot.",
            "Бордовото устройство е записало шофиране без карта на водача в слота на водача."}},
    {"EU561_DAILY_REST", {"Daily rest was too short", "Дневната почивка е твърде кратка"}, Explained::text,
        {"No daily rest of 11 hours, 3 + 9 hours or a reduced 9 hours was taken within 24 hours of the previous rest "
         "(30 hours when driving as a crew).",
            "В рамките на 24 часа след предходната почивка не е ползвана дневна почивка от 11 часа, 3 + 9 часа или "
            "намалена от 9 часа (30 часа при екипаж)."}},
    {"EU561_REDUCED_DAILY_REST_COUNT", {"Too many reduced daily rests", "Твърде много намалени дневни почивки"},
        Explained::days,
        {" reduced daily rests between two weekly rests; only three are allowed.",
            " намалени дневни почивки между две седмични почивки; разрешени са само три."}},
    {"EU561_WEEKLY_REST", {"Weekly rest was missing or too short", "Седмичната почивка липсва или е твърде кратка"},
        Explained::text,
        {"A weekly rest did not start within six 24-hour periods, or two consecutive weeks lacked two weekly rests "
         "with one of at least 45 hours. Two reduced weekly rests in a row need the international transport derogation.",
            "Седмичната почивка не е започнала до шест 24-часови периода или две поредни седмици нямат две седмични "
            "почивки, едната от поне 45 часа. Две поредни намалени седмични почивки изискват дерогацията за "
            "международен превоз."}},
    {"EU561_WEEKLY_REST_COMPENSATION",
        {"Reduced weekly rest not compensated", "Намалената седмична почивка не е компенсирана"}, Explained::text,
        {"The shortfall of a reduced weekly rest was not taken en bloc with a rest of at least 9 hours by the end of the "
         "third following week.",
            "Недостигът на намалена седмична почивка не е ползван наведнъж с почивка от поне 9 часа до края на третата "
            "следваща седмица."}},
};
constexpr TextPair kOtherTitle{"Tachograph compliance finding", "Нарушение на съответствието на тахографа"};
constexpr TextPair kOtherExplanation{"This compliance finding requires review.", "Това нарушение изисква преглед."};

// Returns a pointer into the constant table, which stays valid for the whole run, or null for an
// unknown code. Both callers turn null into the general texts.
const RuleText* ruleText(const QString& code)
{
    for (const RuleText& rule : kRuleTexts)
        if (code == QLatin1String(rule.code))
            return &rule;
    return nullptr;
}

// Keeps a missing value apart from zero: an unset value gives a dash, while 0 is formatted as a
// duration like any other number.
QString minutesOrDash(const std::optional<qint64>& minutes, Language language)
{
    return minutes ? durationHmText(*minutes, language) : QStringLiteral("—");
}

// Formats the day in UTC, so the same finding shows the same date in every time zone. An instant
// of 20 December 23:30 UTC stays 20 December for a user two hours ahead, where the local date is
// already the 21st.
QString periodDay(Instant instant, Language language)
{
    // The month name follows the language chosen in the app, not the locale of the system.
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(instant.toDateTime().toTimeZone(QTimeZone::utc()), QStringLiteral("dd MMM yyyy"));
}

QWidget* boxed(QWidget* parent, const QString& objectName, const QColor& border)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    // The selector names this one object. `QLabel` is itself a `QFrame`, so a plain `QFrame` rule
    // would also draw a border around the labels inside the box. The name becomes part of the
    // selector and must hold only characters that a style sheet accepts there.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; }").arg(objectName, border.name()));
    return box;
}

// A wrapping label in the muted text colour of `parent`.
void mute(QLabel* label, QWidget* parent)
{
    label->setWordWrap(true);
    // The colour is copied into the label's own palette at this moment. It does not follow a later
    // theme change by itself; the labels in the card's body are made anew by `rebuild` then.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppPalette::of(parent).neutral600);
    label->setPalette(palette);
}

QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    mute(label, parent);
    return label;
}

// Without a message host above the card the text is dropped silently, so nothing may depend on the
// user having seen it.
void showCardMessage(QWidget* card, const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(card))
        host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::floating);
}

} // namespace

QString complianceRuleTitle(const QString& ruleCode, Language language)
{
    const RuleText* rule = ruleText(ruleCode);
    return (rule ? rule->title : kOtherTitle).pick(language);
}

// Chooses between three forms. A `text` rule gives its sentence as it stands, a `days` rule puts a
// count before it, and a `recorded` rule sets the measured value against the limit.
QString complianceRuleExplanation(const TachoComplianceFinding& finding, Language language)
{
    const RuleText* rule = ruleText(finding.ruleCode);
    if (!rule)
        return kOtherExplanation.pick(language);
    switch (rule->how) {
    case Explained::text:
        return rule->explanation.pick(language);
    case Explained::days:
        // For these rules `measuredMinutes` holds a count, not minutes. With 4 and the code
        // `EU561_REDUCED_DAILY_REST_COUNT` the text reads "4 reduced daily rests between two
        // weekly rests; only three are allowed." A missing count reads as 0.
        return QString::number(finding.measuredMinutes.value_or(0)) + rule->explanation.pick(language);
    case Explained::recorded:
        break;
    }
    // Here the values really are minutes. Either may be missing and then shows as a dash, so the
    // sentence is still complete.
    return complianceReviewTexts::recorded.pick(language).arg(minutesOrDash(finding.measuredMinutes, language),
                                                             minutesOrDash(finding.limitMinutes, language));
}

// --- the exception dialog ----------------------------------------------------------------------

DocumentExceptionDialog::DocumentExceptionDialog(QWidget* parent) : QDialog(parent)
{
    using namespace complianceReviewTexts;
    // A dialog made without a parent looks up its texts from itself.
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setObjectName(QStringLiteral("documentExceptionDialog"));
    setWindowTitle(s(dialogTitle));
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);
    QLabel* text = plainTextLabel(s(dialogText), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(plainTextLabel(s(typeLabel), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("exceptionType"));
    // The label is only for display. The code travels as the item's data, and `save` reads it from
    // there, so the saved value does not depend on the language.
    for (const ExceptionType& type : kExceptionTypes)
        m_type->addItem(s(type.label), QString::fromLatin1(type.value));
    layout->addWidget(m_type);
    layout->addWidget(plainTextLabel(s(noteLabel), this));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("exceptionNote"));
    m_note->setPlaceholderText(s(noteHint));
    // The height follows the font, from about three to five lines. With a line spacing of 16
    // pixels the field is between 60 and 92 pixels high.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(line * 3 + 12);
    m_note->setMaximumHeight(line * 5 + 12);
    layout->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(s(commonTexts::cancel), this);
    cancelButton->setObjectName(QStringLiteral("exceptionCancel"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* saveButton = new QPushButton(s(saveEvidence), this);
    saveButton->setObjectName(QStringLiteral("exceptionSave"));
    // Enter saves while the combo box has the focus. Inside the note field it starts a new line,
    // because the text edit takes the key itself.
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &DocumentExceptionDialog::save);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
}

DocumentExceptionDialog::~DocumentExceptionDialog() = default;

// Closes the dialog only with a usable entry. `documentException` reads the entry after the dialog
// has closed, so it must be set before `accept`. Cancelling sets no entry, and that is how the
// caller knows there is nothing to save.
void DocumentExceptionDialog::save()
{
    // A note of only spaces and line breaks becomes empty here. The dialog then stays open and
    // shows no message.
    const QString note = m_note->toPlainText().trimmed();
    if (note.isEmpty())
        return;
    m_entry = ExceptionEvidenceEntry{m_type->currentData().toString(), note};
    accept();
}

// --- the card ----------------------------------------------------------------------------------

ComplianceReviewCard::ComplianceReviewCard(Dependencies deps, QWidget* parent) : QFrame(parent), m_deps(std::move(deps))
{
    using namespace complianceReviewTexts;
    setObjectName(QStringLiteral("complianceReviewCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    const TachoCardHeader header = addTachoCardHeader(this, layout, materialIcon::check,
        QStringLiteral("complianceReviewTitle"), QStringLiteral("complianceRefresh"));
    m_title = header.title;
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = header.subtitle;
    m_subtitle->setWordWrap(true);
    m_refresh = header.refresh;
    // Needs both `m_subtitle` and `m_refresh`, so it can run only after they are taken from the
    // header.
    paintHeader();
    // The button reads only the findings again. The opened finding and the evidence keep what they
    // show.
    connect(header.refresh, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("complianceFindings"), [this] { return loadFindings(); });
    });
    // The rows live in a widget of their own, so `rebuild` can empty it and leave the header, with
    // the refresh button, in place.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // `rebuild` works out anew whether the user may manage findings, so a change of the membership
    // adds or removes the action buttons without another read.
    if (m_deps.account)
        m_subscriptions.push_back(m_deps.account->listen(currentCompanyMemberProvider, [this] { rebuild(); }));
    // Puts the texts on the card before any read has answered. Without an account this is the only
    // drawing the constructor does, and neither a read nor a channel is started.
    rebuild();
    if (m_deps.account) {
        listenToFindings();
        startOwnedTask(this, QStringLiteral("complianceReview"), [this] { return reload(); });
        reloadOnTachoLinkChange(*m_deps.account, this, QStringLiteral("complianceReview"), [this] { return reload(); });
    }
}

ComplianceReviewCard::~ComplianceReviewCard()
{
    // The channel belongs to the client and would stay open after the card. Both pointers are
    // unset when no company was known, and then there is nothing to remove.
    if (m_channel && m_client)
        m_client->realtime().removeChannel(m_channel);
}

// Opens the channel that keeps the findings fresh. It runs once, from the constructor, so the
// company is the one known at that moment.
void ComplianceReviewCard::listenToFindings()
{
    // Shared by all cards, so each channel gets a name of its own. Two cards of company c1 listen
    // on "tacho-findings:c1:1" and "tacho-findings:c1:2", and closing one leaves the other's
    // channel alone.
    static std::atomic<int> channels{0};
    // An unset company and an empty one are treated alike: no channel is opened, and the card is
    // refreshed only by its other reads.
    const QString companyId = m_deps.account->read(profileCompanyIdProvider).value_or(QString());
    if (companyId.isEmpty())
        return;
    // Kept for the destructor, which can then remove the channel without reading the account
    // again.
    m_client = &m_deps.account->read(backendClientProvider);
    m_channel = m_client->realtime().channel(QStringLiteral("tacho-findings:%1:%2").arg(companyId).arg(++channels));
    // The callbacks are held by the channel and can be called after the card is gone, so they hold
    // a guarded pointer and not `this`.
    QPointer<ComplianceReviewCard> self(this);
    // The channel is the backend client's, which outlives the account: a change it delivers once the
    // account ended (a sign-out) reads nothing of it.
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    // Listens for inserts, updates and deletes alike. The row that is delivered is ignored and the
    // whole list is read again, so the order in which changes arrive does not matter. The filter
    // limits the notices to this company's rows.
    m_channel->onPostgresChanges(
        QStringLiteral("*"), QStringLiteral("tacho_compliance_findings"),
        [self, accountAlive](const Json&) {
            if (self && accountAlive)
                startOwnedTask(self.data(), QStringLiteral("complianceFindings"), [self] { return self->loadFindings(); });
        },
        QStringLiteral("company_id=eq.") + companyId);
    // A change made before the channel joined is read at the join.
    m_channel->subscribe([self, accountAlive](RealtimeSubscribeStatus status, const QString&) {
        if (self && accountAlive && status == RealtimeSubscribeStatus::subscribed)
            startOwnedTask(self.data(), QStringLiteral("complianceFindings"), [self] { return self->loadFindings(); });
    });
}

void ComplianceReviewCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintHeader();
    // The rows take their texts and colours when they are made, so a new language or theme shows
    // only once they are built again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QFrame::changeEvent(event);
}

// The header is made once: its muted subtitle and refresh icon take the colours of the theme in
// force, the subtitle through a sheet of its own (a palette set on it is given back on the next
// change of the window's style sheet).
void ComplianceReviewCard::paintHeader()
{
    setStyleSheetIfChanged(m_subtitle, QStringLiteral("color: %1;").arg(AppPalette::of(this).neutral600.name()));
    paintTachoRefreshIcon(m_refresh);
}

// Runs the three reads one after another, and each redraws the card when it answers. A failed read
// is kept as a load state and does not stop the next one. After each wait the card may be gone, so
// `m_deps` must not be touched before the check.
QCoro::Task<void> ComplianceReviewCard::reload()
{
    QPointer<ComplianceReviewCard> self(this);
    // Each read starts from the account; one that ended during the previous read starts none.
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    co_await loadFindings();
    if (!self || !accountAlive)
        co_return;
    co_await loadOpened();
    if (!self || !accountAlive)
        co_return;
    co_await loadEvidence();
}

// Reads the whole list and replaces the one on show. The refresh button, the channel and `reload`
// can all start it, so several reads may be under way at once.
QCoro::Task<void> ComplianceReviewCard::loadFindings()
{
    QPointer<ComplianceReviewCard> self(this);
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    const Instant now = m_deps.account->clock().now();
    // Numbered at the start, not at the answer. If reads 1 and 2 are under way and 2 answers
    // first, `m_findingsShown` becomes 2 and the late answer of 1 is dropped. If 1 answers first
    // it is shown, and 2 replaces it.
    const quint64 generation = ++m_findingsGeneration;
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    // The card shows the upgrade text for every failure; the cause goes to the log.
    auto reading = tachoLoggedRead<QList<TachoComplianceFinding>>(this, accountAlive,
        [&repository, now] { return repository.fetchComplianceFindings(now); },
        QStringLiteral("Tachograph compliance findings could not be loaded:"));
    const std::optional<QList<TachoComplianceFinding>> rows = co_await std::move(reading);
    // Each answer shows until a later-started read answers; an earlier-started one answering late
    // is dropped.
    // The card is drawn from its account: one that ended meanwhile draws nothing.
    if (!self || !accountAlive || generation <= m_findingsShown)
        co_return;
    m_findingsShown = generation;
    // No value means the read failed, while an empty list means there are no findings; the body
    // has a different text for each. The state is not set back to loading when a read starts, so
    // the old rows stay visible until the answer comes.
    m_findingsLoad = rows ? Load::loaded : Load::failed;
    // A failed read also drops the rows of the earlier one.
    m_findings = rows.value_or(QList<TachoComplianceFinding>());
    rebuild();
}

// Switches between the narrow and the wide layout, which changes how many rows are listed and how
// a finding's buttons are arranged. The same value again does nothing, so it can be called on
// every resize without redrawing.
void ComplianceReviewCard::setCompact(bool compact)
{
    if (compact == m_deps.compact)
        return;
    m_deps.compact = compact;
    rebuild();
}

// Reads the single finding a notification points to, apart from the list, so it can be shown even
// when it is not among the listed rows. Without such an id it ends at once.
QCoro::Task<void> ComplianceReviewCard::loadOpened()
{
    if (!m_deps.openedFindingId)
        co_return;
    QPointer<ComplianceReviewCard> self(this);
    const std::optional<QString> companyId = m_deps.account->read(profileCompanyIdProvider);
    BackendClient& client = m_deps.account->read(backendClientProvider);
    const quint64 generation = ++m_openedGeneration;
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    std::optional<TachoComplianceFinding> finding;
    // Keeps a failed read apart from a finding that no longer exists. The first offers a retry,
    // the second only says that it is unavailable.
    bool failed = false;
    // Without a company nothing is asked. The state still becomes loaded with no finding, so the
    // card shows the "unavailable" text and not an endless loading bar.
    if (companyId && !companyId->isEmpty()) {
        try {
            finding = co_await loadComplianceFindingById(client, *companyId, *m_deps.openedFindingId, m_deps.account->clock().now());
        } catch (...) {
            // The exception ends here, so `reload` goes on to the evidence. The cause is only
            // logged; the card shows a general text.
            failed = true;
            qWarning().noquote() << "The notification's tachograph finding could not be loaded:"
                                 << failureText(std::current_exception());
        }
    }
    if (!self || !accountAlive || generation <= m_openedShown)
        co_return;
    // Recorded for failures too, so an older read that answers late cannot replace a newer
    // failure.
    m_openedShown = generation;
    m_openedLoad = failed ? Load::failed : Load::loaded;
    m_opened = finding;
    rebuild();
}

QCoro::Task<void> ComplianceReviewCard::loadEvidence()
{
    QPointer<ComplianceReviewCard> self(this);
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    const Instant now = m_deps.account->clock().now();
    // The evidence has its own pair of counters. With one shared pair, a newer findings read would
    // make a valid evidence answer look outdated.
    const quint64 generation = ++m_evidenceGeneration;
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    auto reading = tachoLoggedRead<QList<TachoExceptionEvidence>>(this, accountAlive,
        [&repository, now] { return repository.fetchExceptionEvidence(now); },
        QStringLiteral("Tachograph exception evidence could not be loaded:"));
    const std::optional<QList<TachoExceptionEvidence>> rows = co_await std::move(reading);
    if (!self || !accountAlive || generation <= m_evidenceShown)
        co_return;
    m_evidenceShown = generation;
    // Follows the findings read: no value is a failure, and an empty list is a successful answer
    // with nothing in it.
    m_evidenceLoad = rows ? Load::loaded : Load::failed;
    m_evidence = rows.value_or(QList<TachoExceptionEvidence>());
    rebuild();
}

// The common path of every action. It waits for the call, shows the failure or reads again, and
// confirms only after the fresh rows are drawn. `action` is taken by value, so what it captured
// stays alive in this coroutine until the call has ended.
QCoro::Task<void> ComplianceReviewCard::review(std::function<QCoro::Task<>()> action, TextPair failed, TextPair done,
                                               bool findingChanged)
{
    QPointer<ComplianceReviewCard> self(this);
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    // The failure is held back and not shown in the handler, so the check of the card and the
    // account below covers both outcomes.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !accountAlive)
        co_return;
    if (failure) {
        // After a failure nothing is read again and the rows stay as they were, with their
        // buttons, so the user can try once more.
        showCardMessage(this, AppStrings::of(this)(failed) + failureText(failure), true);
        co_return;
    }
    // A changed finding needs all three reads, since it may be both in the list and in the
    // highlighted box. A decision on evidence reads only the evidence.
    if (findingChanged)
        co_await reload();
    else
        co_await loadEvidence();
    // The driver hours read the account again.
    if (!self || !accountAlive)
        co_return;
    // Called after the reload and only with a live account, because the listener reads from that
    // account.
    if (findingChanged && m_deps.findingsChanged)
        m_deps.findingsChanged();
    showCardMessage(this, AppStrings::of(this)(done), false);
}

// Takes a copy of the finding, since the row whose button started this may be deleted by a redraw
// while the call is still running.
QCoro::Task<void> ComplianceReviewCard::markReviewed(TachoComplianceFinding finding)
{
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    // Only the id is captured; the rest of the finding is not needed for the call.
    std::function<QCoro::Task<>()> action = [&repository, id = finding.id] { return repository.markFindingReviewed(id); };
    co_await review(std::move(action), complianceReviewTexts::reviewFailed, complianceReviewTexts::markedReviewed, true);
}

QCoro::Task<void> ComplianceReviewCard::documentException(TachoComplianceFinding finding)
{
    // Opened without a loop of its own: the card may be rebuilt or go while the dialog is open,
    // and then the wait ends here (AwaitedGone) with nothing saved.
    // The account may end (a sign-out) while it is open: then nothing is read or saved of it.
    const AsyncGuard::Ticket accountAlive = m_deps.account->lifetimeTicket();
    // A child of the card, so it goes when the card goes.
    auto* dialog = new DocumentExceptionDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Tells after the wait whether the dialog still exists. If the card went and took the dialog
    // with it, this is null and no member may be touched any more.
    QPointer<DocumentExceptionDialog> open(dialog);
    co_await openAndAwait(dialog);
    if (!open || !accountAlive)
        co_return;
    const std::optional<ExceptionEvidenceEntry> entry = dialog->entry();
    // Read after the wait, because the company may have changed while the dialog was open. It only
    // decides whether to save; it is not passed on.
    const std::optional<QString> companyId = m_deps.account->read(profileCompanyIdProvider);
    // A cancelled dialog has no entry. A card that was hidden while the dialog was open saves
    // nothing either, even when an entry was made.
    if (!entry || !companyId || companyId->isEmpty() || !isVisible())
        co_return;
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    // The entry is copied into the action, because the dialog deletes itself after closing and may
    // be gone before the call ends.
    std::function<QCoro::Task<>()> action = [&repository, id = finding.id, entry = *entry] {
        return repository.saveExceptionEvidence(id, entry.exceptionType, entry.note);
    };
    // Counted as a change of the finding, so the findings are read again as well and
    // `findingsChanged` is called.
    co_await review(std::move(action), complianceReviewTexts::saveFailed, complianceReviewTexts::evidenceSaved, true);
}

// Accepts or rejects one piece of evidence. The two differ in the flag passed on and in the
// message shown on success.
QCoro::Task<void> ComplianceReviewCard::reviewEvidence(QString evidenceId, bool isAccepted)
{
    using namespace complianceReviewTexts;
    TachoRepository& repository = m_deps.account->read(tachoRepositoryProvider);
    TextPair done = rejected;
    if (isAccepted)
        done = accepted;
    std::function<QCoro::Task<>()> action = [&repository, evidenceId, isAccepted] {
        return repository.reviewExceptionEvidence(evidenceId, isAccepted);
    };
    // The last argument is false: only the evidence is read again, and `findingsChanged` is not
    // called.
    co_await review(std::move(action), evidenceReviewFailed, done, false);
}

// Builds one finding's box, both for the list and for the highlighted finding of a notification.
// The row reads only the copy it is given and does not update itself; a change shows after the
// next `rebuild`.
QWidget* ComplianceReviewCard::findingRow(const TachoComplianceFinding& finding, bool canManage, QWidget* parent)
{
    using namespace complianceReviewTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    QWidget* box = boxed(parent, QStringLiteral("complianceFinding"), palette.neutral300);
    box->setProperty("findingId", finding.id);
    auto* layout = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    // Only "critical" gets the strong colour. An unknown severity falls back to the warning
    // colour.
    const QColor tone = finding.severity == u"critical" ? palette.statusOverdue : palette.warning;
    QLabel* icon = plainTextLabel(QString(), box);
    icon->setPixmap(materialIconOf(materialIcon::warning, tone, 20).pixmap(20, 20));
    top->addWidget(icon, 0, Qt::AlignTop);
    QLabel* heading = plainTextLabel(finding.subjectName + QStringLiteral(" • ") + complianceRuleTitle(finding.ruleCode, s.language()),
                                     QStringLiteral("complianceFindingTitle"), box);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    top->addWidget(heading, 1);
    // The status badge.
    QString badgeText;
    // The default for every badge except a reviewed one, so "confirmed" and "dismissed" differ
    // from "potential" in the text only.
    QColor badgeColor = palette.warning;
    const QString assessment = finding.assessment.toLower();
    // The status comes before the assessment: a reviewed finding that was assessed as confirmed
    // shows "Reviewed". The status is compared as stored, while the assessment is compared in
    // lower case.
    if (finding.status == u"reviewed") {
        badgeText = s(reviewed);
        badgeColor = palette.success;
    } else if (assessment == u"potential") {
        badgeText = s(potential);
    } else if (assessment == u"confirmed") {
        badgeText = s(confirmed);
    } else if (assessment == u"dismissed") {
        badgeText = s(dismissed);
    } else {
        // An assessment without a text of its own is shown as stored, in capitals and
        // untranslated, so that it does not vanish from the card.
        badgeText = finding.assessment.toUpper();
    }
    QLabel* badge = plainTextLabel(badgeText, QStringLiteral("complianceFindingStatus"), box);
    QColor tint = badgeColor;
    tint.setAlphaF(0.12);
    // The background is the badge's own colour at an alpha of 31 out of 255, about 12 percent, so
    // text and background match in every theme.
    badge->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 31); border-radius: 6px; padding: 2px 8px;")
                             .arg(badgeColor.name())
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue()));
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);
    QLabel* explanation = plainTextLabel(complianceRuleExplanation(finding, s.language()),
                                         QStringLiteral("complianceFindingExplanation"), box);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(muted(finding.ruleCode + QStringLiteral(" • ") + periodDay(finding.periodStart, s.language())
                                + QStringLiteral("–") + periodDay(finding.periodEnd, s.language()),
        box));
    // Both conditions are needed: other users see the row without buttons, and so does a manager
    // once the finding is no longer open.
    if (canManage && finding.status == u"open") {
        // Side by side the two Bulgarian labels are wider than a narrow page: there they stack.
        auto* buttons = new QBoxLayout(m_deps.compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // The namespace must be written out here and for `documentException` below. The class has
        // methods of the same names, and inside a method those are found before the texts.
        auto* review = new QPushButton(materialIconOf(materialIcon::check, palette.accent, 18), s(complianceReviewTexts::markReviewed), box);
        review->setObjectName(QStringLiteral("markFindingReviewed"));
        // The finding is captured by value and the task is given the card, not the button, because
        // `rebuild` deletes the button while the action may still be running.
        connect(review, &QPushButton::clicked, this, [this, finding] {
            startOwnedTask(this, QStringLiteral("complianceReviewAction"), [this, finding] { return markReviewed(finding); });
        });
        auto* document = new QPushButton(materialIconOf(materialIcon::note, palette.accent, 18), s(complianceReviewTexts::documentException), box);
        document->setObjectName(QStringLiteral("documentFindingException"));
        connect(document, &QPushButton::clicked, this, [this, finding] {
            startOwnedTask(this, QStringLiteral("complianceReviewAction"), [this, finding] { return documentException(finding); });
        });
        buttons->addWidget(review, 0, Qt::AlignLeft);
        buttons->addWidget(document, 0, Qt::AlignLeft);
        // Side by side, the stretch keeps the buttons together on the left. In the stacked layout
        // it would only add empty height.
        if (!m_deps.compact)
            buttons->addStretch(1);
        layout->addLayout(buttons);
    }
    return box;
}

// Builds one evidence box in the same way as a finding's, but with its own states: only pending
// evidence has buttons.
QWidget* ComplianceReviewCard::evidenceRow(const TachoExceptionEvidence& evidence, bool canManage, QWidget* parent)
{
    using namespace complianceReviewTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    QWidget* box = boxed(parent, QStringLiteral("exceptionEvidence"), palette.neutral300);
    box->setProperty("evidenceId", evidence.id);
    auto* layout = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    // Made from the stored code and not from the dialog's labels: "ferry_train_interruption"
    // becomes "ferry train interruption" in both languages. A type that is not in the table is
    // therefore still readable.
    QString type = evidence.exceptionType;
    type.replace(u'_', u' ');
    QLabel* heading = plainTextLabel(evidence.subjectName + QStringLiteral(" • ") + type, QStringLiteral("exceptionEvidenceTitle"), box);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    top->addWidget(heading, 1);
    // Stays in force for pending evidence and for any status not known here.
    QColor statusColor = palette.warning;
    if (evidence.status == u"accepted")
        statusColor = palette.success;
    else if (evidence.status == u"rejected")
        statusColor = palette.statusOverdue;
    QLabel* status = plainTextLabel(evidence.status.toUpper(), QStringLiteral("exceptionEvidenceStatus"), box);
    status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor.name()));
    top->addWidget(status, 0, Qt::AlignTop);
    layout->addLayout(top);
    QLabel* note = plainTextLabel(evidence.note, QStringLiteral("exceptionEvidenceNote"), box);
    note->setWordWrap(true);
    layout->addWidget(note);
    // The regulation reference is optional; a text takes its place so that the line does not begin
    // with the separator.
    layout->addWidget(muted(evidence.regulationReference.value_or(s(noReference)) + QStringLiteral(" • ")
                                + periodDay(evidence.validFrom, s.language()) + QStringLiteral("–")
                                + periodDay(evidence.validTo, s.language()),
        box));
    // Once the evidence is accepted or rejected, the read that follows brings a row without
    // buttons, so the decision cannot be made twice from the fresh row.
    if (canManage && evidence.status == u"pending") {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* rejectButton = new QPushButton(s(commonTexts::reject), box);
        rejectButton->setObjectName(QStringLiteral("rejectEvidence"));
        rejectButton->setFlat(true);
        // Only the id is kept, so the button does not depend on the evidence list, which the next
        // read replaces.
        connect(rejectButton, &QPushButton::clicked, this, [this, id = evidence.id] {
            startOwnedTask(this, QStringLiteral("complianceEvidenceAction"), [this, id] { return reviewEvidence(id, false); });
        });
        auto* acceptButton = new QPushButton(s(accept), box);
        acceptButton->setObjectName(QStringLiteral("acceptEvidence"));
        acceptButton->setDefault(true);
        connect(acceptButton, &QPushButton::clicked, this, [this, id = evidence.id] {
            startOwnedTask(this, QStringLiteral("complianceEvidenceAction"), [this, id] { return reviewEvidence(id, true); });
        });
        buttons->addWidget(rejectButton);
        buttons->addWidget(acceptButton);
        layout->addLayout(buttons);
    }
    return box;
}

// Draws the body anew from the stored rows and load states. It starts no read, so it can be called
// at any time, also before the first answer. The three sections depend on separate states: one may
// show an error while the others show rows.
void ComplianceReviewCard::rebuild()
{
    using namespace complianceReviewTexts;
    const AppStrings& s = AppStrings::of(this);
    // The header is not made again, so its texts are set here to follow a change of language.
    m_title->setText(s(title));
    m_subtitle->setText(s(subtitle));
    if (auto* refreshButton = findChild<QToolButton*>(QStringLiteral("complianceRefresh")))
        refreshButton->setToolTip(s(refresh));
    // Every widget of the old body goes, so no pointer to a row may be kept from one drawing to
    // the next.
    clearLayoutNow(m_bodyLayout);
    // Without an account nobody counts as a manager, and the rows get no buttons.
    const bool canManage = m_deps.account && isTachoManager(*m_deps.account);
    const AppPalette& palette = AppPalette::of(this);

    // The finding a notification opened.
    if (m_deps.openedFindingId) {
        if (m_openedLoad == Load::loading) {
            m_bodyLayout->addWidget(tachoLoadingBar(m_body));
        } else if (m_openedLoad == Load::failed) {
            auto* line = new QHBoxLayout;
            line->addWidget(plainTextLabel(s(sharedTexts::notificationOpenFailed), QStringLiteral("complianceOpenedFailed"), m_body), 1);
            auto* retry = new QToolButton(m_body);
            retry->setObjectName(QStringLiteral("complianceOpenedRetry"));
            retry->setIcon(materialIconOf(materialIcon::refresh, palette.neutral700, 20));
            // Repeats this one read; the list and the evidence are not read again.
            connect(retry, &QToolButton::clicked, this, [this] {
                startOwnedTask(this, QStringLiteral("complianceOpened"), [this] { return loadOpened(); });
            });
            line->addWidget(retry);
            m_bodyLayout->addLayout(line);
        } else if (!m_opened) {
            QLabel* gone = plainTextLabel(s(sharedTexts::notificationUnavailable), QStringLiteral("complianceOpenedGone"), m_body);
            gone->setWordWrap(true);
            m_bodyLayout->addWidget(gone);
        } else {
            QWidget* highlight = boxed(m_body, QStringLiteral("notification-finding-") + m_opened->id, palette.accent);
            // Works on the text that `boxed` wrote and depends on the "1px" in it. If the width
            // there changes, this replacement finds nothing and the highlighted box gets no
            // thicker border.
            highlight->setStyleSheet(highlight->styleSheet().replace(QStringLiteral("1px"), QStringLiteral("2px")));
            auto* inner = new QVBoxLayout(highlight);
            inner->addWidget(findingRow(*m_opened, canManage, highlight));
            m_bodyLayout->addWidget(highlight);
        }
    }

    // The findings.
    if (m_findingsLoad == Load::loading) {
        m_bodyLayout->addWidget(tachoLoadingBar(m_body));
    } else if (m_findingsLoad == Load::failed) {
        QLabel* failed = plainTextLabel(s(unavailable), QStringLiteral("complianceUnavailable"), m_body);
        failed->setWordWrap(true);
        m_bodyLayout->addWidget(failed);
    } else {
        // The finding shown in the highlighted box is left out here, so it does not appear twice.
        QList<TachoComplianceFinding> listed;
        for (const TachoComplianceFinding& finding : m_findings)
            if (!m_opened || finding.id != m_opened->id)
                listed.append(finding);
        // With 12 findings, one of them highlighted, 11 remain. The wide layout shows 10 and the
        // line below says 1 more; the compact one shows 5 and says 6 more.
        const qsizetype shown = qMin<qsizetype>(listed.size(), m_deps.compact ? 5 : 10);
        if (listed.isEmpty())
            m_bodyLayout->addWidget(plainTextLabel(s(none), QStringLiteral("complianceNone"), m_body));
        for (qsizetype i = 0; i < shown; ++i)
            m_bodyLayout->addWidget(findingRow(listed[i], canManage, m_body));
        // The rest is counted from the filtered list, so the highlighted finding is not reported
        // as hidden.
        if (listed.size() > shown) {
            QLabel* moreLine = muted(s(more).arg(listed.size() - shown), m_body);
            moreLine->setObjectName(QStringLiteral("complianceMore"));
            m_bodyLayout->addWidget(moreLine);
        }
    }

    // The evidence.
    m_bodyLayout->addWidget(horizontalRule(m_body));
    // This section is drawn whatever became of the findings, so the evidence stays usable when
    // their read has failed.
    QLabel* heading = plainTextLabel(s(evidenceHeading), QStringLiteral("exceptionEvidenceHeading"), m_body);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_bodyLayout->addWidget(heading);
    if (m_evidenceLoad == Load::loading) {
        m_bodyLayout->addWidget(tachoLoadingBar(m_body));
    } else if (m_evidenceLoad == Load::failed) {
        m_bodyLayout->addWidget(plainTextLabel(s(evidenceFailed), QStringLiteral("exceptionEvidenceFailed"), m_body));
    } else if (m_evidence.isEmpty()) {
        m_bodyLayout->addWidget(plainTextLabel(s(evidenceNone), QStringLiteral("exceptionEvidenceNone"), m_body));
    } else {
        // At most six rows, or three in the compact layout. Unlike the findings, no line tells how
        // many were left out.
        const qsizetype shown = qMin<qsizetype>(m_evidence.size(), m_deps.compact ? 3 : 6);
        for (qsizetype i = 0; i < shown; ++i)
            m_bodyLayout->addWidget(evidenceRow(m_evidence[i], canManage, m_body));
    }
}

} // namespace quorvane
