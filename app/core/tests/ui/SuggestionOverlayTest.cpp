// A field's suggestion list closed: hidden at once, deleted only after the events under way, so
// that the click on a row that chose and closed it still finds its row. Readied for new rows: the
// open one is emptied and kept, so that a field never stacks a second list over its first.

#include "core/ui/SuggestionOverlay.h"

#include "UiTestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A window with one input and a shown list of one row under it; the row runs `onClick`.
struct FieldWithList {
    std::unique_ptr<QWidget> window = makeWindow(QSize(400, 300));
    QLineEdit* input = nullptr;
    SuggestionOverlay* overlay = nullptr;

    explicit FieldWithList(std::function<void()> onClick = {})
    {
        auto* layout = new QVBoxLayout(window.get());
        input = new QLineEdit(window.get());
        layout->addWidget(input);
        layout->addStretch();
        window->show();
        overlay = new SuggestionOverlay(input, 200);
        SuggestionOverlay::Row row;
        row.title = QStringLiteral("Sofia depot");
        row.objectName = QStringLiteral("onlyRow");
        row.onClick = std::move(onClick);
        overlay->addRow(std::move(row));
        overlay->showUnderAnchor();
    }
};

TEST(SuggestionOverlayTest, ClosingHidesTheListAtOnceDeletesItLaterAndForgetsIt)
{
    FieldWithList field;
    ASSERT_TRUE(eventually([&] { return field.overlay->isVisible(); }));
    const QPointer<SuggestionOverlay> list(field.overlay);

    closeSuggestionOverlay(field.overlay);
    EXPECT_EQ(field.overlay, nullptr);
    ASSERT_FALSE(list.isNull()) << "deleted before the events under way were handled";
    EXPECT_FALSE(list->isVisible());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());

    // A field closes its list on every way out, open or not.
    closeSuggestionOverlay(field.overlay);
    EXPECT_EQ(field.overlay, nullptr);
}

