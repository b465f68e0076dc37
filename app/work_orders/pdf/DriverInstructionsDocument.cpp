/*
 * Builds the driver's instructions for one work order as plain text in one language, and supplies
 * the labels, units and packaging names used in it. plainText assembles the sections in order:
 * heading, vehicle, the stops with their goods, goods no stop lists, and the general instructions.
 * goodsPerStop follows the load through the stops to decide what each one shows. Free text such as
 * notes and addresses goes through htmlToText, which parses markup into a small Node tree,
 * flattens it to lines and evens out the blanks.
 */
#include "work_orders/pdf/DriverInstructionsDocument.h"

#include "core/util/NumberText.h"
#include "work_orders/pdf/DocumentLabels.h"
#include "work_orders/pdf/WorkOrderPdfText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QTextBlock>

#include <cmath>

namespace quorvane {

namespace {

// The keys are looked up by literal strings in this code and by activityKey, and a key without a
// row is printed as it stands. A renamed key must therefore be changed in both places.
constexpr DocumentLabelRow kDriverLabels[] = {
    {"title", "Driver Instructions", "Инструкции за шофьора"},
    {"orderNumber", "Work order number", "Заявка номер"},
    {"driver", "Driver", "Шофьор"},
    {"truck", "Truck", "Влекач"},
    {"trailer", "Trailer", "Ремарке"},
    {"company", "Company", "Фирма"},
    {"address", "Address", "Адрес"},
    {"dateAndTime", "Date / time", "Дата / час"},
    {"loading", "Loading", "Товарене"},
    {"unloading", "Unloading", "Разтоварване"},
    {"midpoint", "Midpoint", "Междинна спирка"},
    {"custom", "Stop", "Спирка"},
    {"time", "time", "час"},
    {"until", "by", "до"},
    {"reference", "Reference", "Референция"},
    {"goods", "Goods", "Стока"},
    {"quantity", "Qty", "Брой"},
    {"packaging", "Packaging", "Опаковка"},
    {"weight", "Weight", "Тегло"},
    {"dimensions", "Dimensions", "Размери"},
    {"volume", "Volume", "Кубатура"},
    {"loadingMeters", "Loading meters", "Товарни метри"},
    {"information", "Information", "Информация"},
    {"stopNotes", "Stop note", "Бележка"},
    {"instructions", "Additional instructions", "Допълнителни инструкции"},
    {"unassignedGoods", "Goods not assigned to a stop", "Стока без зададена спирка"},
    {"generated", "Generated", "Генерирано"},
    {"page", "Page", "Страница"},
    {"of", "of", "от"},
    {"notAssigned", "Not assigned", "Не е зададено"},
};

QString activityKey(TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading: return u"loading"_qs;
    case TripActivityType::unloading: return u"unloading"_qs;
    case TripActivityType::midpoint: return u"midpoint"_qs;
    case TripActivityType::custom: return u"custom"_qs;
    }
    // Reached only for a value outside the four enumerators, which is then shown as a plain stop.
    return u"custom"_qs;
}

// The HTML node walk of the driver text: block elements on lines of their own, list items as
// bullets, scripts and styles dropped. Built on a tiny tokenizer: the editor's HTML is simple and
// a full DOM would buy nothing here.
struct Node {
    // A node is either text (no tag, no children) or an element whose text stays empty.
    QString tag; // empty: text
    QString text;
    QList<Node> children;
};

// Decodes entities by letting QTextDocument read the text as HTML. Text without an ampersand
// returns at once, which spares building a document for most plain pieces and guarantees that
// something other than blanks is left between start and end.
QString decodeEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    // The document drops the blanks at either end of its text: they are kept aside, so that the
    // space of "<b>CMR</b> &amp; invoice" stays between the two words.
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = text.size();
    while (end > start && text[end - 1].isSpace())
        --end;
    QTextDocument doc;
    // A bare "<" is escaped first, otherwise the document would read what follows it as a tag and
    // drop it.
    doc.setHtml(u"<span>"_qs + text.mid(start, end - start).replace(u'<', u"&lt;"_qs) + u"</span>"_qs);
    return text.left(start) + doc.toPlainText() + text.mid(end);
}

