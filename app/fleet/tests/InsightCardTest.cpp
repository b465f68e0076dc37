// The dashboards' insight card and the comments editor body: a compact card narrower than 700 px
// puts its summary under the title, wider beside it; an empty subtitle takes no space; the value
// pill, the table rows and the editor's prompt. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/ui/InsightCard.h"

#include <QTableWidget>
#include <QTextEdit>

namespace quorvane {
namespace fleettest {
namespace {

// Makes new widgets on each call, so every case and picture gets a card of its own. The same
// compact flag goes to the pill and to the card, which keeps the two in step.
InsightCard* revenueCard(bool compact, const QString& subtitle = {})
{
    auto* summary = new ValuePill(u"Total"_qs, u"12,400.00 EUR"_qs, compact);
    auto* body = new InsightTable({u"Truck"_qs, u"Revenue"_qs}, {{u"CB 1000 KX"_qs, u"8,200.00"_qs}, {u"PB 3000 AA"_qs, u"4,200.00"_qs}});
    auto* action = new QPushButton(u"View all"_qs);
    return new InsightCard({u"Revenue per truck"_qs, subtitle, body, summary, action, compact, false});
}

TEST_F(FleetScreensTest, ACompactNarrowInsightCardPutsItsSummaryUnderTheTitle)
{
    // The cases lie on both sides of the limit: 650 compact is narrow, 750 compact is not, and 650
    // without compact shows that width alone does not stack the card.
    const struct {
        bool compact;
        int width;
        bool narrow;
    } cases[] = {{true, 650, true}, {true, 750, false}, {false, 650, false}};
    for (const auto& c : cases) {
        auto* card = show(revenueCard(c.compact), false, Language::english, QSize(c.width, 420));
        // Lets pending events run, layout requests among them, before positions are read.
        QTest::qWait(0);
        EXPECT_EQ(card->isNarrow(), c.narrow) << c.width;
        auto* title = child<QLabel>(card, "insightCardTitle");
        auto* pill = child<QLabel>(card, "valuePill");
        // Stacked means the pill starts below the title's last pixel row; beside it, the pill's
        // top is no lower than that row.
        EXPECT_EQ(pill->geometry().top() > title->geometry().bottom(), c.narrow) << c.width;
        EXPECT_EQ(card->findChild<QLabel*>(u"insightCardSubtitle"_qs), nullptr) << "an empty subtitle takes no space";
    }
    auto* withSubtitle = show(revenueCard(false, u"Last 30 days"_qs));
    EXPECT_EQ(child<QLabel>(withSubtitle, "insightCardSubtitle")->text(), u"Last 30 days"_qs);
    auto* table = child<QTableWidget>(withSubtitle, "insightTableView");
    // The two trucks given by revenueCard; the header is not counted as a row.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->rowHeight(0), 46);
    // text() returns the markup as set, so the bold tags are part of the expected string.
    EXPECT_EQ(child<QLabel>(withSubtitle, "valuePill")->text(), u"Total: <b>12,400.00 EUR</b>"_qs);

    auto* editor = show(new CommentEditorBody, false, Language::bulgarian, QSize(520, 300));
    EXPECT_EQ(child<QTextEdit>(editor, "commentEditor")->placeholderText(), u"Въведете коментари, условия или клаузи..."_qs);
    // Bold is switched on while the editor is still empty, so it has to act on the text typed
    // next.
    QTest::mouseClick(child<QToolButton>(editor, "commentBold"), Qt::LeftButton);
    QTest::keyClicks(child<QTextEdit>(editor, "commentEditor"), u"Payment in 30 days"_qs);
    EXPECT_TRUE(child<QTextEdit>(editor, "commentEditor")->toHtml().contains(u"font-weight"_qs));

    // At 650 px and compact, the picture shows the stacked layout, here with a subtitle.
    picture(u"insight-card"_qs, [] { return revenueCard(true, u"Last 30 days"_qs); }, [](QWidget*) { return true; },
        QSize(650, 380));
    picture(u"comment-editor-body"_qs, [] { return new CommentEditorBody; }, [](QWidget*) { return true; }, QSize(520, 300));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
