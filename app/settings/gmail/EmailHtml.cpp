/*
 * Builds the HTML of outgoing mails from small escaped blocks and flattens that same HTML for an
 * in-app preview. Callers join paragraphs, detail tables, amount blocks and a closing into one
 * content text, which buildEmailHtmlDocument wraps in the page layout. The preview works by text
 * patterns rather than by parsing, so it relies on the exact tags and attribute order the builders
 * write. A change to the markup of a details table or the hidden preheader must be matched in
 * those patterns.
 */
#include "settings/api/EmailHtml.h"

#include <QRegularExpression>
#include <QStringBuilder>

namespace quorvane {

// Works in a single pass over the input, so the ampersands it writes are not escaped a second
// time. Text that was escaped before does get escaped again, so each value should pass through
// here once.
QString escapeHtml(const QString& text)
{
    QString out;
    // Leaves an eighth of spare room for replacements, 90 characters for a text of 80; longer
    // results simply grow.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '/': out += QLatin1String("&#47;"); break;
        default: out += c;
        }
    }
    return out;
}

QString emailParagraphHtml(const QString& text)
{
    return QLatin1String("<p style=\"margin:0 0 16px;color:#334155;font-size:15px;line-height:24px;\">")
        % escapeHtml(text) % QLatin1String("</p>");
}

// detailsTablesToParagraphs recognises a row by its bare opening tag and expects two cells. An
// attribute on the row or a third cell would keep it from being turned into a paragraph.
QString emailDetailsRowHtml(const EmailDetailRow& row)
{
    return QLatin1String("<tr><td width=\"34%\" valign=\"top\" style=\"padding:10px 12px 10px 0;border-bottom:1px solid "
                         "#e2e8f0;color:#64748b;font-size:13px;line-height:20px;word-break:break-word;\">")
        % escapeHtml(row.label)
        % QLatin1String("</td><td valign=\"top\" style=\"padding:10px 0;border-bottom:1px solid #e2e8f0;color:#0f172a;"
                        "font-size:14px;line-height:20px;word-break:break-word;\">")
        % escapeHtml(row.value) % QLatin1String("</td></tr>");
}

QString emailDetailsTableHtml(const QString& title, const QList<EmailDetailRow>& rows)
{
    QString body;
    for (const EmailDetailRow& row : rows)
        body += emailDetailsRowHtml(row);
    // The details attribute has to stay the first one on the table, with the value "true", because
    // the preview's pattern spells out that beginning literally.
    return QLatin1String("<h2 style=\"margin:24px 0 8px;color:#0f172a;font-size:12px;line-height:18px;"
                         "letter-spacing:1px;text-transform:uppercase;\">")
        % escapeHtml(title) % QLatin1String("</h2>\n<table ") % QLatin1String(kEmailDetailsAttribute)
        % QLatin1String("=\"true\" role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
                        "style=\"border-collapse:collapse;table-layout:fixed;margin:0 0 16px;\">")
        % body % QLatin1String("</table>");
}

QString emailClosingHtml(const QString& greeting, const QString& name)
{
    return QLatin1String("<p style=\"margin:24px 0 0;color:#334155;font-size:15px;line-height:24px;\">")
        % escapeHtml(greeting) % QLatin1String("<br><strong>") % escapeHtml(name) % QLatin1String("</strong></p>");
}

// The amount is taken as finished text; currency and decimals are up to the caller.
QString emailAmountBlockHtml(const QString& label, const QString& amount)
{
    return QLatin1String("<div style=\"margin:24px 0;padding:18px 20px;background:#f8fafc;border:1px solid #e2e8f0;"
                         "border-radius:8px;\"><div style=\"margin:0 0 6px;color:#64748b;font-size:12px;"
                         "line-height:18px;\">")
        % escapeHtml(label)
        % QLatin1String("</div><div style=\"color:#0f172a;font-size:26px;font-weight:bold;line-height:34px;"
                        "word-break:break-word;\">")
        % escapeHtml(amount) % QLatin1String("</div></div>");
}

