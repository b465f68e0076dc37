/*
 * Shows how complete the company's tachograph data is: a line for each provider account's
 * synchronization, a grid of cards for the discovered drivers and vehicles, and the one run a
 * notification opened, if there is one. Each of the three has its own read, load state and
 * generation counter, so one can fail or be repeated without disturbing the others. A read stores
 * its answer in the members and then redraws; rebuild and rebuildSelectedRun draw from those
 * members alone and can be called at any time after construction. After each await the card and
 * its account are checked before a member is touched.
 */
#include "tachograph/ui/TachoDataHealthCard.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoLoggedRead.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/live/TachoImportsLive.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/format/DateTimeFormat.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "tachograph/api/TachoFileModel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "tachograph/api/TachoImportRecord.h"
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
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace quorvane {

namespace dataHealthTexts {
// In these pairs English comes first and Bulgarian second. They are looked up again on each
// rebuild, which is how a change of language reaches the card.
constexpr TextPair title{"Tachograph data health", "Състояние на данните от тахографа"};
constexpr TextPair subtitle{"Coverage, provider errors, identity links and raw DDD retention",
    "Покритие, грешки на доставчика, свързани самоличности и съхранение на оригиналните DDD файлове"};
constexpr TextPair refresh{"Refresh data health", "Обнови състоянието на данните"};
constexpr TextPair none{"No tachograph identities have been discovered yet.", "Все още не са открити самоличности от тахографа."};
constexpr TextPair connectProvider{
    "Connect a GPS provider and link its vehicles in Fleet. Supported tachograph information will be saved daily.",
    "Свържете GPS доставчик и обвържете превозните средства в Автопарк. Поддържаните данни от тахограф ще се запазват ежедневно."};
constexpr TextPair coverage{"Coverage", "Покритие"};
constexpr TextPair source{"Effective source", "Ефективен източник"};
constexpr TextPair archive{"Raw DDD archive", "Оригинален DDD архив"};
constexpr TextPair notRetained{"Not retained yet", "Все още не е съхранен"};
constexpr TextPair odometer{"Latest odometer", "Последен одометър"};
constexpr TextPair cardAbsent{"Card-absent intervals (14d)", "Интервали без карта (14 дни)"};
constexpr TextPair check{"CHECK", "ПРОВЕРКА"};
constexpr TextPair noData{"NO DATA", "НЯМА ДАННИ"};
constexpr TextPair selectedRun{"Selected synchronization", "Избрана синхронизация"};
} // namespace dataHealthTexts

namespace {

// Spacing between the cards of the grid, in pixels; the smaller value is for the compact form.
constexpr int kCardGap = 12;
constexpr int kCompactGap = 8;

// Picks the badge's text and colour. Stale and failed share one colour, so only the text tells
// them apart.
std::pair<TextPair, QColor> badgeOf(TachoDataHealthStatus status, const AppPalette& palette)
{
    using namespace dataHealthTexts;
    switch (status) {
    case TachoDataHealthStatus::healthy: return {tachographSharedTexts::current, palette.success};
    case TachoDataHealthStatus::attention: return {check, palette.warning};
    case TachoDataHealthStatus::stale: return {tachographSharedTexts::stale, palette.statusOverdue};
    case TachoDataHealthStatus::failed: return {tachographSharedTexts::syncError, palette.statusOverdue};
    // This leaves the switch instead of returning, so a value outside the listed ones also ends at
    // the NO DATA badge. With no default label, a compiler can warn when a new status is not
    // handled here.
    case TachoDataHealthStatus::noData: break;
    }
    return {noData, palette.neutral600};
}

QString dayText(QDate day, const AppStrings& s)
{
    // The locale is chosen from the app's language and not from the system, so month names match
    // the text around them. A language other than English gets Bulgarian.
    return QLocale(s.isEnglish() ? QLocale::English : QLocale::Bulgarian).toString(day, QStringLiteral("dd MMM yyyy"));
}

// A read of the company's rows for the card (tachoLoggedRead): empty without a company, none when
// it failed.
template<typename Row>
QCoro::Task<std::optional<QList<Row>>> readCompanyRows(QPointer<QObject> card, AsyncGuard::Ticket accountAlive,
    QString companyId, std::function<QCoro::Task<QList<Row>>(QString)> fetch, QString what)
{
    // An empty list is an answer, while none means failure. Without a company the card therefore
    // counts as loaded and shows its texts for having nothing, not the unavailable message.
    if (companyId.isEmpty())
        co_return QList<Row>();
    // The fetch and the company id are moved or copied into the closure, so the read does not lean
    // on the caller's variables while it is suspended.
    auto reading = tachoLoggedRead<QList<Row>>(std::move(card), std::move(accountAlive),
        [fetch = std::move(fetch), companyId] { return fetch(companyId); }, std::move(what));
    co_return co_await std::move(reading);
}

} // namespace

// One line of a subject's card: the label takes the spare width and wraps, while the value keeps
// its own width at the right edge.
TachoHealthDetailRow::TachoHealthDetailRow(const QString& label, const QString& value, bool highlighted, QWidget* parent)
    : QWidget(parent)
{
    const AppPalette& palette = AppPalette::of(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    QLabel* name = plainTextLabel(label, QStringLiteral("tachoHealthDetailLabel"), this);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral600.name()));
    name->setWordWrap(true);
    row->addWidget(name, 1);
    QLabel* shown = plainTextLabel(value, QStringLiteral("tachoHealthDetailValue"), this);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg((highlighted ? palette.statusOverdue : palette.neutral900).name()));
    // The flag is also kept as a property, so the state can be read from the widget without
    // parsing its style sheet.
    shown->setProperty("highlighted", highlighted);
    row->addWidget(shown);
}

