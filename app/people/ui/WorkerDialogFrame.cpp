/*
 * Starts a worker dialog: names it, makes it modal and hands back a column that already holds the
 * headline, so callers add their content beneath it.
 */
#include "people/ui/WorkerDialogFrame.h"

#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

QVBoxLayout* workerDialogColumn(QDialog* dialog, const QString& objectName, const TextPair& title, QWidget* parent)
{
    dialog->setObjectName(objectName);
    const AppStrings& strings = AppStrings::of(parent);
    // The text is looked up once, when the dialog is built.
    dialog->setWindowTitle(strings(title));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = plainTextLabel(strings(title), dialog);
    heading->setFont(themeOf(parent).font(TextStyleRole::headlineSmall));
    layout->addWidget(heading);
    return layout;
}

} // namespace quorvane