// Builds the tree in one pass over the tags; the text between two tags becomes a child of the
// innermost open element. The pattern wants a letter after "<", so "3 < 5" stays text. Elements
// still open at the end are simply kept.
Node parseFragment(const QString& html)
{
    static const QRegularExpression token(u"<\\s*(/?)\\s*([a-zA-Z][a-zA-Z0-9]*)[^>]*?(/?)>"_qs);
    static const QSet<QString> voidTags{u"br"_qs, u"img"_qs, u"hr"_qs, u"input"_qs, u"meta"_qs, u"link"_qs};
    Node root;
    root.tag = u"div"_qs;
    // The open elements, outermost first, with the root at the bottom. The pointers stay valid
    // because nodes are appended only to the innermost element's children, and none of those
    // children is on the stack at that moment; appending to an outer element's list could move an
    // open node.
    QList<Node*> stack{&root};
    qsizetype last = 0;
    auto addText = [&](const QString& t) {
        if (!t.isEmpty())
            stack.last()->children.append(Node{QString(), decodeEntities(t), {}});
    };
    auto it = token.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        addText(html.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        const QString tag = m.captured(2).toLower();
        if (m.captured(1) == u"/") {
            // Closes the nearest open element of that name along with whatever is still open
            // inside it: for "<b><i>x</b>" the stack div, b, i shrinks to div. A closing tag with
            // no match is ignored, and stopping above 0 keeps the root open.
            for (qsizetype i = stack.size() - 1; i > 0; --i) {
                if (stack[i]->tag == tag) {
                    stack.resize(i);
                    break;
                }
            }
            continue;
        }
        stack.last()->children.append(Node{tag, QString(), {}});
        // Void and self-closing tags cannot hold children, so they are not opened; otherwise the
        // text after a "<br>" would end up inside it, where nodeText drops it.
        if (!voidTags.contains(tag) && m.captured(3) != u"/")
            stack.append(&stack.last()->children.last());
    }
    addText(html.mid(last));
    return root;
}

// Joins the text below a node without adding any breaks, unlike nodeText.
QString textContent(const Node& node)
{
    if (node.tag.isEmpty())
        return node.text;
    QString text;
    for (const Node& child : node.children)
        text += textContent(child);
    return text;
}

// Adds line breaks generously around blocks and leaves it to htmlToText to reduce them:
// "<p>a</p><p>b</p>" has four breaks between a and b here and two in the end.
QString nodeText(const Node& node)
{
    if (node.tag.isEmpty())
        return node.text;
    if (node.tag == u"script" || node.tag == u"style")
        return QString();
    if (node.tag == u"br")
        return u"\n"_qs;
    if (node.tag == u"ul" || node.tag == u"ol") {
        QStringList items;
        for (const Node& child : node.children) {
            // The items' own text: list markup brings no bullets here.
            const QString t = textContent(child).trimmed();
            // Drops the blanks and newlines that stand between the list items in the markup.
            if (!t.isEmpty())
                items.append(t);
        }
        return u"\n\n"_qs + items.join(u'\n') + u"\n\n"_qs;
    }
    QString inner;
    for (const Node& child : node.children)
        inner += nodeText(child);
    // Reached only for an item outside a list, since the branch above reads the children of a list
    // through textContent.
    if (node.tag == u"li")
        return u"\n• "_qs + inner.trimmed() + u"\n"_qs;
    static const QSet<QString> blocks{u"p"_qs, u"div"_qs, u"blockquote"_qs, u"h1"_qs, u"h2"_qs, u"h3"_qs};
    if (blocks.contains(node.tag))
        return u"\n\n"_qs + inner.trimmed() + u"\n\n"_qs;
    return inner;
}

} // namespace

QString driverInstructionsLabel(const QString& key, const QString& language)
{
    return documentLabel(kDriverLabels, key, language);
}

