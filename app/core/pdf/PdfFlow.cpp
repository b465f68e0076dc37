/*
 * Lays out a flow of elements in points and writes it as a PDF. Callers build a tree with the
 * pdf... functions and add it to a PdfFlowDocument; render cuts the body into pages through
 * measure and split, and paints afterwards, so that decorations can be given the final page count.
 * Containers hand each child a width and place it by the height it measures. An element whose
 * split yields nothing moves whole to the next page, or is clipped if it already stands at the top
 * of one. Measuring and painting must use the same device and width, because text layouts are
 * cached for that pair.
 */
#include "core/pdf/PdfFlow.h"

#include "core/runtime/AppErrors.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <deque>

namespace quorvane {

// Works on a copy, as do the two methods below, so a shared base style stays unchanged and calls
// can be chained, as in style.sized(8).underlined().
PdfTextStyle PdfTextStyle::sized(double points) const
{
    PdfTextStyle copy = *this;
    copy.font.setPointSizeF(points);
    return copy;
}

PdfTextStyle PdfTextStyle::withColor(QColor c) const
{
    PdfTextStyle copy = *this;
    copy.color = c;
    return copy;
}

PdfTextStyle PdfTextStyle::underlined() const
{
    PdfTextStyle copy = *this;
    copy.underline = true;
    return copy;
}

namespace {

// Slack in points for rounding in summed heights and widths: with 100 available, 60.005 used and
// 40 to place, the sum of 100.005 still counts as fitting.
constexpr double kTolerance = 0.01;

// --- text ---

struct TextLayoutData {
    // Stays null when the text is empty; such an element has no lines and a height of 0.
    std::unique_ptr<QTextLayout> layout;
    // Measured from the top of the whole text, not of a slice, with one entry per line in step
    // with lineHeights.
    QList<double> lineTops;
    QList<double> lineHeights;
    double width = -1;
    QPaintDevice* device = nullptr;
};

// A range of lines of one laid-out text. A new element covers the whole text; split makes copies
// that differ only in their range and share the layout.
class TextElement final : public PdfElement {
public:
    TextElement(QList<PdfSpan> spans, Qt::Alignment alignment) : m_spans(std::move(spans)), m_alignment(alignment) {}

    double measure(QPaintDevice* device, double width) override
    {
        ensureLayout(device, width);
        return height();
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        ensureLayout(painter.device(), width);
        if (!m_data->layout)
            return;
        const double offset = m_first < lineCount() ? m_data->lineTops[m_first] : 0;
        for (int i = m_first; i < lastLine(); ++i)
            m_data->layout->lineAt(i).draw(&painter, topLeft - QPointF(0, offset));
    }

    std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice* device, double width, double available,
        bool atPageTop) override
    {
        ensureLayout(device, width);
        const double start = m_data->lineTops.value(m_first);
        int fit = m_first;
        while (fit < lastLine() && m_data->lineTops[fit] + m_data->lineHeights[fit] - start <= available + kTolerance)
            ++fit;
        // At the top of a page one line is taken even if it is too tall. Otherwise the whole text
        // would be clipped on this page instead of continuing on the next.
        if (fit == m_first && atPageTop)
            fit = m_first + 1;
        // There is nothing to cut when no line fits, or when the head would take every remaining
        // line.
        if (fit == m_first || fit >= lastLine())
            return std::nullopt;
        auto head = std::make_shared<TextElement>(*this);
        head->m_last = fit;
        // The copy keeps m_last, so the rest of a slice still ends where that slice ended.
        auto rest = std::make_shared<TextElement>(*this);
        rest->m_first = fit;
        return std::make_pair(PdfElementPtr(head), PdfElementPtr(rest));
    }

private:
    int lineCount() const { return m_data && m_data->layout ? m_data->layout->lineCount() : 0; }
    // A negative m_last stands for the end of the text, whatever number of lines the layout has.
    int lastLine() const { return m_last < 0 ? lineCount() : std::min(m_last, lineCount()); }

    double height() const
    {
        if (lineCount() == 0 || m_first >= lastLine())
            return 0;
        const int last = lastLine() - 1;
        return m_data->lineTops[last] + m_data->lineHeights[last] - m_data->lineTops[m_first];
    }

