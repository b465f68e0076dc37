/*
 * Turns the list of drivers into a column of cards, leaving out drivers without content. The list
 * and options are kept as members, so build() can run again from the same data.
 */
#include "gps/ui/vehicle/GpsTachoDriverList.h"

#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsTachoDriverList::GpsTachoDriverList(QList<GpsDriverTachoState> drivers, TachoCardOptions options, QWidget* parent)
    : GpsRebuildingView(parent), m_drivers(std::move(drivers)), m_options(options)
{
    setObjectName(u"gpsTachoDriverList"_s);
    rebuild();
}

void GpsTachoDriverList::build()
{
    column()->setSpacing(m_options.flat ? 8 : 12);
    // Every build counts anew; otherwise a rebuild would add to the old count and no card would
    // get the driving minutes.
    m_cardCount = 0;
    for (const GpsDriverTachoState& driver : m_drivers) {
        TachoDriverCardModel model = TachoDriverCardModel::fromVehicleDriver(driver);
        if (!model.hasContent())
            continue;
        TachoCardOptions options = m_options;
        // The test is on cards made, not on the driver's place in the list: if the first driver is
        // skipped, the second still gets the minutes and the start.
        if (m_cardCount > 0) {
            options.drivingMinutes.reset();
            options.workPeriodStart.reset();
        }
        column()->addWidget(new TachoDriverCard(std::move(model), options, this));
        ++m_cardCount;
    }
}

} // namespace quorvane
