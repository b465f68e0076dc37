// The invoice line table's pieces on their own: the quantity rules, the names that make a moved
// line's entries new, the row's edits as the lines they send, and the settings bar's choices and
// its two layouts.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/InvoiceLineItemRow.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/UnitPriceField.h"
#include "finance/ui/WorkOrderPriceDifferenceDetails.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Handling one event can post another, as when a layout request resizes a child that then asks for
// a new layout. One pass could leave the geometry half done, so several are made before anything
// is measured.
void settleRow()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

TEST(InvoiceLineQuantity, PatternTextsAndProblems)
{
    // The pattern judges text while it is being typed, so unfinished entries such as "", "12." and
    // ",5" have to pass or the user could not get any further. One separator of either kind is
    // allowed, with up to ten decimals: 1.0123456789 has ten and passes, 1.01234567891 has eleven
    // and fails.
    const struct {
        const char* text;
        bool accepted;
    } typed[] = {{"", true}, {"12", true}, {"12,5", true}, {"12.", true}, {",5", true}, {"1.0123456789", true},
        {"1.01234567891", false}, {"1,2,3", false}, {"1.2.", false}, {"-1", false}, {"1 2", false}, {"1a", false},
        {"+3", false}, {"1e3", false}};
    for (const auto& c : typed)
        EXPECT_EQ(lineQuantityPattern().match(QString::fromUtf8(c.text)).hasMatch(), c.accepted) << c.text;

    // Trailing zeros are dropped and at most ten decimals are kept, so 1/3 becomes a text the
    // typing pattern still accepts. A million is written out in digits, since the pattern refuses
    // an exponent.
    const struct {
        double value;
        const char* text;
    } shown[] = {{5.0, "5"}, {0, "0"}, {12.5, "12.5"}, {1.0 / 3.0, "0.3333333333"}, {2.25, "2.25"}, {1000000, "1000000"}};
    for (const auto& c : shown)
        EXPECT_EQ(lineQuantityText(c.value), QString::fromUtf8(c.text)) << c.value;

    // This check is stricter than the typing pattern: a text may be allowed in the field and still
    // be a problem. Nothing typed is "Required", zero or a lone separator is "Invalid", and an
    // empty result means the quantity is fine. Blanks around the number do not count, so " 3 "
    // passes.
    const struct {
        const char* text;
        const char* english;
        const char* bulgarian;
    } problems[] = {{"", "Required", "Задължително"}, {"0", "Invalid", "Невалидно"}, {"0,00", "Invalid", "Невалидно"},
        {".", "Invalid", "Невалидно"}, {"12,5", "", ""}, {"0.5", "", ""}, {" 3 ", "", ""}};
    for (const auto& c : problems) {
        EXPECT_EQ(lineQuantityProblem(QString::fromUtf8(c.text), Language::english), QString::fromUtf8(c.english)) << c.text;
        EXPECT_EQ(lineQuantityProblem(QString::fromUtf8(c.text), Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.text;
    }
}

TEST(InvoiceLineIdentity, TripThenIdThenNew)
{
    LineItemDraft plain;
    LineItemDraft stored;
    stored.id = u"L-7"_s;
    LineItemDraft fromTrip = stored;
    fromTrip.tripId = u"trip-3"_s;
    LineItemDraft blankTrip = stored;
    blankTrip.tripId = QString();
    // The position comes first, then the trip id, else the line's own id, else "new". As the
    // position is part of it, the same stored line has another identity after a move: L-7 is 0_L-7
    // at the top and would be 1_L-7 one place down.
    EXPECT_EQ(lineItemIdentity(2, plain), u"2_new"_s);
    EXPECT_EQ(lineItemIdentity(0, stored), u"0_L-7"_s);
    EXPECT_EQ(lineItemIdentity(1, fromTrip), u"1_trip-3"_s);
    EXPECT_EQ(lineItemIdentity(4, blankTrip), u"4_L-7"_s) << "an empty trip id counts as none";

    // With no lines there is no first one to read, and the answer is none.
    EXPECT_EQ(lineItemSettingsUnit({}), InvoiceQuantityType::none);
    LineItemDraft count;
    count.quantityType = InvoiceQuantityType::count;
    LineItemDraft hours;
    hours.quantityType = InvoiceQuantityType::hours;
    EXPECT_EQ(lineItemSettingsUnit({count, hours}), InvoiceQuantityType::none) << "count shows as no unit";
    EXPECT_EQ(lineItemSettingsUnit({hours, count}), InvoiceQuantityType::hours) << "the first line decides";
}

// A row in a window, with every line it sends.
struct RowStage {
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(1100, 120));
    // The window is its parent and deletes it, so this pointer is good only as long as the stage
    // lives.
    InvoiceLineItemRow* row = nullptr;
    QList<LineItemDraft> sent;
    QList<std::pair<qsizetype, qsizetype>> moves;
    QList<qsizetype> removals;

    // The connections capture this, so a stage must stay where it was built and not be moved. The
    // default index 1 with both directions open stands for a line in the middle of a table; the
    // index also ends up in the names of the row's widgets, such as invoiceLineUp1.
    explicit RowStage(LineItemDraft line, qsizetype index = 1, bool up = true, bool down = true)
    {
        auto* layout = new QVBoxLayout(window.get());
        InvoiceLineItemRow::Setup setup;
        setup.line = line;
        setup.index = index;
        setup.currency = u"EUR"_s;
        setup.canMoveUp = up;
        setup.canMoveDown = down;
        row = new InvoiceLineItemRow(std::move(setup), window.get());
        QObject::connect(row, &InvoiceLineItemRow::lineChanged, [this, index](qsizetype i, const LineItemDraft& next) {
            // Checked on every signal, so a row that reports another line's index fails in
            // whichever test uses the stage.
            EXPECT_EQ(i, index);
            sent.append(next);
        });
        QObject::connect(row, &InvoiceLineItemRow::moveRequested, [this](qsizetype from, qsizetype to) { moves.append({from, to}); });
        QObject::connect(row, &InvoiceLineItemRow::removeRequested, [this](qsizetype i) { removals.append(i); });
        layout->addWidget(row);
        window->show();
        settleRow();
    }
};

// Both overrides are set, so a test can tell from the next sent line whether an edit kept them or
// cleared them.
LineItemDraft overridden()
{
    LineItemDraft line;
    line.id = u"L1"_s;
    line.description = u"Freight"_s;
    line.quantity = 2;
    line.unitPrice = 50;
    line.netAmountOverride = 100;
    line.taxAmountOverride = 20;
    return line;
}

TEST(InvoiceLineItemRowTest, QuantityEditsAreFilteredCheckedAndSent)
{
    RowStage stage(overridden());
    QLineEdit* quantity = stage.row->quantity();
    // The name has the same index_id form that lineItemIdentity gives, here for index 1 and id L1.
    EXPECT_EQ(stage.row->objectName(), u"row_1_L1"_s);
    EXPECT_EQ(stage.row->description()->objectName(), u"desc_1_L1"_s);
    EXPECT_EQ(quantity->text(), u"2"_s);
    EXPECT_EQ(stage.row->amount()->text(), u"EUR 100.00"_s) << "the net override wins over 2 x 50";

    // Retyping the same quantity keeps the overrides.
    quantity->selectAll();
    // Typing over the selection replaces it in one step, so the field never passes through an
    // empty text. A line is sent although the text ends up the same.
    QTest::keyClicks(quantity, u"2"_s);
    ASSERT_FALSE(stage.sent.isEmpty());
    EXPECT_EQ(stage.sent.last().netAmountOverride, 100.0);
    EXPECT_EQ(stage.sent.last().taxAmountOverride, 20.0);

    // A new quantity clears them; a comma is the decimal point.
    quantity->selectAll();
    // Four keystrokes pass through 1, 12 and "12," before 12,5, and only the last line sent is
    // looked at. The first one already changes the quantity from 2 to 1. Without the overrides the
    // amount is worked out again: 12.5 x 50 = 625.00.
    QTest::keyClicks(quantity, u"12,5"_s);
    EXPECT_EQ(quantity->text(), u"12,5"_s);
    EXPECT_EQ(stage.sent.last().quantity, 12.5);
    EXPECT_FALSE(stage.sent.last().netAmountOverride);
    EXPECT_FALSE(stage.sent.last().taxAmountOverride);
    EXPECT_EQ(stage.row->amount()->text(), u"EUR 625.00"_s);
    EXPECT_TRUE(stage.row->quantityProblem().isEmpty());

    // A letter or a second separator is refused and the text stays.
    const qsizetype before = stage.sent.size();
    // Three refusals in one go: x is a letter, and both the point and the comma would be a second
    // separator after the one in 12,5. The number of sent lines shows that a refused key sends
    // nothing either.
    QTest::keyClicks(quantity, u"x.,"_s);
    EXPECT_EQ(quantity->text(), u"12,5"_s);
    EXPECT_EQ(stage.sent.size(), before);

    // 0 is invalid but stored; an emptied entry is required and the line keeps its quantity.
    quantity->selectAll();
    QTest::keyClicks(quantity, u"0"_s);
    EXPECT_EQ(stage.sent.last().quantity, 0.0);
    EXPECT_EQ(stage.row->quantityProblem(), u"Invalid"_s);
    // Counted after the 0 has been sent, so only the backspace is measured. The line then still
    // holds that 0 and not the earlier 12.5.
    const qsizetype sentBeforeClearing = stage.sent.size();
    quantity->selectAll();
    QTest::keyClick(quantity, Qt::Key_Backspace);
    EXPECT_EQ(stage.row->quantityProblem(), u"Required"_s);
    EXPECT_EQ(stage.sent.size(), sentBeforeClearing) << "nothing to read, nothing sent";
    EXPECT_EQ(stage.row->line().quantity, 0.0);
}

TEST(InvoiceLineItemRowTest, DescriptionPriceAndButtons)
{
    // Set up as the first line of a table: index 0, with no way up. The widget names below
    // therefore end in 0.
    RowStage stage(overridden(), 0, false, true);
    LineDescriptionEdit* description = stage.row->description();
    description->selectAll();
    QTest::keyClick(description, Qt::Key_Backspace);
    // Unlike an emptied quantity, an emptied description is sent, as an empty text, while its
    // message shows.
    EXPECT_EQ(stage.sent.last().description, QString());
    EXPECT_EQ(stage.sent.last().netAmountOverride, 100.0) << "a description keeps the overrides";
    QLabel* message = child<QLabel>(stage.row, "invoiceLineDescriptionMessage0");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), u"Required"_s);
    QTest::keyClicks(description, u"Line one"_s);
    // Return has to start a new line in the text here, not leave the field or submit anything.
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, u"line two"_s);
    EXPECT_EQ(stage.sent.last().description, u"Line one\nline two"_s) << "the description holds several lines";
    EXPECT_FALSE(message->isVisible());

    // Each keystroke is a new price: retyping the last digit of 50.00 gives the same price.
    QLineEdit* price = stage.row->unitPrice()->input();
    ASSERT_EQ(price->text(), u"50.00"_s);
    // Position 4 is the last 0 of "50.00". Typing 0 over it is a real edit that ends in the same
    // price, which a change of the whole text could not show, as it would pass through other
    // prices.
    price->setSelection(4, 1);
    QTest::keyClicks(price, u"0"_s);
    EXPECT_EQ(stage.sent.last().unitPrice, 50.0);
    EXPECT_EQ(stage.sent.last().netAmountOverride, 100.0) << "the same price keeps the overrides";
    price->selectAll();
    // This goes through 6 to 60, so the price differs and the net override is dropped. The amount
    // is then 2 x 60 = 120.00.
    QTest::keyClicks(price, u"60"_s);
    EXPECT_EQ(stage.sent.last().unitPrice, 60.0);
    EXPECT_FALSE(stage.sent.last().netAmountOverride);
    EXPECT_EQ(stage.row->amount()->text(), u"EUR 120.00"_s);

    // Only the code in front changes; the amount is not converted.
    stage.row->setCurrency(u"USD"_s);
    EXPECT_EQ(stage.row->amount()->text(), u"USD 120.00"_s);

    auto* up = child<QToolButton>(stage.row, "invoiceLineUp0");
    auto* down = child<QToolButton>(stage.row, "invoiceLineDown0");
    auto* remove = child<QToolButton>(stage.row, "invoiceLineRemove0");
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    EXPECT_EQ(up->toolTip(), u"Move item up"_s);
    EXPECT_EQ(down->toolTip(), u"Move item down"_s);
    EXPECT_EQ(remove->toolTip(), u"Remove item"_s);
    testing::click(down);
    testing::click(remove);
    settleRow();
    EXPECT_EQ(stage.moves, (QList<std::pair<qsizetype, qsizetype>>{{0, 1}}));
    EXPECT_EQ(stage.removals, QList<qsizetype>{0}) << "removed at once, without asking";
}

