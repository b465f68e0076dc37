/*
 * Checks that isTrailer accepts a bare local struct, true when its kind is trailer and false for
 * truck.
 */
#include "domain/catalogue/FleetEnums.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(Guards, TrailerByTheVehicleKind)
{
    struct Vehicle {
        VehicleTypeEnum type;
        VehicleTypeEnum kind() const { return type; }
    };
    EXPECT_TRUE(isTrailer(Vehicle{VehicleTypeEnum::trailer}));
    EXPECT_FALSE(isTrailer(Vehicle{VehicleTypeEnum::truck}));
}

