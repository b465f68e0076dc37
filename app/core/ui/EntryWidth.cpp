#include "core/ui/EntryWidth.h"

#include <QLineEdit>

namespace quorvane {

int entryWidthFor(const QLineEdit* edit, const QString& text)
{
    // The entry's size hint is room for seventeen "x" plus everything around the text; what is
    // around it is the same for any text.
    const QFontMetrics metrics = edit->fontMetrics();
    const int around = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x');
    // The cursor stands one pixel beyond the text's end.
    return around + metrics.horizontalAdvance(text) + 2;
}

} // namespace quorvane
