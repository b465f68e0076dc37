/*
 * Shows an account's saved tachograph imports with search, filter, period sums, Excel export and
 * delete, below cards on driver hours, data health, snapshots and findings. The constructor builds
 * the fixed widgets, and rebuild() redraws what depends on data, language or width from the live
 * import list and the sums and summaries cached in members. User actions change the query or the
 * picked range and lead back to rebuild(), as do changes of the live lists and finished reads. The
 * coroutines hold a QPointer to the screen and a ticket of the account, since either can end
 * during a wait.
 */
#include "tachograph/ui/TachoScreen.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/shell/AppPalette.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/ComplianceReviewCard.h"
#include "tachograph/ui/DriverHoursCard.h"
#include "tachograph/ui/GpsTachoSnapshotsCard.h"
#include "tachograph/ui/TachoDataHealthCard.h"
#include "tachograph/ui/TachoLoggedRead.h"
#include "tachograph/ui/TachoPageParts.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/format/DateTimeFormat.h"
#include "tachograph/data/TachoSync.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/ui/TachoSyncButton.h"
#include "tachograph/data/TachoRangeExport.h"
#include "tachograph/ui/SavedImportsOverview.h"
#include "tachograph/ui/SavedImportCard.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "people/api/PeopleProviders.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/AppBackButton.h"
#include "core/backend/BackendErrorClassification.h"

#include <QScrollBar>
#include <QTimer>

#include <QDialog>

#include <QDateTime>
#include <QLocale>
#include <QEvent>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
// Below this width the overview stacks its two period panels: side by side, with the range and
// its actions in the header, they need about 600 px in Bulgarian.
constexpr int kOverviewSideBySideWidth = 720;
} // namespace

namespace tachoScreenTexts {
constexpr TextPair title{"Tachograph Data", "Тахограф"};
constexpr TextPair emptyTitle{"No Saved Imports", "Няма запазени импорти"};
constexpr TextPair emptyText{"Upload a digital tachograph driver card or vehicle-unit file (.ddd) to view driving activities, truck data, "
                             "and compliance history.",
    "Качете файл от дигитална тахографска карта на шофьор или превозно средство (.ddd), за да видите дейности, данни за камиона и "
    "история на съответствието."};
constexpr TextPair emptyNote{"Only .ddd files are supported. Saved imports will appear here after upload.",
    "Поддържат се само .ddd файлове. Запазените импорти ще се покажат тук след качване."};
constexpr TextPair loadFailed{"Error loading imports", "Грешка при зареждане на импортите"};
// rebuild() shows this text for an issue other than refreshFailed; the list below the banner stays
// in both cases.
constexpr TextPair liveUnavailable{"Live updates are unavailable. Imports still refresh periodically.",
    "Обновяването в реално време е недостъпно. Импортите продължават да се обновяват периодично."};
constexpr TextPair refreshFailed{"Imports could not be refreshed. Previously loaded data is shown.",
    "Импортите не можаха да се обновят. Показани са последно заредените данни."};
constexpr TextPair searchHint{"Search by driver, truck, plate, file name...", "Търсене по шофьор, камион, рег. номер, име на файл..."};
constexpr TextPair clearSearch{"Clear search", "Изчисти търсенето"};
// The bracket stays open here because refreshFilterBar() appends the number and the closing
// bracket: 7 matches read "Clear (7)".
constexpr TextPair clearFilter{"Clear (", "Изчисти ("};
// The list's count: of every import, or of those matching the search and kind among them.
constexpr TextPair countTotal{"%1 total", "%1 общо"};
// %1 takes the matching count and %2 the count of all imports, so 7 matches among 40 read "7 of
// 40". A translation may move the two markers but must keep their meaning.
constexpr TextPair countOf{"%1 of %2", "%1 от %2"};
constexpr TextPair savedImports{"Saved Imports", "Запазени импорти"};
constexpr TextPair deleteMessage{"Are you sure you want to delete the import for \"%1\"?\n\nThis will permanently remove all associated tachograph data.",
    "Сигурни ли сте, че искате да изтриете импорта за \"%1\"?\n\nВсички свързани данни от тахографа ще бъдат премахнати окончателно."};
constexpr TextPair noMatch{"No matching imports", "Няма съвпадащи импорти"};
constexpr TextPair noMatchHint{"Try a different search term or switch between drivers and trucks.",
    "Опитайте с друга заявка или превключете между шофьори и камиони."};
constexpr TextPair exportNothing{"No matching results for the selected range.", "Няма съвпадащи резултати за избрания период."};
constexpr TextPair exported{"Exported tachograph range to Excel", "Периодът от тахографа е експортиран в Excel"};
} // namespace tachoScreenTexts