// Below 520 px a row puts quantity, price, amount and its buttons under the description, and the
// heading's titles follow them; from 520 px everything stands in one line under its title.
TEST(InvoiceLineItemRowTest, NarrowRowsTakeTwoLines)
{
    RowStage stage(overridden());
    // By default a layout keeps its window from going below the contents' minimum size, which
    // could stop the narrow widths from being reached.
    stage.window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget* heading = InvoiceLineItemRow::makeHeading(
        {u"#"_s, u"Type"_s, u"Description"_s, u"Quantity"_s, u"Unit Price"_s, u"Amount"_s}, stage.window.get());
    static_cast<QVBoxLayout*>(stage.window->layout())->insertWidget(0, heading);
    // The widths lie on alternate sides of 520, so each resize switches the arrangement, back to
    // one line as well as into two.
    for (const auto& [width, twoLines] : {std::pair{519, true}, std::pair{520, false}, std::pair{420, true}, std::pair{900, false}}) {
        // What the window is wider than the row are the layout's margins. Adding them back gives
        // the row itself the wanted width, which matters at 519 and 520, where one pixel decides.
        const int margins = stage.window->width() - stage.row->width();
        stage.window->resize(width + margins, 200);
        settleRow();
        ASSERT_EQ(stage.row->width(), width);
        EXPECT_EQ(stage.row->isTwoLines(), twoLines) << width;
        const int descriptionTop = stage.row->description()->mapTo(stage.row, QPoint(0, 0)).y();
        const QPoint quantity = stage.row->quantity()->mapTo(stage.row, QPoint(0, 0));
        if (twoLines) {
            // Top plus height minus 1 is the description's last pixel row, so the quantity has to
            // begin below it without overlapping.
            EXPECT_GT(quantity.y(), descriptionTop + stage.row->description()->height() - 1) << width;
            // 420 is the narrowest width tried here, so the two-line row must not need more than
            // that.
            EXPECT_LE(stage.row->minimumSizeHint().width(), 420);
        } else {
            EXPECT_EQ(quantity.y(), descriptionTop) << width;
        }
        // The heading takes the rows' arrangement: its quantity title stands over the quantity
        // box, in one line or on the second.
        QLabel* title = heading->findChildren<QLabel*>().value(2);
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(testing::toolTipText(title), u"Quantity"_s);
        EXPECT_TRUE(title->isVisible()) << width;
        const QWidget* window = stage.window.get();
        // Heading and row each have their own coordinates, so both are mapped to the window before
        // they are compared.
        EXPECT_EQ(title->mapTo(window, QPoint(0, 0)).x(), stage.row->quantity()->mapTo(window, QPoint(0, 0)).x()) << width;
        EXPECT_EQ(title->width(), stage.row->quantity()->width()) << width;
        EXPECT_LT(title->mapTo(window, QPoint(0, 0)).y(), stage.row->mapTo(window, QPoint(0, 0)).y()) << width;
        EXPECT_TRUE(stage.row->rect().contains(stage.row->amount()->geometry())) << width;
        // The move and remove buttons stand side by side within the row, none over another.
        QList<QRect> buttons;
        for (const char* name : {"invoiceLineUp1", "invoiceLineDown1", "invoiceLineRemove1"}) {
            const QWidget* button = child(stage.row, name);
            const QRect place(button->mapTo(stage.row, QPoint(0, 0)), button->size());
            EXPECT_TRUE(stage.row->rect().contains(place)) << name << " at " << width;
            // Each button is held against those before it, which covers all three pairs.
            for (const QRect& before : buttons)
                EXPECT_FALSE(before.intersects(place)) << name << " at " << width;
            buttons.append(place);
        }
    }
}

