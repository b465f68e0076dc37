#pragma once

// The title the work-order dialogs share.

class QLabel;

namespace quorvane {

// Gives `title` the dialogs' title font: bold, 1.3 times the size it has.
void setDialogTitleLook(QLabel* title);

} // namespace quorvane