// Builds the page from top to bottom, then connects the live list, and calls applyWidth() and
// rebuild() last because both use members set on the way. With no account the cards and the live
// list are left out, which is why other methods test m_dataHealth, m_review and m_live before
// using them.
TachoScreen::TachoScreen(const PageContext& context, QWidget* parent, TachoRouteArguments opened,
                         TachoExportTarget exportTarget, std::function<void()> back)
    : QWidget(parent), m_context(context), m_exportTarget(std::move(exportTarget))
{
    setObjectName(QStringLiteral("tachoScreen"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    // The title above its actions, which wrap on a narrow window; the narrow one has a way back.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    // The button exists only when the caller gave a way back, and applyWidth() then shows it only
    // below 600 px.
    if (back) {
        m_back = new AppBackButton(std::move(back), this);
        m_back->setObjectName(QStringLiteral("tachoBack"));
        titleRow->addWidget(m_back, 0, Qt::AlignVCenter);
    }
    m_title = tachoPageTitle(QStringLiteral("tachoTitle"), this);
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);
    auto* actionsHost = new QWidget(this);
    auto* actions = new FlowLayout(actionsHost, 8);
    actions->setContentsMargins(0, 8, 0, 0);
    // The callback tests m_live and m_dataHealth when the button calls it, not now: neither is set
    // at this point of the constructor, and without an account they never are.
    auto* sync = m_sync = new TachoSyncButton(m_context.account, [this] {
        if (m_live)
            m_live->refresh();
        if (m_dataHealth)
            startOwnedTask(m_dataHealth, QStringLiteral("tachoDataHealth"), [health = m_dataHealth] { return health->reload(); });
    }, actionsHost);
    actions->addWidget(sync);
    m_import = new DddImportButton(m_context, false, actionsHost);
    actions->addWidget(m_import);
    layout->addWidget(actionsHost);
    // The banner of a list kept from an earlier load, with its retry.
    m_issueBanner = new QFrame(this);
    m_issueBanner->setObjectName(QStringLiteral("tachoImportsIssueBanner"));
    // QLabel derives from QFrame, so the object name in the selector keeps the tint and the
    // rounded corners off the labels inside the banner.
    m_issueBanner->setStyleSheet(QStringLiteral("QFrame#tachoImportsIssueBanner { background: %1; border-radius: 8px; }")
                                     .arg(AppPalette::of(this).warningTint.name()));
    auto* banner = new QHBoxLayout(m_issueBanner);
    QLabel* cloud = plainTextLabel(QString(), m_issueBanner);
    cloud->setPixmap(materialIconOf(materialIcon::cloudOff, AppPalette::of(this).warning, 20).pixmap(20, 20));
    banner->addWidget(cloud);
    m_issue = plainTextLabel(QString(), QStringLiteral("tachoImportsIssue"), m_issueBanner);
    m_issue->setWordWrap(true);
    banner->addWidget(m_issue, 1);
    m_issueRetry = new QPushButton(m_issueBanner);
    m_issueRetry->setObjectName(QStringLiteral("tachoImportsIssueRetry"));
    connect(m_issueRetry, &QPushButton::clicked, this, [this] {
        if (m_live)
            m_live->refresh();
    });
    banner->addWidget(m_issueRetry);
    layout->addWidget(m_issueBanner);
    auto* scroll = m_scroll = new QScrollArea(this);
    // The content takes the viewport's width, so m_rowsHost is resized along with the window and
    // eventFilter() can follow its width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 8, 0, 0);
    if (m_context.account) {
        auto* hours = new DriverHoursCard(m_context.account, content);
        contentLayout->addWidget(hours);
        m_dataHealth = new TachoDataHealthCard(m_context.account, false, content, opened.syncRunId);
        contentLayout->addWidget(m_dataHealth);
        contentLayout->addWidget(new GpsTachoSnapshotsCard(m_context.account, content));
        ComplianceReviewCard::Dependencies review;
        review.account = m_context.account;
        review.openedFindingId = opened.findingId;
        // A review changes the drivers' counts of open findings.
        review.findingsChanged = [hours] {
            startOwnedTask(hours, QStringLiteral("driverHours"), [hours] { return hours->reload(); });
        };
        m_review = new ComplianceReviewCard(std::move(review), content);
        contentLayout->addWidget(m_review);
        // A finding wins over a sync run; the page is made again for every notification tap.
        if (opened.findingId)
            m_revealed = m_review;
        else if (opened.syncRunId)
            m_revealed = m_dataHealth;
    }
    auto* overviewHost = new QWidget(content);
    m_overview = new QVBoxLayout(overviewHost);
    m_overview->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(overviewHost);
    contentLayout->addWidget(buildSectionHead(content));
    m_rowsHost = new QWidget(content);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 8, 0, 0);
    m_rows->setSpacing(4);
    m_rowsHost->installEventFilter(this);
    contentLayout->addWidget(m_rowsHost, 1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // Restores the position kept by keepScrollPosition() while a rebuilt list grows back. With 900
    // kept, a range that shrinks to 200 puts the bar at 200 and keeps waiting; once the range
    // reaches 1500 the bar goes to 900 and the kept value is dropped.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (!m_keptScroll)
            return;
        m_scroll->verticalScrollBar()->setValue(std::min(*m_keptScroll, maximum));
        if (maximum >= *m_keptScroll)
            m_keptScroll.reset();
    });
    // actionTriggered comes from the user's wheel, keys or drag and not from setValue(), so the
    // restoring above does not cancel itself, while a scroll by the user ends it and is not pulled
    // back.
    connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_keptScroll.reset(); });
    if (m_revealed) {
        m_revealPinned = true;
        // The filter reports each resize of the content, which is how eventFilter() learns that a
        // card above the revealed one has grown.
        content->installEventFilter(this);
        // Any scroll of the user's own lets the card go.
        connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_revealPinned = false; });
        connect(scroll->verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_revealPinned = false; });
        // Positions mean nothing until the layouts have run, so the first reveal waits for the
        // event loop.
        QTimer::singleShot(0, this, [this] { reveal(); });
    }
    if (m_context.account) {
        m_live = &m_context.account->read(tachoImportsLiveProvider);
        // The list opens on every import, whatever an earlier page searched.
        m_live->setQuery(m_filter, QString());
        m_relay = std::make_unique<QObject>();
        // Connected after the query is reset, so a change raised within setQuery() does not reach
        // rebuild() while the page is still being built. The call at the end of the constructor
        // draws the state reached by then.
        connect(&m_live->notifier(), &TachoImportSignals::stateChanged, m_relay.get(), [this] { rebuild(); });
        // The cards offer the delete to owners and admins.
        m_context.account->listen(currentCompanyMemberProvider, [this] { rebuild(); }).release()->setParent(this);
    }
    // Runs before rebuild() so that the buttons and cards already have their compact or full form
    // when the list is first drawn.
    applyWidth();
    rebuild();
}

// m_relay is a member, so it is destroyed before the QWidget base deletes the child widgets. The
// connection made with it as context ends there, and a late stateChanged cannot call rebuild() on
// a page being taken down.
TachoScreen::~TachoScreen() = default;

