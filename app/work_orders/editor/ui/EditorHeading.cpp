#include "work_orders/editor/ui/EditorHeading.h"

#include "core/ui/CompactBlocks.h"
#include "core/ui/TextLabels.h"

#include <QLabel>
#include <QVBoxLayout>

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

QWidget* editorLabelledField(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* caption = plainTextLabel(label, box);
    caption->setFont(labelFont(parent));
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

} // namespace quorvane
