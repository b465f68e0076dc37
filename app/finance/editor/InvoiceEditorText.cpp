/*
 * Stores a changed text before announcing it, so listeners read the new value.
 */
#include "finance/editor/InvoiceEditorText.h"

namespace quorvane {

void InvoiceEditorText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed(m_text);
}

} // namespace quorvane
