/*
 * Pins one stored value whose text differs from its member name.
 */
#include "core/enums/Enums.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {
TEST(EnumTables, Placeholder) { EXPECT_EQ(storedValue(HomeTotal::workOrders), "trips"); }
} // namespace
} // namespace quorvane