    void ensureLayout(QPaintDevice* device, double width)
    {
        // Widths are compared exactly, which works because callers pass the same computed width
        // when measuring, splitting and painting. A differing device also forces a new layout,
        // since font metrics depend on it.
        if (m_data && m_data->width == width && m_data->device == device)
            return;
        // Slices of one text share its layout; a new width lays the whole text out again.
        auto data = std::make_shared<TextLayoutData>();
        data->width = width;
        data->device = device;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const PdfSpan& span : m_spans) {
            QString part = span.text;
            // This has to come before the single newline is replaced, or a stray carriage return
            // would remain in front of each separator.
            part.replace(u"\r\n"_qs, u"\n"_qs);
            // QTextLayout breaks a line at the Unicode line separator and not at a newline
            // character. The replacement is one character for one, so lengths are unaffected.
            part.replace(u'\n', QChar::LineSeparator);
            QTextLayout::FormatRange range;
            // Ranges count characters of the joined text, so the start is read before the part is
            // appended. Spans "ab" and "cde" give the ranges 0 with length 2 and 2 with length 3.
            range.start = int(text.size());
            range.length = int(part.size());
            range.format.setFont(span.style.font);
            range.format.setForeground(span.style.color);
            range.format.setFontUnderline(span.style.underline);
            range.format.setFontStrikeOut(span.style.strikeOut);
            formats.append(range);
            text += part;
        }
        if (!text.isEmpty()) {
            // The first span's font is the base font, and the format ranges override it piece by
            // piece. A text that is not empty implies at least one span, so first() has an
            // element.
            data->layout = std::make_unique<QTextLayout>(text, m_spans.first().style.font, device);
            QTextOption option(m_alignment);
            // Breaks between words where possible, and inside a word only if it is wider than the
            // line.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            data->layout->setTextOption(option);
            data->layout->setFormats(formats);
            data->layout->beginLayout();
            double y = 0;
            while (true) {
                QTextLine line = data->layout->createLine();
                if (!line.isValid())
                    break;
                // The width must be set before the height is read and before the next line is
                // created: it decides how much text the line takes and where the following one
                // begins.
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                data->lineTops.append(y);
                data->lineHeights.append(line.height());
                y += line.height();
            }
            data->layout->endLayout();
        }
        // The pointer is replaced and the old data left alone, so other slices that share the
        // former layout keep it.
        m_data = std::move(data);
    }

    QList<PdfSpan> m_spans;
    Qt::Alignment m_alignment;
    std::shared_ptr<TextLayoutData> m_data;
    // First line of the slice and, in m_last, the line after its end. Both are indices into the
    // layout made at the splitting width, so a slice has to be measured and painted at that width.
    int m_first = 0;
    int m_last = -1;
};

// Picks its size for the width it is laid out in, then is the text at that size.
class WholeWordTextElement final : public PdfElement {
public:
    WholeWordTextElement(QString text, PdfTextStyle style, double smallest, Qt::Alignment alignment)
        : m_text(std::move(text)), m_style(std::move(style)), m_smallest(smallest), m_alignment(alignment)
    {
    }

    double measure(QPaintDevice* device, double width) override { return fitted(device, width).measure(device, width); }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        fitted(painter.device(), width).paint(painter, topLeft, width);
    }

    std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice* device, double width, double available,
        bool atPageTop) override
    {
        // The pieces are plain text elements at the size already chosen, so the part on the next
        // page does not pick a size of its own.
        return fitted(device, width).split(device, width, available, atPageTop);
    }

private:
    bool wordsFit(const QFont& font, QPaintDevice* device, double width) const
    {
        // Metrics are taken for the target device, so that the widths match those of the layout
        // made for it.
        const QFontMetricsF metrics(font, device);
        static const QRegularExpression blanks(u"\\s+"_qs);
        const QStringList words = m_text.split(blanks, Qt::SkipEmptyParts);
        return std::all_of(words.cbegin(), words.cend(),
            [&](const QString& word) { return metrics.horizontalAdvance(word) <= width + kTolerance; });
    }

    // Shrinks in steps of half a point until each word fits on a line. From 10 with a smallest
    // size of 8 it tries 10, 9.5, 9, 8.5 and 8. At the last size a word may still be too wide, and
    // the text layout then breaks it. The returned reference is valid until a call with another
    // width or device replaces the element.
    TextElement& fitted(QPaintDevice* device, double width)
    {
        if (m_fitted && m_width == width && m_device == device)
            return *m_fitted;
        double size = m_style.font.pointSizeF();
        while (size - 0.5 >= m_smallest - kTolerance && !wordsFit(m_style.sized(size).font, device, width))
            size -= 0.5;
        m_fitted = std::make_unique<TextElement>(QList<PdfSpan>{{m_text, m_style.sized(size)}}, m_alignment);
        m_width = width;
        m_device = device;
        return *m_fitted;
    }

    QString m_text;
    PdfTextStyle m_style;
    double m_smallest;
    Qt::Alignment m_alignment;
    std::unique_ptr<TextElement> m_fitted;
    double m_width = -1;
    QPaintDevice* m_device = nullptr;
};

