#include "fleet/ui/maintenance/MaintenanceFieldErrors.h"

#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QLabel>

namespace quorvane {

QLabel* maintenanceFieldError(const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(), objectName, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    label->hide();
    return label;
}

void showMaintenanceFieldError(QLabel* label, const std::optional<TextPair>& error, Language language)
{
    if (!label)
        return;
    label->setVisible(error.has_value());
    if (error)
        label->setText(error->pick(language));
}

} // namespace quorvane
