/*
 * Lists the archived tachograph counters of a chosen period as rows that open and close. The
 * period chip, a tachograph link change and the live tick each start reload(), which shows a
 * loading bar, reads the company's snapshots and hands the result to rebuild(). Reloads can
 * overlap, so each takes a number from m_generation and only the newest may store its result.
 * Theme and language changes redraw the stored rows without a read.
 */
#include "tachograph/ui/GpsTachoSnapshotsCard.h"

#include "core/ui/ScreenState.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoLoggedRead.h"
#include "tachograph/ui/TachoPageParts.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoSnapshots.h"
#include "tachograph/live/TachoImportsLive.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/util/SofiaTime.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace snapshotTexts {
constexpr TextPair title{"Saved GPS tachograph snapshots", "Запазени GPS данни от тахограф"};
constexpr TextPair note{"Provider observations are archived once a day at 04:00 Europe/Sofia. Snapshots show observed counters; "
                        "they are not complete driver activity records or DDD files.",
    "Данните от доставчика се архивират всеки ден в 04:00 ч. (Europe/Sofia). Снимките показват отчетените броячи и не са пълен "
    "дневник на дейностите или DDD файлове."};
// Used for a loaded but empty period, and also when the account has no company, where reload()
// makes an empty result without a request.
constexpr TextPair empty{"No saved GPS snapshots in this period. Connect a provider and link the Fleet vehicles to start collecting data.",
    "Няма запазени GPS данни за периода. Свържете доставчик и обвържете превозните средства в Автопарк, за да започне събирането."};
// The 100 is written out in both languages, while the test for showing the text uses
// kTachoSnapshotPageSize. A change to that constant has to be repeated here by hand.
constexpr TextPair full{"Showing the latest 100 observations. Narrow the dates to browse earlier data.",
    "Показани са последните 100 записа. Стеснете периода, за да разгледате по-стари данни."};
} // namespace snapshotTexts

namespace {
// Has to agree with the last90Days preset that m_preset starts with, or the chip would name one
// period and the card would read another.
constexpr int kInitialDays = 90;
} // namespace

GpsTachoSnapshotsCard::GpsTachoSnapshotsCard(ProviderContainer* account, QWidget* parent) : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("gpsTachoSnapshotsCard"));
    setFrameShape(QFrame::StyledPanel);
    const Clock& clock = m_account->clock();
    // Today is the calendar day in Sofia, so the first period does not depend on the time zone of
    // the user's machine.
    m_last = sofiaCalendarDay(clock.now());
    // Both end days belong to the period, hence the 1: the first day lies 89 days before the last.
    // With 31 March as the last day of a non-leap year, it is 1 January.
    m_first = m_last.addDays(1 - kInitialDays);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_title = plainTextLabel(QString(), QStringLiteral("gpsTachoSnapshotsTitle"), this);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    m_period = new DateRangePresetChip(DateTimeRange{localMidnight(m_first), localMidnight(m_last)}, m_preset, clock, this);
    m_period->setObjectName(QStringLiteral("gpsTachoSnapshotsPeriod"));
    // The chosen range is cut down to whole days before it is stored, as the card keeps days and
    // not times.
    connect(m_period, &DateRangePresetChip::changed, this, [this](DateTimeRange range, DateRangePreset preset) {
        m_preset = preset;
        m_first = dayOf(range.start);
        // Keeps the last day from falling before the first: a start of 10 May with an end of 8 May
        // becomes the single day 10 May. m_first has to be set before this line.
        m_last = std::max(m_first, dayOf(range.end));
        // Hands the adjusted days back, so the chip shows the period that is really read.
        m_period->setValue(DateTimeRange{localMidnight(m_first), localMidnight(m_last)}, m_preset);
        startOwnedTask(this, QStringLiteral("gpsTachoSnapshots"), [this] { return reload(); });
    });
    header->addWidget(m_period, 0, Qt::AlignTop);
    layout->addLayout(header);
    m_note = plainTextLabel(QString(), QStringLiteral("gpsTachoSnapshotsNote"), this);
    m_note->setWordWrap(true);
    paintNote();
    layout->addWidget(m_note);
    m_rowsHost = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 4, 0, 0);
    m_rows->setSpacing(2);
    layout->addWidget(m_rowsHost);
    // The title and note labels were made without text, and this first pass fills them.
    rebuild();
    startOwnedTask(this, QStringLiteral("gpsTachoSnapshots"), [this] { return reload(); });
    reloadOnTachoLinkChange(*m_account, this, QStringLiteral("gpsTachoSnapshots"), [this] { return reload(); });
    // The observations archived meanwhile, on the tachograph refresh tick.
    connect(&m_account->read(tachoImportsLiveProvider).notifier(), &TachoImportSignals::ticked, this, [this] {
        // A tick goes through the full reload, so the list gives way to the loading bar and rows
        // the user had opened come back closed.
        startOwnedTask(this, QStringLiteral("gpsTachoSnapshots"), [this] { return reload(); });
    });
}

GpsTachoSnapshotsCard::~GpsTachoSnapshotsCard() = default;