// --- simple pieces ---

class GapElement final : public PdfElement {
public:
    explicit GapElement(double height) : m_height(height) {}
    double measure(QPaintDevice*, double) override { return m_height; }
    void paint(QPainter&, QPointF, double) override {}

private:
    double m_height;
};

// The space above and below belongs to the measured height, so it remains at a page edge as well;
// only the strip between the two is filled.
class RuleElement final : public PdfElement {
public:
    RuleElement(double thickness, QColor color, double above, double below)
        : m_thickness(thickness), m_color(color), m_above(above), m_below(below)
    {
    }
    double measure(QPaintDevice*, double) override { return m_above + m_thickness + m_below; }
    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        painter.fillRect(QRectF(topLeft.x(), topLeft.y() + m_above, width, m_thickness), m_color);
    }

private:
    double m_thickness;
    QColor m_color;
    double m_above;
    double m_below;
};

class ImageElement final : public PdfElement {
public:
    ImageElement(QImage image, QSizeF box, Qt::Alignment alignment) : m_image(std::move(image)), m_box(box), m_alignment(alignment) {}
    // The full box height is reported even if the image is null or smaller than the box, so a
    // missing picture leaves the surrounding layout unchanged.
    double measure(QPaintDevice*, double) override { return m_box.height(); }
    double naturalWidth(QPaintDevice*, double width) override { return std::min(width, m_box.width()); }
    void paint(QPainter& painter, QPointF topLeft, double) override
    {
        if (m_image.isNull())
            return;
        // The picture keeps its proportions inside the box. An image of 400 by 200 in a box of 100
        // by 100 becomes 100 by 50, and vertical centring then moves it down by 25.
        QSizeF size = QSizeF(m_image.size()).scaled(m_box, Qt::KeepAspectRatio);
        double x = topLeft.x();
        double y = topLeft.y();
        if (m_alignment & Qt::AlignHCenter)
            x += (m_box.width() - size.width()) / 2;
        else if (m_alignment & Qt::AlignRight)
            x += m_box.width() - size.width();
        if (m_alignment & Qt::AlignVCenter)
            y += (m_box.height() - size.height()) / 2;
        else if (m_alignment & Qt::AlignBottom)
            y += m_box.height() - size.height();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(x, y), size), m_image);
    }

private:
    QImage m_image;
    QSizeF m_box;
    Qt::Alignment m_alignment;
};

// A fixed area painted by the caller's function. Unlike the image element, its alignment places
// the whole area within the width it is given.
class CustomElement final : public PdfElement {
public:
    CustomElement(QSizeF size, std::function<void(QPainter&, QRectF)> draw, Qt::Alignment alignment)
        : m_size(size), m_draw(std::move(draw)), m_alignment(alignment)
    {
    }
    double measure(QPaintDevice*, double) override { return m_size.height(); }
    double naturalWidth(QPaintDevice*, double width) override { return std::min(width, m_size.width()); }
    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        double x = topLeft.x();
        if (m_alignment & Qt::AlignRight)
            x += width - m_size.width();
        else if (m_alignment & Qt::AlignHCenter)
            x += (width - m_size.width()) / 2;
        // Pen, brush and transform changes made by the callback end here. No clip is set, so
        // drawing outside the rectangle does appear on the page.
        painter.save();
        m_draw(painter, QRectF(QPointF(x, topLeft.y()), m_size));
        painter.restore();
    }

private:
    QSizeF m_size;
    std::function<void(QPainter&, QRectF)> m_draw;
    Qt::Alignment m_alignment;
};

// --- containers ---

class ColumnElement final : public PdfElement {
public:
    explicit ColumnElement(QList<PdfElementPtr> children) : m_children(std::move(children)) {}

    double measure(QPaintDevice* device, double width) override
    {
        double total = 0;
        for (const PdfElementPtr& child : m_children)
            total += child->measure(device, width);
        return total;
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        double y = topLeft.y();
        for (const PdfElementPtr& child : m_children) {
            // Measured again while painting, because children do not store their position; text
            // answers from its cached layout.
            const double h = child->measure(painter.device(), width);
            child->paint(painter, QPointF(topLeft.x(), y), width);
            y += h;
        }
    }

    double naturalWidth(QPaintDevice* device, double width) override
    {
        double widest = 0;
        for (const PdfElementPtr& child : m_children)
            widest = std::max(widest, child->naturalWidth(device, width));
        return widest;
    }

