#pragma once

// The screen's part of e-mailing a work order: its progress dialog, and its messages through the
// message place remembered when the send started, else the screen's own while it is still shown,
// else none (a send that outlives its screen says nothing).

#include "work_orders/pdf/WorkOrderSendController.h"

#include <memory>

class QWidget;

namespace quorvane {

class ProviderContainer;

std::shared_ptr<WorkOrderSendScreen> workOrderSendScreen(QWidget* screen, ProviderContainer& account);

} // namespace quorvane