// Watches m_rowsHost and, when a card is to be revealed, the scrolled content. A change in the
// number of grid columns queues one rebuild instead of running it inside the resize, as rebuild()
// deletes widgets that the running layout pass may still be placing. Below 600 px there is no grid
// to follow and m_columns is 0.
bool TachoScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's columns follow the width the list itself gets, once its layout gave it one.
    if (watched == m_rowsHost && event->type() == QEvent::Resize && width() >= 600 && !m_gridRebuildQueued
        && savedImportsGrid(m_rowsHost->width()).columns != m_columns)
        runOnceNextTurn(this, m_gridRebuildQueued, [this] { rebuild(); });
    // The cards above the revealed one grow as they load: it is brought back into view.
    if (event->type() == QEvent::Resize && m_revealPinned && !m_revealing)
        QTimer::singleShot(0, this, [this] { reveal(); });
    // The resize is only observed: the base class gets it and it still reaches the watched widget.
    return QWidget::eventFilter(watched, event);
}

// Scrolls the card opened from a notification into view, and may run many times while the cards
// above it load. It does nothing once the user has scrolled, because that clears m_revealPinned.
void TachoScreen::reveal()
{
    if (!m_revealed || !m_revealPinned || !m_scroll->widget())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = m_revealed->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
    // Leaves a gap of 5% of the viewport above the card: for a card at 1000 in a 600 px viewport
    // the target is 970. While the content is still short, say with a maximum of 800, the bar
    // stops at 800 and a later resize tries again.
    const int target = std::clamp(top - int(m_scroll->viewport()->height() * 0.05), bar->minimum(), bar->maximum());
    // Set around setValue() so that a resize delivered during the scroll does not queue another
    // reveal from eventFilter().
    m_revealing = true;
    bar->setValue(target);
    m_revealing = false;
}

// Remembers where the list was scrolled before rebuild() empties it, for the rangeChanged handler
// to restore. A position already kept wins over the current one: if a second rebuild comes while
// the bar has collapsed to 0, the earlier 900 stays the goal.
void TachoScreen::keepScrollPosition()
{
    const int at = m_scroll->verticalScrollBar()->value();
    // A pinned card decides the position itself, and a list at its top needs no restoring.
    if (m_revealPinned || (!m_keptScroll && at == 0))
        return;
    if (!m_keptScroll)
        m_keptScroll = at;
    // Each call gets its own number, so only the timer of the latest rebuild drops the position.
    // With rebuilds at 0 and 600 ms, the timer at 1000 ms finds a newer number and does nothing,
    // and the one at 1600 ms ends the wait. Without that end, a list that stays shorter would jump
    // when it grows much later.
    const int serial = ++m_keptScrollSerial;
    QTimer::singleShot(1000, this, [this, serial] {
        if (serial == m_keptScrollSerial)
            m_keptScroll.reset();
    });
}

// The limit of 600 px also stands in eventFilter(), resizeEvent() and rebuild(). The four have to
// change together, or the buttons and the list would disagree on what is narrow.
void TachoScreen::applyWidth()
{
    const bool narrow = width() < 600;
    if (m_back)
        m_back->setVisible(narrow);
    m_sync->setCompact(narrow);
    m_import->setCompact(narrow);
    if (m_dataHealth)
        m_dataHealth->setCompact(narrow);
    if (m_review)
        m_review->setCompact(narrow);
}

// The blocks are plain frames with fixed heights that load nothing; the next rebuild() clears them
// away with the rest of m_rows.
QWidget* TachoScreen::loadingPlaceholders(QWidget* parent) const
{
    // Grey blocks in the shape of the content: four small ones in a row, a wide one, five rows.
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("tachoImportsPlaceholders"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString grey = QStringLiteral("background: %1; border-radius: 8px;").arg(AppPalette::of(this).neutral100.name());
    const auto block = [&](QWidget* in, int height) {
        auto* frame = new QFrame(in);
        frame->setFixedHeight(height);
        frame->setStyleSheet(grey);
        return frame;
    };
    auto* small = new QHBoxLayout;
    small->setSpacing(12);
    for (int i = 0; i < 4; ++i)
        small->addWidget(block(host, 72));
    column->addLayout(small);
    column->addWidget(block(host, 160));
    for (int i = 0; i < 5; ++i)
        column->addWidget(block(host, 56));
    return host;
}

// Made anew by each rebuild() while the account has no imports, so its texts and colours are read
// here once and need no refresh of their own.
QWidget* TachoScreen::emptyCard(QWidget* parent)
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& palette = AppPalette::of(this);
    // At most 480 px wide, centred.
    auto* host = new QWidget(parent);
    auto* centre = new QHBoxLayout(host);
    centre->setContentsMargins(0, 8, 0, 8);
    auto* card = new QFrame(host);
    card->setObjectName(QStringLiteral("tachoImportsEmptyCard"));
    card->setMaximumWidth(480);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centre->addStretch(1);
    // The stretch of 100 against 1 on either side gives the card nearly all the width until it
    // reaches its maximum of 480 px. Beyond that the two side stretches share the rest equally,
    // which centres it.
    centre->addWidget(card, 100);
    centre->addStretch(1);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    QLabel* icon = plainTextLabel(QString(), card);
    icon->setPixmap(materialIconOf(materialIcon::timer, palette.accent, 40).pixmap(40, 40));
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    // A radius of 36 px, half the fixed size of 72, turns the square label into a circle.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 36px;").arg(palette.accentLight.name()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = plainTextLabel(s(emptyTitle), QStringLiteral("tachoImportsEmpty"), card);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16pt;"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    for (const auto& [line, muted] : {std::pair{emptyText, false}, std::pair{emptyNote, true}}) {
        QLabel* text = plainTextLabel(s(line), QStringLiteral("tachoImportsEmptyText"), card);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        if (muted)
            text->setStyleSheet(QStringLiteral("color: %1;").arg(palette.neutral600.name()));
        column->addWidget(text);
    }
    auto* import = new DddImportButton(m_context, false, card);
    import->setObjectName(QStringLiteral("tachoEmptyImportButton"));
    column->addWidget(import, 0, Qt::AlignHCenter);
    return host;
}