// The colour a pixel of `image` at `point` shows, and how far it is from `expected` in its
// farthest channel.
int colourDistance(const QImage& image, QPoint point, const QColor& expected)
{
    const QColor shown = image.pixelColor(point);
    // Taking the largest difference keeps small rounding errors from adding up over the channels.
    // Shown (10, 20, 30) against expected (12, 19, 30) gives 2, not 3.
    return std::max({std::abs(shown.red() - expected.red()), std::abs(shown.green() - expected.green()),
        std::abs(shown.blue() - expected.blue())});
}

// Works out the opaque colour that a half-transparent ink leaves on an opaque ground, so that it
// can be compared with a grabbed pixel. With an alpha of 0.3, a channel of 100 over 200 becomes
// 100 x 0.3 + 200 x 0.7 = 170.
QColor laidOver(const QColor& ink, const QColor& ground)
{
    const double a = ink.alphaF();
    const auto mix = [a](int over, int under) { return static_cast<int>(std::lround(over * a + under * (1 - a))); };
    return QColor(mix(ink.red(), ground.red()), mix(ink.green(), ground.green()), mix(ink.blue(), ground.blue()));
}

// The heading stands on its tint, and every cell of the heading and the rows is framed in one
// pixel of the outline at 30 %: between the columns, between the rows, round the table and, where
// the rows take two lines, between the two lines, in either theme.
TEST(InvoiceLineTableTest, HeadingOnItsTintAndEveryCellFramed)
{
    auto window = testing::makeWindow(QSize(900, 400));
    auto* layout = new QVBoxLayout(window.get());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* table = new InvoiceLineTable(window.get());
    layout->addWidget(table);
    layout->addStretch(1);
    QWidget* heading = InvoiceLineItemRow::makeHeading(
        {u"#"_s, u"Type"_s, u"Description"_s, u"Quantity"_s, u"Unit Price"_s, u"Amount"_s}, table);
    table->addRow(heading);
    QList<InvoiceLineItemRow*> rows;
    for (qsizetype i = 0; i < 2; ++i) {
        InvoiceLineItemRow::Setup setup;
        setup.line = overridden();
        setup.index = i;
        setup.currency = u"EUR"_s;
        rows.append(new InvoiceLineItemRow(std::move(setup), table));
        table->addRow(rows.last());
    }
    window->show();
    settleRow();
    // Sizes, ground and expected colours are all read again inside the callback, since a theme
    // changes the colours and a language may change the texts' widths.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // One width on each side of twoLinesBelow; the assertion after the resize makes sure the
        // row really took the arrangement being checked.
        for (const int width : {900, 460}) {
            window->resize(width, 400);
            settleRow();
            SCOPED_TRACE(suffix.toStdString() + " at " + std::to_string(width));
            ASSERT_EQ(rows[0]->isTwoLines(), width < InvoiceLineItemRow::twoLinesBelow);
            // The picture holds the table alone, so every widget's point is mapped to the table
            // first. The points serve directly as pixel positions, which holds at a device pixel
            // ratio of 1.
            const QImage image = table->grab().toImage();
            const auto at = [table](const QWidget* widget, QPoint point) { return widget->mapTo(table, point); };
            const QWidget* price = rows[0]->unitPrice();
            const QPoint priceMiddle = at(price, QPoint(0, price->height() / 2));
            const QPoint description = at(rows[0]->description(), QPoint(rows[0]->description()->width() / 2, 0));
            // The ground beside a line: two pixels left of the line before the price.
            const QColor ground = image.pixelColor(priceMiddle - QPoint(5, 0));
            // The outline is partly transparent, so the colour to expect depends on the ground it
            // lies on.
            const QColor line = laidOver(table->lineColor(), ground);
            // Needed for the checks below to mean anything: if line and ground were nearly alike,
            // they would pass with no line drawn at all.
            ASSERT_GT(colourDistance(image, priceMiddle - QPoint(5, 0), line), 8) << "the lines stand out from the ground";

            // The heading's band above its titles is tinted; the tint is not the ground.
            const QPoint band(description.x(), heading->y() + 3);
            EXPECT_LE(colourDistance(image, band, table->headingTint()), 1) << "heading tint";
            EXPECT_GT(colourDistance(image, band, ground), 6) << "the tint shows";

            // across is the step from a line's pixel to the one beside it. At the right edge and
            // the bottom it is negative, so that it points into the table and stays within the
            // picture. The horizontal lines are probed at the middle of the description, away from
            // the upright ones.
            const struct {
                const char* where;
                QPoint point;
                QPoint across;
            } lines[] = {
                {"before the price", priceMiddle - QPoint(3, 0), QPoint(1, 0)},
                {"under the heading", QPoint(description.x(), rows[0]->y()), QPoint(0, 1)},
                {"between the rows", QPoint(description.x(), rows[1]->y()), QPoint(0, 1)},
                {"left edge", QPoint(0, rows[1]->y() + rows[1]->height() / 2), QPoint(1, 0)},
                {"right edge", QPoint(table->width() - 1, rows[1]->y() + rows[1]->height() / 2), QPoint(-1, 0)},
                {"bottom", QPoint(description.x(), table->height() - 1), QPoint(0, -1)},
            };
            for (const auto& l : lines) {
                EXPECT_LE(colourDistance(image, l.point, line), 2) << l.where;
                // One pixel thin: the pixel beside it is the ground again.
                EXPECT_LE(colourDistance(image, l.point + l.across, ground), 2) << l.where << " is thin";
            }
            if (rows[0]->isTwoLines()) {
                // The second line of a row under the first: a line between the description and the price.
                const QPoint between = at(price, QPoint(price->width() / 2, -2));
                EXPECT_LE(colourDistance(image, between, line), 2) << "between the two lines of a row";
                EXPECT_LE(colourDistance(image, between + QPoint(0, 1), ground), 2) << "between the two lines of a row is thin";
            }
        }
    });
}

