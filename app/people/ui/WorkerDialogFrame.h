#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace quorvane {

// The opening the worker dialogs share: the dialog named `objectName` and modal, `title` its
// window title and the headline at the top of its column, in the language and theme of `parent`.
// Answers the column, for the dialog's content below the headline.
QVBoxLayout* workerDialogColumn(QDialog* dialog, const QString& objectName, const TextPair& title, QWidget* parent);

} // namespace quorvane
