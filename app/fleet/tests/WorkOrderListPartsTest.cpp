// The transport hub's load-error card and the frame of a work order's card in the narrow list:
// Retry once per press, the selected look, a long press that is no tap, and details built only
// while expanded, with the company's name once it is known. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/ui/WorkOrderListParts.h"

#include <QContextMenuEvent>
#include <QSignalSpy>

namespace quorvane {
namespace fleettest {
namespace {

// The id as the header and the company's name as the details, counted; no other part.
class CardParts final : public CompactWorkOrderCard::Parts {
public:
    int detailsBuilt = 0;
    std::optional<QString> lastName;

    QWidget* header(const CompactWorkOrderCard& card) override { return new QLabel(card.trip().id); }
    QWidget* parties(const CompactWorkOrderCard&) override { return nullptr; }
    QWidget* route(const CompactWorkOrderCard&) override { return nullptr; }
    QWidget* progress(const CompactWorkOrderCard&) override { return nullptr; }
    QWidget* details(const CompactWorkOrderCard&, const std::optional<QString>& name) override
    {
        ++detailsBuilt;
        lastName = name;
        return new QLabel(name.value_or(u"…"_qs));
    }
};

TEST_F(FleetScreensTest, HubAndWorkOrderListPartsFollowTheirRules)
{
    auto* error = show(new ListLoadErrorCard, false, Language::bulgarian);
    EXPECT_EQ(child<QLabel>(error, "listLoadErrorText")->text(), u"Възникна проблем. Моля, опитайте отново."_qs);
    QSignalSpy retried(error, &ListLoadErrorCard::retryRequested);
    QTest::mouseClick(child<QAbstractButton>(error, "listLoadErrorRetry"), Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>(error, "listLoadErrorRetry"), Qt::LeftButton);
    EXPECT_EQ(retried.size(), 2);

    auto builders = std::make_shared<CardParts>();
    const int& detailsBuilt = builders->detailsBuilt;
    const std::optional<QString>& lastName = builders->lastName;
    Trip trip;
    trip.id = u"WO-1"_qs;
    auto* collapsed = show(new CompactWorkOrderCard(&account(), trip, {false, true, false}, builders), false, Language::english,
        QSize(420, 200));
    EXPECT_EQ(detailsBuilt, 0) << "a collapsed card never builds its details";
    EXPECT_TRUE(collapsed->styleSheet().contains(u"1.5px"_qs)) << "selected: the primary border";
    QSignalSpy tapped(collapsed, &CompactWorkOrderCard::tapped);
    QSignalSpy pressed(collapsed, &CompactWorkOrderCard::longPressed);
    QContextMenuEvent hold(QContextMenuEvent::Mouse, QPoint(10, 10), collapsed->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(collapsed, &hold);
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(tapped.size(), 0) << "a long press is no tap";
    QTest::mouseClick(collapsed, Qt::LeftButton);
    EXPECT_EQ(tapped.size(), 1);

    auto* expanded = show(new CompactWorkOrderCard(&account(), trip, {false, false, true}, builders), false, Language::english,
        QSize(420, 200));
    EXPECT_FALSE(expanded->styleSheet().contains(u"1.5px"_qs));
    EXPECT_GE(detailsBuilt, 1);
    EXPECT_TRUE(eventually([&] { return lastName == u"Screens Transport"_qs; })) << "built again once the company is known";

    picture(u"work-order-list-parts"_qs, [] {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new ListLoadErrorCard);
        Trip shown;
        shown.id = u"WO-2026-0042"_qs;
        layout->addWidget(new CompactWorkOrderCard(nullptr, shown, {true, true, false}, std::make_shared<CardParts>()));
        layout->addStretch(1);
        return page;
    }, [](QWidget*) { return true; }, QSize(420, 300));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
