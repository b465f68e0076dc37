// The party search field's suggestions: name, e-mail, VAT or phone number in any letter case, the
// first twenty in list order, the badge letter and the second line; the field through its states
// (loading, failed, loaded) with a chosen customer reported. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/logic/PartySearch.h"
#include "fleet/ui/PartySearchField.h"

#include <QAbstractItemView>
#include <QDir>
#include <QCompleter>
#include <QSignalSpy>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

Customer customer(const QString& name, const QString& email, std::optional<QString> vat = {}, std::optional<QString> phone = {})
{
    Customer result;
    result.id = name;
    result.name = name;
    result.email = email;
    result.vatNumber = std::move(vat);
    result.phoneNumber = std::move(phone);
    return result;
}

const QList<Customer> kCustomers{customer(u"Balkan Freight"_qs, u"office@balkan.bg"_qs, u"BG123456789"_qs),
    customer(u"Dunav Logistics"_qs, u"dunav@mail.bg"_qs, std::nullopt, u"+359 88 777 6655"_qs),
    customer(QString(), u"nameless@example.com"_qs)};

TEST(PartySearchTest, SuggestionsMatchNameMailVatOrPhone)
{
    const struct {
        const char* text;
        QList<int> found;
    } cases[] = {{"", {0, 1, 2}}, {"  balkan ", {0}}, {"MAIL.BG", {1}}, {"bg1234", {0}}, {"777 66", {1}}, {"nameless", {2}}, {"xq", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(partySuggestions(kCustomers, QString::fromUtf8(c.text)), c.found) << c.text;
    QList<Customer> many;
    for (int i = 0; i < 30; ++i)
        many.append(customer(u"Carrier %1"_qs.arg(i), u"c@x.bg"_qs));
    const QList<int> first = partySuggestions(many, u"carrier"_qs);
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.last(), 19) << "the first twenty of the list's order";
    EXPECT_EQ(partyBadgeLetter(kCustomers[0]), u"B"_qs);
    EXPECT_EQ(partyBadgeLetter(kCustomers[2]), u"?"_qs);
    EXPECT_EQ(partySubtitle(kCustomers[0]), u"BG123456789"_qs);
    EXPECT_EQ(partySubtitle(kCustomers[1]), u"dunav@mail.bg"_qs);
}

TEST_F(FleetScreensTest, ThePartyFieldSuggestsCustomersAndReportsTheChoice)
{
    auto* field = show(new PartySearchField(PartySearchField::shipper), false, Language::english, QSize(480, 360));
    EXPECT_TRUE(child(field, "partySearchLoading")->isVisible());
    EXPECT_EQ(child<QLineEdit>(field, "partySearchText")->placeholderText(), u"Search or type new shipper name"_qs);

    field->setCustomers(AsyncValue<QList<Customer>>::failure(std::make_exception_ptr(std::runtime_error("offline"))));
    auto* search = child<QToolButton>(field, "partySearchButton");
    EXPECT_TRUE(search->isVisible()) << "a failed list leaves the field usable with its search button";
    EXPECT_EQ(search->toolTip(), u"Search shippers"_qs);
    QSignalSpy pressed(field, &PartySearchField::searchPressed);
    QTest::mouseClick(search, Qt::LeftButton);
    EXPECT_EQ(pressed.size(), 1);
    QSignalSpy edited(field, &PartySearchField::textEdited);
    QTest::keyClicks(field->lineEdit(), u"Du"_qs);
    EXPECT_EQ(edited.size(), 2);
    EXPECT_FALSE(field->lineEdit()->completer() && field->lineEdit()->completer()->popup()->isVisible());

    field->setCustomers(AsyncValue<QList<Customer>>::data(kCustomers));
    QTest::keyClicks(field->lineEdit(), u"n"_qs);
    auto* popup = window->findChild<QAbstractItemView*>(u"partySuggestions"_qs);
    if (!popup) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == u"partySuggestions")
                popup = qobject_cast<QAbstractItemView*>(top);
        }
    }
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(eventually([&] { return popup->isVisible(); }));
    ASSERT_EQ(popup->model()->rowCount(), 1);
    EXPECT_EQ(popup->model()->index(0, 0).data().toString(), u"Dunav Logistics\ndunav@mail.bg"_qs);
    // The name and its second line have room around them, not touching the next suggestion.
    EXPECT_GE(popup->visualRect(popup->model()->index(0, 0)).height(), 2 * popup->fontMetrics().lineSpacing() + 16);
    EXPECT_TRUE(popup->grab().save(QDir(screenshotDir()).filePath(u"party-suggestions-light-en.png"_qs)));
    QStringList chosen;
    QObject::connect(field, &PartySearchField::customerChosen, field, [&](const Customer& picked) { chosen.append(picked.name); });
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(popup->model()->index(0, 0)).center());
    EXPECT_EQ(chosen, QStringList{u"Dunav Logistics"_qs});

    // The focus followed: suggestions on entering, gone 200 ms after leaving unless it comes back.
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->show();
    window->activateWindow();
    field->lineEdit()->setFocus();
    ASSERT_TRUE(eventually([&] { return field->lineEdit()->hasFocus() && popup->isVisible(); }));
    elsewhere->setFocus();
    // Half the delay after the focus leaves: the popup is still shown.
    QTest::qWait(PartySearchField::kBlurHideMs / 2);
    EXPECT_TRUE(popup->isVisible()) << "still there right after the focus left";
    field->lineEdit()->setFocus();
    // Past that delay with the focus back: it stays.
    QTest::qWait(PartySearchField::kBlurHideMs * 2);
    EXPECT_TRUE(popup->isVisible()) << "the focus came back in time";
    elsewhere->setFocus();
    EXPECT_TRUE(eventually([&] { return !popup->isVisible(); }));

    picture(u"party-search-field"_qs, [] {
        auto* shown = new PartySearchField(PartySearchField::supplier);
        shown->setCustomers(AsyncValue<QList<Customer>>::data(kCustomers));
        return shown;
    }, [](QWidget*) { return true; }, QSize(480, 120));
}

// The clear button (the line's own, shown while it holds text) reports the clear; every layout
// reports the width, for suggestions as wide as the field.
TEST_F(FleetScreensTest, ThePartyFieldsClearButtonAndWidthAreReported)
{
    auto* field = show(new PartySearchField(PartySearchField::supplier), false, Language::english, QSize(480, 120));
    auto* clear = field->lineEdit()->findChild<QAction*>(u"_q_qlineeditclearaction"_qs);
    ASSERT_NE(clear, nullptr);
    QSignalSpy cleared(field, &PartySearchField::cleared);
    QTest::keyClicks(field->lineEdit(), u"Balkan"_qs);
    clear->trigger();
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(field->lineEdit()->text().isEmpty());

    QSignalSpy widths(field, &PartySearchField::widthChanged);
    field->resize(300, field->height());
    ASSERT_FALSE(widths.isEmpty());
    EXPECT_EQ(widths.last().first().toInt(), 300);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