TEST(LineItemSettingsBarTest, ChoicesNamesAndLayouts)
{
    auto window = testing::makeWindow(QSize(800, 200));
    auto* layout = new QVBoxLayout(window.get());
    // Without margins the bar is exactly as wide as the window, so the widths set further down are
    // the bar's own.
    layout->setContentsMargins(0, 0, 0, 0);
    // The window may be narrower than the one-row layout needs, as a scrolled page is.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    QList<InvoiceQuantityType> units;
    QList<QString> currencies;
    auto* bar = new LineItemSettingsBar(InvoiceQuantityType::none, u"BGN"_s, u"BGN"_s,
        [&](InvoiceQuantityType unit) { units.append(unit); }, [&](const QString& code) { currencies.append(code); },
        window.get());
    layout->addWidget(bar);
    layout->addStretch(1);
    window->show();
    settleRow();

    QComboBox* unit = child<QComboBox>(bar, "invoice_quantity_unit_selector_none");
    // Count is not among the four entries, in keeping with lineItemSettingsUnit, which gives none
    // for it.
    ASSERT_EQ(unit->count(), 4);
    EXPECT_EQ(unit->currentText(), u"No unit"_s);
    EXPECT_EQ(unit->itemText(1), u"tonnes"_s);
    EXPECT_EQ(unit->itemText(2), u"hours"_s);
    EXPECT_EQ(unit->itemText(3), u"litres"_s);
    // The selector's name carries the chosen code and changes with it, so a lookup by this name
    // works only while BGN is set. The pointer stays good through the later changes.
    QComboBox* currency = child<QComboBox>(bar, "invoice_currency_selector_BGN");
    ASSERT_EQ(currency->count(), 12);
    EXPECT_EQ(currency->itemText(0), u"BGN"_s) << "the company's own currency leads";
    EXPECT_EQ(currency->currentText(), u"BGN"_s);
    bar->setCurrency(u"RSD"_s);
    EXPECT_EQ(currency->currentIndex(), -1) << "a code it does not offer selects nothing";

    // Qt sends activated only when a user picks an entry, so the test emits it by hand to stand
    // for that pick.
    emit unit->activated(1);
    settleRow();
    EXPECT_EQ(units, QList<InvoiceQuantityType>{InvoiceQuantityType::tonnes});
    emit currency->textActivated(u"CHF"_s);
    // CHF is alone in the list, so the earlier setCurrency call with RSD did not come back through
    // the callback.
    EXPECT_EQ(currencies, QList<QString>{u"CHF"_s});
    bar->setCurrency(u"CHF"_s);
    EXPECT_EQ(currency->objectName(), u"invoice_currency_selector_CHF"_s);
    EXPECT_EQ(currency->currentText(), u"CHF"_s);

    // One row from 640 px, stacked below.
    const struct {
        int width;
        bool stacked;
    } widths[] = {{640, false}, {639, true}, {900, false}, {400, true}};
    for (const auto& w : widths) {
        window->resize(w.width, 300);
        settleRow();
        ASSERT_EQ(bar->width(), w.width);
        EXPECT_EQ(bar->isStacked(), w.stacked) << w.width;
        QWidget* header = child(bar, "lineItemSettingsHeader");
        if (w.stacked) {
            // The header's last pixel row has to lie above the selector's top, so the two cannot
            // share a row.
            EXPECT_LT(header->geometry().bottom(), unit->mapTo(bar, QPoint(0, 0)).y()) << w.width;
            EXPECT_GT(unit->width(), 210) << "stretched to the full width";
        } else {
            EXPECT_EQ(unit->mapTo(bar, QPoint(0, 0)).y(), currency->mapTo(bar, QPoint(0, 0)).y()) << w.width;
            // In one row the fixed widths belong to the widgets around the selectors, 210 for the
            // unit and 160 for the currency, hence the parent is measured and not the selector.
            EXPECT_EQ(unit->parentWidget()->width(), 210);
            EXPECT_EQ(currency->parentWidget()->width(), 160);
        }
    }
}

