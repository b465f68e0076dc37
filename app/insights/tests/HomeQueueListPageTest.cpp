// The home work-queue page on the offscreen platform, driven by object name: the pager's ranges
// and buttons at the page edges, the empty page, a failed read with Retry, and a record opened
// once however often it is tapped, its failure told; pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/home/HomeBusyController.h"
#include "insights/ui/HomeQueueListPage.h"
#include "insights/ui/HomeRecordTile.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Drives one HomeQueueListPage at a time over a ScriptedQueue, whose std::function members let a
// test decide what a read, a drop of the pages and an opening do. Tests change captured locals
// between steps, press widgets found by object name, and let waitUntil turn the event loop until
// the page has caught up. A press goes from the page to the queue, and the answer comes back as
// range text, button states and tiles. The locals that the scripts capture by reference are
// declared before the page, so they outlive it.
HomeQueuePage queueOf(qint64 total, qint64 offset)
{
    HomeQueuePage page;
    page.totalCount = total;
    // The end is cut at the total: with 26 records and offset 25 it is min(26, 50) = 26, which
    // leaves the single record r25. An offset at or past the total gives no items, while
    // totalCount still holds the full count.
    for (qint64 i = offset; i < std::min(total, offset + kHomeQueuePageSize); ++i) {
        HomeRecordSummary record;
        // Types rotate by index, so r0 is an invoice and r1 a credit note. The tests look tiles up
        // by names built from both, such as homeRecordTile_credit_note:r1, so a change here breaks
        // those lookups.
        record.recordType = HomeRecordType(i % 4);
        record.recordId = u"r%1"_s.arg(i);
        // For index 1 this gives "000000" followed by 101, the number expected in the title
        // "Credit note 000000101".
        record.recordNumber = u"000000%1"_s.arg(100 + i);
        record.updatedAt = *Instant::parseIso(u"2025-03-05T23:30:00Z"_s);
        page.items.append(record);
    }
    return page;
}

// The reads and the opening as each test scripts them.
struct ScriptedQueue : HomeQueueSource {
    // Hands back the script's own task. Calling an empty std::function throws
    // std::bad_function_call, so a test sets each script its page will use; the paging test opens
    // no record and leaves opener unset.
    QCoro::Task<HomeQueuePage> loadPage(qint64 offset) override { return read(offset); }
    void invalidate() override { drop(); }
    QCoro::Task<void> open(HomeRecordSummary record) override { return opener(std::move(record)); }
    std::function<QCoro::Task<HomeQueuePage>(qint64)> read;
    std::function<void()> drop;
    std::function<QCoro::Task<void>(HomeRecordSummary)> opener;
};

