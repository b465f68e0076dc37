// The table's preview side panel and the list card's pieces, offscreen by object name: the
// preview's facts, loading and error forms with Retry; the card header's expand button, PDF mark
// and the block order; the swipe that deletes only after Delete; pictures in both themes and
// languages.

#include "core/runtime/AppErrors.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ListCard.h"
#include "testing/RunTask.h"
#include "work_orders/lists/ui/WorkOrderCardPieces.h"
#include "work_orders/lists/ui/WorkOrderPreviewPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Builds preview panels and card pieces from small hand-made rows and checks their texts,
// callbacks and colours. The callbacks count into local integers, so a click is judged by how far
// its counter has moved. The preview is made twice, once without an error and once with one, and
// the same two panels are then taken through a change of language and of theme to show that they
// update in place. The card test goes from the header through the body to the swipe, whose
// deletion waits for the answer given in a confirmation sheet.
TripTableRow previewRow()
{
    TripTableRow row;
    row.id = u"t-9"_s;
    row.tripNumber = u"202612-00090"_s;
    row.status = u"in_progress"_s;
    row.customerName = u"Alpha Logistics"_s;
    row.route = u"Sofia, Bulgaria → Varna, Bulgaria"_s;
    return row;
}

TEST(WorkOrderPreviewPanelTest, FactsThenLoadingOrTheErrorWithRetry)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 560));
    auto* layout = new QHBoxLayout(window.get());
    int closes = 0, retries = 0;
    TripTableRow bare = previewRow();
    bare.route = u"-"_s;
    // The second argument picks the form: a null exception pointer means still loading, a set one
    // the error with Retry. Both panels share the two counters.
    auto* loading = new WorkOrderPreviewPanel(previewRow(), nullptr, [&] { ++closes; }, [&] { ++retries; }, window.get());
    auto* failed = new WorkOrderPreviewPanel(bare, std::make_exception_ptr(StateError("Work order not found")), [&] { ++closes; },
        [&] { ++retries; }, window.get());
    layout->addWidget(loading);
    layout->addWidget(failed);
    window->show();
    // The width stays at 400 although the window's layout has 900 to share out.
    EXPECT_EQ(loading->width(), 400);
    EXPECT_EQ(child<QLabel>(loading, "workOrderPreviewTitle")->text(), u"202612-00090"_s);
    EXPECT_EQ(child<QLabel>(loading, "workOrderPreviewStatus")->text(), u"in_progress"_s) << "the stored text, unchanged";
    const QList<QLabel*> values = loading->findChildren<QLabel*>(u"previewFactValue"_s);
    // The facts come as customer, plate, route. The row sets no plate, yet its line stays, so the
    // positions 0 to 2 hold with or without one.
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0]->text(), u"Alpha Logistics"_s);
    EXPECT_EQ(values[1]->text(), QString()) << "no plate: the label with an empty value";
    EXPECT_EQ(failed->findChildren<QLabel*>(u"previewFactValue"_s)[2]->text(), u"-"_s);
    EXPECT_TRUE(loading->findChild<QWidget*>(u"workOrderPreviewLoading"_s));
    EXPECT_FALSE(loading->findChild<QPushButton*>(u"workOrderPreviewRetry"_s));
    // The exception's own text, "Work order not found", must not reach the label; a general
    // message takes its place.
    EXPECT_EQ(child<QLabel>(failed, "workOrderPreviewErrorText")->text(), u"Error loading trips"_s) << "the detail stays out";
    // Retry is clicked on one panel and Close on the other; a count of one each shows that neither
    // button sets off the other's callback.
    testing::click(child<QPushButton>(failed, "workOrderPreviewRetry"));
    testing::click(child<QToolButton>(loading, "workOrderPreviewClose"));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(child<QToolButton>(loading, "workOrderPreviewClose")->toolTip(), u"Close panel"_s);
    // Made in English, the panel follows the window into Bulgarian.
    AppStrings::setScope(window.get(), Language::bulgarian);
    // The status is data and not a label, so it stays the same in Bulgarian.
    EXPECT_EQ(child<QLabel>(loading, "workOrderPreviewStatus")->text(), u"in_progress"_s);
    EXPECT_EQ(loading->findChildren<QLabel*>(u"previewFactLabel"_s).value(0)->text(), AppStrings::bulgarian()(commonTexts::customer));
    EXPECT_EQ(child<QLabel>(failed, "workOrderPreviewErrorText")->text(), AppStrings::bulgarian()(commonTexts::errorLoadingTrips));
    EXPECT_EQ(child<QPushButton>(failed, "workOrderPreviewRetry")->text(), AppStrings::bulgarian()(commonTexts::retry));
    // Back to English, so that the checks in Bulgarian do not carry over into what follows.
    AppStrings::setScope(window.get(), Language::english);
    testing::saveThemedPictures(window.get(), u"work-order-preview-panel"_s);
    // Made in the light theme, the panels follow a switch of theme: the header kept its light
    // ground under the dark theme's near-white title.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Pending events of the switch are handled first, so the colours are read after the
        // widgets have taken up the new theme.
        QCoreApplication::processEvents();
        const AppTheme& theme = themeOf(window.get());
        const QImage header = child<QFrame>(loading, "workOrderPreviewHeader")->grab().toImage();
        // A pixel just inside the corner shows the header's ground, clear of its title and button.
        EXPECT_EQ(header.pixel(2, 2), theme.scheme.surfaceVariant.rgb()) << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(child<QToolButton>(loading, "workOrderPreviewClose")->icon()), theme.scheme.onSurfaceVariant.rgb())
            << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(child<QPushButton>(failed, "workOrderPreviewRetry")->icon(), 18), theme.scheme.primary.rgb())
            << qPrintable(suffix);
        // WindowText is the palette role in which a QLabel draws its text.
        EXPECT_EQ(child<QLabel>(failed, "workOrderPreviewErrorText")->palette().color(QPalette::WindowText), theme.scheme.error)
            << qPrintable(suffix);
    });
}