    // Fills the head with children that fit, then divides, moves or clips the first one that does
    // not. With 100 available and children of 40 each, two are taken and the third is offered the
    // remaining 20; if it cannot be cut, it starts the rest.
    std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice* device, double width, double available,
        bool atPageTop) override
    {
        QList<PdfElementPtr> head;
        double used = 0;
        for (qsizetype i = 0; i < m_children.size(); ++i) {
            const PdfElementPtr& child = m_children[i];
            const double h = child->measure(device, width);
            if (used + h <= available + kTolerance) {
                head.append(child);
                used += h;
                continue;
            }
            // Only the first child can stand at the top of the page; once the head holds
            // something, a child that does not fit can still move on.
            const bool top = atPageTop && head.isEmpty();
            QList<PdfElementPtr> rest = m_children.mid(i + 1);
            if (auto parts = child->split(device, width, available - used, top)) {
                head.append(parts->first);
                rest.prepend(parts->second);
            } else if (top) {
                // An indivisible child at the top of a page would fit no better on the next one,
                // so it is placed here and clipped, and its successors carry on.
                head.append(child);
            } else {
                rest.prepend(child);
            }
            // Nothing was placed, so the caller is told to move the whole column to the next page.
            if (head.isEmpty())
                return std::nullopt;
            // Reached when the clipped child was the last one: no second part exists, and the
            // caller places the column as it is.
            if (rest.isEmpty())
                return std::nullopt;
            return std::make_pair(PdfElementPtr(std::make_shared<ColumnElement>(head)),
                PdfElementPtr(std::make_shared<ColumnElement>(rest)));
        }
        return std::nullopt;
    }

private:
    QList<PdfElementPtr> m_children;
};

// Shares a width among cells. A positive first value is a fixed width; the others divide what is
// left by their flex. Width 500 with a gap of 10 and cells of fixed 100, flex 1 and flex 3 leaves
// 380 after the fixed width and two gaps, giving 100, 95 and 285.
QList<double> distribute(double width, double gap, const QList<std::pair<double, double>>& fixedAndFlex)
{
    double fixed = 0;
    double flexTotal = 0;
    for (const auto& [w, flex] : fixedAndFlex) {
        if (w > 0)
            fixed += w;
        else
            flexTotal += flex;
    }
    // Fixed widths are not shrunk: if they and the gaps use up the width, the remainder is held at
    // 0 and flexible cells get no width instead of a negative one.
    const double free = std::max(0.0, width - fixed - gap * double(std::max<qsizetype>(0, fixedAndFlex.size() - 1)));
    QList<double> widths;
    for (const auto& [w, flex] : fixedAndFlex)
        widths.append(w > 0 ? w : (flexTotal > 0 ? free * flex / flexTotal : 0));
    return widths;
}

class RowElement final : public PdfElement {
public:
    RowElement(QList<PdfRowCell> cells, double gap, Qt::Alignment vertical) : m_cells(std::move(cells)), m_gap(gap), m_vertical(vertical) {}

    double measure(QPaintDevice* device, double width) override
    {
        const QList<double> widths = cellWidths(width);
        double tallest = 0;
        for (qsizetype i = 0; i < m_cells.size(); ++i)
            tallest = std::max(tallest, m_cells[i].element->measure(device, widths[i]));
        return tallest;
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        const QList<double> widths = cellWidths(width);
        const double tallest = measure(painter.device(), width);
        double x = topLeft.x();
        for (qsizetype i = 0; i < m_cells.size(); ++i) {
            const double h = m_cells[i].element->measure(painter.device(), widths[i]);
            double y = topLeft.y();
            // Without either flag the cell stays at the top. In a row 30 high, a cell of 10 moves
            // down by 20 for bottom and by 10 for centre alignment.
            if (m_vertical & Qt::AlignBottom)
                y += tallest - h;
            else if (m_vertical & Qt::AlignVCenter)
                y += (tallest - h) / 2;
            m_cells[i].element->paint(painter, QPointF(x, y), widths[i]);
            x += widths[i] + m_gap;
        }
    }

private:
    QList<double> cellWidths(double width) const
    {
        QList<std::pair<double, double>> fixedAndFlex;
        for (const PdfRowCell& cell : m_cells)
            fixedAndFlex.append({cell.fixedWidth, cell.flex});
        return distribute(width, m_gap, fixedAndFlex);
    }

    QList<PdfRowCell> m_cells;
    double m_gap;
    Qt::Alignment m_vertical;
};