// The case table checks the page edges on fresh pages; afterwards one page of 26 records goes
// forward, back and through a refresh, and further pages are drawn for the pictures.
TEST(HomeQueueListPage, PagesTwentyFiveAtATimeWithTheRangeAndTheButtonsAtTheEdges)
{
    qint64 total = 0;
    QList<qint64> offsets;
    int invalidations = 0;
    auto queue = std::make_shared<ScriptedQueue>();
    // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame. The
    // closure lives in queue->read, so the queue has to outlive any read still running.
    queue->read = [&](qint64 offset) -> QCoro::Task<HomeQueuePage> {
        offsets.append(offset);
        co_return queueOf(total, offset);
    };
    queue->drop = [&] { ++invalidations; };
    const HomeQueueListPage::Dependencies deps{HomeQueueCategory::missingPaperwork, queue};
    auto window = testing::makeWindow(QSize(800, 700));
    // The total is set before the page exists, so the page's first read already sees it. The
    // caller owns the page and drops it before the window, its Qt parent, is destroyed.
    const auto pageWith = [&](qint64 records) {
        total = records;
        auto page = std::make_unique<HomeQueueListPage>(deps, window.get());
        page->setGeometry(window->rect());
        // The window is already on screen when this runs, and Qt keeps a child added to a visible
        // parent hidden until it is shown itself.
        page->show();
        return page;
    };
    window->show();
    // The label is looked up afresh on each try, since it may not exist until the read has been
    // answered. The text goes through fromUtf8 because the range holds an en dash.
    const auto shows = [](HomeQueueListPage* page, const char* range) {
        return testing::waitUntil([&] {
            auto* label = page->findChild<QLabel*>(u"homeQueueRange"_s);
            return label && label->isVisible() && label->text() == QString::fromUtf8(range);
        });
    };

    struct Case {
        const char* what;
        qint64 total;
        int nextPresses;
        const char* range;
        bool previous;
        bool next;
        int tiles;
    };
    // 25 and 26 stand on either side of a full page: 25 records leave Next off, and one more turns
    // it on. Pressing it once moves the offset to 25, where the 26th record stands alone, Previous
    // is on and Next is off.
    const Case cases[] = {
        {"an empty queue", 0, 0, "0–0 of 0", false, false, 0},
        {"exactly 25", 25, 0, "1–25 of 25", false, false, 25},
        {"26, first page", 26, 0, "1–25 of 26", false, true, 25},
        {"26, second page", 26, 1, "26–26 of 26", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = pageWith(c.total);
        for (int i = 0; i < c.nextPresses; ++i) {
            // The pager may not be there until the first read is answered, so a press waits for
            // the button to be visible.
            ASSERT_TRUE(testing::waitUntil([&] { return child<QPushButton>(page.get(), "homeQueueNext")->isVisible(); }));
            child<QPushButton>(page.get(), "homeQueueNext")->click();
        }
        ASSERT_TRUE(shows(page.get(), c.range)) << child<QLabel>(page.get(), "homeQueueRange")->text().toStdString();
        EXPECT_EQ(child<QPushButton>(page.get(), "homeQueuePrevious")->isEnabled(), c.previous);
        EXPECT_EQ(child<QPushButton>(page.get(), "homeQueueNext")->isEnabled(), c.next);
        EXPECT_EQ(page->findChildren<HomeRecordTile*>().size(), c.tiles);
        EXPECT_EQ(page->findChild<QLabel*>(u"homeQueueEmpty"_s) != nullptr, c.tiles == 0);
        EXPECT_EQ(page->offset(), c.nextPresses * kHomeQueuePageSize);
    }
    // The last case ended on the second page, so its read asked for record offset 25, not page
    // number 1. The check stands before the next pageWith, which adds further reads to the list.
    EXPECT_EQ(offsets.last(), 25);

    // Previous goes back; Refresh drops every page and reads again.
    auto page = pageWith(26);
    ASSERT_TRUE(shows(page.get(), "1–25 of 26"));
    child<QPushButton>(page.get(), "homeQueueNext")->click();
    ASSERT_TRUE(shows(page.get(), "26–26 of 26"));
    child<QPushButton>(page.get(), "homeQueuePrevious")->click();
    ASSERT_TRUE(shows(page.get(), "1–25 of 26"));
    child<QToolButton>(page.get(), "homeQueueRefresh")->click();
    // Read straight after the click: the drop has to happen within the press itself. The count of
    // one also shows that none of the paging before it dropped anything.
    EXPECT_EQ(invalidations, 1);
    ASSERT_TRUE(shows(page.get(), "1–25 of 26"));
    EXPECT_EQ(child<QLabel>(page.get(), "homeQueueTitle")->text(), u"Missing delivery paperwork"_s);
    const auto* first = page->findChild<HomeRecordTile*>(u"homeRecordTile_credit_note:r1"_s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(child<QLabel>(first, "homeRecordTitle")->text(), u"Credit note 000000101"_s);

    // A new page is built for each combination, so the picture shows a page made under that theme
    // and language rather than one switched over.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto shot = pageWith(26);
        // Tiles can exist before the layout has sized them; waiting for the last one to have a
        // real height keeps a half-built list out of the picture.
        ASSERT_TRUE(testing::waitUntil([&] {
            const QList<HomeRecordTile*> tiles = shot->findChildren<HomeRecordTile*>();
            return tiles.size() == 25 && tiles.last()->height() > 20;
        }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shot->grab().save(QDir(testing::screenshotDir()).filePath(u"home-queue-page-"_s + suffix + u".png"_s)));
    });
}

// The offset counts from zero and the text from one, so offset 50 with 25 shown reads 51–75. With
// nothing shown both ends are 0, even when the total is 7.
TEST(HomeQueueListPage, TextsOfTheRangeTheUpdateTimeAndTheLabels)
{
    struct Case {
        qint64 offset;
        qsizetype shown;
        qint64 total;
        Language language;
        const char* text;
    };
    const Case ranges[] = {
        {0, 0, 0, Language::english, "0–0 of 0"},
        {0, 0, 7, Language::bulgarian, "0–0 от 7"},
        {25, 1, 26, Language::english, "26–26 of 26"},
        {50, 25, 120, Language::bulgarian, "51–75 от 120"},
    };
    for (const Case& c : ranges)
        EXPECT_EQ(homeQueueRangeText(c.offset, c.shown, c.total, c.language), QString::fromUtf8(c.text));
    // A record updated late in the evening UTC shows the day it is in Sofia, whatever the computer's zone.
    const struct {
        // Sofia is two hours ahead of UTC in winter and three in summer: 23:30 on March 5 is 01:30
        // on March 6 there, and 21:30 on July 10 is 00:30 on July 11. Each instant therefore falls
        // on the next day.
        const char* updated;
        QDate sofiaDay;
        const char* english;
    } updates[] = {{"2025-03-05T23:30:00Z", QDate(2025, 3, 6), "Updated Mar 6, 2025"},
        {"2027-01-04T23:30:00Z", QDate(2027, 1, 5), "Updated Jan 5, 2027"},
        {"2026-07-10T21:30:00Z", QDate(2026, 7, 11), "Updated Jul 11, 2026"}};
    for (const auto& c : updates) {
        const Instant updated = *Instant::parseIso(QString::fromLatin1(c.updated));
        EXPECT_EQ(homeRecordUpdatedText(updated, Language::english), QString::fromUtf8(c.english)) << c.updated;
        // The expected month name is taken from Qt's own Bulgarian locale data, so the check does
        // not depend on how that data spells it; the quoted letter in the format is printed as it
        // stands.
        EXPECT_EQ(homeRecordUpdatedText(updated, Language::bulgarian),
            u"Променено на "_s + QLocale(QLocale::Bulgarian, QLocale::Bulgaria).toString(c.sofiaDay, u"d MMM yyyy 'г'."_s))
            << c.updated;
    }
    EXPECT_EQ(homeQueueCategoryTitle(HomeQueueCategory::drafts).pick(Language::bulgarian), u"Запазени чернови"_s);
    const struct {
        HomeRecordType type;
        const char* english;
        const char* bulgarian;
    } labels[] = {
        {HomeRecordType::invoice, "Invoice", "Фактура"},
        {HomeRecordType::creditNote, "Credit note", "Кредитно известие"},
        {HomeRecordType::debitNote, "Debit note", "Дебитно известие"},
        {HomeRecordType::workOrder, "Work Order", "Заявка"},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(homeRecordTypeLabel(l.type).pick(Language::english), QString::fromUtf8(l.english));
        EXPECT_EQ(homeRecordTypeLabel(l.type).pick(Language::bulgarian), QString::fromUtf8(l.bulgarian));
    }
}

TEST(HomeQueueListPage, AFailedReadOffersRetryAndARecordOpensOnceItsFailureTold)
{
    bool fail = true;
    int invalidations = 0;
    // Used just for its triggered signal: an opening waits on it until the test calls trigger,
    // which holds the tile in its busy state for as long as needed.
    QAction release;
    QStringList opened;
    bool openFails = true;
    auto queue = std::make_shared<ScriptedQueue>();
    queue->read = [&](qint64 offset) -> QCoro::Task<HomeQueuePage> {
        // Thrown inside a coroutine, the exception is kept in the task and surfaces where the page
        // awaits it, not at the call to read.
        if (fail)
            throw std::runtime_error("function dashboard_home_queue failed");
        co_return queueOf(3, offset);
    };
    queue->drop = [&] { ++invalidations; };
    const HomeQueueListPage::Dependencies deps{HomeQueueCategory::drafts, queue};
    // Set after deps was made, which works because deps shares the same queue object. The id is
    // noted before the wait, so `opened` counts openings begun, not openings finished.
    queue->opener = [&](HomeRecordSummary record) -> QCoro::Task<void> {
        opened.append(record.recordId);
        co_await qCoro(&release, &QAction::triggered);
        if (openFails)
            throw std::runtime_error("not found");
    };
    testing::ManualClock clock;
    auto window = testing::makeWindow(QSize(800, 600));
    auto* host = new MessageHost(window.get(), clock);
    // On the stack and declared after the window, so it is destroyed first and leaves its parent's
    // child list. In the reverse order the window would try to delete a stack object.
    HomeQueueListPage page(deps, window.get());
    page.setGeometry(window->rect());
    // The page was added before this call, so it is shown along with its window and needs no show
    // of its own.
    window->show();
    ASSERT_TRUE(testing::waitUntil([&] { return child<QLabel>(&page, "homeQueueErrorText")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(&page, "homeQueueErrorText")->text(), u"function dashboard_home_queue failed"_s);
    // A change of language while the page lives rewords its title and Retry.
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(&page, "homeQueueTitle")->text(), homeQueueCategoryTitle(HomeQueueCategory::drafts).pick(Language::bulgarian));
    EXPECT_EQ(child<QPushButton>(&page, "homeQueueRetry")->text(), u"Опитай отново"_s);
    AppStrings::setScope(window.get(), Language::english);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QPushButton>(&page, "homeQueueRetry")->text(), u"Retry"_s);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.grab().save(QDir(testing::screenshotDir()).filePath(u"home-queue-error-"_s + suffix + u".png"_s)));
        // The header's icon and the error follow a switch of theme: set once, they kept the light
        // theme's colours on the dark page.
        const ColorScheme& scheme = themeOf(&page).scheme;
        EXPECT_EQ(testing::iconInk(child<QToolButton>(&page, "homeQueueRefresh")->icon(), 22), scheme.onSurface.rgb())
            << qPrintable(suffix);
        const QImage error = child<QLabel>(&page, "homeQueueErrorText")->grab().toImage();
        // Glyph edges are blended with the background, so the scan looks for a single pixel of
        // exactly the scheme's error colour and stops at the first.
        bool drawnInError = false;
        for (int y = 0; y < error.height() && !drawnInError; ++y)
            for (int x = 0; x < error.width() && !drawnInError; ++x)
                drawnInError = error.pixel(x, y) == scheme.error.rgb();
        EXPECT_TRUE(drawnInError) << qPrintable(suffix);
    });
    // Changed before the press, so the read that Retry starts finds it already false.
    fail = false;
    child<QPushButton>(&page, "homeQueueRetry")->click();
    // Retry drops the stored pages before reading again, as Refresh does; the first load and the
    // switches of language and theme dropped nothing.
    EXPECT_EQ(invalidations, 1);
    ASSERT_TRUE(testing::waitUntil([&] { return page.findChildren<HomeRecordTile*>().size() == 3; }));

    auto* tile = page.findChild<HomeRecordTile*>(u"homeRecordTile_invoice:r0"_s);
    ASSERT_NE(tile, nullptr);
    // mouseClick aims at the middle of the widget, so the tile must be visible and laid out first.
    ASSERT_TRUE(testing::waitUntil([&] { return tile->isVisible() && tile->height() > 20; }));
    // The first click runs the opener up to its wait on `release`, leaving the tile busy and
    // disabled; the second reaches a disabled widget and must not add another id.
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_TRUE(tile->busy().isBusy());
    EXPECT_FALSE(tile->isEnabled());
    EXPECT_EQ(opened, QStringList{u"r0"_s}) << "a second tap while opening opens nothing";
    release.trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return !tile->busy().isBusy(); }));
    EXPECT_TRUE(tile->isEnabled());
    // A failed opening is told in general words, not with the exception's "not found", unlike a
    // failed read, whose own text is shown.
    EXPECT_EQ(host->currentText(), u"Could not open this record or action. Please try again."_s);
    openFails = false;
    // The failure must leave the tile usable. The opener has to be waiting already when trigger is
    // called on the next line, since a signal sent before the wait began would be missed.
    tile->activate();
    release.trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return !tile->busy().isBusy(); }));
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(opened, (QStringList{u"r0"_s, u"r0"_s}));
}

} // namespace
} // namespace quorvane