TEST(SuggestionOverlayTest, ARowThatClosesTheListOnItsOwnClickOutlivesTheClick)
{
    int chosen = 0;
    SuggestionOverlay* shared = nullptr;
    FieldWithList field([&] {
        ++chosen;
        closeSuggestionOverlay(shared);
    });
    shared = field.overlay;
    const QPointer<SuggestionOverlay> list(field.overlay);
    QWidget* row = nullptr;
    ASSERT_TRUE(eventually([&] { return clickableAtItsCentre(row = field.overlay->findChild<QWidget*>(QStringLiteral("onlyRow"))); }));

    click(row);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(shared, nullptr);
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(list->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

TEST(SuggestionOverlayTest, ReadyingEmptiesTheOpenListAndMakesANewOneOnlyWhenNoneIsOpen)
{
    {
        SCOPED_TRACE("none open");
        auto window = makeWindow(QSize(400, 600));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLineEdit(window.get()));
        auto* input = new QLineEdit(window.get());
        layout->addWidget(input);
        layout->addStretch();
        window->show();
        SuggestionOverlay* overlay = nullptr;

        SuggestionOverlay* readied = emptySuggestionOverlay(overlay, input, 120);
        ASSERT_NE(readied, nullptr);
        EXPECT_EQ(overlay, readied);
        EXPECT_EQ(readied->rowCount(), 0);
        for (int i = 0; i < 10; ++i) {
            SuggestionOverlay::Row row;
            row.title = QStringLiteral("Depot %1").arg(i);
            readied->addRow(std::move(row));
        }
        readied->showUnderAnchor();
        ASSERT_TRUE(eventually([&] { return readied->isVisible(); }));
        EXPECT_EQ(readied->geometry().topLeft(), input->mapTo(window.get(), QPoint(0, input->height())));
        EXPECT_EQ(readied->width(), input->width());
        EXPECT_EQ(readied->height(), 120) << "ten rows are taller than the list may be";
        closeSuggestionOverlay(overlay);
    }
    {
        SCOPED_TRACE("one open");
        FieldWithList field;
        ASSERT_TRUE(eventually([&] { return field.overlay->isVisible(); }));
        field.overlay->highlight(0);
        SuggestionOverlay* open = field.overlay;
        const QPointer<QWidget> oldRow = open->findChild<QWidget*>(QStringLiteral("onlyRow"));
        ASSERT_FALSE(oldRow.isNull());

        EXPECT_EQ(emptySuggestionOverlay(field.overlay, field.input, 200), open);
        EXPECT_EQ(field.overlay, open);
        EXPECT_EQ(field.window->findChildren<SuggestionOverlay*>().size(), 1) << "a second list over the first";
        EXPECT_EQ(open->rowCount(), 0);
        EXPECT_FALSE(open->hoveredIndex().has_value());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(oldRow.isNull()) << "the emptied list kept its old row";
        EXPECT_TRUE(open->isVisible());
    }
}

// A list of a few rows is as tall as they are: each shows whole, with no scroll bar beside them;
// one of more rows than fit scrolls.
TEST(SuggestionOverlayTest, AListOfAFewRowsShowsThemWholeWithoutAScrollBar)
{
    for (const int rows : {1, 2, 12}) {
        SCOPED_TRACE(rows);
        auto window = makeWindow(QSize(400, 600));
        auto* layout = new QVBoxLayout(window.get());
        auto* input = new QLineEdit(window.get());
        layout->addWidget(input);
        layout->addStretch();
        window->show();
        SuggestionOverlay* overlay = nullptr;
        emptySuggestionOverlay(overlay, input, 300);
        for (int i = 0; i < rows; ++i) {
            SuggestionOverlay::Row row;
            row.glyph = u'\ue558';
            row.title = QStringLiteral("PB 44%1 TT").arg(i);
            row.subtitle = QStringLiteral("Volvo FH16");
            overlay->addRow(std::move(row));
        }
        overlay->showUnderAnchor();
        ASSERT_TRUE(eventually([&] { return overlay->isVisible(); }));
        settleWindow(window.get());
        auto* scroll = overlay->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), rows == 12);
        closeSuggestionOverlay(overlay);
    }
}

} // namespace

// An input near the window's bottom edge, in a page that scrolls: the list would reach past the
// edge, where its rows are cut off; the page is scrolled up until the whole list shows, the input
// still in sight above it. An input with room below leaves the page where it was.
TEST(SuggestionOverlayTest, AListThatWouldReachPastTheWindowsBottomScrollsItsPageUpFirst)
{
    for (const int above : {40, 250}) {
        SCOPED_TRACE(above);
        auto window = makeWindow(QSize(400, 300));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* area = new QScrollArea(window.get());
        area->setWidgetResizable(true);
        layout->addWidget(area);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addSpacing(above);
        auto* input = new QLineEdit(page);
        column->addWidget(input);
        column->addSpacing(600);
        area->setWidget(page);
        window->show();
        ASSERT_TRUE(eventually([&] { return input->isVisible() && area->verticalScrollBar()->maximum() > 0; }));

        auto* overlay = new SuggestionOverlay(input, 200);
        for (int i = 0; i < 3; ++i) {
            SuggestionOverlay::Row row;
            row.title = QStringLiteral("Customer %1").arg(i + 1);
            row.objectName = QStringLiteral("row%1").arg(i);
            overlay->addRow(std::move(row));
        }
        overlay->showUnderAnchor();
        ASSERT_TRUE(eventually([&] { return overlay->isVisible(); }));

        const QRect field = QRect(input->mapTo(window.get(), QPoint(0, 0)), input->size());
        EXPECT_LE(overlay->geometry().bottom(), window->rect().bottom());
        EXPECT_EQ(overlay->geometry().top(), field.bottom() + 1);
        EXPECT_GE(field.top(), 0);
        EXPECT_EQ(area->verticalScrollBar()->value() > 0, above == 250);
        QWidget* last = overlay->findChild<QWidget*>(QStringLiteral("row2"));
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(clickableAtItsCentre(last));
    }
}
