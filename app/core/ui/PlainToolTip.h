#pragma once

// Tooltips of text from data (names, addresses, notes, file names). Qt draws a tooltip as rich
// text whenever its text looks like markup, so a name such as "<b>X</b>" would show bold: such a
// text is handed over as rich text that says exactly the plain text, its line breaks kept.

#include <QString>
#include <QTextDocument>

namespace quorvane {

inline QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace quorvane
