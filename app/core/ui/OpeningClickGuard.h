#pragma once

class QWidget;

namespace quorvane {

// A window that a click opens (a list row's action dialog) appears while the hand may still be
// finishing a double click on that row, and the second press of it lands on whatever the window
// shows under the pointer. From its call, `window` ignores a press (and the release that ends it)
// that comes within the system's double-click interval and distance of where the pointer was, so
// a double click on a row does what a single click does. Call it once `window` is shown.
void ignoreTheRestOfTheOpeningClick(QWidget* window);

} // namespace quorvane
