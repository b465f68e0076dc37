/*
 * Shows the drivers' remaining hours as a grid of tiles, redrawn from one stored result. reload()
 * reads the list through the account's repository, keeps it with a load state and calls rebuild(),
 * which empties the grid and puts in a loading bar, a message or one tile() per driver. A change
 * of theme, language, role or column count only redraws the stored list, while the refresh button
 * and a tachograph link change read it again. A read can outlast the card or its account, so
 * reload() checks both before it stores anything.
 */
#include "tachograph/ui/DriverHoursCard.h"

#include "core/ui/ScreenState.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoImportLinkPanel.h"
#include "tachograph/ui/TachoLoggedRead.h"
#include "tachograph/ui/TachoPageParts.h"
#include "core/backend/BackendClient.h"
#include "core/enums/EnumSupport.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "tachograph/api/TachoFileModel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachoRepository.h"
#include "core/backend/BackendErrorClassification.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace driverHoursTexts {
constexpr TextPair title{"Driver hours & availability", "Часове и наличност на шофьорите"};
constexpr TextPair subtitle{"Effective DDD/API timeline used by dispatch, ETA and payroll",
    "Ефективна DDD/API времева линия, използвана за диспечиране, ETA и заплати"};
constexpr TextPair refresh{"Refresh driver hours", "Обнови часовете на шофьорите"};
// rebuild() picks this text from the failed load state alone, without looking at what made the
// read fail.
constexpr TextPair unavailable{"Driver hours are unavailable until the tachograph database upgrade is applied.",
    "Часовете на шофьорите не са налични, докато не бъде приложена актуализацията на базата данни за тахографа."};
// Shown when the read succeeded but returned an empty list.
constexpr TextPair none{"No driver timelines yet. Import a DDD file or sync a managed GPS account.",
    "Все още няма времеви линии на шофьори. Импортирайте DDD файл или синхронизирайте управляван GPS акаунт."};
constexpr TextPair breakIn{"Break in", "До почивката"};
constexpr TextPair todayLeft{"Today left", "Остава днес"};
constexpr TextPair noActivity{"No live activity", "Няма текуща активност"};
// The date is appended directly to this text, so both languages have to end with a space.
constexpr TextPair departure{"Earliest legal departure ", "Най-ранно законово потегляне: "};
constexpr TextPair incomplete{"Recent coverage is incomplete", "Последното покритие е непълно"};
// %1 is replaced by the driver's reviewCount in tile().
constexpr TextPair findings{"%1 finding(s) need review", "%1 нарушение/я изискват преглед"};
constexpr TextPair available{"AVAILABLE", "НАЛИЧЕН"};
constexpr TextPair breakSoon{"BREAK SOON", "ПОЧИВКА СКОРО"};
constexpr TextPair breakRequired{"BREAK REQUIRED", "ИЗИСКВА СЕ ПОЧИВКА"};
constexpr TextPair restRequired{"REST REQUIRED", "ИЗИСКВА СЕ ОТДИХ"};
constexpr TextPair checkData{"CHECK DATA", "ПРОВЕРЕТЕ ДАННИТЕ"};
} // namespace driverHoursTexts

namespace {
constexpr int kTileGap = 12;

QColor statusColor(TachoAvailabilityStatus status, const AppPalette& palette)
{
    // With no default label, a compiler that warns about unhandled enumerators can point at a
    // status added later. Two statuses share the overdue colour, so only the badge's words tell
    // them apart, and insufficientData leaves the switch for the neutral colour below.
    switch (status) {
    case TachoAvailabilityStatus::available: return palette.success;
    case TachoAvailabilityStatus::breakDueSoon: return palette.warning;
    case TachoAvailabilityStatus::restRequired:
    case TachoAvailabilityStatus::unavailable: return palette.statusOverdue;
    case TachoAvailabilityStatus::insufficientData: break;
    }
    return palette.neutral600;
}

// The words do not follow the enumerator names: restRequired reads "BREAK REQUIRED" and
// unavailable reads "REST REQUIRED". Go by this mapping, not by the names, when changing a badge
// or tracing one back to its status.
TextPair statusText(TachoAvailabilityStatus status)
{
    using namespace driverHoursTexts;
    switch (status) {
    case TachoAvailabilityStatus::available: return available;
    case TachoAvailabilityStatus::breakDueSoon: return breakSoon;
    case TachoAvailabilityStatus::restRequired: return breakRequired;
    case TachoAvailabilityStatus::unavailable: return restRequired;
    case TachoAvailabilityStatus::insufficientData: break;
    }
    return checkData;
}
} // namespace

int driverHoursColumns(int width)
{
    // The widest limit has to be tested first, since a width of 1200 or more would pass the 640
    // test as well. For example 1199 fails here, passes the next test and gives 2, while 639 fails
    // both and gives 1.
    if (width >= 1200)
        return 3;
    if (width >= 640)
        return 2;
    return 1;
}

