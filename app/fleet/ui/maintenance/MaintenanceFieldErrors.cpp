/*
 * Shows or hides the error line under a field depending on whether there is a message; a null
 * label is ignored.
 */
#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"

#include <QLabel>

namespace quorvane {

void showMaintenanceFieldError(QLabel* label, const std::optional<TextPair>& error, Language language)
{
    if (!label)
        return;
    label->setVisible(error.has_value());
    if (error)
        label->setText(error->pick(language));
}

} // namespace quorvane