QStringList driverInstructionsLabelKeys()
{
    return documentLabelKeys(kDriverLabels);
}

// Pass "en" or "bg": units and packaging names compare with "en", while the labels compare with
// "bg".
QString driverWeightUnit(WeightUnit unit, const QString& language)
{
    return (unit == WeightUnit::t ? TextPair{"t", "т"} : TextPair{"kg", "кг"}).pick(language == u"en" ? Language::english : Language::bulgarian);
}

// Empty when the packaging type has no names; goodsText then leaves the name out of the bullet
// line.
QString driverPackagingLabel(GoodsSubType subType, const QString& language)
{
    const std::optional<TextPair> names = goodsPackagingNames(subType);
    if (!names)
        return QString();
    return names->pick(language == u"en" ? Language::english : Language::bulgarian);
}

DriverInstructionsDocument::DriverInstructionsDocument(Trip trip, QString language, QString companyName,
    std::optional<Instant> generatedAt)
    : m_trip(std::move(trip)), m_language(std::move(language)), m_companyName(std::move(companyName)), m_generatedAt(generatedAt)
{
}

QString DriverInstructionsDocument::stopLabel(TripActivityType type) const
{
    return label(activityKey(type));
}

// Gives one list per stop, in the order of the activities and empty where there is nothing to
// show, so plainText can use the same index for both. Example: stop 1 loads A and B, stop 2 loads
// C, stop 3 unloads B and stop 4 unloads without naming goods; stop 4 then shows A and C.
QList<QList<Goods>> DriverInstructionsDocument::goodsPerStop() const
{
    QHash<QString, Goods> index;
    // Of goods sharing an id, the last one is kept.
    for (const Goods& g : m_trip.goods.value_or(QList<Goods>()))
        index.insert(g.id, g);
    QList<QString> onBoard;
    QList<QList<Goods>> result;
    for (const TripActivity& stop : m_trip.activities) {
        QList<QString> ids;
        for (const QString& id : stop.assignedGoodsIds.value_or(QList<QString>())) {
            // Ids that match no goods of the work order are skipped, so the lookup below cannot
            // yield an empty Goods.
            if (index.contains(id))
                ids.append(id);
        }
        if (stop.type == TripActivityType::loading) {
            for (const QString& id : ids) {
                // Goods listed at two loading stops are on board once, in the order first loaded.
                if (!onBoard.contains(id))
                    onBoard.append(id);
            }
        } else if (stop.type == TripActivityType::unloading) {
            // An unloading stop that names no known goods is taken to unload everything still on
            // board. Midpoint and custom stops show their own goods and leave the load unchanged.
            if (ids.isEmpty())
                ids = onBoard;
            for (const QString& id : ids)
                onBoard.removeAll(id);
        }
        QList<Goods> list;
        for (const QString& id : ids)
            list.append(index.value(id));
        result.append(list);
    }
    return result;
}

// Goods whose id no stop lists, whatever the type of stop. What goodsPerStop fills in for an
// unloading stop was listed at a loading stop before, so nothing appears in both places.
QList<Goods> DriverInstructionsDocument::unassignedGoods() const
{
    QSet<QString> listed;
    for (const TripActivity& stop : m_trip.activities) {
        for (const QString& id : stop.assignedGoodsIds.value_or(QList<QString>()))
            listed.insert(id);
    }
    QList<Goods> result;
    for (const Goods& g : m_trip.goods.value_or(QList<Goods>())) {
        if (!listed.contains(g.id))
            result.append(g);
    }
    return result;
}