// Places items side by side, each at the width it was given. The width passed in affects alignment
// and not the items, so a group that is too wide runs over and does not wrap.
class InlineElement final : public PdfElement {
public:
    InlineElement(QList<std::pair<PdfElementPtr, double>> items, double gap, Qt::Alignment alignment)
        : m_items(std::move(items)), m_gap(gap), m_alignment(alignment)
    {
    }
    double measure(QPaintDevice* device, double) override
    {
        double tallest = 0;
        for (const auto& [element, w] : m_items)
            tallest = std::max(tallest, element->measure(device, w));
        return tallest;
    }
    double naturalWidth(QPaintDevice*, double width) override { return std::min(width, total()); }
    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        double x = topLeft.x();
        if (m_alignment & Qt::AlignRight)
            x += width - total();
        else if (m_alignment & Qt::AlignHCenter)
            x += (width - total()) / 2;
        for (const auto& [element, w] : m_items) {
            element->paint(painter, QPointF(x, topLeft.y()), w);
            x += w + m_gap;
        }
    }

private:
    double total() const
    {
        double sum = 0;
        for (const auto& item : m_items)
            sum += item.second;
        // Gaps lie between items only: three items have two gaps, and an empty group has none.
        return sum + m_gap * double(std::max<qsizetype>(0, m_items.size() - 1));
    }
    QList<std::pair<PdfElementPtr, double>> m_items;
    double m_gap;
    Qt::Alignment m_alignment;
};

// Walks the outline clockwise from the top left. arcTo counts angles anticlockwise from three
// o'clock, so each corner sweeps by -90; the top right one runs from 90 to 0. A side that is not
// rounded uses a radius of 0 and skips its arcs.
QPainterPath roundedPath(const QRectF& r, double radius, bool top, bool bottom)
{
    QPainterPath path;
    const double rt = top ? radius : 0;
    const double rb = bottom ? radius : 0;
    path.moveTo(r.left() + rt, r.top());
    path.lineTo(r.right() - rt, r.top());
    if (rt > 0)
        path.arcTo(QRectF(r.right() - 2 * rt, r.top(), 2 * rt, 2 * rt), 90, -90);
    path.lineTo(r.right(), r.bottom() - rb);
    if (rb > 0)
        path.arcTo(QRectF(r.right() - 2 * rb, r.bottom() - 2 * rb, 2 * rb, 2 * rb), 0, -90);
    path.lineTo(r.left() + rb, r.bottom());
    if (rb > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * rb, 2 * rb, 2 * rb), 270, -90);
    path.lineTo(r.left(), r.top() + rt);
    if (rt > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * rt, 2 * rt), 180, -90);
    path.closeSubpath();
    return path;
}

class BoxElement final : public PdfElement {
public:
    BoxElement(PdfElementPtr child, PdfBoxStyle style) : m_child(std::move(child)), m_style(style) {}

    double measure(QPaintDevice* device, double width) override
    {
        return m_child->measure(device, inner(width)) + m_style.padding.top() + m_style.padding.bottom();
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        // Background and border cover the full width and the measured height, padding included;
        // the child is drawn over them.
        const QRectF rect(topLeft, QSizeF(width, measure(painter.device(), width)));
        const QPainterPath path = roundedPath(rect, m_style.radius, m_style.roundTop, m_style.roundBottom);
        if (m_style.background)
            painter.fillPath(path, *m_style.background);
        if (m_style.border && m_style.borderWidth > 0) {
            painter.save();
            // The pen is centred on the outline, so half the border width lies outside the
            // measured rectangle: 0.5 for a border of 1.
            painter.setPen(QPen(*m_style.border, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
            painter.restore();
        }
        m_child->paint(painter, topLeft + QPointF(m_style.padding.left(), m_style.padding.top()), inner(width));
    }

    std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice* device, double width, double available,
        bool atPageTop) override
    {
        // Both paddings are taken off before the child is cut, because the first piece gets its
        // bottom padding too. With 100 available and 8 above and below, the child has 84.
        const double padding = m_style.padding.top() + m_style.padding.bottom();
        auto parts = m_child->split(device, inner(width), available - padding, atPageTop);
        if (!parts)
            return std::nullopt;
        // Each piece is a full box in the same style, so border, padding and rounded corners are
        // repeated on both pages.
        return std::make_pair(PdfElementPtr(std::make_shared<BoxElement>(parts->first, m_style)),
            PdfElementPtr(std::make_shared<BoxElement>(parts->second, m_style)));
    }

private:
    double inner(double width) const { return std::max(0.0, width - m_style.padding.left() - m_style.padding.right()); }
    PdfElementPtr m_child;
    PdfBoxStyle m_style;
};

// Takes no room and draws nothing. It works when added directly to the document, where render asks
// for keepSpace; inside a column it is merely a child of height 0.
class KeepSpaceElement final : public PdfElement {
public:
    explicit KeepSpaceElement(double points) : m_points(points) {}
    double measure(QPaintDevice*, double) override { return 0; }
    void paint(QPainter&, QPointF, double) override {}
    double keepSpace() const override { return m_points; }

private:
    double m_points;
};

class TableRowElement final : public PdfElement {
public:
    TableRowElement(QList<PdfTableColumn> columns, QList<PdfElementPtr> cells, PdfTableStyle style, bool header,
        std::optional<QColor> fill = std::nullopt)
        : m_columns(std::move(columns)), m_cells(std::move(cells)), m_style(std::move(style)), m_header(header), m_fill(fill)
    {
    }