// Draws one driver or vehicle from a single health record. Nothing is kept for later:
// TachoDataHealthCard::rebuild makes new cards when anything changes.
TachoSubjectHealthCard::TachoSubjectHealthCard(const TachoSubjectHealth& health, QWidget* parent) : QFrame(parent)
{
    using namespace dataHealthTexts;
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& palette = AppPalette::of(parent);
    setObjectName(QStringLiteral("tachoSubjectHealthCard"));
    setProperty("subjectId", health.subjectId);
    // The rule names the object because the labels inside are QFrames too and would otherwise each
    // get the border.
    setStyleSheet(QStringLiteral("QFrame#tachoSubjectHealthCard { border: 1px solid %1; border-radius: 8px; }").arg(palette.neutral300.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel* icon = plainTextLabel(QString(), this);
    icon->setPixmap(materialIconOf(health.isVehicle() ? materialIcon::localShipping : materialIcon::personOutline, palette.accent, 20).pixmap(20, 20));
    top->addWidget(icon, 0, Qt::AlignTop);
    // A vehicle's name is shown as it stands. A driver's goes through tachoDisplayNameOr, with the
    // unknown-driver text as its fallback.
    const QString name = health.isVehicle() ? health.name : tachoDisplayNameOr(health.name, s(tachographSharedTexts::unknownDriver));
    QLabel* nameLabel = plainTextLabel(name, QStringLiteral("tachoSubjectHealthName"), this);
    nameLabel->setWordWrap(true);
    // Caps the wrapped name at two lines plus two pixels, so a long one cannot stretch the card: a
    // line spacing of 18 gives 38. The rest of the text is cut off.
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 2);
    nameLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    top->addWidget(nameLabel, 1);
    const auto [badgeText, badgeColour] = badgeOf(health.status, palette);
    QLabel* badge = plainTextLabel(s(badgeText), QStringLiteral("tachoSubjectHealthBadge"), this);
    QColor tint = badgeColour;
    tint.setAlphaF(0.12);
    // The tint must be written with HexArgb: the plain name() drops the alpha, and the badge would
    // be filled with the same solid colour as its text.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; font-weight: bold; border-radius: 4px; padding: 2px 6px;")
                             .arg(badgeColour.name(), tint.name(QColor::HexArgb)));
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addSpacing(8);
    QLabel* message = plainTextLabel(tachoCoverageMessage(health, s.language()), QStringLiteral("tachoSubjectHealthMessage"), this);
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral600.name()));
    layout->addWidget(message);
    layout->addSpacing(8);
    layout->addWidget(new TachoHealthDetailRow(s(coverage), health.coverageDate ? dayText(*health.coverageDate, s) : s(commonTexts::none), false, this));
    layout->addWidget(new TachoHealthDetailRow(s(source), tachoSourceLabelText(health.effectiveSource, s.language()), false, this));
    // The archive date is the UTC day of the stored moment, not the local one. A file archived at
    // 00:30 on 2 June at UTC+3 is shown as 1 June.
    layout->addWidget(new TachoHealthDetailRow(
        s(archive), health.rawArchiveDate ? dayText(health.rawArchiveDate->toDateTime().toUTC().date(), s) : s(notRetained), false, this));
    // The test is for a reading being present, so an odometer of 0 still gets its row and a
    // missing one gets none.
    if (health.latestOdometer)
        layout->addWidget(new TachoHealthDetailRow(s(odometer), QString::number(*health.latestOdometer) + s(sharedTexts::km), false, this));
    // The one row that is highlighted. It is limited to vehicles and to more than zero minutes, so
    // its mere presence is a warning.
    if (health.isVehicle() && health.cardAbsentMinutes > 0)
        layout->addWidget(new TachoHealthDetailRow(s(cardAbsent), durationHmText(health.cardAbsentMinutes, s.language()), true, this));
    if (health.lastError) {
        layout->addSpacing(4);
        QLabel* error = plainTextLabel(*health.lastError, QStringLiteral("tachoSubjectHealthError"), this);
        error->setWordWrap(true);
        // The same cap as for the name, here at four lines, because a provider's error text can be
        // of any length.
        error->setMaximumHeight(error->fontMetrics().lineSpacing() * 4 + 2);
        error->setStyleSheet(QStringLiteral("color: %1;").arg(palette.statusOverdue.name()));
        layout->addWidget(error);
    }
    // Cards in one grid row are given the same height; the stretch puts a shorter card's spare
    // height at the bottom instead of between its rows.
    layout->addStretch(1);
}

