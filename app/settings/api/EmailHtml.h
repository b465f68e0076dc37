#pragma once

// The building blocks of every document mail's HTML body: escaped paragraphs, titled detail tables,
// the closing, the amount block and the document shell with the header band and footer. The part
// the user may edit sits between two comment markers and the detail tables carry a data attribute,
// so that the compose dialogs can cut the editable content back out.

#include <QList>
#include <QString>

namespace quorvane {

struct EmailDetailRow {
    QString label;
    QString value;
    friend bool operator==(const EmailDetailRow&, const EmailDetailRow&) = default;
};

inline constexpr auto kEmailContentStartMarker = "<!-- quorvane-content:start -->";
inline constexpr auto kEmailContentEndMarker = "<!-- quorvane-content:end -->";
inline constexpr auto kEmailDetailsAttribute = "data-quorvane-details";

// "&", '"', "'", "<", ">" and "/" as entities; everything else unchanged.
QString escapeHtml(const QString& text);

QString emailParagraphHtml(const QString& text);
QString emailDetailsRowHtml(const EmailDetailRow& row);
QString emailDetailsTableHtml(const QString& title, const QList<EmailDetailRow>& rows);
QString emailClosingHtml(const QString& greeting, const QString& name);
QString emailAmountBlockHtml(const QString& label, const QString& amount);

// The complete mail document; `contentHtml` goes in unescaped between the markers, every other text
// is escaped.
QString buildEmailHtmlDocument(const QString& eyebrow, const QString& subheading, const QString& contentHtml,
    const QString& preheader, const QString& heading, const QString& lang = QStringLiteral("en"));

// Every details table (its opening tag starting with <table data-quorvane-details="true") replaced
// by its rows: a row of exactly two cells becomes a paragraph "<strong>label:</strong> value",
// any other row stays as it is; the table's text outside its rows is dropped.
QString detailsTablesToParagraphs(const QString& html);
// A template mail as the preview pane renders it: its details tables as paragraphs, without
// comments and the hidden preheader, the table layout flattened into blocks. A mail without the
// start marker is returned unchanged.
QString sanitizeMailHtmlForPreview(const QString& html);

// The size of a mail before transfer encoding: the body's UTF-8 length, 8192 for the headers and
// MIME framing, and every positive attachment size.
qint64 estimateEmailSizeBytes(const QList<qint64>& attachmentSizes, const QString& htmlBody);

} // namespace quorvane