    double measure(QPaintDevice* device, double width) override
    {
        const QList<double> widths = columnWidths(width);
        double tallest = 0;
        // Stops at the shorter of the two lists: a surplus cell is ignored, and a missing cell
        // leaves an empty frame, since paint draws one for each column.
        for (qsizetype i = 0; i < m_cells.size() && i < widths.size(); ++i)
            tallest = std::max(tallest, m_cells[i]->measure(device, innerWidth(widths[i])));
        return tallest + 2 * padding();
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        const QList<double> widths = columnWidths(width);
        const double h = measure(painter.device(), width);
        // The fill goes down first so that the grid lines and the cell contents stay visible on
        // top of it.
        if (m_header && m_style.headerBackground)
            painter.fillRect(QRectF(topLeft, QSizeF(width, h)), *m_style.headerBackground);
        else if (!m_header && m_fill)
            painter.fillRect(QRectF(topLeft, QSizeF(width, h)), *m_fill);
        double x = topLeft.x();
        painter.save();
        painter.setPen(QPen(m_style.border, m_style.borderWidth));
        painter.setBrush(Qt::NoBrush);
        for (qsizetype i = 0; i < widths.size(); ++i) {
            painter.drawRect(QRectF(x, topLeft.y(), widths[i], h));
            x += widths[i];
        }
        painter.restore();
        x = topLeft.x();
        for (qsizetype i = 0; i < m_cells.size() && i < widths.size(); ++i) {
            double y = topLeft.y() + padding();
            // Centres within the height between the paddings. If that is 30 and the cell measures
            // 10, the cell moves down by 10; the tallest cell does not move.
            if (m_style.centerCells)
                y += (h - 2 * padding() - m_cells[i]->measure(painter.device(), innerWidth(widths[i]))) / 2;
            m_cells[i]->paint(painter, QPointF(x + padding(), y), innerWidth(widths[i]));
            x += widths[i];
        }
    }

private:
    // A header row may have its own padding; without one it uses the padding of the body cells.
    double padding() const { return m_header && m_style.headerPadding ? *m_style.headerPadding : m_style.cellPadding; }
    double innerWidth(double w) const { return std::max(0.0, w - 2 * padding()); }
    QList<double> columnWidths(double width) const
    {
        QList<std::pair<double, double>> fixedAndFlex;
        for (const PdfTableColumn& c : m_columns)
            fixedAndFlex.append({c.fixedWidth, c.flex});
        // The gap is 0, so neighbouring cells share an edge. Rows of one table line up because
        // each works out the same widths from the same columns.
        return distribute(width, 0, fixedAndFlex);
    }

    QList<PdfTableColumn> m_columns;
    QList<PdfElementPtr> m_cells;
    PdfTableStyle m_style;
    bool m_header;
    std::optional<QColor> m_fill;
};

// A table whose header row opens every page it continues on: it is cut between body rows only,
// and each piece starts with the header.
class RepeatingTableElement final : public PdfElement {
public:
    RepeatingTableElement(PdfElementPtr header, QList<PdfElementPtr> body) : m_header(std::move(header)), m_body(std::move(body)) {}

    double measure(QPaintDevice* device, double width) override
    {
        double total = m_header->measure(device, width);
        for (const PdfElementPtr& row : m_body)
            total += row->measure(device, width);
        return total;
    }

    void paint(QPainter& painter, QPointF topLeft, double width) override
    {
        double y = topLeft.y();
        const double headerHeight = m_header->measure(painter.device(), width);
        m_header->paint(painter, topLeft, width);
        y += headerHeight;
        for (const PdfElementPtr& row : m_body) {
            const double h = row->measure(painter.device(), width);
            row->paint(painter, QPointF(topLeft.x(), y), width);
            y += h;
        }
    }