// With the label, a slot reads as the date and "time: 08:00 - 10:00", a deadline as the date and
// "time: by 14:00"; without it, "time: " is left out. A stop of type none shows the date alone.
QString DriverInstructionsDocument::stopTimeText(const TripActivity& stop, bool withTimeLabel) const
{
    const QDateTime wall = stopWallClock(stop.dateTime);
    const QString date = wall.toString(u"dd-MM-yyyy"_qs);
    const QString time = wall.toString(u"HH:mm"_qs);
    const QString p = withTimeLabel ? label(u"time"_qs) + u": "_qs : QString();
    switch (stop.timeType) {
    case TimeType::fixed:
        return date + u", "_qs + p + time;
    case TimeType::slot:
        // A slot without an end repeats its start time as the end.
        return date + u", "_qs + p + time + u" - "_qs + (stop.slotEndTime ? stopWallClock(*stop.slotEndTime).toString(u"HH:mm"_qs) : time);
    case TimeType::none:
        return date;
    case TimeType::deadline:
        return date + u", "_qs + p + label(u"until"_qs) + u' ' + time;
    }
    return date;
}

// Accepts both HTML and plain text and returns trimmed lines with at most one blank line between
// them. None or blank input gives an empty string, which the callers take as a sign to leave the
// line or section out.
QString DriverInstructionsDocument::htmlToText(const std::optional<QString>& html)
{
    if (!html || html->trimmed().isEmpty())
        return QString();
    QString text = *html;
    // Must come before the lone "\r" is replaced, or each Windows line end would turn into two
    // breaks.
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    static const QRegularExpression tag(u"<\\s*/?\\s*[a-zA-Z][^>]*>"_qs);
    // Text without a tag skips the parser, so its line breaks survive and an entity typed in it
    // stays as written.
    if (text.contains(tag))
        text = nodeText(parseFragment(text));
    // Follows the parser and precedes the clean-up of blanks, whose pattern matches only spaces
    // and tabs.
    text.replace(QChar(0x00A0), u' ');
    static const QRegularExpression spaces(u"[ \\t]+"_qs);
    QStringList lines = text.split(u'\n');
    // Lines holding only blanks become empty here, which lets the pattern below count their breaks
    // as one run.
    for (QString& line : lines)
        line = line.replace(spaces, u" "_qs).trimmed();
    text = lines.join(u'\n');
    static const QRegularExpression manyBreaks(u"\n{3,}"_qs);
    text.replace(manyBreaks, u"\n\n"_qs);
    return text.trimmed();
}

QString DriverInstructionsDocument::singleLineAddress(const QString& address)
{
    QString text = htmlToText(address);
    static const QRegularExpression breaks(u"\\s*\\n+\\s*"_qs);
    static const QRegularExpression spaces(u"\\s+"_qs);
    // Runs before the general blank pattern, which also matches line breaks and would leave no
    // place for the commas. "A\n\nB" becomes "A, B".
    text.replace(breaks, u", "_qs);
    text.replace(spaces, u" "_qs);
    return text;
}

// Whole numbers are written without decimals, so 1200.0 gives "1200". Others are rounded to two
// places, 2.5 becoming "2.50" before trimFractionZeros gets it.
QString DriverInstructionsDocument::formatNumber(double value)
{
    if (std::isfinite(value) && value == std::floor(value))
        return QString::number(value, 'f', 0);
    return trimFractionZeros(QString::number(value, 'f', 2));
}

QString DriverInstructionsDocument::dimensionsText(const Goods& goods)
{
    return formatGoodsDimensions(goods, u" x "_qs);
}

// One block per item under a shared heading, with a blank line between blocks. A block opens with
// a bullet such as "• 3 x " and the packaging name, and measures that are zero or empty get no
// line.
QString DriverInstructionsDocument::goodsText(const QList<Goods>& goods, const QString& headingKey) const
{
    QStringList items;
    for (const Goods& g : goods) {
        QStringList lines;
        lines.append(u"• "_qs + (g.quantity ? QString::number(*g.quantity) + u" x "_qs : QString()) + driverPackagingLabel(g.subType, m_language));
        if (g.weight > 0)
            lines.append(label(u"weight"_qs) + u": "_qs + formatNumber(g.weight) + u' '
                + driverWeightUnit(g.weightUnit, m_language));
        const QString dims = dimensionsText(g);
        if (!dims.isEmpty())
            lines.append(label(u"dimensions"_qs) + u": "_qs + dims + u" cm"_qs);
        if (g.cbm > 0)
            lines.append(label(u"volume"_qs) + u": "_qs + formatNumber(g.cbm) + u" m³"_qs);
        if (g.loadingMeters > 0)
            lines.append(label(u"loadingMeters"_qs) + u": "_qs + formatNumber(g.loadingMeters) + u" LDM"_qs);
        const QString info = htmlToText(g.additionalInfo);
        if (!info.isEmpty())
            lines.append(label(u"information"_qs) + u":\n"_qs + info);
        items.append(lines.join(u'\n'));
    }
    return label(headingKey) + u":\n\n"_qs + items.join(u"\n\n"_qs);
}