// Builds the search field, the filter chips and the count once, without texts; refreshFilterBar()
// fills them on each rebuild. They lie outside m_rows and m_overview, so a rebuild set off by
// typing does not delete the field and take the cursor away.
QWidget* TachoScreen::buildSectionHead(QWidget* parent)
{
    auto* head = new QWidget(parent);
    head->setObjectName(QStringLiteral("tachoImportsSection"));
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 16, 0, 0);
    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(head);
    m_search->setObjectName(QStringLiteral("tachoImportSearch"));
    m_search->addAction(materialIconOf(materialIcon::search, AppPalette::of(parent).neutral500, 18), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_searchClear = new QToolButton(head);
    m_searchClear->setObjectName(QStringLiteral("tachoImportSearchClear"));
    m_searchClear->setIcon(materialIconOf(materialIcon::close, AppPalette::of(parent).neutral600, 18));
    m_searchClear->setAutoRaise(true);
    searchRow->addWidget(m_searchClear);
    column->addLayout(searchRow);
    // The backend searches: the list shows the answer when it comes.
    connect(m_search, &QLineEdit::textChanged, this, [this] { askImports(); });
    // Clearing the field emits textChanged if it held text, so the query is asked again through
    // the connection above.
    connect(m_searchClear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    auto* chipsHost = new QWidget(head);
    auto* chips = new FlowLayout(chipsHost, 8);
    // refreshFilterBar() finds a chip's text, count and checked state by its position in
    // m_filterChips, so this order has to match the arrays there and the values of
    // TachoImportFilter.
    for (const auto& [name, filter] : {std::pair{"tachoImportFilterAll", TachoImportFilter::all},
             std::pair{"tachoImportFilterDrivers", TachoImportFilter::drivers}, std::pair{"tachoImportFilterTrucks", TachoImportFilter::trucks}}) {
        auto* chip = new QPushButton(chipsHost);
        chip->setObjectName(QString::fromLatin1(name));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, filter] {
            m_filter = filter;
            askImports();
        });
        chips->addWidget(chip);
        m_filterChips.append(chip);
    }
    m_filterClear = new QPushButton(chipsHost);
    m_filterClear->setObjectName(QStringLiteral("tachoImportFilterClear"));
    m_filterClear->setIcon(materialIconOf(materialIcon::filterList, AppPalette::of(parent).neutral600, 16));
    connect(m_filterClear, &QPushButton::clicked, this, [this] {
        // The filter is reset before the field is cleared, because clear() can call askImports()
        // at once and must find the new filter.
        m_filter = TachoImportFilter::all;
        m_search->clear();
        // Needed although clear() may have asked already: an empty search field emits no
        // textChanged, and then a change of chip alone would go unasked.
        askImports();
    });
    chips->addWidget(m_filterClear);
    column->addWidget(chipsHost);
    auto* titleRow = new QHBoxLayout;
    m_sectionTitle = plainTextLabel(QString(), QStringLiteral("tachoImportsTitle"), head);
    QFont bold = m_sectionTitle->font();
    bold.setWeight(QFont::DemiBold);
    m_sectionTitle->setFont(bold);
    titleRow->addWidget(m_sectionTitle);
    m_count = plainTextLabel(QString(), QStringLiteral("tachoImportsCount"), head);
    titleRow->addWidget(m_count);
    styleCountBadge();
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    return head;
}

// Rebuilds only when the width crosses a limit that changes the layout. A new number of columns
// within the wide layout is left to eventFilter(), which sees the width the list really gets.
void TachoScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
    // m_columns is 0 for the narrow list. Going from 650 to 580 px with 2 columns rebuilds it as
    // one column, and going from 800 to 700 px crosses the overview's limit of 720 and stacks its
    // panels.
    if ((width() < 600 ? m_columns != 0 : m_columns == 0) || (width() < kOverviewSideBySideWidth) != m_overviewCompact)
        rebuild();
}

// Reads the totals of one batch of cards and redraws the list with them. The ids were marked as
// asked and pending by askSummaries(), and each of them leaves the pending set here whether the
// read succeeded or failed.
QCoro::Task<void> TachoScreen::loadSummaries(QStringList importIds)
{
    QPointer<TachoScreen> self(this);
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    // The fetch captures the account pointer and the ids, not the screen, so building the request
    // reads no member of the page.
    ProviderContainer* account = m_context.account;
    auto reading = tachoLoggedRead<QList<TachoImportSummary>>(this, accountAlive,
        [account, importIds] { return account->read(tachoRepositoryProvider).fetchImportSummaries(importIds); },
        QStringLiteral("Tachograph import summaries could not be loaded:"));
    const std::optional<QList<TachoImportSummary>> rows = co_await std::move(reading);
    // The members below may be touched only while the screen exists, so this test has to come
    // first after the wait.
    if (!self || !accountAlive)
        co_return;
    // A failed read marks every id of its batch as failed. After a successful one, an id for which
    // no summary came is neither pending nor failed, and addImportCards() shows it as loaded
    // without a summary.
    for (const QString& id : importIds) {
        m_summariesPending.remove(id);
        if (!rows)
            m_summariesFailed.insert(id);
        else
            m_summariesFailed.remove(id);
    }
    for (const TachoImportSummary& summary : rows.value_or(QList<TachoImportSummary>()))
        m_summaries.insert(summary.importId, summary);
    rebuild();
}

