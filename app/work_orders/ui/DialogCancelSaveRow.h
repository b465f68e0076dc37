#pragma once

// The closing row the work-order dialogs share.

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace quorvane {

struct CancelSaveButtons {
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};

// After a stretch, a text-styled Cancel and a filled Save, named `namePrefix` + "-cancel" and
// "-save", added to `layout` as its last row. They carry no text (each dialog sets it as it
// translates) and no wiring. Save is the button Enter presses; Cancel never is.
CancelSaveButtons addCancelSaveRow(QWidget* dialog, QBoxLayout* layout, const QString& namePrefix);

} // namespace quorvane
