/*
 * Serves makes and models as gzip-compressed XML by registering ready-made answers on a
 * FakeHttpServer. Each setter turns its items into XML, compresses it and hands the finished
 * answer to the server, so later changes to the caller's list have no effect. The fake holds only
 * a reference to the server, which must outlive every call made through it. setMakes, failClass,
 * malformed and slow all register the same makes path for a class, so they are alternatives for
 * that class.
 */
#include "testing/fakes/VehicleReferenceFake.h"

#include <zlib.h>

namespace quorvane::testing {

// Escaping covers the double quote as well as the angle brackets and ampersand, which the key
// needs inside its attribute. An empty list gives a well-formed document with no items.
QByteArray VehicleReferenceFake::itemsXml(const QList<Item>& items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<reference:list xmlns:reference=\"urn:reference\" "
                     "xmlns:resource=\"urn:resource\">";
    for (const Item& item : items) {
        xml += "<reference:item key=\"" + item.key.toHtmlEscaped().toUtf8() + "\">";
        // Tests for null, not for empty: QString() leaves the element out, while a non-null empty
        // string writes an element with no text. The description below follows the same rule.
        if (!item.localDescription.isNull())
            xml += "<resource:local-description>" + item.localDescription.toHtmlEscaped().toUtf8() + "</resource:local-description>";
        if (!item.description.isNull())
            xml += "<description>" + item.description.toHtmlEscaped().toUtf8() + "</description>";
        xml += "</reference:item>";
    }
    return xml + "</reference:list>";
}

QByteArray VehicleReferenceFake::gzip(const QByteArray& data)
{
    z_stream stream{};
    // Adding 16 to MAX_WBITS (15) makes 31, which tells zlib to write a gzip header and trailer
    // instead of the zlib ones.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, so this must follow deflateInit2(). A buffer of
    // at least that size lets the single Z_FINISH call below write everything without a loop.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    // zlib's next_in may be declared non-const, but deflate() only reads the input, so the cast
    // does not lead to writes into data.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes really written; the rest was never initialised.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

HttpAnswer VehicleReferenceFake::xmlAnswer(const QByteArray& xml)
{
    // The header must go with the compressed body, as it tells the client to decompress before
    // parsing the XML.
    return HttpAnswer::bytes(gzip(xml), "application/xml; charset=utf-8").withHeader("Content-Encoding", "gzip");
}

void VehicleReferenceFake::setMakes(const QString& vehicleClass, const QList<Item>& makes)
{
    m_server.on("GET", QString::fromLatin1(kPrefix) + u"/classes/"_qs + vehicleClass + u"/makes"_qs, xmlAnswer(itemsXml(makes)));
}

// makeKey goes into the path as given, without percent-encoding, so it has to match the key the
// client takes from the makes list.
void VehicleReferenceFake::setModels(const QString& vehicleClass, const QString& makeKey, const QList<Item>& models)
{
    m_server.on("GET", QString::fromLatin1(kPrefix) + u"/classes/"_qs + vehicleClass + u"/makes/"_qs + makeKey + u"/models"_qs,
        xmlAnswer(itemsXml(models)));
}

// Models are registered only for DAF, VOLVO, IVECO and SKODA. Some items pass QString() as
// description, so the catalogue has entries both with and without that element.
void VehicleReferenceFake::addSampleCatalogue()
{
    const QList<Item> trucks{{u"DAF"_qs, u"DAF"_qs, u"DAF"_qs}, {u"MAN"_qs, u"MAN"_qs, u"MAN"_qs},
        {u"MERCEDES_BENZ"_qs, u"Mercedes-Benz"_qs, u"MERCEDES-BENZ"_qs}, {u"SCANIA"_qs, u"Scania"_qs, u"SCANIA"_qs},
        {u"VOLVO"_qs, u"Volvo"_qs, u"VOLVO"_qs}};
    setMakes(u"TruckOver7500"_qs, trucks);
    setMakes(u"VanUpTo7500"_qs, {{u"IVECO"_qs, u"Iveco"_qs, u"IVECO"_qs}, {u"MERCEDES_BENZ"_qs, u"Mercedes-Benz"_qs, QString()}});
    setModels(u"TruckOver7500"_qs, u"DAF"_qs, {{u"XF"_qs, u"XF"_qs, QString()}, {u"CF"_qs, u"CF"_qs, QString()}, {u"XG"_qs, u"XG"_qs, QString()}});
    setModels(u"TruckOver7500"_qs, u"VOLVO"_qs, {{u"FH"_qs, u"FH"_qs, QString()}, {u"FM"_qs, u"FM"_qs, QString()}});
    setModels(u"VanUpTo7500"_qs, u"IVECO"_qs, {{u"DAILY"_qs, u"Daily"_qs, QString()}});
    setMakes(u"Car"_qs, {{u"SKODA"_qs, u"Škoda"_qs, u"SKODA"_qs}, {u"TOYOTA"_qs, u"Toyota"_qs, u"TOYOTA"_qs}});
    setModels(u"Car"_qs, u"SKODA"_qs, {{u"OCTAVIA"_qs, u"Octavia"_qs, QString()}});
    setMakes(u"Trailer"_qs, {{u"KRONE"_qs, u"Krone"_qs, u"KRONE"_qs}, {u"SCHMITZ"_qs, u"Schmitz Cargobull"_qs, u"SCHMITZ"_qs}});
}

// Replies with a bare status and no XML. Only the makes path is touched; model paths of the class
// are registered separately.
void VehicleReferenceFake::failClass(const QString& vehicleClass, int status)
{
    m_server.on("GET", QString::fromLatin1(kPrefix) + u"/classes/"_qs + vehicleClass + u"/makes"_qs, HttpAnswer::empty(status));
}

// The gzip layer is intact and the status is not an error; the XML inside breaks off with both
// elements open and its prefix undeclared, so the failure shows up in the XML parser.
void VehicleReferenceFake::malformed(const QString& vehicleClass)
{
    m_server.on("GET", QString::fromLatin1(kPrefix) + u"/classes/"_qs + vehicleClass + u"/makes"_qs,
        xmlAnswer("<reference:list><reference:item key=\"X\">"));
}

// The late answer is itself valid, with the single make LATE, so a test can tell if a client used
// data that arrived after its limit.
void VehicleReferenceFake::slow(const QString& vehicleClass, std::chrono::milliseconds delay)
{
    m_server.on("GET", QString::fromLatin1(kPrefix) + u"/classes/"_qs + vehicleClass + u"/makes"_qs,
        xmlAnswer(itemsXml({{u"LATE"_qs, u"Late"_qs, {}}})).after(delay));
}

} // namespace quorvane::testing
