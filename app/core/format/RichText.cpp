/*
 * Builds markup from plain text by escaping it, and fills place markers through QString::arg.
 */
#include "core/format/RichText.h"

#include "core/format/RichTextHtml.h"

namespace quorvane {

RichText RichText::escaped(const QString& plain)
{
    QString html = escapeHtmlAttribute(plain);
    // Comes after the escape, which would otherwise turn this "&" into "&amp;".
    html.replace(u'%', QStringLiteral("&#37;"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return RichText(std::move(html));
}

RichText RichText::arg(const QString& plain) const
{
    return RichText(m_html.arg(escaped(plain).m_html));
}

RichText RichText::arg(const RichText& markup) const
{
    return RichText(m_html.arg(markup.m_html));
}

} // namespace quorvane
