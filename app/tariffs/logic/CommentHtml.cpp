/*
 * Parses comment HTML with gumbo and writes it back from the tree as bare formatting tags and
 * escaped text. Two tag lists steer the walk: a kept tag is written out, a dropped one loses its
 * whole subtree, and an element in neither list passes on just its children. looksLikeHtml is a
 * separate quick test that the walk does not use.
 */
#include "tariffs/logic/CommentHtml.h"

#include "core/util/EcmaRegex.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <gumbo.h>

namespace quorvane {

namespace {

// gumbo's tree must be released by gumbo, with the same options it was parsed with.
struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// html and body are on the list, and the parser supplies both when they are missing, so plain "a"
// comes back as "<html><body>a</body></html>".
bool isKept(GumboTag tag)
{
    static constexpr GumboTag kept[]{GUMBO_TAG_HTML, GUMBO_TAG_BODY, GUMBO_TAG_P, GUMBO_TAG_DIV, GUMBO_TAG_SPAN,
        GUMBO_TAG_BR, GUMBO_TAG_B, GUMBO_TAG_STRONG, GUMBO_TAG_I, GUMBO_TAG_EM, GUMBO_TAG_U, GUMBO_TAG_S, GUMBO_TAG_UL,
        GUMBO_TAG_OL, GUMBO_TAG_LI, GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,
        GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_PRE, GUMBO_TAG_CODE, GUMBO_TAG_TABLE, GUMBO_TAG_THEAD, GUMBO_TAG_TBODY,
        GUMBO_TAG_TR, GUMBO_TAG_TH, GUMBO_TAG_TD};
    return std::find(std::begin(kept), std::end(kept), tag) != std::end(kept);
}

// Elements whose content is no text for the reader.
bool isDropped(GumboTag tag)
{
    static constexpr GumboTag dropped[]{GUMBO_TAG_HEAD, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE,
        GUMBO_TAG_NOSCRIPT, GUMBO_TAG_IFRAME, GUMBO_TAG_OBJECT, GUMBO_TAG_TEXTAREA, GUMBO_TAG_SVG, GUMBO_TAG_MATH,
        GUMBO_TAG_TITLE};
    return std::find(std::begin(dropped), std::end(dropped), tag) != std::end(dropped);
}

} // namespace

bool looksLikeHtml(const QString& text)
{
    // The letter must follow "<" directly: "<b>" matches, "3 < 5 > 2" and a lone "</p>" do not.
    static const QRegularExpression tag = ecmaRegex(QStringLiteral("<[a-zA-Z][^>]*>"));
    return tag.match(text).hasMatch();
}

QString formattingOnlyHtml(const QString& html)
{
    // Declared before the tree so that it outlives it, as gumbo nodes keep pointers into this
    // buffer.
    const QByteArray utf8 = html.toUtf8();
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size())));
    if (!output)
        return html.toHtmlEscaped();
    QString kept;
    // Walked without recursion, for pasted markup may nest deeply: each entry is a node and the
    // index of its next child.
    std::vector<std::pair<const GumboNode*, unsigned>> path{{output->root, 0}};
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) {
            // gumbo has already decoded entities, so "&lt;b&gt;" arrives here as "<b>" and must be
            // escaped again. Other leaf nodes, such as comments, give nothing.
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
                kept += QString::fromUtf8(node->v.text.text).toHtmlEscaped();
            path.pop_back();
            continue;
        }
        const GumboVector& children = node->type == GUMBO_NODE_ELEMENT ? node->v.element.children : node->v.document.children;
        const GumboTag tag = node->type == GUMBO_NODE_ELEMENT ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
        const bool element = node->type == GUMBO_NODE_ELEMENT;
        if (element && isDropped(tag)) {
            path.pop_back();
            continue;
        }
        // `next` is 0 only on the first visit, so the opening tag is written once. A childless
        // element goes on to its closing tag in the same pass.
        if (next == 0 && element && isKept(tag))
            kept += u'<' + QString::fromLatin1(gumbo_normalized_tagname(tag)) + u'>';
        if (next < children.length) {
            const auto* child = static_cast<const GumboNode*>(children.data[next]);
            // Must happen before emplace_back, which may reallocate `path` and leave `node` and
            // `next` dangling.
            ++next;
            path.emplace_back(child, 0);
            continue;
        }
        // br has no closing tag; HTML parsers read "</br>" as another line break.
        if (element && isKept(tag) && tag != GUMBO_TAG_BR)
            kept += u"</"_qs + QString::fromLatin1(gumbo_normalized_tagname(tag)) + u'>';
        path.pop_back();
    }
    return kept;
}

} // namespace quorvane