TEST(LineItemSettingsBarTest, BulgarianTexts)
{
    auto window = testing::makeWindow(QSize(800, 200), Language::bulgarian);
    // Both callbacks may be left empty because no entry is picked in this test.
    auto* bar = new LineItemSettingsBar(InvoiceQuantityType::litres, u"EUR"_s, u"EUR"_s, {}, {}, window.get());
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>())
        texts.append(label->text());
    for (const char* expected : {"Настройки на редовете", "Валутата и мерната единица важат за всички редове.",
             "Мерна единица", "Валута"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The name keeps the fixed word litres in every language; only the shown texts are translated.
    QComboBox* unit = child<QComboBox>(bar, "invoice_quantity_unit_selector_litres");
    EXPECT_EQ(unit->currentText(), u"литра"_s);
    EXPECT_EQ(unit->itemText(0), u"Без мерна единица"_s);
    EXPECT_EQ(unit->itemText(1), u"тона"_s);
    EXPECT_EQ(child<QComboBox>(bar, "invoice_currency_selector_EUR")->currentText(), u"EUR"_s);
}

TEST(WorkOrderPriceDifferenceDetailsTest, LinesInBothLanguages)
{
    WorkOrderAmountMismatch totalsOnly;
    totalsOnly.tripIds = {u"a"_s, u"b"_s};
    // Labels go with tripIds by position. The second trip shows its plain id b, so the summary
    // reads "WO-1, b".
    totalsOnly.tripLabels = {u"WO-1"_s, u"b"_s};
    totalsOnly.workOrdersTotal = 1500;
    // The half cent tests the rounding: 1550.005 has to show as 1550.01.
    totalsOnly.invoiceSubtotal = 1550.005;
    totalsOnly.hasUnassignedLines = true;
    WorkOrderAmountMismatch several = totalsOnly;
    several.hasUnassignedLines = false;
    several.invoiceSubtotal = 1480;
    // The values are the label, the agreed price and the invoiced price. The difference shown is
    // invoiced minus agreed, 480 - 500 = -20.00, with its sign kept, and here it explains the
    // whole gap between 1500 and 1480.
    several.differences = {{u"b"_s, 500, 480}};
    WorkOrderAmountMismatch single;
    // With one linked work order its own line already says everything (1100 - 1000 = 100.00), so
    // the line with the totals is left out.
    single.tripIds = {u"a"_s};
    single.tripLabels = {u"WO-1"_s};
    single.workOrdersTotal = 1000;
    single.invoiceSubtotal = 1100;
    single.differences = {{u"WO-1"_s, 1000, 1100}};
    const struct {
        const char* name;
        WorkOrderAmountMismatch mismatch;
        QStringList english;
        QStringList bulgarian;
    } cases[] = {
        {"no single work order to blame", totalsOnly,
            {u"• Work orders WO-1, b: combined total 1500.00, invoice subtotal 1550.01"_s,
                u"Some invoice rows are not linked to a work order, so their price difference cannot be assigned to a "
                "specific work order."_s},
            {u"• Заявки WO-1, b: обща сума 1500.00, междинна сума на фактурата 1550.01"_s,
                u"Някои редове във фактурата не са свързани със заявка, затова разликата в тяхната цена не може да се "
                "отнесе към конкретна заявка."_s}},
        {"several linked, one differs by less", several,
            {u"Work-order total: 1500.00; invoice subtotal: 1480.00."_s,
                u"Work order b: agreed 500.00, invoice 480.00, difference -20.00."_s},
            {u"Обща сума на заявките: 1500.00; междинна сума на фактурата: 1480.00."_s,
                u"Заявка b: договорено 500.00, във фактурата 480.00, разлика -20.00."_s}},
        {"one linked: no summary", single, {u"Work order WO-1: agreed 1000.00, invoice 1100.00, difference 100.00."_s},
            {u"Заявка WO-1: договорено 1000.00, във фактурата 1100.00, разлика 100.00."_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so a missing, extra or misplaced line fails as well as a wrong
        // text.
        EXPECT_EQ(workOrderPriceDifferenceLines(c.mismatch, Language::english), c.english);
        EXPECT_EQ(workOrderPriceDifferenceLines(c.mismatch, Language::bulgarian), c.bulgarian);
    }
}

} // namespace
} // namespace quorvane