int tachoHealthColumns(int width)
{
    // The width at which a third column starts is included: 1200 gives 3 and 1199 gives 2. A
    // single column is not decided here but by rebuild, for the compact form.
    return width >= 1200 ? 3 : 2;
}

TachoDataHealthCard::TachoDataHealthCard(ProviderContainer* account, bool compact, QWidget* parent, std::optional<QString> syncRunId)
    : QFrame(parent), m_account(account), m_compact(compact), m_syncRunId(std::move(syncRunId))
{
    setObjectName(QStringLiteral("tachoDataHealthCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    // The header's widgets are made once and kept; rebuild only sets their texts again.
    const TachoCardHeader header = addTachoCardHeader(this, layout, materialIcon::checkCircle,
        QStringLiteral("tachoDataHealthTitle"), QStringLiteral("tachoDataHealthRefresh"));
    m_title = header.title;
    m_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_subtitle = header.subtitle;
    m_refresh = header.refresh;
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("tachoDataHealth"), [this] { return reload(); });
    });
    m_selected = new QWidget(this);
    auto* selected = new QVBoxLayout(m_selected);
    selected->setContentsMargins(0, 8, 0, 0);
    // Without a run id this part stays hidden, and rebuildSelectedRun returns before drawing into
    // it.
    m_selected->setVisible(m_syncRunId.has_value());
    layout->addWidget(m_selected);
    m_syncLines = plainTextLabel(QString(), QStringLiteral("tachoSyncHealth"), this);
    m_syncLines->setWordWrap(true);
    layout->addWidget(m_syncLines);
    m_body = new QWidget(this);
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_body);
    // Must come after the header, sync lines and grid are made, since it writes to all of them. It
    // gives the card its texts before the first read answers.
    rebuild();
    if (m_account)
        startOwnedTask(this, QStringLiteral("tachoDataHealth"), [this] { return reload(); });
    // The opened run is read once; only its retry reads it again.
    if (m_account && m_syncRunId)
        startOwnedTask(this, QStringLiteral("tachoSelectedSyncRun"), [this] { return loadSelectedRun(); });
    if (m_account) {
        // A changed link between an identity and a worker or truck can alter both the subjects and
        // the sync lines, so the full reload runs.
        reloadOnTachoLinkChange(*m_account, this, QStringLiteral("tachoDataHealth"), [this] { return reload(); });
        // The accounts' sync lines follow the tachograph refresh tick; the identities do not.
        connect(&m_account->read(tachoImportsLiveProvider).notifier(), &TachoImportSignals::ticked, this, [this] {
            // This path does not set the load state back to loading, so the old lines stay on
            // screen until the new ones arrive and do not flicker at each tick.
            startOwnedTask(this, QStringLiteral("tachoSyncHealth"), [this] { return loadSyncHealth(); });
        });
    }
}

