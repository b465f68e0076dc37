#pragma once

class QListWidget;

namespace quorvane {

// Makes a click anywhere on a checkable row of `list` tick or untick it, as a click on its small
// box does: the value's text is what a person aims at. A click on the box still ticks once.
void tickWholeRows(QListWidget* list);

} // namespace quorvane