// Reads the sums over all imports and, when days are picked, those of the picked days. The basis
// is the key addOverview() built for this request; comparing it with m_rangeBasis after the waits
// tells whether the answer still fits what is shown.
QCoro::Task<void> TachoScreen::loadRangeSummary(QString basis, std::optional<TachoDayRange> picked)
{
    QPointer<TachoScreen> self(this);
    // The screen may outlive its account (a sign-out): nothing of the account is touched once it ended.
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    std::optional<TachoRangeSummary> all;
    std::optional<TachoRangeSummary> inRange;
    try {
        all = co_await m_context.account->read(tachoRepositoryProvider).fetchSavedRangeSummary(std::nullopt);
        // The second read goes through the account again, so both the screen and the account are
        // checked between the two.
        if (!self || !accountAlive)
            co_return;
        if (picked)
            inRange = co_await m_context.account->read(tachoRepositoryProvider).fetchSavedRangeSummary(picked);
        else
            inRange = all;
    } catch (...) {
        // A read cut short by the end of the card or of its account (its requests aborted) failed
        // nothing anyone sees.
        if (self && accountAlive && !isAbortedRequestError(std::current_exception()))
            qWarning().noquote() << "Tachograph range summary could not be loaded:" << failureText(std::current_exception());
    }
    // An answer to a list or range since changed is dropped: the newer one is on its way.
    if (!self || !accountAlive || basis != m_rangeBasis)
        co_return;
    // A failure is asked again with the next change of the list or range.
    m_allTime = all;
    m_rangeSummary = inRange;
    // The basis is unchanged, so this rebuild starts no new read. A failed read therefore does not
    // repeat itself in a loop.
    rebuild();
}

std::optional<TachoRangeSummary> TachoScreen::allTimeSummary() const
{
    return m_allTime;
}

// Gives the days the overview shows and the export covers. Picked days count unless the preset is
// all time; otherwise the range is the one the all-time sums report. Before those sums have come
// it can be empty, and exportRange() then does nothing.
std::optional<TachoDayRange> TachoScreen::effectiveRange() const
{
    if (m_preset != DateRangePreset::allTime && m_pickedRange)
        return m_pickedRange;
    const std::optional<TachoRangeSummary> all = allTimeSummary();
    return all ? all->dateRange : m_pickedRange;
}

// Reads the saved days of the shown range, joins them with their imports and writes the workbook,
// behind a blocking progress dialog. The range is copied at the start, so a later change of the
// overview does not alter a running export. Each way out after the dialog opens has to close it
// and, if the screen still exists, reset m_exporting, or no further export could start.
QCoro::Task<void> TachoScreen::exportRange()
{
    using namespace tachoScreenTexts;
    QPointer<TachoScreen> self(this);
    const std::optional<TachoDayRange> range = effectiveRange();
    if (!m_context.account || !range || m_exporting)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    // Spares the reads when the loaded sums already show no day of either kind. While
    // m_rangeSummary is empty the export goes on and learns from the days themselves whether there
    // is anything to write.
    if (m_rangeSummary && m_rangeSummary->driverCard.dailyRecordCount == 0 && m_rangeSummary->vehicleUnit.dailyRecordCount == 0) {
        showFloatingSnackMessage(this, s(exportNothing));
        co_return;
    }
    // Set before the first wait, so a second click that arrives meanwhile is turned away by the
    // test above.
    m_exporting = true;
    QPointer<QDialog> progress = showBlockingProgressDialog(this, s(tachographSharedTexts::exportExcel));
    const auto closeProgress = [progress] {
        if (progress)
            progress->close();
    };
    // Ends the export without a message when the screen or the account has gone. The dialog is
    // held by a QPointer, and m_exporting is written only after self shows that the screen still
    // exists.
    const auto endHere = [this, self, closeProgress] {
        closeProgress();
        if (self)
            m_exporting = false;
    };
    // A sign-out during a read ends the export there: the repository went with the account.
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    WorkbookDestination destination;
    // The folder and the opener come from the export target given to the constructor; without a
    // folder function there, the standard documents folder is used.
    destination.documentsFolder = m_exportTarget.documentsFolder ? m_exportTarget.documentsFolder : [] { return standardDocumentsFolder(); };
    destination.clock = &m_context.account->clock();
    destination.openFile = m_exportTarget.openFile;
    QString language = QStringLiteral("en");
    // The prefix is enough, so a locale such as bg_BG gives "bg"; every other one keeps "en".
    if (s.localeName().startsWith(u"bg"))
        language = QStringLiteral("bg");
    // The days of the range only, read for the export.
    TachoRepository& repository = m_context.account->read(tachoRepositoryProvider);
    std::optional<QString> failure;
    bool nothing = false;
    try {
        const QHash<QString, QList<TachoDailyRecord>> days = co_await repository.fetchSavedDaysInRange(*range);
        if (!self || !accountAlive) {
            endHere();
            co_return;
        }
        // The imports that hold days of the range, newest first.
        QList<TachoImportRecord> imports;
        // With no days there are no ids to look up, so the second request is skipped and the list
        // of files stays empty.
        if (!days.isEmpty()) {
            imports = co_await repository.fetchImportsByIds(days.keys());
            if (!self || !accountAlive) {
                endHere();
                co_return;
            }
        }
        QList<TachoFile> files;
        // An import is exported only if its id is among the days read, and the files keep the
        // order in which the imports came back.
        for (const TachoImportRecord& record : imports)
            if (const auto it = days.constFind(record.id); it != days.constEnd())
                files.append(savedImportAsTachoFile(record, *it));
        // Also true when days were found but no import record came back for them: the user is then
        // told that nothing matched, and no workbook is written.
        nothing = files.isEmpty();
        if (!nothing)
            co_await exportTachoRange(files, language, *range, destination);
    } catch (...) {
        // The text is kept and shown below, so that success, failure and an empty result share one
        // ending.
        failure = failureText(std::current_exception());
        qWarning().noquote() << "Tachograph range export failed:" << *failure;
    }
    // Comes before the test of self, so the dialog is closed even when the screen has gone, and
    // before a message appears on the page.
    closeProgress();
    if (!self)
        co_return;
    m_exporting = false;
    if (failure)
        showErrorSnackMessage(this, s(commonTexts::exportFailed) + *failure);
    else if (nothing)
        showFloatingSnackMessage(this, s(exportNothing));
    else
        showSnackMessage(this, s(exported));
}

void TachoScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    // The saved imports' cards take the theme's colours when they are made: a switch of theme makes
    // them again, on the next turn (the switch is still telling the widgets that would go).
    if (event->type() == QEvent::PaletteChange) {
        // The count label is not remade by rebuild(), so its colours have to be set again here.
        styleCountBadge();
        runOnceNextTurn(this, m_gridRebuildQueued, [this] { rebuild(); });
    }
    QWidget::changeEvent(event);
}

// The colours are written into the style sheet as text and do not follow a change of palette by
// themselves.
void TachoScreen::styleCountBadge()
{
    m_count->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                               .arg(cssColor(AppPalette::of(this).neutral100), cssColor(AppPalette::of(this).neutral900)));
}

// Redraws the page from the current state. It first empties both changing areas, then shows the
// banner, the overview, the filter bar and the cards, or stops early when there is no live list or
// no loaded imports. It may run at any time after construction and often does, so the reads it
// starts are guarded by m_rangeBasis and m_summariesAsked.
void TachoScreen::rebuild()
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    m_title->setText(s(title));
    // Has to come before the areas are emptied, because that shrinks the scroll range and the old
    // position would be lost.
    keepScrollPosition();
    // Both areas are emptied before the early returns below, so cards of an earlier state do not
    // stay on a page that is loading again or has failed.
    for (QVBoxLayout* area : {m_rows, m_overview}) {
        clearLayoutNow(area);
    }
    m_issueRetry->setText(s(commonTexts::retry));
    if (!m_live) {
        m_issueBanner->hide();
        return;
    }
    const std::optional<TachoImportsLoadIssue> issue = m_live->issue();
    m_issueBanner->setVisible(issue.has_value());
    if (issue)
        m_issue->setText(s(*issue == TachoImportsLoadIssue::refreshFailed ? refreshFailed : liveUnavailable));
    const std::optional<QList<TachoImportRecord>>& imports = m_live->imports();
    // No list at all means loading or a failed first load. A list that is loaded but empty goes on
    // below and gets the empty card.
    if (!imports) {
        showImportsNotLoaded();
        return;
    }
    const TachoImportCounts& counts = m_live->counts();
    addOverview(counts);
    // Comes before the two reads below, because it may set m_watchingWorkers and m_watchingTrucks,
    // and the names are then available to this same pass.
    followLinkedLists(*imports);
    // The streams are read only once they are followed. Until they hold a value the list is empty
    // and the cards are drawn without linked names; the subscription rebuilds them later.
    const QList<Worker> workers = m_watchingWorkers ? m_context.account->read(workersStreamProvider).valueOr() : QList<Worker>();
    const QList<Truck> vehicles = m_watchingTrucks ? m_context.account->read(fleetTrucksStreamProvider).valueOr() : QList<Truck>();

    // The search, the chips and the count, of the backend's answer.
    const bool wide = width() >= 600;
    // A search of nothing but spaces does not count as a filter, although the text goes to the
    // live list as typed.
    const bool filtered = m_filter != TachoImportFilter::all || !m_search->text().trimmed().isEmpty();
    refreshFilterBar(counts, filtered, wide);
    // Cards, and their summaries, for the pages of the matching imports read so far.
    const QList<TachoImportRecord>& carded = *imports;
    askSummaries(carded);
    addImportCards(carded, workers, vehicles, wide);
    // counts.matching covers all pages, so with 50 cards out of 120 matches the button is shown,
    // and with 120 of 120 it is not.
    if (carded.size() < counts.matching) {
        auto* more = new QPushButton(materialIconOf(materialIcon::expandMore, AppPalette::of(this).accent, 18), s(commonTexts::loadMore), m_rowsHost);
        more->setObjectName(QStringLiteral("tachoImportsLoadMore"));
        more->setFlat(true);
        connect(more, &QPushButton::clicked, this, [this] {
            if (m_live)
                m_live->showMore();
        });
        // Before the stretch that ends the list.
        m_rows->insertWidget(m_rows->count() - 1, more, 0, Qt::AlignHCenter);
    }
}

// Fills the rows when the live list holds no imports yet: an error gets a message and a retry, and
// anything else counts as still loading. Called from rebuild() after its test of m_live, which is
// why m_live is used here unchecked.
void TachoScreen::showImportsNotLoaded()
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    if (m_live->error()) {
        // The cause is in the log; the view offers another try.
        QLabel* failed = plainTextLabel(s(loadFailed), QStringLiteral("tachoImportsError"), m_rowsHost);
        failed->setWordWrap(true);
        failed->setStyleSheet(QStringLiteral("font-weight: bold;"));
        m_rows->addWidget(failed);
        auto* again = new QPushButton(s(commonTexts::retry), m_rowsHost);
        again->setObjectName(QStringLiteral("tachoImportsRetry"));
        again->setIcon(materialIconOf(materialIcon::refresh, AppPalette::of(this).accent, 18));
        connect(again, &QPushButton::clicked, this, [this] { m_live->refresh(); });
        m_rows->addWidget(again, 0, Qt::AlignLeft);
    } else {
        m_rows->addWidget(loadingPlaceholders(m_rowsHost));
    }
    m_rows->addStretch(1);
}

