// The two layouts of the finance key-figure cards on the offscreen platform: a label with its figure
// that puts the figure under the label rather than widen the card, and rows of equally wide cards
// whatever the widths their texts would wish, also with as many columns as each width calls for.

#include "core/tests/ui/UiTestSupport.h"
#include "insights/ui/finance/EqualColumnsLayout.h"
#include "insights/ui/finance/FigureLineLayout.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

QLabel* wrapping(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Lays `host` out at `width`, as high as its layout asks for that width.
void layOut(QWidget& host, int width)
{
    host.resize(width, host.layout()->heightForWidth(width));
    host.layout()->activate();
}

TEST(FinanceCardLayouts, AFigureStaysBesideItsLabelWhileTheLabelTakesTwoLinesAtMostAndElseGoesUnderIt)
{
    testing::ensureFonts();
    QWidget host;
    auto* line = new FigureLineLayout(&host, 6);
    QLabel* label = wrapping(u"Cash flow (30 days)"_s, &host);
    auto* figure = new QLabel(u"2,401,200.00 EUR"_s, &host);
    line->addWidget(label);
    line->addWidget(figure);
    host.show();
    const int word = label->minimumSizeHint().width();
    const int whole = label->sizeHint().width();
    const int amount = figure->sizeHint().width();
    ASSERT_LT(word, whole);
    // The least room in which the label takes two lines.
    const int oneLine = label->heightForWidth(whole);
    int twoLines = whole;
    while (twoLines > word && label->heightForWidth(twoLines - 1) <= 2 * oneLine)
        --twoLines;
    ASSERT_GT(label->heightForWidth(twoLines), oneLine);
    ASSERT_GT(label->heightForWidth(twoLines - 1), 2 * oneLine);
    EXPECT_EQ(line->minimumSize().width(), std::max(word, amount));

    struct Case {
        const char* what;
        int width;
        bool beside;
    };
    const Case cases[] = {
        {"the whole label beside the figure", whole + 6 + amount, true},
        {"the label on two lines beside the figure", twoLines + 6 + amount, true},
        {"a pixel short: the figure under the label", twoLines + 6 + amount - 1, false},
        {"the label's longest word beside the figure: under it", word + 6 + amount, false},
        {"the least width", std::max(word, amount), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layOut(host, c.width);
        // Nothing stands past the host's right edge, and the figure keeps its whole text.
        EXPECT_EQ(figure->geometry().right(), c.width - 1);
        EXPECT_GE(figure->width(), amount);
        EXPECT_LE(label->geometry().right(), c.width - 1);
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        if (c.beside) {
            EXPECT_EQ(figure->y(), label->y());
            EXPECT_LE(label->geometry().right() + 6, figure->x());
        } else {
            EXPECT_GE(figure->y(), label->geometry().bottom() + 1);
            EXPECT_EQ(label->width(), c.width);
        }
        EXPECT_EQ(line->heightForWidth(c.width), std::max(label->geometry().bottom(), figure->geometry().bottom()) + 1);
    }
    // Beside, the label takes one line while it fits whole, two once it wraps.
    layOut(host, whole + 6 + amount);
    EXPECT_EQ(label->heightForWidth(label->width()), oneLine);
    layOut(host, twoLines + 6 + amount);
    EXPECT_EQ(label->width(), twoLines);
}

TEST(FinanceCardLayouts, ColumnsAreEquallyWideAndTheCardsOfARowEquallyHigh)
{
    testing::ensureFonts();
    QWidget host;
    auto* grid = new EqualColumnsLayout(3, 12, &host);
    const QStringList texts = {u"Short"_s, u"A title of many words that would like a wide column"_s, u"Middle sized text"_s,
        u"Fourth"_s};
    QList<QLabel*> cards;
    for (const QString& text : texts) {
        cards.append(wrapping(text, &host));
        grid->addWidget(cards.last());
    }
    host.show();
    int widestWord = 0;
    int wishes = 0;
    for (QLabel* card : cards) {
        widestWord = std::max(widestWord, card->minimumSizeHint().width());
        wishes += card->sizeHint().width();
    }
    EXPECT_EQ(grid->minimumSize().width(), 3 * widestWord + 2 * 12);
    // Less room than the texts would wish for, and a width that does not divide by three.
    const int width = 3 * widestWord + 2 * 12 + 40;
    ASSERT_LT(width, wishes);
    layOut(host, width);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(std::abs(cards[i]->width() - cards[0]->width()), 1);
        EXPECT_EQ(cards[i]->y(), 0);
        EXPECT_EQ(cards[i]->height(), cards[1]->height());
    }
    EXPECT_EQ(cards[1]->x(), cards[0]->geometry().right() + 1 + 12);
    EXPECT_EQ(cards[2]->geometry().right(), width - 1);
    // The fourth opens the second row, under the first, as wide as it.
    EXPECT_EQ(cards[3]->x(), 0);
    EXPECT_EQ(cards[3]->y(), cards[1]->geometry().bottom() + 1 + 12);
    EXPECT_EQ(cards[3]->width(), cards[0]->width());
    EXPECT_EQ(grid->heightForWidth(width), cards[3]->geometry().bottom() + 1);

    // One column: each card the whole width, one under the other.
    grid->setColumns(1);
    layOut(host, width);
    for (int i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cards[i]->x(), 0);
        EXPECT_EQ(cards[i]->width(), width);
        if (i > 0) {
            EXPECT_EQ(cards[i]->y(), cards[i - 1]->geometry().bottom() + 1 + 12);
        }
    }
    EXPECT_EQ(grid->minimumSize().width(), widestWord);
}

