#pragma once

// The chooser every "add work order" entry opens: reading one document, importing many, the
// tariff-table imports another area offers, or an empty editor. It only offers the ways and sends
// the user on with the opening screen's context once it has closed.

#include "core/shell/PageContext.h"

class QWidget;

namespace quorvane {

class AppBottomSheet;

// Opens the sheet over the window of `opener`; the sheet, for tests.
AppBottomSheet* showNewWorkOrderOptions(QWidget* opener, const PageContext& context);

} // namespace quorvane
