// The read-only vehicle block of an imported tariff order: four disabled fields with the row's
// values under their labels, two columns from 700 px and one column below, in the order truck
// plate, trailer plate, driver name, driver phone; pictured in both themes and languages.

#include "core/shell/AppTheme.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const TariffRowVehicleTexts kRow{u"CB 1234 AB"_qs, std::nullopt, u"Ivan Petrov"_qs, u"+359 888 123 456"_qs};

QLineEdit* field(QWidget& block, const char* name)
{
    auto* found = block.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(TariffRowVehicleBlockTest, ReadOnlyFieldsInTwoColumnsFrom700AndOneBelow)
{
    testing::ensureFonts();
    TariffRowCarrierVehicleBlock block(kRow, Language::english);
    block.resize(699, 400);
    block.show();
    QCoreApplication::processEvents();
    const char* order[] = {"tariff-row-truck-plate", "tariff-row-trailer-plate", "tariff-row-driver-name", "tariff-row-driver-phone"};
    for (const char* name : order)
        EXPECT_FALSE(field(block, name)->isEnabled()) << name;
    EXPECT_EQ(field(block, "tariff-row-truck-plate")->text(), u"CB 1234 AB"_qs);
    EXPECT_EQ(field(block, "tariff-row-trailer-plate")->text(), QString()) << "no trailer: the empty field";
    EXPECT_EQ(block.findChild<QLabel*>(u"tariff-row-trailer-plate-label"_qs)->text(), u"Trailer plate number (optional)"_qs);
    EXPECT_EQ(block.findChild<QLabel*>(u"tariff-row-driver-phone-label"_qs)->text(), u"Driver Phone Number (Optional)"_qs);

    const auto top = [&](const char* name) { return field(block, name)->mapTo(&block, QPoint()).y(); };
    const auto left = [&](const char* name) { return field(block, name)->mapTo(&block, QPoint()).x(); };
    EXPECT_FALSE(block.sideBySide());
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(top(order[i - 1]), top(order[i])) << order[i];
    EXPECT_EQ(left("tariff-row-truck-plate"), left("tariff-row-driver-phone"));

    block.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(block.sideBySide());
    EXPECT_EQ(top("tariff-row-truck-plate"), top("tariff-row-driver-name"));
    EXPECT_EQ(top("tariff-row-trailer-plate"), top("tariff-row-driver-phone"));
    EXPECT_GT(left("tariff-row-driver-name"), left("tariff-row-truck-plate") + field(block, "tariff-row-truck-plate")->width());

    TariffRowCarrierVehicleBlock bulgarian(kRow, Language::bulgarian);
    EXPECT_EQ(bulgarian.findChild<QLabel*>(u"tariff-row-truck-plate-label"_qs)->text(), u"Регистрационен номер на камиона"_qs);
    EXPECT_EQ(bulgarian.findChild<QLabel*>(u"tariff-row-driver-name-label"_qs)->text(), u"Име на шофьора (незадължително)"_qs);

    for (Language language : {Language::english, Language::bulgarian}) {
        for (bool dark : {false, true}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            for (int width : {760, 420}) {
                TariffRowCarrierVehicleBlock shown(kRow, language);
                applyTheme(theme, &shown);
                shown.setAutoFillBackground(true);
                shown.resize(width, shown.heightForWidth(width) > 0 ? shown.heightForWidth(width) : shown.sizeHint().height());
                shown.show();
                QCoreApplication::processEvents();
                shown.resize(width, shown.sizeHint().height());
                QCoreApplication::processEvents();
                const QString name = u"tariff-row-vehicle-%1-%2-%3.png"_qs.arg(language == Language::english ? u"en"_qs : u"bg"_qs,
                    dark ? u"dark"_qs : u"light"_qs, QString::number(width));
                EXPECT_TRUE(shown.grab().save(QDir(testing::screenshotDir()).filePath(name)));
            }
        }
    }
    QApplication::setPalette(buildLightTheme().qpalette());
}

} // namespace
} // namespace quorvane