DriverHoursCard::DriverHoursCard(ProviderContainer* account, QWidget* parent) : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("driverHoursCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    const TachoCardHeader header = addTachoCardHeader(this, layout, materialIcon::timer, QStringLiteral("driverHoursTitle"),
        QStringLiteral("driverHoursRefresh"));
    m_title = header.title;
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = header.subtitle;
    m_refresh = header.refresh;
    connect(header.refresh, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("driverHours"), [this] { return reload(); });
    });
    m_body = new QWidget(this);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kTileGap);
    layout->addWidget(m_body);
    // Fills in the header's texts and shows the loading bar, since m_load starts as loading. It
    // needs m_title, m_subtitle, m_body and m_grid, so it has to stay below their creation.
    rebuild();
    // Without an account no read is started here, and the card is left on its loading bar.
    if (m_account)
        startOwnedTask(this, QStringLiteral("driverHours"), [this] { return reload(); });
    if (m_account) {
        // Linking a subject elsewhere on the page can change what the tiles show, so the hours are
        // read again instead of only redrawn.
        reloadOnTachoLinkChange(*m_account, this, QStringLiteral("driverHours"), [this] { return reload(); });
        // The tiles' link controls follow the user's role; the card holds the subscription.
        m_account->listen(currentCompanyMemberProvider, [this] { rebuild(); }).release()->setParent(this);
    }
}

DriverHoursCard::~DriverHoursCard() = default;

void DriverHoursCard::changeEvent(QEvent* event)
{
    // The header is made once: its refresh icon takes the new theme's colour.
    if (event->type() == QEvent::PaletteChange)
        paintTachoRefreshIcon(m_refresh);
    // Tiles get their texts and colours written into labels and style sheets when they are built,
    // so a new language or theme reaches them only by building them again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QFrame::changeEvent(event);
}

void DriverHoursCard::resizeEvent(QResizeEvent* event)
{
    // The tiles are rebuilt only when the column count changes; within one count the grid
    // stretches the existing ones. The constructor's rebuild ran before the card was laid out, so
    // its count came from a provisional width and the first real resize corrects it.
    QFrame::resizeEvent(event);
    if (driverHoursColumns(m_body->width()) != m_columns)
        rebuild();
}

QCoro::Task<void> DriverHoursCard::reload()
{
    // Both guards are taken before the wait: the pointer turns null if the card is deleted, and
    // the ticket tells whether the account is still there. Afterwards it would be too late to ask,
    // as m_account is itself a member of a card that may be gone.
    QPointer<DriverHoursCard> self(this);
    const AsyncGuard::Ticket accountAlive = m_account->lifetimeTicket();
    // The time is fixed when the reload starts and copied into the request, so the request does
    // not depend on when the lambda runs.
    const Instant now = m_account->clock().now();
    // A local copy lets the lambda capture the account itself and not reach it through the card.
    ProviderContainer* account = m_account;
    auto reading = tachoLoggedRead<QList<TachoDriverHours>>(this, accountAlive,
        [account, now] { return account->read(tachoRepositoryProvider).fetchDriverHours(now); },
        QStringLiteral("Driver hours could not be loaded:"));
    // The coroutine is suspended here while the event loop runs on, so the card may be deleted in
    // the meantime. No member may be used until the check below has passed.
    const std::optional<QList<TachoDriverHours>> hours = co_await std::move(reading);
    // The card is drawn from its account: one that ended meanwhile draws nothing.
    if (!self || !accountAlive)
        co_return;
    // No value means a failed read, while an empty list is a success, and the two get different
    // messages. The state is not set back to loading when a reload starts, so the old tiles stay
    // on screen until the answer is in.
    m_load = hours ? Load::loaded : Load::failed;
    // A failure empties the list, so hours from an earlier read are not kept behind the message.
    m_hours = hours.value_or(QList<TachoDriverHours>());
    rebuild();
}