TEST(FinanceCardLayouts, ColumnsByWidthAreTheWidthsOwnWhereverTheLayoutWasPlacedBefore)
{
    testing::ensureFonts();
    QWidget host;
    auto* grid = new EqualColumnsLayout([](int width) { return width >= 300 ? 3 : width >= 150 ? 2 : 1; }, 12, &host);
    grid->setRowSpacing(8);
    QList<QLabel*> cards;
    for (const QString& text : {u"Drafts to finish"_s, u"Paperwork"_s, u"Expiring"_s, u"Service due soon"_s, u"Recent"_s}) {
        cards.append(wrapping(text, &host));
        grid->addWidget(cards.last());
    }
    host.show();
    struct Case {
        int width;
        int columns;
    };
    // Each width asked for while the layout still stands at the one before, across every step.
    const Case cases[] = {{149, 1}, {300, 3}, {150, 2}, {299, 2}, {100, 1}, {640, 3}, {149, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int height = grid->heightForWidth(c.width);
        layOut(host, c.width);
        EXPECT_EQ(grid->columns(), c.columns);
        EXPECT_EQ(height, cards.last()->geometry().bottom() + 1);
        EXPECT_EQ(cards[c.columns]->x(), 0);
        EXPECT_EQ(cards[c.columns]->y(), cards[0]->geometry().bottom() + 1 + 8);
        if (c.columns > 1) {
            EXPECT_EQ(cards[1]->y(), 0);
            EXPECT_EQ(cards[1]->x(), cards[0]->geometry().right() + 1 + 12);
        }
    }

    // A room that does not divide evenly gives its odd pixel to the first column, as Qt's grid does.
    layOut(host, 299);
    EXPECT_EQ(cards[0]->width(), 144);
    EXPECT_EQ(cards[1]->width(), 143);

    // Given less height than its rows need (before its parent follows a row that grew), the rows
    // give way and stay inside it, rather than run into what lies below.
    const int needed = grid->heightForWidth(300);
    host.resize(300, needed - 10);
    host.layout()->activate();
    EXPECT_EQ(cards.last()->geometry().bottom() + 1, needed - 10);
    EXPECT_EQ(cards[3]->y(), cards[0]->geometry().bottom() + 1 + 8);

    // In a scroll area, a width whose rows fit shows no scroll bar, though one column would not fit.
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto* body = new QWidget;
    auto* bodyGrid = new EqualColumnsLayout([](int width) { return width >= 300 ? 3 : 1; }, 12, body);
    for (const QString& text : {u"Drafts"_s, u"Paperwork"_s, u"Expiring"_s, u"Service"_s, u"Recent"_s, u"Totals"_s})
        bodyGrid->addWidget(wrapping(text, body));
    area.setWidget(body);
    ASSERT_GT(bodyGrid->heightForWidth(200), bodyGrid->heightForWidth(400) + 20);
    area.resize(400, bodyGrid->heightForWidth(400) + 10);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(body->width(), 400);
    EXPECT_EQ(bodyGrid->columns(), 3);
}

TEST(FinanceCardLayouts, ColumnsByWidthLeaveAnItemThatCannotShrinkItsLeastWidth)
{
    testing::ensureFonts();
    QWidget host;
    auto* grid = new EqualColumnsLayout([](int width) { return width >= 200 ? 2 : 1; }, 12, &host);
    // A text that does not wrap cannot be narrower than itself; the other wraps into any width.
    auto* fixed = new QLabel(u"A title that never wraps"_s, &host);
    QLabel* wrapped = wrapping(u"Short words wrap"_s, &host);
    grid->addWidget(wrapped);
    grid->addWidget(fixed);
    host.show();
    const int least = fixed->minimumSizeHint().width();
    const int width = 240;
    ASSERT_GT(least, (width - 12) / 2);
    ASSERT_LT(least + 12 + wrapped->minimumSizeHint().width(), width);
    layOut(host, width);
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(fixed->width(), least);
    EXPECT_EQ(fixed->geometry().right(), width - 1);
    EXPECT_EQ(wrapped->x(), 0);
    EXPECT_EQ(wrapped->width(), width - 12 - least);
    // With room for both to share evenly, they do.
    layOut(host, 2 * least + 12);
    EXPECT_EQ(wrapped->width(), least);
    EXPECT_EQ(fixed->width(), least);
}

} // namespace
} // namespace quorvane