    std::optional<std::pair<PdfElementPtr, PdfElementPtr>> split(QPaintDevice* device, double width, double available,
        bool atPageTop) override
    {
        // The header takes its room first on each page. With a header of 20, rows of 30 and 100
        // available, the sums are 50, 80 and 110, so two rows stay.
        double used = m_header->measure(device, width);
        qsizetype fit = 0;
        while (fit < m_body.size()) {
            const double h = m_body[fit]->measure(device, width);
            if (used + h > available + kTolerance)
                break;
            used += h;
            ++fit;
        }
        if (fit == 0 && atPageTop)
            fit = 1; // a row taller than a page is clipped rather than never placed
        // No row fits below the header, or none would be left for a second piece; either way the
        // caller has to place the table whole.
        if (fit == 0 || fit >= m_body.size())
            return std::nullopt;
        // Both pieces point to the same header element, which is possible because painting it does
        // not use it up.
        return std::make_pair(PdfElementPtr(std::make_shared<RepeatingTableElement>(m_header, m_body.mid(0, fit))),
            PdfElementPtr(std::make_shared<RepeatingTableElement>(m_header, m_body.mid(fit))));
    }

private:
    PdfElementPtr m_header;
    QList<PdfElementPtr> m_body;
};

} // namespace

PdfElementPtr pdfText(QList<PdfSpan> spans, Qt::Alignment alignment)
{
    return std::make_shared<TextElement>(std::move(spans), alignment);
}

PdfElementPtr pdfText(const QString& text, const PdfTextStyle& style, Qt::Alignment alignment)
{
    return pdfText(QList<PdfSpan>{PdfSpan{text, style}}, alignment);
}

PdfElementPtr pdfWholeWordText(const QString& text, const PdfTextStyle& style, double smallestPoints, Qt::Alignment alignment)
{
    return std::make_shared<WholeWordTextElement>(text, style, smallestPoints, alignment);
}

PdfElementPtr pdfGap(double height)
{
    return std::make_shared<GapElement>(height);
}

PdfElementPtr pdfRule(double thickness, QColor color, double above, double below)
{
    return std::make_shared<RuleElement>(thickness, color, above, below);
}

PdfElementPtr pdfImage(QImage image, QSizeF box, Qt::Alignment alignment)
{
    return std::make_shared<ImageElement>(std::move(image), box, alignment);
}

PdfElementPtr pdfCustom(QSizeF size, std::function<void(QPainter&, QRectF)> draw, Qt::Alignment alignment)
{
    return std::make_shared<CustomElement>(size, std::move(draw), alignment);
}

PdfElementPtr pdfColumn(QList<PdfElementPtr> children)
{
    return std::make_shared<ColumnElement>(std::move(children));
}

PdfElementPtr pdfRow(QList<PdfRowCell> cells, double gap, Qt::Alignment vertical)
{
    return std::make_shared<RowElement>(std::move(cells), gap, vertical);
}

PdfElementPtr pdfInline(QList<std::pair<PdfElementPtr, double>> items, double gap, Qt::Alignment alignment)
{
    return std::make_shared<InlineElement>(std::move(items), gap, alignment);
}

PdfElementPtr pdfBox(PdfElementPtr child, PdfBoxStyle style)
{
    return std::make_shared<BoxElement>(std::move(child), style);
}

PdfElementPtr pdfKeepSpace(double points)
{
    return std::make_shared<KeepSpaceElement>(points);
}

// The first entry of rows becomes the header row, whatever the style says. bodyFills counts from
// the first body row, so row 1 takes entry 0.
PdfElementPtr pdfTable(QList<PdfTableColumn> columns, QList<QList<PdfElementPtr>> rows, PdfTableStyle style,
    QList<std::optional<QColor>> bodyFills)
{
    QList<PdfElementPtr> rowElements;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // value returns an empty optional past the end of the list, so bodyFills may be shorter
        // than the body.
        const std::optional<QColor> fill = i > 0 ? bodyFills.value(i - 1) : std::nullopt;
        rowElements.append(std::make_shared<TableRowElement>(columns, rows[i], style, i == 0, fill));
    }
    if (style.repeatHeader && !rowElements.isEmpty())
        return std::make_shared<RepeatingTableElement>(rowElements.first(), rowElements.mid(1));
    // As a column the table can still be cut between rows, but its header then appears on the
    // first page only.
    return pdfColumn(std::move(rowElements));
}

PdfFlowDocument::PdfFlowDocument(PdfPageSetup setup) : m_setup(std::move(setup)) {}

// The decoration is called once to measure it as page 1 of 1 and again for each page when
// painting. Its height must not depend on those numbers, because the space is reserved from the
// first call.
void PdfFlowDocument::setHeader(PageDecoration header, double gapBelow)
{
    m_header = std::move(header);
    m_headerGap = gapBelow;
}

void PdfFlowDocument::setFooter(PageDecoration footer, double gapAbove)
{
    m_footer = std::move(footer);
    m_footerGap = gapAbove;
}

