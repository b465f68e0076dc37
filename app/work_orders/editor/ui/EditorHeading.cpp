#include "work_orders/editor/ui/EditorHeading.h"

#include "core/ui/TextLabels.h"

#include <QLabel>

namespace quorvane {

QLabel* editorHeading(const QString& text, int pointDelta, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + pointDelta);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace quorvane
