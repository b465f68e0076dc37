#pragma once

// The sheet of "Copy instructions to driver": three copy choices and the PDFs' share.

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/DriverInstructionsActions.h"

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The sheet's content: one button per choice, each ending the enclosing sheet with its choice.
QWidget* newDriverInstructionsChoices(Language language, QWidget* parent = nullptr);

class ProviderContainer;

// TripEditorDriverHandover::runDriverInstructions over `screen`: reloads the work order, asks with the
// sheet, copies or stores and shares through the account's driver-instructions service. `share`
// hands the PDFs to the system (none: sharing is unavailable and the PDFs stay stored).
std::function<QCoro::Task<std::optional<Trip>>(Trip)> driverInstructionsRunner(QWidget* screen, ProviderContainer& account,
    Language language, std::function<QCoro::Task<DriverShareOutcome>(DriverShareRequest)> share = {});

// Shows the sheet over `context`'s window (at most 560 wide and 85% high); none when closed.
QCoro::Task<std::optional<DriverInstructionsAction>> chooseDriverInstructionsAction(QWidget* context, Language language);

} // namespace quorvane