QWidget* DriverHoursCard::tile(const TachoDriverHours& hours, QWidget* parent)
{
    using namespace driverHoursTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("driverHoursTile"));
    // Lets a tile be traced to its driver from outside, since the tiles share one object name.
    box->setProperty("subjectId", hours.subjectId);
    box->setStyleSheet(QStringLiteral("QFrame#driverHoursTile { border: 1px solid %1; border-radius: 8px; }").arg(palette.neutral300.name()));
    auto* layout = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    // Trimming serves only the test: a name of spaces alone becomes the unknown driver text, and
    // any other name is shown as stored.
    const QString name = hours.displayName.trimmed().isEmpty() ? s(tachographSharedTexts::unknownDriver) : hours.displayName;
    QLabel* nameLabel = plainTextLabel(name, QStringLiteral("driverHoursName"), box);
    nameLabel->setWordWrap(true);
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    top->addWidget(nameLabel, 1);
    QLabel* badge = plainTextLabel(s(statusText(hours.status)), QStringLiteral("driverHoursStatus"), box);
    badge->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(statusColor(hours.status, palette).name()));
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* figures = new QHBoxLayout;
    // The figures appear in this order from left to right, each with its caption above the value.
    const std::pair<TextPair, qint64> shown[] = {{breakIn, hours.minutesUntilBreak}, {todayLeft, hours.dailyRemainingMinutes},
        {tachographSharedTexts::weekLeft, hours.weeklyRemainingMinutes}};
    for (const auto& [label, minutes] : shown) {
        auto* figure = new QVBoxLayout;
        // The grid sets the tile's width: a caption longer than its share ("Остава за седмицата"
        // beside two others in a column of two) takes a second line instead of widening the page.
        QLabel* caption = plainTextLabel(s(label), QStringLiteral("driverHoursCaption"), box);
        caption->setWordWrap(true);
        figure->addWidget(caption);
        QLabel* value = plainTextLabel(durationHmText(minutes, s.language()), QStringLiteral("driverHoursFigure"), box);
        // Reuses the name label's bold font, so the name and the figures match in size and weight.
        value->setFont(bold);
        figure->addWidget(value);
        figures->addLayout(figure);
    }
    layout->addLayout(figures);
    QString line;
    // A known departure time takes the place of the source and activity, so the tile has one
    // detail line in either case. The time is written in UTC, not in the zone of the user's
    // machine.
    if (hours.availableAt) {
        const QLocale locale(s.isEnglish() ? QLocale::English : QLocale::Bulgarian);
        line = s(departure) + locale.toString(hours.availableAt->toDateTime().toTimeZone(QTimeZone::utc()),
                                              QStringLiteral("dd MMM HH:mm"));
    } else {
        QString activity;
        // Three cases: no activity gives the "no live activity" text, a name the enum knows gives
        // its translated label, and an unknown name is shown untranslated.
        if (!hours.currentActivity)
            activity = s(noActivity);
        else if (const auto type = enumFromName<TachoActivityType>(*hours.currentActivity))
            activity = enumLabel(*type, s.language());
        else
            // A provider's own activity name, as it sent it.
            activity = *hours.currentActivity;
        line = tachoSourceLabelText(hours.sourceLabel, s.language()) + QStringLiteral(" • ") + activity;
    }
    QLabel* detail = plainTextLabel(line, QStringLiteral("driverHoursDetail"), box);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    // One line serves both notices, and findings come first. With reviewCount 2 and incomplete
    // coverage it reads "2 finding(s) need review" in the overdue colour; with reviewCount 0 and
    // incomplete coverage it tells of the coverage in the normal text colour.
    if (!hours.hasCompleteCoverage || hours.reviewCount > 0) {
        QLabel* review = plainTextLabel(hours.reviewCount > 0 ? s(findings).arg(hours.reviewCount) : s(incomplete),
                                        QStringLiteral("driverHoursReview"), box);
        review->setWordWrap(true);
        if (hours.reviewCount > 0)
            review->setStyleSheet(QStringLiteral("color: %1;").arg(palette.statusOverdue.name()));
        layout->addWidget(review);
    }
    // The role is tested while the tile is built, which is why the constructor rebuilds the card
    // when the current member changes.
    if (m_account && isTachoManager(*m_account))
        layout->addWidget(new TachoSubjectLinkControl(*m_account, hours.subjectId, hours.workerId, hours.displayName, box));
    return box;
}

void DriverHoursCard::rebuild()
{
    using namespace driverHoursTexts;
    const AppStrings& s = AppStrings::of(this);
    m_title->setText(s(title));
    m_subtitle->setText(s(subtitle));
    if (auto* refreshButton = findChild<QToolButton*>(QStringLiteral("driverHoursRefresh")))
        refreshButton->setToolTip(s(refresh));
    // The old content has to go before anything is added, because the loading bar, the message and
    // the first tile share cell 0, 0.
    clearLayoutNow(m_grid);
    // Stored for resizeEvent(), which compares later widths with it. It is set before the early
    // returns, so it is up to date in the loading and message states too.
    m_columns = driverHoursColumns(m_body->width());
    if (m_load == Load::loading) {
        m_grid->addWidget(tachoLoadingBar(m_body), 0, 0);
        return;
    }
    if (m_load == Load::failed || m_hours.isEmpty()) {
        QLabel* text = plainTextLabel(s(m_load == Load::failed ? unavailable : none), QStringLiteral("driverHoursMessage"), m_body);
        text->setWordWrap(true);
        m_grid->addWidget(text, 0, 0);
        return;
    }
    // Tiles fill the grid row by row in list order. With 3 columns, index 4 goes to row 4 / 3 = 1
    // and column 4 % 3 = 1.
    for (qsizetype i = 0; i < m_hours.size(); ++i)
        m_grid->addWidget(tile(m_hours[i], m_body), int(i / m_columns), int(i % m_columns));
    // Equal stretch gives the columns equal shares of the spare width, whatever the length of the
    // names in them.
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
}

} // namespace quorvane
