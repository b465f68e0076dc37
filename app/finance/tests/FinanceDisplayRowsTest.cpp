// The finance display pieces: the amount text and the row's two forms as rules, the pieces by
// object name on the offscreen platform, and a picture of them in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/FinanceDisplayRows.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;

TEST(FinanceDisplayRules, AmountTextAndRowForm)
{
    EXPECT_EQ(rankedAmountText(1234.5, false, u"EUR"_qs), u"1,234.50 EUR"_qs);
    EXPECT_EQ(rankedAmountText(1234.5, true, u"EUR"_qs), u"••••"_qs);
    EXPECT_EQ(rankedAmountText(-1000000, false, u"BGN"_qs), u"-1,000,000.00 BGN"_qs);
    struct Case {
        double width;
        double scale;
        bool sideBySide;
    };
    const Case cases[] = {{359, 1.0, false}, {360, 1.0, true}, {500, 1.6, false}, {600, 1.6, true}, {500, 1.5, true}};
    for (const Case& c : cases)
        EXPECT_EQ(labelValueSideBySide(c.width, 16 * c.scale), c.sideBySide) << c.width << " " << c.scale;
}

TEST(FinanceDisplayRows, PiecesAndPictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(480, 420));
    auto* layout = new QVBoxLayout(window.get());
    int taps = 0;
    auto* top = new RankedAmountRow(1, [&] { ++taps; }, u"Acme Логистик <b>"_qs, u"12 invoices"_qs, 1234.5, false, u"EUR"_qs,
                                    window.get());
    layout->addWidget(top);
    layout->addWidget(new RankedAmountRow(2, {}, u"Beta Cargo"_qs, u"3 invoices"_qs, 99, true, u"BGN"_qs, window.get()));
    auto* row = new LabelValueRow(u"Total"_qs, u"1,234.50 EUR"_qs, std::nullopt, std::nullopt, window.get());
    layout->addWidget(row);
    int opened = 0;
    auto* link = new SourceDocumentsLink([&] { ++opened; }, new QLabel(u"5 documents"_qs), window.get());
    layout->addWidget(link);
    layout->addWidget(new NoInvoicesYetView(window.get()), 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_EQ(child<QLabel>(top, "rankedAmountValue")->text(), u"1,234.50 EUR"_qs);
    EXPECT_EQ(child<QLabel>(top, "rankedAmountTitle")->textFormat(), Qt::PlainText);
    EXPECT_EQ(top->toolTip(), u"View source documents"_qs);
    click(top);
    EXPECT_EQ(taps, 1);
    EXPECT_GE(link->height(), 44);
    click(link);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(row->isSideBySide()) << row->width();
    row->resize(300, row->height());
    EXPECT_FALSE(row->isSideBySide());

    // An amount that fits the amount's width stays on one line; a longer one takes a second line
    // and never more width.
    const struct {
        double amount;
        int lines;
    } amounts[] = {{1234.5, 1}, {35280, 1}, {-1000000000, 2}};
    for (const auto& c : amounts) {
        auto* ranked = new RankedAmountRow(3, {}, u"Gamma Freight"_qs, u"7 invoices"_qs, c.amount, false, u"EUR"_qs, window.get());
        layout->insertWidget(0, ranked);
        window->layout()->activate();
        QCoreApplication::processEvents();
        const QLabel* value = child<QLabel>(ranked, "rankedAmountValue");
        const int lineSpacing = value->fontMetrics().lineSpacing();
        // The lines its text takes at the width the row gave it.
        const int height = value->heightForWidth(value->width());
        EXPECT_EQ((height + lineSpacing / 2) / lineSpacing, c.lines) << value->text().toStdString() << " " << value->width();
        EXPECT_LE(value->width(), 120) << value->text().toStdString();
        delete ranked;
    }

    // The pieces read their texts and colours when they are built: built anew for each picture.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* page = new QWidget(window.get());
        auto* column = new QVBoxLayout(page);
        column->addWidget(new RankedAmountRow(1, {}, u"Acme Логистик"_qs, u"12 invoices"_qs, 35280, false, u"EUR"_qs, page));
        column->addWidget(new RankedAmountRow(2, {}, u"Beta Cargo"_qs, u"3 invoices"_qs, 99, true, u"BGN"_qs, page));
        column->addWidget(new LabelValueRow(u"Total"_qs, u"1,234.50 EUR"_qs, std::nullopt, std::nullopt, page));
        column->addWidget(new SourceDocumentsLink({}, new QLabel(u"5 documents"_qs), page));
        column->addWidget(new NoInvoicesYetView(page), 1);
        page->setAutoFillBackground(true);
        page->setGeometry(window->rect());
        page->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"finance-rows-"_qs + suffix + u".png"_qs)));
        delete page;
    });
}

} // namespace
} // namespace quorvane
