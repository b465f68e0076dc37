// A card that builds its content again while shown, inside a scroll area's page as the screens hold
// their cards: on the turn after each change the new content is drawn, at its height.

#include "core/ui/FreshContent.h"

#include "CardFrameProbe.h"
#include "UiTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;

class FreshContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        scroll.setWidgetResizable(true);
        scroll.resize(400, 300);
        auto* page = new QWidget;
        auto* pageColumn = new QVBoxLayout(page);
        card = new QFrame(page);
        card->setObjectName(QStringLiteral("card"));
        cardColumn = new QVBoxLayout(card);
        auto* title = new QLabel(QStringLiteral("Title"), card);
        title->setTextFormat(Qt::PlainText);
        cardColumn->addWidget(title);
        pageColumn->addWidget(card);
        pageColumn->addStretch(1);
        scroll.setWidget(page);
    }

    // The card's content built again with `rows` lines of wrapped text, each as low as one pixel at
    // the least, so that a card squeezed into less room than it needs shows it.
    void build(int rows)
    {
        const FreshContent fresh(cardColumn, content, card, QStringLiteral("cardBody"));
        for (int i = 0; i < rows; ++i) {
            auto* row = new QLabel(QStringLiteral("Row %1 of the card's content, long enough to wrap once").arg(i), fresh.widget());
            row->setTextFormat(Qt::PlainText);
            row->setObjectName(QStringLiteral("row_%1").arg(i));
            row->setWordWrap(true);
            row->setMinimumHeight(1);
            fresh.column()->addWidget(row);
        }
    }

    QScrollArea scroll;
    QFrame* card = nullptr;
    QVBoxLayout* cardColumn = nullptr;
    QPointer<QWidget> content;
};

TEST_F(FreshContentTest, ContentBuiltWhileShownIsDrawnOnTheNextTurnAtItsHeight)
{
    build(1);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    testing::CardFrameProbe probe({card});
    const auto faults = [&] { return probe.faults.join(u'\n').toStdString(); };
    // Taller than the page, back to little, and taller again.
    for (const int rows : {40, 2, 30}) {
        probe.seen.clear();
        const QPointer<QWidget> old = content;
        build(rows);
        EXPECT_TRUE(old.isNull()) << rows;
        ASSERT_TRUE(eventually([&] { return probe.seen.contains(u"card"_qs, QStringLiteral("row_%1").arg(rows - 1)); })) << rows;
        EXPECT_FALSE(probe.seen.contains(u"card"_qs, QStringLiteral("row_%1").arg(rows))) << rows;
        EXPECT_TRUE(probe.faults.isEmpty()) << rows << '\n' << faults();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    probe.look(card);
    EXPECT_TRUE(probe.faults.isEmpty()) << faults();
}

// A content built again inside a resizable scroll area's page, which the scroll area would size on
// the next turn: told to fit, the page takes on this turn the height the scroll area settles it at,
// whether the content grew past the room or shrank within it.
TEST_F(FreshContentTest, ThePageFittedInItsScrollAreaTakesItsHeightOnTheTurnItChanged)
{
    build(1);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    QWidget* page = scroll.widget();
    for (const int rows : {40, 2, 30}) {
        const int before = page->height();
        build(rows);
        fitInScrollAreaNow(card);
        const int fitted = page->height();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(fitted, page->height()) << rows << " rows";
        EXPECT_NE(before, page->height()) << rows << " rows: the page's height changes";
    }
}

} // namespace
} // namespace quorvane