// Elements appear in the order they are added. A null pointer must not be passed, as render calls
// into each element without a check.
void PdfFlowDocument::add(PdfElementPtr element)
{
    m_body.append(std::move(element));
}

// Works in two passes, paging and then painting, and returns the finished bytes; it throws
// StateError if painting cannot begin. The body list is left as it was.
QByteArray PdfFlowDocument::render()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so element sizes need no scaling.
    writer.setResolution(72);
    writer.setPageSize(m_setup.pageSize);
    if (m_setup.landscape)
        writer.setPageOrientation(QPageLayout::Landscape);
    // The writer's own margins are zero because the document's margins are added to the
    // coordinates by hand below.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setCreator(QStringLiteral("Quorvane"));
    if (!m_title.isEmpty())
        writer.setTitle(m_title);

    QPaintDevice* device = &writer;
    QSizeF page = m_setup.pageSize.sizePoints();
    // The layout needs the turned size as well: A4 gives 595 by 842 points and becomes 842 by 595.
    if (m_setup.landscape && page.height() > page.width())
        page.transpose();
    const QMarginsF& margins = m_setup.margins;
    const double width = page.width() - margins.left() - margins.right();
    const double headerHeight = m_header ? m_header(1, 1)->measure(device, width) + m_headerGap : 0;
    const double footerHeight = m_footer ? m_footer(1, 1)->measure(device, width) + m_footerGap : 0;
    // Body height, the same for each page. A page 842 high with margins of 40, a header taking 50
    // and a footer taking 30 leaves 682.
    const double available = page.height() - margins.top() - margins.bottom() - headerHeight - footerHeight;

    // Cut the body into pages first: the page count is known before anything is painted.
    std::vector<QList<PdfElementPtr>> pages(1);
    // A copy, because elements are removed from the queue and the remainder of a cut element is
    // put back into it.
    std::deque<PdfElementPtr> queue(m_body.begin(), m_body.end());
    double used = 0;
    while (!queue.empty()) {
        PdfElementPtr element = queue.front();
        if (element->keepSpace() > 0) {
            // Nothing of it is drawn; it only decides whether the next element opens a page.
            if (!pages.back().isEmpty() && available - used < element->keepSpace() - kTolerance) {
                // If 60 points are asked for and 50 are left, the next element starts a new page.
                // The marker is removed in either case, so a request larger than a page cannot
                // repeat.
                pages.emplace_back();
                used = 0;
            }
            queue.pop_front();
            continue;
        }
        const double h = element->measure(device, width);
        if (used + h <= available + kTolerance) {
            pages.back().append(element);
            used += h;
            queue.pop_front();
            continue;
        }
        const bool top = pages.back().isEmpty();
        // The remainder takes the element's place at the front and is measured afresh on the next
        // page, where it may be cut again.
        if (auto parts = element->split(device, width, available - used, top)) {
            pages.back().append(parts->first);
            queue.front() = parts->second;
        } else if (top) {
            pages.back().append(element); // taller than a page and not to be cut: it is clipped
            queue.pop_front();
        }
        // An element that was neither cut nor placed is still at the front. On the new page it
        // stands at the top, so it is then placed or cut, and the loop moves on.
        pages.emplace_back();
        used = 0;
    }
    // An element clipped at the end has already opened another page, which would come out blank. A
    // document without a body keeps its single page.
    if (pages.size() > 1 && pages.back().isEmpty())
        pages.pop_back();
    m_pageCount = int(pages.size());

    QPainter painter;
    if (!painter.begin(&writer))
        throw StateError(QStringLiteral("The PDF could not be written"));
    for (int index = 0; index < m_pageCount; ++index) {
        // Beginning the painter opens the first page, so a new one is requested from the second
        // onwards.
        if (index > 0)
            writer.newPage();
        if (m_header)
            m_header(index + 1, m_pageCount)->paint(painter, QPointF(margins.left(), margins.top()), width);
        double y = margins.top() + headerHeight;
        for (const PdfElementPtr& element : pages[size_t(index)]) {
            const double h = element->measure(device, width);
            element->paint(painter, QPointF(margins.left(), y), width);
            y += h;
        }
        if (m_footer) {
            PdfElementPtr footer = m_footer(index + 1, m_pageCount);
            const double h = footer->measure(device, width);
            // Stands on the bottom margin by its own height; the gap kept above it was already
            // taken off the body height.
            footer->paint(painter, QPointF(margins.left(), page.height() - margins.bottom() - h), width);
        }
    }
    // Ending the painter completes the PDF in the buffer, so it must happen before the bytes are
    // returned.
    painter.end();
    buffer.close();
    return bytes;
}

} // namespace quorvane
