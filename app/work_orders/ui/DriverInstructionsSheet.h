#pragma once

// The sheet of "Copy instructions to driver": three copy choices and the PDFs' share.

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/DriverInstructionsActions.h"

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The sheet's content: one button per choice, each ending the enclosing sheet with its choice.
QWidget* newDriverInstructionsChoices(Language language, QWidget* parent = nullptr);

// Shows the sheet over `context`'s window (at most 560 wide and 85% high); none when closed.
QCoro::Task<std::optional<DriverInstructionsAction>> chooseDriverInstructionsAction(QWidget* context, Language language);

} // namespace quorvane