// Each entry of sections is a paragraph of its own, as the final join puts a blank line between
// them. Lines that belong together must therefore be joined into one entry first, as the heading,
// vehicle and place lists are.
QString DriverInstructionsDocument::plainText() const
{
    const QString separator = QString(20, QChar(0x2500));
    QStringList sections;
    QStringList heading;
    const QString company = htmlToText(m_companyName);
    if (!company.isEmpty())
        heading.append(company.toUpper());
    heading.append(label(u"title"_qs).toUpper());
    sections.append(heading.join(u'\n'));
    sections.append(label(u"orderNumber"_qs) + u": "_qs + m_trip.tripNumber);
    QStringList vehicle;
    const std::pair<const char*, std::optional<QString>> values[] = {
        {"driver", m_trip.driverName}, {"truck", m_trip.truckPlateNumber}, {"trailer", m_trip.trailerPlateNumber}};
    // The first element of each pair is a key of the label table; a value that is missing or blank
    // after cleaning drops its line.
    for (const auto& [key, value] : values) {
        const QString text = htmlToText(value);
        if (!text.isEmpty())
            vehicle.append(label(QString::fromLatin1(key)) + u": "_qs + text);
    }
    if (!vehicle.isEmpty())
        sections.append(vehicle.join(u'\n'));
    const QList<QList<Goods>> perStop = goodsPerStop();
    for (qsizetype i = 0; i < m_trip.activities.size(); ++i) {
        const TripActivity& stop = m_trip.activities[i];
        sections.append(separator);
        // Stops are numbered from 1, and midpoint and custom stops count too: "2 — UNLOADING" with
        // the date and time on the line below.
        sections.append(QString::number(i + 1) + u" — "_qs + stopLabel(stop.type).toUpper() + u'\n' + label(u"dateAndTime"_qs)
            + u": "_qs + stopTimeText(stop, false));
        QStringList place;
        const QString stopCompany = htmlToText(stop.companyName);
        if (!stopCompany.isEmpty())
            place.append(label(u"company"_qs) + u": "_qs + stopCompany);
        const QString address = htmlToText(singleLineAddress(stop.address));
        if (!address.isEmpty())
            place.append(label(u"address"_qs) + u": "_qs + address);
        if (!place.isEmpty())
            sections.append(place.join(u'\n'));
        const QString reference = htmlToText(stop.reference);
        if (!reference.isEmpty())
            sections.append(label(u"reference"_qs) + u": "_qs + reference);
        const QString note = htmlToText(stop.comment);
        if (!note.isEmpty())
            sections.append(label(u"stopNotes"_qs) + u":\n"_qs + note);
        if (!perStop[i].isEmpty())
            sections.append(goodsText(perStop[i]));
    }
    const QList<Goods> unassigned = unassignedGoods();
    // Goods no stop lists come after the last stop, behind a separator of their own, so they do
    // not read as part of that stop.
    if (!unassigned.isEmpty()) {
        sections.append(separator);
        sections.append(goodsText(unassigned, u"unassignedGoods"_qs));
    }
    const QString instructions = htmlToText(m_trip.additionalComments);
    if (!instructions.isEmpty()) {
        sections.append(separator);
        sections.append(label(u"instructions"_qs) + u":\n"_qs + instructions);
    }
    return sections.join(u"\n\n"_qs);
}

} // namespace quorvane
