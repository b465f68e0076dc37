/*
 * Shows one work queue a page at a time, with loading, error and content views in a stack. Each
 * read starts in reload, which shows the loading view and starts load; load asks the source for
 * the page at m_offset and ends in showPage or showError. A generation number shared by the reads
 * lets the newest one alone reach the screen. AccountHomeQueue is the source that reads from an
 * account's providers, and homeQueuePageDependencies puts it together with the category. Whoever
 * wants fresh data must invalidate the source before calling reload.
 */
#include "insights/ui/HomeQueueListPage.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/ui/HomeRecordTile.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace homeQueueTexts {
constexpr TextPair noRecords{"No records on this page.", "Няма записи на тази страница."};
constexpr TextPair previous{"Previous", "Предишна"};
constexpr TextPair next{"Next", "Напред"};
} // namespace homeQueueTexts

// The plain format matters because a QLabel otherwise guesses, and text that looks like markup
// would be rendered as such.
QLabel* plain(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Needs a non-null pointer, as rethrowing a null one is undefined. Anything not derived from
// std::exception carries no readable message and gets a fixed text.
QString queueFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

} // namespace

// Turns the zero-based offset into a range counted from one. Offset 20 with 5 records shown gives
// 21 to 25, followed by the total; a page with no records gives 0 to 0 whatever its offset.
QString homeQueueRangeText(qint64 offset, qsizetype shown, qint64 total, Language language)
{
    const qint64 first = shown > 0 ? offset + 1 : 0;
    const qint64 last = shown > 0 ? offset + shown : 0;
    return QString::number(first) + u'\u2013' + QString::number(last) + TextPair(commonTexts::of).pick(language)
        + QString::number(total);
}

// Builds all three views once and leaves most texts empty; retranslate fills them at the end.
HomeQueueListPage::HomeQueueListPage(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), m_deps(std::move(dependencies))
{
    setObjectName(u"homeQueueListPage"_s);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // The button exists only when going back is possible, so code that touches m_back has to test
    // it. The page does not leave by itself: it emits backRequested.
    if (m_deps.canGoBack) {
        m_back = iconToolButton(u"homeQueueBack"_s, materialIcon::arrowBack, theme.scheme.onSurface, QString(), this);
        connect(m_back, &QToolButton::clicked, this, &HomeQueueListPage::backRequested);
        bar->addWidget(m_back);
    }
    QLabel* title = plain(QString(), this, u"homeQueueTitle"_s);
    m_title = title;
    QFont titleFont = title->font();
    // A font is sized in points or in pixels, and the unused measure reads as -1. The title grows
    // by 1.3 in whichever applies; the pixel branch works in integers, so 14 becomes 182 / 10 =
    // 18.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 13 / 10);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    auto* refresh = new QToolButton(this);
    m_refresh = refresh;
    refresh->setObjectName(u"homeQueueRefresh"_s);
    refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 22));
    connect(refresh, &QToolButton::clicked, this, [this] {
        // Invalidated first, otherwise the read could be answered with the page already held. The
        // offset stays, so the same page is read again.
        m_deps.source->invalidate();
        reload();
    });
    bar->addWidget(m_refresh);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    // At most 1000 px wide, centred, at the top; taller content scrolls.
    auto* holderColumn = new QVBoxLayout(holder);
    auto* centre = new QHBoxLayout;
    m_states = new QStackedWidget(holder);
    m_states->setMaximumWidth(1000);
    centre->addStretch(0);
    // The stack alone has a stretch factor, so it takes the width until it reaches its maximum;
    // the side stretches then share the rest. With 1400 px of room, about 200 are left on each
    // side.
    centre->addWidget(m_states, 1);
    centre->addStretch(0);
    holderColumn->addLayout(centre);
    holderColumn->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    // The views are addressed by number: 0 is loading, 1 the error and 2 the content. They must be
    // added in this order, or reload, showError, showPage and changeEvent would pick the wrong
    // one.
    auto* loading = new QWidget(m_states);
    loading->setObjectName(u"homeQueueLoading"_s);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    // An empty range makes the bar a busy indicator, since the progress of a read is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    loadingColumn->addWidget(spinner);
    loadingColumn->addStretch(1);
    m_states->addWidget(loading);

    auto* error = new QWidget(m_states);
    error->setObjectName(u"homeQueueError"_s);
    auto* errorColumn = new QVBoxLayout(error);
    m_error = plain(QString(), error, u"homeQueueErrorText"_s);
    m_error->setWordWrap(true);
    errorColumn->addWidget(m_error);
    auto* retry = new QPushButton(error);
    m_retry = retry;
    retry->setObjectName(u"homeQueueRetry"_s);
    connect(retry, &QPushButton::clicked, this, [this] {
        // Drops the failed result before reading again, so the retry is not answered with the same
        // failure.
        m_deps.source->invalidate();
        reload();
    });
    errorColumn->addWidget(retry, 0, Qt::AlignLeft);
    errorColumn->addStretch(1);
    m_states->addWidget(error);

    auto* content = new QWidget(m_states);
    content->setObjectName(u"homeQueueContent"_s);
    auto* contentColumn = new QVBoxLayout(content);
    // The rows have a widget and layout of their own, so showPage can clear them without touching
    // the pager below.
    auto* list = new QWidget(content);
    list->setObjectName(u"homeQueueRecords"_s);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    contentColumn->addWidget(list);
    auto* pager = new QHBoxLayout;
    m_previous = new QPushButton(content);
    m_previous->setObjectName(u"homeQueuePrevious"_s);
    connect(m_previous, &QPushButton::clicked, this, [this] {
        // Held at 0, so that an offset smaller than a page cannot become negative.
        m_offset = std::max<qint64>(0, m_offset - kHomeQueuePageSize);
        reload();
    });
    m_range = plain(QString(), content, u"homeQueueRange"_s);
    m_next = new QPushButton(content);
    m_next->setObjectName(u"homeQueueNext"_s);
    connect(m_next, &QPushButton::clicked, this, [this] {
        // Has no upper limit here; showPage enables the button only while records remain beyond
        // the current page.
        m_offset += kHomeQueuePageSize;
        reload();
    });
    pager->addStretch(1);
    pager->addWidget(m_previous);
    pager->addWidget(m_range);
    pager->addWidget(m_next);
    pager->addStretch(1);
    contentColumn->addLayout(pager);
    contentColumn->addStretch(1);
    m_states->addWidget(content);
    retranslate();
    applyThemeColors();
    // Comes last because the read may finish right away, and showPage and showError need the
    // widgets made above.
    reload();
}