TachoDataHealthCard::~TachoDataHealthCard() = default;

void TachoDataHealthCard::setCompact(bool compact)
{
    // Returning early when nothing changes spares the page from rebuilding the whole grid each
    // time it passes on its layout.
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

QCoro::Task<void> TachoDataHealthCard::reload()
{
    QPointer<TachoDataHealthCard> self(this);
    // Both states go to loading before the rebuild, so the bar replaces the old cards at once and
    // the sync lines are cleared until their answer comes.
    m_subjectsLoad = Load::loading;
    m_syncLoad = Load::loading;
    rebuild();
    // The two reads go together; each answer is shown as it comes.
    std::vector<QCoro::Task<void>> loads;
    // Each load redraws by itself when it finishes, so a slow or failed one does not hold back the
    // other. Awaiting both only decides when the reload as a whole is over.
    loads.push_back(loadSubjects());
    loads.push_back(loadSyncHealth());
    QCoro::Task<void> loading = awaitEvery(std::move(loads));
    co_await std::move(loading);
}

QCoro::Task<void> TachoDataHealthCard::loadSubjects()
{
    QPointer<TachoDataHealthCard> self(this);
    // Marks this read as the newest. If refresh is pressed twice, the reads hold 1 and 2; when the
    // answer to 1 arrives the counter is at 2, and the answer is dropped, even if it comes last.
    const quint64 generation = ++m_subjectsGeneration;
    const AsyncGuard::Ticket accountAlive = m_account->lifetimeTicket();
    const QString companyId = m_account->read(profileCompanyIdProvider).value_or(QString());
    // The closure below gets the account pointer itself, so it does not reach through the card to
    // find it.
    ProviderContainer* account = m_account;
    auto reading = readCompanyRows<TachoSubjectHealth>(this, accountAlive, companyId,
        [account](QString id) { return account->read(tachoRepositoryProvider).fetchDataHealth(std::move(id)); },
        QStringLiteral("Tachograph data health could not be loaded:"));
    const std::optional<QList<TachoSubjectHealth>> subjects = co_await std::move(reading);
    // The card is drawn from its account: one that ended meanwhile draws nothing.
    if (!self || !accountAlive || generation != m_subjectsGeneration)
        co_return;
    // A failed read also empties the list, so old cards are not shown as current. The load state
    // is what tells a failure from a company with no identities.
    m_subjectsLoad = subjects ? Load::loaded : Load::failed;
    m_subjects = subjects.value_or(QList<TachoSubjectHealth>());
    rebuild();
}

QCoro::Task<void> TachoDataHealthCard::loadSyncHealth()
{
    QPointer<TachoDataHealthCard> self(this);
    // Separate from the subjects' counter: a refresh tick makes older sync reads obsolete but must
    // not discard a subjects read still under way.
    const quint64 generation = ++m_syncGeneration;
    const AsyncGuard::Ticket accountAlive = m_account->lifetimeTicket();
    BackendClient& client = m_account->read(backendClientProvider);
    const QString companyId = m_account->read(profileCompanyIdProvider).value_or(QString());
    auto reading = readCompanyRows<TachoSyncHealthRow>(this, accountAlive, companyId,
        [&client](QString id) { return fetchTachoSyncHealth(client, std::move(id)); },
        QStringLiteral("Tachograph sync health could not be loaded:"));
    const std::optional<QList<TachoSyncHealthRow>> rows = co_await std::move(reading);
    // The order matters: the card pointer is tested first, because reading m_syncGeneration after
    // the card is gone would touch freed memory.
    if (!self || !accountAlive || generation != m_syncGeneration)
        co_return;
    m_syncLoad = rows ? Load::loaded : Load::failed;
    m_syncRows = rows.value_or(QList<TachoSyncHealthRow>());
    rebuild();
}

// Needs m_syncRunId to be set, since it is dereferenced below. The constructor checks it, and the
// retry button is drawn only when a run id exists.
QCoro::Task<void> TachoDataHealthCard::loadSelectedRun()
{
    QPointer<TachoDataHealthCard> self(this);
    const quint64 generation = ++m_selectedGeneration;
    const AsyncGuard::Ticket accountAlive = m_account->lifetimeTicket();
    m_selectedLoad = Load::loading;
    rebuildSelectedRun();
    const QString companyId = m_account->read(profileCompanyIdProvider).value_or(QString());
    std::optional<TachoSyncRunNotice> run;
    bool failed = false;
    // Without a company nothing is asked: the run stays empty and failed stays false, so the card
    // shows the unavailable text without a retry button.
    if (!companyId.isEmpty()) {
        try {
            run = co_await loadSyncRunById(m_account->read(backendClientProvider), companyId, *m_syncRunId);
        } catch (...) {
            // The handler only notes the failure and logs it. Members are left alone here because
            // the card may have gone during the wait; that is checked just below.
            failed = true;
            qWarning().noquote() << "The notification's tachograph sync run could not be loaded:" << failureText(std::current_exception());
        }
    }
    if (!self || !accountAlive || generation != m_selectedGeneration)
        co_return;
    m_selectedLoad = failed ? Load::failed : Load::loaded;
    // Loaded with an empty run is a valid result and means that the run was not found, which is
    // drawn differently from a failed read.
    m_selectedRun = run;
    rebuildSelectedRun();
}

void TachoDataHealthCard::rebuildSelectedRun()
{
    using namespace dataHealthTexts;
    if (!m_syncRunId)
        return;
    QLayout* layout = m_selected->layout();
    // The part is drawn from nothing each time, so the old contents must go first or the loading
    // bar would remain beside the result.
    clearLayoutNow(layout);
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    if (m_selectedLoad == Load::loading) {
        layout->addWidget(tachoLoadingBar(QStringLiteral("tachoSelectedSyncLoading"), m_selected));
        return;
    }
    // Only a failed read offers a retry. A run that was not found gets plain text further down,
    // without the button.
    if (m_selectedLoad == Load::failed) {
        auto* line = new QWidget(m_selected);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* text = plainTextLabel(s(sharedTexts::notificationOpenFailed), QStringLiteral("tachoSelectedSyncFailed"), line);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto* retry = new QToolButton(line);
        retry->setObjectName(QStringLiteral("tachoSelectedSyncRetry"));
        retry->setIcon(materialIconOf(materialIcon::refresh, palette.neutral700, 20));
        connect(retry, &QToolButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("tachoSelectedSyncRun"), [this] { return loadSelectedRun(); });
        });
        row->addWidget(retry);
        layout->addWidget(line);
        return;
    }
    if (!m_selectedRun) {
        QLabel* gone = plainTextLabel(s(sharedTexts::notificationUnavailable), QStringLiteral("tachoSelectedSyncGone"), m_selected);
        gone->setWordWrap(true);
        layout->addWidget(gone);
        return;
    }
    // Highlighted, full width, named after the run so that the page can bring it into view.
    const QString name = QStringLiteral("notification-sync-") + m_selectedRun->id;
    auto* box = new QFrame(m_selected);
    box->setObjectName(name);
    QColor tint = palette.accent;
    tint.setAlphaF(0.08);
    // Uses the run's name as the selector, so the border and tint stay on the box and are not
    // repeated around the labels in it.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 2px solid %2; border-radius: 8px; background: %3; }")
                           .arg(name, palette.accent.name(), tint.name(QColor::HexArgb)));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 10, 12, 10);
    QLabel* heading = plainTextLabel(s(selectedRun), QStringLiteral("tachoSelectedSyncTitle"), box);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    inner->addWidget(heading);
    for (const QString& text : tachoSyncRunNoticeLines(*m_selectedRun, s.language())) {
        QLabel* line = plainTextLabel(text, QStringLiteral("tachoSelectedSyncLine"), box);
        line->setWordWrap(true);
        inner->addWidget(line);
    }
    layout->addWidget(box);
}