// Hands the current chip and search text to the live list, whose stateChanged later brings the
// answer. The rebuild is queued, so it runs after the click or key press that led here has been
// handled.
void TachoScreen::askImports()
{
    if (m_live)
        m_live->setQuery(m_filter, m_search->text());
    // The chips and the clear button follow at once; the cards with the answer.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Adds the overview, preceded by the empty card when there are no imports, and starts a read of
// the sums if what they depend on has changed.
void TachoScreen::addOverview(const TachoImportCounts& counts)
{
    if (counts.imports == 0)
        m_overview->addWidget(emptyCard(m_rowsHost));
    // The overview's sums come from the backend, asked again when the list or the picked range
    // changes (an import's days never change once saved).
    const std::optional<TachoDayRange> picked = m_preset == DateRangePreset::allTime ? std::nullopt : m_pickedRange;
    // Names what the sums depend on. With 12 imports and x7 as the newest id, all time gives
    // "12|x7||", and picked days fill the last two fields.
    const QString basis = QStringLiteral("%1|%2|%3|%4")
                              .arg(counts.imports)
                              .arg(counts.newestId)
                              .arg(picked ? picked->start.toString(Qt::ISODate) : QString())
                              .arg(picked ? picked->end.toString(Qt::ISODate) : QString());
    if (basis != m_rangeBasis && m_context.account) {
        // Compares only the count and the newest id. Picking other days leaves "12|x7" as it was,
        // so the all-time sums stay; a thirteenth import changes it, and they are dropped.
        const bool listChanged = m_rangeBasis.section(u'|', 0, 1) != basis.section(u'|', 0, 1);
        // Stored before the read starts, because loadRangeSummary() accepts its answer only if
        // this still equals the basis it was given.
        m_rangeBasis = basis;
        if (listChanged)
            m_allTime.reset();
        m_rangeSummary.reset();
        startOwnedTask(this, QStringLiteral("tachoRangeSummary"), [this, basis, picked] { return loadRangeSummary(basis, picked); });
    }
    {
        SavedImportsOverview::Inputs inputs;
        inputs.compact = width() < kOverviewSideBySideWidth;
        // Remembers the form that was drawn, for resizeEvent() to compare with the new width.
        m_overviewCompact = inputs.compact;
        inputs.truckImports = counts.vehicleUnits;
        // Imports that are not of a vehicle unit count as driver cards: 40 imports with 15 vehicle
        // units leave 25.
        inputs.driverImports = counts.imports - counts.vehicleUnits;
        inputs.rangeSummary = m_rangeSummary;
        // Busy until the sums of the range shown have come.
        inputs.allTime = m_rangeSummary ? allTimeSummary() : std::nullopt;
        inputs.effectiveRange = effectiveRange();
        inputs.preset = m_preset;
        SavedImportsOverview::Actions actions;
        actions.rangeChanged = [this](DateTimeRange range, DateRangePreset preset) {
            m_preset = preset;
            // All time drops the picked days, so effectiveRange() cannot return to an old choice;
            // other presets are widened to whole days.
            m_pickedRange = preset == DateRangePreset::allTime ? std::nullopt : std::optional(tachoWholeDays(range.start, range.end));
            // Queued because rebuild() deletes the very overview whose action is running here.
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        };
        actions.exportRange = [this] { startOwnedTask(this, QStringLiteral("tachoRangeExport"), [this] { return exportRange(); }); };
        // The account is used unchecked: rebuild() gets this far only with m_live, which the
        // constructor sets only when there is an account.
        m_overview->addWidget(new SavedImportsOverview(std::move(inputs), std::move(actions), m_context.account->clock(), m_rowsHost));
    }
}

// Starts reads for the cards whose totals have not been asked for yet. An id stays in
// m_summariesAsked after its read, so the many calls from rebuild() ask for each import once in
// the life of the screen.
void TachoScreen::askSummaries(const QList<TachoImportRecord>& imports)
{
    QStringList unasked;
    for (const TachoImportRecord& record : imports)
        if (!m_summariesAsked.contains(record.id))
            unasked.append(record.id);
    if (!unasked.isEmpty() && m_context.account) {
        // Marked before any read starts, so a rebuild in the meantime does not ask again and shows
        // these cards as waiting.
        for (const QString& id : unasked) {
            m_summariesAsked.insert(id);
            m_summariesPending.insert(id);
        }
        // Mostly the page Load more added; more new cards at once (a live change to a long
        // list) are asked a read's worth at a time.
        for (qsizetype from = 0; from < unasked.size(); from += kTachoSummariesPerRead)
            startOwnedTask(this, QStringLiteral("tachoImportSummaries"),
                [this, ids = unasked.mid(from, kTachoSummariesPerRead)] { return loadSummaries(ids); });
    }
}

// Subscribes to the workers or trucks the first time an import links one, so a page without links
// does not load them. A subscription stays until the screen ends, even if the linked import is
// deleted.
void TachoScreen::followLinkedLists(const QList<TachoImportRecord>& imports)
{
    // The cards name the linked worker or truck, and the search finds an import by its worker's
    // name: the live lists are followed once an import links one.
    bool workerLinks = false;
    bool truckLinks = false;
    for (const TachoImportRecord& record : imports) {
        workerLinks = workerLinks || record.workerId.has_value();
        truckLinks = truckLinks || record.truckId.has_value();
    }
    if (m_context.account && workerLinks && !m_watchingWorkers) {
        // Set before listen(), so a rebuild reached from within that call would not subscribe a
        // second time.
        m_watchingWorkers = true;
        m_context.account->listen(workersStreamProvider, [this] { rebuild(); }).release()->setParent(this);
    }
    if (m_context.account && truckLinks && !m_watchingTrucks) {
        m_watchingTrucks = true;
        m_context.account->listen(fleetTrucksStreamProvider, [this] { rebuild(); }).release()->setParent(this);
    }
}

// Sets the texts, counts and checked chips of the section head. The counts are those of the whole
// account, not of the cards loaded so far.
void TachoScreen::refreshFilterBar(const TachoImportCounts& list, bool filtered, bool wide)
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    m_search->setPlaceholderText(s(searchHint));
    m_searchClear->setToolTip(s(clearSearch));
    m_searchClear->setVisible(!m_search->text().isEmpty());
    // In the order of the chips: 40 imports with 15 of vehicle units give 40, 25 and 15.
    const int counts[] = {list.imports, list.imports - list.vehicleUnits, list.vehicleUnits};
    const TextPair chipTexts[] = {commonTexts::all, commonTexts::drivers, commonTexts::trucks};
    for (int i = 0; i < m_filterChips.size(); ++i) {
        m_filterChips[i]->setText(s(chipTexts[i]) + QStringLiteral(" (%1)").arg(counts[i]));
        // Also corrects the button itself: a click on the chip already chosen unchecks it, and
        // this checks it again. setChecked() emits no clicked signal, so no new query follows.
        m_filterChips[i]->setChecked(int(m_filter) == i);
    }
    m_filterClear->setVisible(filtered);
    m_filterClear->setText(s(clearFilter) + QStringLiteral("%1)").arg(list.matching));
    m_sectionTitle->setText(s(savedImports));

    // The narrow form leaves out the words: 7 of 40 filtered imports read "7/40", and without a
    // filter just "40".
    if (wide)
        m_count->setText(filtered ? s(countOf).arg(list.matching).arg(list.imports) : s(countTotal).arg(list.matching));
    else
        m_count->setText(filtered ? QStringLiteral("%1/%2").arg(list.matching).arg(list.imports) : QString::number(list.matching));
}