void HomeQueueListPage::changeEvent(QEvent* event)
{
    // A page kept in the shell outlives a change of language: its fixed texts and the rows shown
    // (their dates and the range) are read again in the new one.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Limited to the content view: redrawing the kept page during a read or after a failure
        // would put old rows in place of the spinner or the error.
        if (m_shownPage && m_states->currentIndex() == 2)
            showPage(*m_shownPage);
    }
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyThemeColors();
}

// Sets the fixed texts; the rows and the range are written by showPage.
void HomeQueueListPage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(homeQueueCategoryTitle(m_deps.category)));
    m_refresh->setToolTip(strings(commonTexts::refresh));
    m_retry->setText(strings(commonTexts::retry));
    m_previous->setText(strings(homeQueueTexts::previous));
    m_next->setText(strings(homeQueueTexts::next));
}

// Icons are pictures painted in one colour, so they have to be made again when the palette
// changes.
void HomeQueueListPage::applyThemeColors()
{
    const AppTheme& theme = themeOf(this);
    if (m_back)
        m_back->setIcon(materialIconOf(materialIcon::arrowBack, theme.scheme.onSurface, 20));
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 22));
    setStyleSheetIfChanged(m_error, u"color: %1;"_s.arg(cssColor(theme.scheme.error)));
}

// Switching to the loading view also hides the pager, so the offset cannot be moved while a read
// runs. The refresh button stays within reach, which is one way for two reads to overlap.
void HomeQueueListPage::reload()
{
    m_states->setCurrentIndex(0);
    startOwnedTask(this, u"homeQueuePage"_s, [this] { return load(); });
}

QCoro::Task<void> HomeQueueListPage::load()
{
    // Each read takes its own number before it waits. If read 4 is still waiting when read 5
    // starts, it finds 5 in m_generation on its return and is dropped, even if it finishes last.
    const quint64 generation = ++m_generation;
    // The page may be destroyed during the wait. The guard has to be tested before any member is
    // read, which is why it stands first in the condition below.
    QPointer<HomeQueueListPage> self(this);
    std::optional<HomeQueuePage> page;
    QString failure;
    try {
        auto reading = m_deps.source->loadPage(m_offset);
        page = co_await std::move(reading);
    } catch (...) {
        // Both a failure to start the read and one during the wait end up here; page then stays
        // empty, which selects the error view.
        failure = queueFailureText(std::current_exception());
    }
    // Only the newest read of a page still on screen is shown.
    if (!self || generation != m_generation)
        co_return;
    if (page)
        showPage(*page);
    else
        showError(failure);
}

