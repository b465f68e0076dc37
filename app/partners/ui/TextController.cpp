/*
 * Stores a differing text before signalling it; setting equal text stays silent.
 */
#include "partners/ui/TextController.h"

namespace quorvane {

void TextController::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

} // namespace quorvane