// contentHtml is the one argument inserted as it is, since it already holds markup. Plain text
// must go through the block builders or escapeHtml before it gets here; the other five arguments
// are escaped below.
QString buildEmailHtmlDocument(const QString& eyebrow, const QString& subheading, const QString& contentHtml,
    const QString& preheader, const QString& heading, const QString& lang)
{
    QStringList lines;
    lines << QStringLiteral("<!DOCTYPE html>");
    lines << QLatin1String("<html lang=\"") % escapeHtml(lang)
            % QLatin1String("\"><head><meta charset=\"UTF-8\"><meta name=\"viewport\" "
                            "content=\"width=device-width, initial-scale=1\"><title>")
            % escapeHtml(heading) % QLatin1String("</title></head>");
    lines << QStringLiteral("<body style=\"margin:0;padding:0;background:#f1f5f9;font-family:Arial,Helvetica,sans-serif;\">");
    // Preheader text that mail programs can show beside the subject while the opened mail keeps it
    // hidden. The preview's pattern depends on the style starting with display:none and on no
    // nested div inside.
    lines << QLatin1String("<div style=\"display:none;font-size:1px;line-height:1px;max-height:0;max-width:0;opacity:0;"
                           "overflow:hidden;mso-hide:all;\">")
            % escapeHtml(preheader) % QLatin1String("</div>");
    lines << QStringLiteral("<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
                            "style=\"background:#f1f5f9;\"><tr><td align=\"center\" style=\"padding:24px 12px;\">");
    // Only clients that read mso conditional comments see this fixed 640 pixel table; others take
    // the width limit from the next table. Its closing half further down must stay in step with
    // it.
    lines << QStringLiteral("<!--[if mso]><table role=\"presentation\" align=\"center\" width=\"640\" cellpadding=\"0\" "
                            "cellspacing=\"0\"><tr><td><![endif]-->");
    lines << QStringLiteral("<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
                            "style=\"max-width:640px;background:#ffffff;border:1px solid #e2e8f0;border-radius:12px;"
                            "border-collapse:separate;overflow:hidden;\">");
    lines << QLatin1String("<tr><td style=\"background:#0f172a;padding:28px 32px;\"><div style=\"color:#94a3b8;"
                           "font-size:12px;font-weight:bold;letter-spacing:2px;line-height:18px;\">QUORVANE &nbsp;/&nbsp; ")
            % escapeHtml(eyebrow)
            % QLatin1String("</div><h1 style=\"margin:8px 0 4px;color:#ffffff;font-size:24px;line-height:32px;"
                            "word-break:break-word;\">")
            % escapeHtml(heading)
            % QLatin1String("</h1><p style=\"margin:0;color:#cbd5e1;font-size:14px;line-height:20px;word-break:break-word;\">")
            % escapeHtml(subheading) % QLatin1String("</p></td></tr>");
    lines << QStringLiteral("<tr><td style=\"padding:32px;\">");
    // The start marker is how sanitizeMailHtmlForPreview recognises a mail built here, so it has
    // to be written even when the content is empty.
    lines << QString::fromLatin1(kEmailContentStartMarker);
    lines << contentHtml;
    lines << QString::fromLatin1(kEmailContentEndMarker);
    lines << QStringLiteral("</td></tr>");
    lines << QStringLiteral("<tr><td style=\"padding:20px 32px;border-top:1px solid #e2e8f0;color:#64748b;font-size:12px;"
                            "line-height:18px;text-align:center;\">Powered by <a href=\"https://quorvane.app\" "
                            "style=\"color:#0f172a;font-weight:bold;text-decoration:none;\">Quorvane</a><br><span "
                            "style=\"font-size:11px;color:#94a3b8;\">quorvane.app</span></td></tr>");
    lines << QStringLiteral("</table>");
    lines << QStringLiteral("<!--[if mso]></td></tr></table><![endif]-->");
    lines << QStringLiteral("</td></tr></table></body></html>");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Adds a flat 8192 bytes to the body and the attachments. A body of 1000 bytes with sizes 5000, 0
// and -1 gives 1000 + 8192 + 5000 = 14192.
qint64 estimateEmailSizeBytes(const QList<qint64>& attachmentSizes, const QString& htmlBody)
{
    // Counted in UTF-8 bytes, not characters: a Cyrillic letter adds two.
    qint64 total = htmlBody.toUtf8().size() + 8192;
    for (const qint64 size : attachmentSizes)
        if (size > 0)
            total += size;
    return total;
}

// Copies the HTML through and replaces only the marked details tables, one paragraph per row.
// Without such a table the result equals the input.
QString detailsTablesToParagraphs(const QString& html)
{
    // The class [\s\S] also matches line breaks, which a dot would not. The lazy match ends at the
    // first closing tag, so a details table must not contain another table.
    static const QRegularExpression table(QStringLiteral("<table data-quorvane-details=\"true\"[^>]*>([\\s\\S]*?)</table>"));
    static const QRegularExpression row(QStringLiteral("<tr>([\\s\\S]*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>([\\s\\S]*?)</td>"));
    QString result;
    qsizetype last = 0;
    for (auto tables = table.globalMatch(html); tables.hasNext();) {
        const QRegularExpressionMatch found = tables.next();
        result += html.mid(last, found.capturedStart() - last);
        QString paragraphs;
        for (auto rows = row.globalMatch(found.captured(1)); rows.hasNext();) {
            const QRegularExpressionMatch tr = rows.next();
            QStringList cells;
            for (auto tds = cell.globalMatch(tr.captured(1)); tds.hasNext();)
                cells << tds.next().captured(1);
            // A row without exactly a label and a value is kept whole, tags included, so its
            // content is not lost.
            if (cells.size() != 2) {
                paragraphs += tr.captured(0);
                continue;
            }
            // The cells were escaped when the table was built and are inserted unchanged; escaping
            // again would show the entities as text. A row with "Total" and "120" reads "Total:
            // 120".
            paragraphs += QStringLiteral("<p style=\"margin:0;padding:11px 0;border-bottom:1px solid #e2e8f0;color:#334155;"
                                         "font-size:14px;line-height:22px;\"><strong>")
                % cells[0] % QStringLiteral(":</strong> ") % cells[1] % QStringLiteral("</p>");
        }
        result += paragraphs;
        last = found.capturedEnd();
    }
    // Adds what follows the last table, or the entire input when none matched, as `last` is then
    // still 0.
    result += html.mid(last);
    return result;
}

QString sanitizeMailHtmlForPreview(const QString& html)
{
    // HTML without the start marker was not built here, so it is returned untouched.
    if (!html.contains(QString::fromLatin1(kEmailContentStartMarker)))
        return html;
    static const QRegularExpression comment(QStringLiteral("<!--[\\s\\S]*?-->"));
    static const QRegularExpression hidden(QStringLiteral("<div style=\"display:none[^>]*>[\\s\\S]*?</div>"));
    static const QRegularExpression opening(QStringLiteral("<(table|tr|td)\\b([^>]*)>"));
    static const QRegularExpression closing(QStringLiteral("</(table|tr|td)>"));
    // Has to come first: it searches for table, row and cell tags, which the replacements below
    // turn into plain blocks.
    QString flat = detailsTablesToParagraphs(html);
    // Also takes out the mso wrapper, since each conditional part, with the table tags inside it,
    // is one comment.
    flat.replace(comment, QString());
    flat.replace(hidden, QString());
    // Keeps the attributes, so inline colours and padding survive the change of tag. The word
    // boundary in the pattern stops "tr" from matching the start of a longer tag name such as
    // "track".
    flat.replace(opening, QStringLiteral("<div\\2>"));
    flat.replace(closing, QStringLiteral("</div>"));
    return flat;
}

} // namespace quorvane
