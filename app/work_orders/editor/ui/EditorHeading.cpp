#include "work_orders/editor/ui/EditorHeading.h"

#include "work_orders/ui/EditorFrameBlocks.h"

#include "core/ui/CompactBlocks.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

QLabel* editorHeading(const QString& text, int pointDelta, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    // The body text is sized in pixels below the application's theme, in points elsewhere.
    QFont font = enlargedBy(label->font(), pointDelta);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QWidget* editorLabelledField(const QString& label, QWidget* field, QWidget* parent)
{
    return editorFieldBlock(label, QString(), field, parent);
}

QLabel* editorIconLabel(char16_t glyph, int size, QWidget* parent)
{
    QLabel* label = plainTextLabel(QString(QChar(glyph)), parent);
    label->setFont(materialIconFont(size));
    return label;
}

} // namespace quorvane
