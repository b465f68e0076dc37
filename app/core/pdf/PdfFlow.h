#pragma once

// A small flow layout for the PDF writer: documents are built from elements (text, rows, boxes,
// tables, pictures, gaps, rules), measured and cut into pages first, and painted afterwards, so
// that every page's header and footer know the page number and the page count. Units are points
// (the writer runs at 72 dpi). Knows no business record: work orders, invoices and payslips lay
// out their own content with it.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace quorvane {

struct PdfTextStyle {
    QFont font;
    QColor color = Qt::black;
    bool underline = false;
    bool strikeOut = false;

    PdfTextStyle sized(double points) const;
    PdfTextStyle withColor(QColor c) const;
    PdfTextStyle underlined() const;
};

struct PdfSpan {
    QString text;
    PdfTextStyle style;
};

class PdfElement;
using PdfElementPtr = std::shared_ptr<PdfElement>;

// One piece of a page. measure() is called before paint() with the same width; split() cuts an
// element that does not fit into the part that fills `available` and the rest.
class PdfElement {
public:
    virtual ~PdfElement() = default;
    virtual double measure(QPaintDevice* device, double width) = 0;
    virtual void paint(QPainter& painter, QPointF topLeft, double width) = 0;
    // None when nothing of it fits (or it cannot be cut). At the top of a page an element that
    // can be cut gives at least its first piece, so that every page makes progress.
    virtual std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice*, double /*width*/,
        double /*available*/, bool /*atPageTop*/)
    {
        return std::nullopt;
    }
    // The width it takes of `width` (pictures and fixed boxes less than all of it).
    virtual double naturalWidth(QPaintDevice*, double width) { return width; }
    // The space it wants left on the page where it starts; with less, it starts the next page.
    virtual double keepSpace() const { return 0; }
};

// Wrapped text of one or more styled runs; "\n" breaks the line.
PdfElementPtr pdfText(QList<PdfSpan> spans, Qt::Alignment alignment = Qt::AlignLeft);
PdfElementPtr pdfText(const QString& text, const PdfTextStyle& style, Qt::Alignment alignment = Qt::AlignLeft);
// Wrapped text whose words stay whole, as a table's column headings: where a word is wider than
// the width, the size steps down half a point at a time, to `smallestPoints` at the least, until
// every word fits; the style's size where they fit already.
PdfElementPtr pdfWholeWordText(const QString& text, const PdfTextStyle& style, double smallestPoints,
    Qt::Alignment alignment = Qt::AlignLeft);
PdfElementPtr pdfGap(double height);
// A horizontal line across the width, `above` and `below` points of space around it.
PdfElementPtr pdfRule(double thickness, QColor color, double above = 0, double below = 0);
// A picture scaled to fit a box of that size, placed in the box by `alignment`.
PdfElementPtr pdfImage(QImage image, QSizeF box, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A fixed-size element drawn by `draw` into its rectangle; `alignment` places it in the width.
PdfElementPtr pdfCustom(QSizeF size, std::function<void(QPainter&, QRectF)> draw, Qt::Alignment alignment = Qt::AlignLeft);
// Children one below the other, each aligned in the width by its own element (text alignment).
PdfElementPtr pdfColumn(QList<PdfElementPtr> children);
// Takes no space; when less than `points` remain on the page, what follows starts on the next one
// (a heading that would end a page moves there with its table).
PdfElementPtr pdfKeepSpace(double points);

struct PdfRowCell {
    PdfElementPtr element;
    // A fixed width in points, or (when 0) a share of what the fixed cells leave.
    double fixedWidth = 0;
    double flex = 1;
};

// Cells side by side with `gap` points between them, aligned at top, centre or bottom.
PdfElementPtr pdfRow(QList<PdfRowCell> cells, double gap = 0, Qt::Alignment vertical = Qt::AlignTop);
// Elements side by side at their own fixed widths, the group aligned in the width.
PdfElementPtr pdfInline(QList<std::pair<PdfElementPtr, double>> items, double gap, Qt::Alignment alignment);

struct PdfBoxStyle {
    QMarginsF padding;
    std::optional<QColor> background;
    std::optional<QColor> border;
    double borderWidth = 0.5;
    double radius = 0;
    // Which corners are rounded (a header bar rounds its top, the body under it its bottom).
    bool roundTop = true;
    bool roundBottom = true;
};
PdfElementPtr pdfBox(PdfElementPtr child, PdfBoxStyle style);

struct PdfTableColumn {
    double fixedWidth = 0; // 0: a share of the rest
    double flex = 1;
};
struct PdfTableStyle {
    double borderWidth = 0.5;
    QColor border = Qt::black;
    double cellPadding = 3;
    std::optional<QColor> headerBackground;
    // The header row's padding when it differs from the body's.
    std::optional<double> headerPadding;
    // The first row printed again at the top of every page the table continues on.
    bool repeatHeader = false;
    // Cells shorter than their row sit in its middle.
    bool centerCells = false;
};
// A table whose rows may be cut between pages; the first row is the header. `bodyFills` colours
// the body rows (row 1 on), one entry a row, none leaving a row unfilled.
PdfElementPtr pdfTable(QList<PdfTableColumn> columns, QList<QList<PdfElementPtr>> rows, PdfTableStyle style,
    QList<std::optional<QColor>> bodyFills = {});

struct PdfPageSetup {
    QPageSize pageSize{QPageSize::A4};
    QMarginsF margins{30, 24, 30, 24};
    // Landscape turns the page size: the longer side runs across.
    bool landscape = false;
};

// A document of flowing pages. Header and footer are made per page with its number (from 1) and
// the page count; the body fills the space between them.
class PdfFlowDocument {
public:
    using PageDecoration = std::function<PdfElementPtr(int page, int pageCount)>;

    explicit PdfFlowDocument(PdfPageSetup setup = {});
    void setHeader(PageDecoration header, double gapBelow = 0);
    void setFooter(PageDecoration footer, double gapAbove = 0);
    void add(PdfElementPtr element);
    void setTitle(QString title) { m_title = std::move(title); }

    // The finished PDF; throws StateError when the writer cannot paint.
    QByteArray render();
    // The number of pages of the last render.
    int pageCount() const { return m_pageCount; }

private:
    PdfPageSetup m_setup;
    PageDecoration m_header;
    PageDecoration m_footer;
    double m_headerGap = 0;
    double m_footerGap = 0;
    QList<PdfElementPtr> m_body;
    QString m_title;
    int m_pageCount = 0;
};

} // namespace quorvane