void TachoDataHealthCard::changeEvent(QEvent* event)
{
    // The header is made once: its refresh icon takes the new theme's colour.
    if (event->type() == QEvent::PaletteChange)
        paintTachoRefreshIcon(m_refresh);
    // Texts and colours are fixed when the widgets are made, so both parts are redrawn. They use
    // the answers already held, and no read is started.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        rebuild();
        rebuildSelectedRun();
    }
    QFrame::changeEvent(event);
}

void TachoDataHealthCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Rebuilds only when the number of columns changes, not at each step of a drag: from 1150 to
    // 1190 nothing happens, from 1190 to 1210 the grid goes from two columns to three. Compact has
    // one column at any width.
    if (!m_compact && tachoHealthColumns(m_body->width()) != m_columns)
        rebuild();
}

void TachoDataHealthCard::rebuild()
{
    using namespace dataHealthTexts;
    const AppStrings& s = AppStrings::of(this);
    m_title->setText(s(title));
    m_subtitle->setText(s(subtitle));
    m_refresh->setToolTip(s(refresh));
    switch (m_syncLoad) {
    // Clearing the text also hides the label further down, so nothing but the subjects' bar shows
    // that a read is running.
    case Load::loading: m_syncLines->clear(); break;
    case Load::failed: m_syncLines->setText(s(tachographSharedTexts::unavailable)); break;
    case Load::loaded: {
        if (m_syncRows.isEmpty()) {
            // No rows means that there is no provider account to report on, so the line explains
            // how to get data instead of staying blank.
            m_syncLines->setText(s(connectProvider));
            break;
        }
        QStringList lines;
        // Taken once, so all lines are measured against the same moment. The account is needed
        // only here, where rows exist, and rows come only from a read through an account.
        const Instant now = m_account->read(backendClientProvider).clock().now();
        for (const TachoSyncHealthRow& row : m_syncRows)
            lines << tachoSyncHealthLine(row, now, s.language());
        m_syncLines->setText(lines.join(u'\n'));
        break;
    }
    }
    // An empty label would still take up its place and spacing in the layout, so it is hidden.
    m_syncLines->setVisible(!m_syncLines->text().isEmpty());
    clearLayoutNow(m_grid);
    // QGridLayout keeps its columns' stretch after its items are gone. Without this reset, going
    // from three columns to two would leave an empty third column holding a third of the width.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    // Set before the early returns below, so that resizeEvent compares with the present width even
    // while the bar or a message is shown.
    m_columns = m_compact ? 1 : tachoHealthColumns(m_body->width());
    m_grid->setSpacing(m_compact ? kCompactGap : kCardGap);
    if (m_subjectsLoad == Load::loading) {
        m_grid->addWidget(tachoLoadingBar(QStringLiteral("tachoDataHealthLoading"), m_body), 0, 0);
        return;
    }
    // The message sits alone in the first cell; with the stretches reset it has the full width.
    // Failure and emptiness share the label, but only failure takes the warning colour.
    if (m_subjectsLoad == Load::failed || m_subjects.isEmpty()) {
        QLabel* text = plainTextLabel(s(m_subjectsLoad == Load::failed ? tachographSharedTexts::unavailable : none), QStringLiteral("tachoDataHealthMessage"), m_body);
        text->setWordWrap(true);
        if (m_subjectsLoad == Load::failed)
            text->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::of(this).statusOverdue.name()));
        m_grid->addWidget(text, 0, 0);
        return;
    }
    // Fills the grid row by row: with 3 columns, the fifth subject has index 4 and lands in row 1,
    // column 1. m_columns is at least 1 here, so the division holds.
    for (qsizetype i = 0; i < m_subjects.size(); ++i)
        m_grid->addWidget(new TachoSubjectHealthCard(m_subjects[i], m_body), int(i / m_columns), int(i % m_columns));
    // Equal stretch keeps the columns equally wide, including when the last row is not full or
    // there are fewer subjects than columns.
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
}

} // namespace quorvane