// Builds one card for each loaded import and ends the rows with a stretch. The delete button
// depends on the role known now; the constructor listens to the membership and rebuilds when it
// changes.
void TachoScreen::addImportCards(const QList<TachoImportRecord>& shown, const QList<Worker>& workers,
    const QList<Truck>& vehicles, bool wide)
{
    using namespace tachoScreenTexts;
    const AppStrings& s = AppStrings::of(this);
    if (shown.isEmpty()) {
        auto* none = plainTextLabel(s(noMatch) + u'\n' + s(noMatchHint), QStringLiteral("tachoImportsNoMatch"), m_rowsHost);
        none->setWordWrap(true);
        m_rows->addWidget(none);
    }
    // Wide: a grid of the width's columns; narrow: one column.
    const SavedImportsGrid geometry = savedImportsGrid(m_rowsHost->width());
    // Stored for eventFilter() and resizeEvent(), which compare it with the width to decide on a
    // rebuild; 0 stands for the narrow list.
    m_columns = wide ? geometry.columns : 0;
    auto* gridHost = new QWidget(m_rowsHost);
    gridHost->setObjectName(QStringLiteral("tachoImportsGrid"));
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(wide ? 16 : 12);
    m_rows->addWidget(gridHost);
    int index = 0;
    const bool manager = m_context.account && isTachoManager(*m_context.account);
    QList<QWidget*> cards;
    for (const TachoImportRecord& record : shown) {
        SavedImportCardInput input;
        input.record = record;
        // The worker is found by id among the list read by rebuild(). Without a match the card has
        // no linked worker, though the import still carries the id.
        for (const Worker& worker : workers)
            if (record.workerId && worker.id == *record.workerId)
                input.linkedWorker = worker;
        // A linked vehicle that isTruck() rejects is left out, so the card shows no linked truck
        // for it.
        for (const Truck& vehicle : vehicles)
            if (record.truckId && vehicle.id == *record.truckId && isTruck(vehicle))
                input.linkedTruck = vehicle;
        // Failure is tested first; then come loaded totals, then a finished read that brought no
        // summary. What remains keeps the default of the card input, which stands for totals still
        // awaited.
        if (m_summariesFailed.contains(record.id)) {
            input.totals = SavedImportCardInput::Totals::failed;
        } else if (const auto it = m_summaries.constFind(record.id); it != m_summaries.constEnd()) {
            input.totals = SavedImportCardInput::Totals::loaded;
            input.summary = *it;
        } else if (m_summariesAsked.contains(record.id) && !m_summariesPending.contains(record.id)) {
            input.totals = SavedImportCardInput::Totals::loaded;
        }
        input.canDelete = manager;
        auto* row = new SavedImportCard(std::move(input),
            [this, id = record.id] {
                if (m_context.navigate)
                    m_context.navigate(QStringLiteral("/tacho/detail/") + id, true);
            },
            [this, record] {
                // The record is captured by value, because the card and the list it came from may
                // be replaced by a rebuild while the confirmation is open.
                startOwnedTask(this, QStringLiteral("tachoImportDelete"), [this, record] { return confirmAndDeleteImport(record); });
            },
            gridHost);
        cards.append(row);
        // At least 1, as the narrow list stores 0 and the division below needs a divisor. With 3
        // columns the sixth card, index 5, goes to row 1, column 2; in the narrow list it goes to
        // row 5, column 0.
        const int columns = std::max(1, m_columns);
        grid->addWidget(row, index / columns, index % columns, Qt::AlignTop);
        ++index;
    }
    for (int c = 0; c < std::max(1, m_columns); ++c)
        grid->setColumnStretch(c, 1);
    // The grid's cards share the height its width gives them, or the tallest card's content
    // where that needs more.
    if (wide) {
        // With a grid height of 220 and cards that need 200, 250 and 210, all of them become 250
        // high. The heights are set after the loop because the tallest card is known only then.
        int height = geometry.cardHeight;
        for (QWidget* card : cards)
            height = std::max(height, card->minimumHeight());
        for (QWidget* card : cards)
            card->setFixedHeight(height);
    }
    // Has to stay the last item of m_rows: rebuild() puts the button for more imports just before
    // it.
    m_rows->addStretch(1);
}

// Asks for confirmation, deletes the import and refreshes the live list, which redraws the page.
// The record is a parameter by value, so the coroutine has its own copy throughout the waits.
QCoro::Task<void> TachoScreen::confirmAndDeleteImport(TachoImportRecord record)
{
    using namespace tachoScreenTexts;
    QPointer<TachoScreen> self(this);
    if (!m_context.account)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    const QString title = s(tachographSharedTexts::deleteImport);
    const QString message = s(deleteMessage).arg(tachoImportDisplayName(record));
    const QString confirm = s(commonTexts::deleteText);
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    const std::optional<bool> sure = co_await showConfirmDialog(this, title, message, confirm);
    // A dialog that ends without an answer counts as a no. The account is checked as well, because
    // a sign-out can happen while the question is open and the delete goes through its repository.
    if (!self || !accountAlive || !sure.value_or(false))
        co_return;
    // A failure leaves the list as it is; the repository logs its cause.
    const bool deleted = co_await m_context.account->read(tachoRepositoryProvider).deleteImport(record.id);
    if (self && deleted && m_live)
        m_live->refresh();
}

} // namespace quorvane