TEST(WorkOrderCardPiecesTest, HeaderBodyAndTheAskedSwipe)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(480, 400));
    auto* layout = new QVBoxLayout(window.get());
    int toggles = 0;
    // The two headers differ in the open state, the callback and the PDF flag, so each serves as
    // the counter-example of the other. The expanded one has an empty callback and is not clicked.
    auto* collapsed = new WorkOrderCardHeader(false, [&] { ++toggles; }, u"202612-00090"_s, u"completed"_s, true, window.get());
    auto* expanded = new WorkOrderCardHeader(true, {}, u"202612-00091"_s, u"planned"_s, false, window.get());
    layout->addWidget(collapsed);
    layout->addWidget(expanded);
    EXPECT_EQ(collapsed->expandButton()->toolTip(), u"Expand"_s);
    EXPECT_EQ(expanded->expandButton()->toolTip(), u"Collapse"_s);
    EXPECT_GE(collapsed->expandButton()->minimumWidth(), 48);
    EXPECT_EQ(child<QLabel>(collapsed, "workOrderCardPdf")->toolTip(), u"Export PDF"_s);
    EXPECT_FALSE(expanded->findChild<QLabel*>(u"workOrderCardPdf"_s)) << "no PDF yet, no mark";
    testing::click(collapsed->expandButton());
    EXPECT_EQ(toggles, 1);

    // The details only while expanded; the other blocks always.
    for (bool open : {false, true}) {
        auto* details = new QLabel(u"details"_s);
        // The body is made for both states from fresh labels, details included, and findChildren()
        // then tells which of them are in its tree.
        QWidget* body = workOrderCardBody(open, new QLabel(u"header"_s), new QLabel(u"summary"_s), new QLabel(u"route"_s),
            new QLabel(u"progress"_s), details, window.get());
        QStringList shown;
        for (QLabel* label : body->findChildren<QLabel*>())
            shown.append(label->text());
        EXPECT_EQ(shown.contains(u"details"_s), open);
        // The first four texts must be the same in both states, which also puts the details, when
        // present, after them.
        EXPECT_EQ(shown.mid(0, 4), (QStringList{u"header"_s, u"summary"_s, u"route"_s, u"progress"_s}));
        // The body is a child of the window, which lives on, so it is removed before the next
        // state is built.
        delete body;
    }

    Trip trip;
    trip.id = u"t-9"_s;
    trip.tripNumber = u"202612-00090"_s;
    auto* plain = new QLabel(u"card"_s);
    // An empty callback means there is nothing to swipe for: the very same widget comes back, not
    // a wrapper around it.
    EXPECT_EQ(swipeToDeleteWorkOrderCard(trip, plain, {}, window.get()), plain) << "selection mode: the card alone";
    int deletions = 0;
    auto* swipe = qobject_cast<SwipeActions*>(swipeToDeleteWorkOrderCard(trip, new QLabel(u"card"_s), [&] { ++deletions; }, window.get()));
    ASSERT_TRUE(swipe);
    // The name is made from the trip's id, while the question in the sheet shows the trip number.
    EXPECT_EQ(swipe->objectName(), u"work_order_t-9"_s);
    EXPECT_FALSE(swipe->canSwipeToStart()) << "only to the left";
    layout->addWidget(swipe);
    window->show();
    // The counter is not reset between rounds, so the confirming button has to come last: 0 after
    // Cancel, 0 after the close button, 1 after Delete.
    for (const auto& [button, expected] : {std::pair{"confirmSheetCancel", 0}, std::pair{"bottomSheetClose", 0}, std::pair{"confirmSheetConfirm", 1}}) {
        // The swipe's task is held, not awaited, because it can finish only after the sheet has
        // been answered further down.
        auto completing = swipe->completeSwipe(true);
        QWidget* sheet = nullptr;
        // The sheet opens in the window, not inside the swiped card, and may take some turns of
        // the event loop to appear.
        ASSERT_TRUE(testing::eventually([&] { return (sheet = window->findChild<QWidget*>(u"confirmSheet"_s)) != nullptr; }));
        EXPECT_EQ(child<QLabel>(sheet, "bottomSheetTitle")->text(), u"Delete Work Order"_s);
        EXPECT_EQ(child<QLabel>(sheet, "confirmSheetMessage")->text(),
            u"Are you sure you want to delete work order 202612-00090? This action cannot be undone."_s);
        testing::click(child<QAbstractButton>(sheet, button));
        // The task is run to its end before the count is read, since the deletion belongs to what
        // follows the answer.
        testing::runTask(std::move(completing));
        EXPECT_EQ(deletions, expected) << button;
        // The old sheet must be gone before the next round, or the search by name could find it
        // again and click a closing sheet.
        ASSERT_TRUE(testing::eventually([&] { return !window->findChild<QWidget*>(u"confirmSheet"_s); }));
    }
    testing::saveThemedPictures(window.get(), u"work-order-card-header"_s);
    // The arrows follow a switch of theme: drawn once, they kept the light theme's grey on the
    // dark card.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        // Both arrow directions are checked, each against the theme of its own header.
        for (WorkOrderCardHeader* header : {collapsed, expanded})
            EXPECT_EQ(testing::iconInk(header->expandButton()->icon(), 24), themeOf(header).scheme.onSurfaceVariant.rgb())
                << qPrintable(suffix);
    });
}

} // namespace
} // namespace quorvane
