#pragma once

// The work-order list fixture with a window the test opens its screens in: its open surfaces are
// closed and the window is gone before the account.

#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <QWidget>

#include <memory>

namespace quorvane::testing {

class WorkOrderListWindowTest : public WorkOrderListPagesTest {
protected:
    void TearDown() override
    {
        if (window)
            closeOpenSurfaces(window.get());
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
};

} // namespace quorvane::testing
