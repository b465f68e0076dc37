// The transport hub's panel row and load-error card, the filter sheet's heading and the frame of
// a work order's card in the narrow list: side by side from 1100 px, Retry once per press, the
// selected look, a long press that is no tap, and details built only while expanded, with the
// company's name once it is known. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "fleet/ui/WorkOrderListParts.h"

#include <QContextMenuEvent>
#include <QSignalSpy>

namespace quorvane {
namespace fleettest {
namespace {

QLabel* panel(const QString& text, int height)
{
    auto* label = new QLabel(text);
    label->setMinimumHeight(height);
    return label;
}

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
    for (const auto& [width, sideBySide] : {std::pair{1100, true}, std::pair{1099, false}}) {
        auto* row = show(new ThreePanelRow(panel(u"a"_qs, 40), panel(u"b"_qs, 120), panel(u"c"_qs, 60)), false, Language::english,
            QSize(width, 400));
        ASSERT_TRUE(eventually([&] { return row->isSideBySide() == sideBySide; })) << width;
        const QList<QLabel*> panels = row->findChildren<QLabel*>();
        ASSERT_EQ(panels.size(), 3);
        if (sideBySide) {
            EXPECT_TRUE(eventually([&] { return panels[0]->height() == panels[1]->height() && panels[0]->y() == panels[2]->y(); }))
                << "a short panel takes the tallest one's height";
            EXPECT_EQ(panels[1]->x() - panels[0]->geometry().right() - 1, 16);
        } else {
            EXPECT_TRUE(eventually([&] { return panels[1]->y() - panels[0]->geometry().bottom() - 1 == 16; }));
            EXPECT_NE(panels[0]->height(), panels[1]->height()) << "stacked, each at its own height";
        }
    }

    auto* error = show(new ListLoadErrorCard, false, Language::bulgarian);
    EXPECT_EQ(child<QLabel>(error, "listLoadErrorText")->text(), u"Възникна проблем. Моля, опитайте отново."_qs);
    QSignalSpy retried(error, &ListLoadErrorCard::retryRequested);
    QTest::mouseClick(child<QAbstractButton>(error, "listLoadErrorRetry"), Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>(error, "listLoadErrorRetry"), Qt::LeftButton);
    EXPECT_EQ(retried.size(), 2);
    EXPECT_EQ(show(new FilterSectionHeading(FilterSectionHeading::sortBy), false, Language::bulgarian)->text(), u"Сортиране по"_qs);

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
        layout->addWidget(new FilterSectionHeading(FilterSectionHeading::createdDate));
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
