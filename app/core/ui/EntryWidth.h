#pragma once

#include <QString>

class QLineEdit;

namespace quorvane {

// The width `edit` needs to show `text` whole, unscrolled, with its frame, padding, margins and
// any actions inside it, as its style lays it out.
int entryWidthFor(const QLineEdit* edit, const QString& text);

} // namespace quorvane