void HomeQueueListPage::showError(const QString& text)
{
    m_error->setText(text);
    m_states->setCurrentIndex(1);
}

// Redraws the rows, the range and the pager from one page of records. It serves a finished read as
// well as a change of language.
void HomeQueueListPage::showPage(const HomeQueuePage& page)
{
    // Kept so that changeEvent can draw the rows again without another read. In that case page
    // refers to this very member, and the assignment leaves it as it was.
    m_shownPage = page;
    const AppStrings& strings = AppStrings::of(this);
    clearLayoutNow(m_list);
    if (page.items.isEmpty())
        m_list->addWidget(plain(strings(homeQueueTexts::noRecords), m_list->parentWidget(), u"homeQueueEmpty"_s));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        // Lines go between the rows and not around them: three records get two lines.
        if (i > 0) {
            auto* line = new QFrame(m_list->parentWidget());
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            m_list->addWidget(line);
        }
        // Each tile's callback holds its own share of the source, so the source stays alive as
        // long as a tile can open a record through it.
        m_list->addWidget(new HomeRecordTile(
            page.items[i], true, [source = m_deps.source](HomeRecordSummary record) { return source->open(std::move(record)); },
            m_list->parentWidget()));
    }
    // m_offset still belongs to this page, because both pager buttons start a new read right after
    // changing it, and that read outdates the earlier ones.
    m_range->setText(homeQueueRangeText(m_offset, page.items.size(), page.totalCount, strings.language()));
    m_previous->setEnabled(m_offset != 0);
    // Compares with the total and not with the rows received: a total of exactly one page leaves
    // the button disabled on the first page.
    m_next->setEnabled(m_offset + kHomeQueuePageSize < page.totalCount);
    m_states->setCurrentIndex(2);
}

namespace {
// Reads the queue through an account's providers. It borrows the container by reference, so the
// container must outlive this source and its running reads.
class AccountHomeQueue : public HomeQueueSource {
public:
    AccountHomeQueue(ProviderContainer& account, HomeQueueCategory category, std::function<QCoro::Task<void>(HomeRecordSummary)> open)
        : m_account(account), m_category(category), m_open(std::move(open))
    {
    }

    // Waits until the profile has a company, then reads the page for that company and user.
    // Without a company the task stays pending and the page keeps its loading view.
    QCoro::Task<HomeQueuePage> loadPage(qint64 offset) override
    {
        ProviderContainer& account = m_account;
        // Both subscriptions are held until the coroutine ends. The profile one is not used by
        // name; the company one also supplies the signal awaited below.
        auto profile = account.listen(currentProfileProvider);
        auto company = account.listen(profileCompanyIdProvider);
        // Tested again after each signal, since a change of the provider does not by itself mean
        // that a company is there.
        while (!account.read(profileCompanyIdProvider)) {
            auto changed = nextSignal(company.get(), &ProviderSubscription::changed);
            co_await std::move(changed);
        }
        const HomeScope scope{.companyId = *account.read(profileCompanyIdProvider), .userId = account.read(accountUserIdProvider)};
        // The key joins category, limit, offset and scope, so two pages, or the same page for two
        // users, are separate entries.
        const HomeQueueKey key{.request = {.category = m_category, .limit = kHomeQueuePageSize, .offset = offset}, .scope = scope};
        auto reading = readFuture(account, homeQueuePageProvider(key));
        co_return co_await std::move(reading);
    }

    // Names the family without a key, so it is not limited to the page on screen: other offsets
    // read earlier are covered too.
    void invalidate() override { detail::invalidateFutureFamily(m_account, homeQueuePageProvider); }

    // Hands the record to the function given at construction, which must not be empty: calling an
    // empty std::function throws.
    QCoro::Task<void> open(HomeRecordSummary record) override { return m_open(std::move(record)); }

private:
    ProviderContainer& m_account;
    HomeQueueCategory m_category;
    std::function<QCoro::Task<void>(HomeRecordSummary)> m_open;
};
} // namespace

// Sets the category both for the title and for the source, so the two agree. canGoBack keeps its
// default and is left to the caller.
HomeQueueListPage::Dependencies homeQueuePageDependencies(ProviderContainer& account, HomeQueueCategory category,
    std::function<QCoro::Task<void>(HomeRecordSummary)> open)
{
    HomeQueueListPage::Dependencies deps;
    deps.category = category;
    deps.source = std::make_shared<AccountHomeQueue>(account, category, std::move(open));
    return deps;
}

} // namespace quorvane
