// The facts that the generic enumeration checks of EnumGenericTest.cpp read of the transport
// enumerations (work orders, routing, fleet, GPS, tachograph, scans): read here, beside the office
// ones, so that neither file instantiates the templates of every enumeration.

#include "EnumFacts.h"

namespace quorvane::enum_tests {

std::vector<EnumFacts> transportEnumFacts()
{
    return factsOfEach<TransportEnums>();
}

} // namespace quorvane::enum_tests