QCoro::Task<void> GpsTachoSnapshotsCard::reload()
{
    QPointer<GpsTachoSnapshotsCard> self(this);
    // Each call takes the next number. If call 1 is still waiting when a new period starts call 2,
    // the counter stands at 2, so call 1 finds 1 != 2 when it resumes and drops its rows.
    const quint64 generation = ++m_generation;
    const AsyncGuard::Ticket accountAlive = m_account->lifetimeTicket();
    // Rows of the earlier period are taken off at once, so they are not seen under the new dates
    // while the read runs.
    m_load = Load::loading;
    rebuild();
    const QString companyId = m_account->read(profileCompanyIdProvider).value_or(QString());
    std::optional<Json> rows;
    // With no company there is nothing to ask for. An empty array and not a missing value is set,
    // so the card shows the empty text and not the failure text.
    if (companyId.isEmpty()) {
        rows = Json::array();
    } else {
        // The days are turned into the request's bounds before the wait, so a period chosen
        // meanwhile does not alter this request.
        const auto [start, end] = tachoSnapshotPeriod(m_first, m_last);
        ProviderContainer* account = m_account;
        auto reading = tachoLoggedRead<Json>(this, accountAlive,
            [account, companyId, start, end] {
                // The lambda holds copies of the company, the bounds and the account pointer and
                // does not refer to the card.
                return account->read(tachoRepositoryProvider).fetchSnapshotHistory(companyId, start, end);
            },
            QStringLiteral("Saved GPS tachograph snapshots could not be loaded:"));
        rows = co_await std::move(reading);
    }
    // Only the latest period asked for is shown.
    if (!self || !accountAlive || generation != m_generation)
        co_return;
    // No value stands for a failed read, and m_snapshots is then set to an empty array, so it can
    // be walked in either state.
    m_load = rows ? Load::loaded : Load::failed;
    m_snapshots = rows.value_or(Json::array());
    rebuild();
}

void GpsTachoSnapshotsCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintNote();
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QFrame::changeEvent(event);
}

// The note is made once and takes the muted colour of the theme in force: kept, the light theme's
// slate was hard to read on the dark card.
void GpsTachoSnapshotsCard::paintNote()
{
    setStyleSheetIfChanged(m_note, QStringLiteral("color: %1;").arg(AppPalette::of(this).neutral600.name()));
}

void GpsTachoSnapshotsCard::rebuild()
{
    using namespace snapshotTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    m_title->setText(s(title));
    m_note->setText(s(note));
    clearLayoutNow(m_rows);
    if (m_load == Load::loading) {
        m_rows->addWidget(tachoLoadingBar(QStringLiteral("gpsTachoSnapshotsLoading"), m_rowsHost));
        return;
    }
    // The failed state is looked at first when the text is chosen, because m_snapshots is empty
    // after a failure as well.
    if (m_load == Load::failed || m_snapshots.empty()) {
        QLabel* text = plainTextLabel(s(m_load == Load::failed ? tachographSharedTexts::unavailable : empty), QStringLiteral("gpsTachoSnapshotsMessage"), m_rowsHost);
        text->setWordWrap(true);
        m_rows->addWidget(text);
        return;
    }
    for (const Json& row : m_snapshots) {
        // A row opens to its counters and closes again.
        auto* entry = new QWidget(m_rowsHost);
        entry->setObjectName(QStringLiteral("gpsTachoSnapshotRow"));
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        // The button's label has two lines, the title above the subtitle.
        auto* head = new QPushButton(tachoSnapshotTitle(row, s.language()) + u'\n' + tachoSnapshotSubtitle(row, s.language()), entry);
        head->setObjectName(QStringLiteral("gpsTachoSnapshotHead"));
        // The checked state is what remembers whether the row is open.
        head->setCheckable(true);
        head->setFlat(true);
        // A push button does not wrap its text, so its width hint is ignored; otherwise one long
        // title would widen the whole card.
        head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        head->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        column->addWidget(head);
        QLabel* details = plainTextLabel(tachoSnapshotDetails(row, s.language()), QStringLiteral("gpsTachoSnapshotDetails"), entry);
        details->setWordWrap(true);
        details->setContentsMargins(12, 0, 0, 6);
        details->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral700.name()));
        // The button starts unchecked, so the details have to start hidden. If they started
        // visible, the first click would change nothing on screen.
        details->hide();
        column->addWidget(details);
        // The signal carries the new checked state, which goes straight to setVisible: checked
        // shows the counters, unchecked hides them.
        connect(head, &QPushButton::toggled, details, &QLabel::setVisible);
        m_rows->addWidget(entry);
    }
    // A full page is the only sign that older rows may have been left out. A period that holds
    // exactly one page of rows shows the notice too.
    if (m_snapshots.size() == std::size_t(kTachoSnapshotPageSize)) {
        QLabel* more = plainTextLabel(s(full), QStringLiteral("gpsTachoSnapshotsFull"), m_rowsHost);
        more->setWordWrap(true);
        m_rows->addWidget(more);
    }
}

} // namespace quorvane
