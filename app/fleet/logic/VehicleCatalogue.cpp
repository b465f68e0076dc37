/*
 * Fetches vehicle makes and models from a reference-data service and turns the XML into lists for
 * the vehicle form. A fetch runs through get, which calls the service client and unpacks a gzip
 * body, then through parseReferenceItems; an AppError on the way leaves with a text naming the
 * makes or the models. truckMakes and truckModels ask two vehicle classes at once and merge the
 * answers by name. The alias and built-in tables work without the network and share their make
 * keys.
 */
#include "fleet/logic/VehicleCatalogue.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

#include <zlib.h>

namespace quorvane {

namespace {

// Inflates a gzip body; FormatError when it is not one.
QByteArray gunzip(const QByteArray& body)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept only the gzip format and check its header and
    // trailer. From here on each way out has to call inflateEnd, or zlib's state leaks.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw FormatError(QStringLiteral("The answer could not be unpacked"));
    QByteArray out;
    // The cast is needed because zlib's input pointer is not const by default; inflate only reads
    // through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    char buffer[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // An empty body also ends here: without input inflate makes no progress and returns
        // Z_BUF_ERROR.
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            throw FormatError(QStringLiteral("The answer could not be unpacked"));
        }
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Limits what a hostile answer can make the client hold.
        if (out.size() > 64 * 1024 * 1024) {
            inflateEnd(&stream);
            throw FormatError(QStringLiteral("The answer is too large"));
        }
        // The input is used up, the buffer has room left and the end of the stream has not come,
        // so the body was cut short. A full buffer is different: inflate may still hold output,
        // and the loop goes on.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw FormatError(QStringLiteral("The answer could not be unpacked"));
        }
    }
    inflateEnd(&stream);
    return out;
}

// Serves both for spotting duplicates and for sorting, so the two agree on which names are equal.
QString sortKey(const QString& name)
{
    return name.toLower();
}

ServiceEndpoint referenceDataEndpoint(const QUrl& baseUrl, std::chrono::milliseconds timeout)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = baseUrl;
    endpoint.deadline = timeout;
    // The forms fall back on their built-in models when a list fails.
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

// Every failure is a StateError with the transport's own text, as the catalogue's callers show it.
ServiceErrors referenceDataErrors()
{
    ServiceErrors errors;
    // The words of Qt's own transfer time-out, which bounded these requests before.
    errors.deadline = [](std::chrono::milliseconds) {
        return std::make_exception_ptr(StateError(QStringLiteral("Operation canceled")));
    };
    errors.transport = [](std::exception_ptr cause) {
        try {
            // Rethrown only to learn its type. Handlers are tried in order, so the specific ones
            // have to stand before std::exception.
            std::rethrow_exception(cause);
        } catch (const HttpClientException& e) {
            return std::make_exception_ptr(StateError(e.kind() == HttpClientException::Kind::Aborted
                    ? QStringLiteral("The request was cancelled") : e.message()));
        } catch (const TlsException& e) {
            return std::make_exception_ptr(StateError(e.message()));
        } catch (const std::exception& e) {
            return std::make_exception_ptr(StateError(QString::fromUtf8(e.what())));
        }
    };
    errors.cancelled = [] { return std::make_exception_ptr(StateError(QStringLiteral("The request was cancelled"))); };
    return errors;
}

} // namespace

QList<VehicleMakeOption> parseReferenceItems(const QByteArray& xml)
{
    QList<VehicleMakeOption> items;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.qualifiedName() != u"reference:item")
            continue;
        VehicleMakeOption item;
        item.key = reader.attributes().value(QStringLiteral("key")).toString();
        QString local;
        QString description;
        bool sawLocal = false;
        bool sawDescription = false;
        // Counts the open elements, starting with the item itself at 1, so only its direct
        // children, at depth 2, can give a name. The item's own end tag brings it to 0.
        int depth = 1;
        while (depth > 0 && !reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement()) {
                ++depth;
                if (depth == 2 && reader.qualifiedName() == u"resource:local-description" && !sawLocal) {
                    sawLocal = true;
                    local = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    // readElementText has already consumed the end tag, so its decrement is made
                    // here. Without it the depth would still be 1 after the item's end, and the
                    // loop would run on into the next items.
                    --depth;
                } else if (depth == 2 && reader.qualifiedName() == u"description" && !sawDescription) {
                    sawDescription = true;
                    description = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                    --depth;
                }
            } else if (reader.isEndElement()) {
                --depth;
            }
        }
        // The first local description is final: when it is blank, a later one is not tried and the
        // name comes from the description.
        item.name = !local.isEmpty() ? local : description;
        if (item.name.isEmpty())
            item.name = item.key;
        items.append(item);
    }
    // The loops also stop on an XML error, so this check has to follow them; the items read until
    // then are dropped.
    if (reader.hasError())
        throw FormatError(QStringLiteral("Invalid XML: ") + reader.errorString());
    return items;
}

namespace {

// Entry needs a name member. Earlier lists take precedence: {Beta, alpha} and {BETA, Gamma} give
// alpha, Beta, Gamma, with the first list's entry kept for Beta.
template<typename Entry>
QList<Entry> mergeByName(const QList<QList<Entry>>& lists)
{
    QList<Entry> merged;
    QSet<QString> seen;
    for (const auto& list : lists) {
        for (const Entry& entry : list) {
            if (!seen.contains(sortKey(entry.name))) {
                seen.insert(sortKey(entry.name));
                merged.append(entry);
            }
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const Entry& a, const Entry& b) { return sortKey(a.name) < sortKey(b.name); });
    return merged;
}

} // namespace

QList<VehicleMakeOption> mergeMakes(const QList<QList<VehicleMakeOption>>& lists)
{
    return mergeByName(lists);
}

QList<VehicleModelEntry> mergeModels(const QList<QList<VehicleModelEntry>>& lists)
{
    return mergeByName(lists);
}

QString normalizeVehicleKind(const QString& category)
{
    return category == u"trailer" ? QStringLiteral("trailer") : QStringLiteral("truck");
}

// Takes the form's own kind: after normalizeVehicleKind a car is already "truck" and would get
// "TruckOver7500".
QString makesClassForKind(const QString& kind)
{
    if (kind == u"trailer")
        return QStringLiteral("Trailer");
    if (kind == u"car")
        return QStringLiteral("Car");
    return QStringLiteral("TruckOver7500");
}

QString makeAliasKey(const QString& make)
{
    // The values have to match the keys in builtInModels. The lookup is case-sensitive, and
    // "Other" passes through unchanged to its own entry there.
    static const QHash<QString, QString> aliases{{QStringLiteral("MERCEDES-BENZ"), QStringLiteral("MERCEDES_BENZ")},
        {QStringLiteral("MERCEDES_BENZ"), QStringLiteral("MERCEDES_BENZ")}, {QStringLiteral("VOLVO"), QStringLiteral("VOLVO")},
        {QStringLiteral("MAN"), QStringLiteral("MAN")}, {QStringLiteral("SCANIA"), QStringLiteral("SCANIA")},
        {QStringLiteral("DAF"), QStringLiteral("DAF")}, {QStringLiteral("IVECO"), QStringLiteral("IVECO")},
        {QStringLiteral("RENAULT"), QStringLiteral("RENAULT")}};
    return aliases.value(make, make);
}

QStringList builtInModels(const QString& makeKey)
{
    static const QHash<QString, QStringList> models{
        {QStringLiteral("MERCEDES_BENZ"), {u"Actros"_qs, u"Atego"_qs, u"Axor"_qs, u"Arocs"_qs, u"Econic"_qs}},
        {QStringLiteral("VOLVO"), {u"FH"_qs, u"FM"_qs, u"FMX"_qs, u"FE"_qs, u"FL"_qs, u"VNL"_qs, u"VNR"_qs}},
        {QStringLiteral("MAN"), {u"TGX"_qs, u"TGS"_qs, u"TGM"_qs, u"TGL"_qs, u"TGA"_qs}},
        {QStringLiteral("SCANIA"), {u"R Series"_qs, u"S Series"_qs, u"G Series"_qs, u"P Series"_qs, u"L Series"_qs}},
        {QStringLiteral("DAF"), {u"XF"_qs, u"CF"_qs, u"LF"_qs, u"XG"_qs, u"XG+"_qs}},
        {QStringLiteral("IVECO"), {u"S-Way"_qs, u"Eurocargo"_qs, u"Daily"_qs, u"Stralis"_qs, u"Trakker"_qs}},
        {QStringLiteral("RENAULT"), {u"T Series"_qs, u"D Series"_qs, u"C Series"_qs, u"K Series"_qs}},
        {QStringLiteral("Other"), {u"Other"_qs}}};
    return models.value(makeKey);
}

VehicleReferenceDataClient::VehicleReferenceDataClient(QUrl baseUrl, Clock& clock, std::chrono::milliseconds timeout,
    QObject* parent)
    : QObject(parent),
      m_service(referenceDataEndpoint(baseUrl, timeout), clock, ServiceClientOptions{referenceDataErrors(), nullptr, nullptr})
{
}

QCoro::Task<QByteArray> VehicleReferenceDataClient::get(QString encodedPath, const char* what)
{
    ServiceCall call;
    // The callers have already percent-encoded the variable segments, so they must not be encoded
    // a second time here.
    call.url = m_service.endpoint().url(encodedPath, QUrl::StrictMode);
    call.setHeader("Accept", "application/xml");
    call.setHeader("Accept-Language", "en");
    // Asked for by name, so the body comes as sent and is unpacked here, within its size limit.
    call.setHeader("Accept-Encoding", "gzip");
    const QString name = QString::fromLatin1(what);
    auto exchange = m_service.call(std::move(call), [name](const BackendResponse& response) {
        // Only 200 counts as an answer; a 404 for the makes reads "Failed to load makes: 404".
        if (response.statusCode != 200)
            throw StateError(QStringLiteral("Failed to load %1: %2").arg(name).arg(response.statusCode));
        // A server may ignore the wish for gzip; a body without this header is used as it came.
        if (response.header("Content-Encoding").trimmed().toLower() == "gzip")
            return gunzip(response.body);
        return response.body;
    });
    co_return co_await std::move(exchange);
}

QCoro::Task<QList<VehicleMakeOption>> VehicleReferenceDataClient::fetchMakes(QString vehicleClass)
{
    try {
        const QByteArray xml = co_await get(QStringLiteral("/classes/") + QString::fromLatin1(QUrl::toPercentEncoding(vehicleClass))
                + QStringLiteral("/makes"),
            "makes");
        co_return parseReferenceItems(xml);
    } catch (const AppError& error) {
        throw StateError(QStringLiteral("Error fetching makes: ") + error.message());
    }
}

QCoro::Task<QList<VehicleModelEntry>> VehicleReferenceDataClient::fetchModels(QString vehicleClass, QString makeKey)
{
    try {
        // Encoding turns a slash in the make key into %2F, so the key stays one path segment.
        const QByteArray xml = co_await get(QStringLiteral("/classes/") + QString::fromLatin1(QUrl::toPercentEncoding(vehicleClass))
                + QStringLiteral("/makes/") + QString::fromLatin1(QUrl::toPercentEncoding(makeKey)) + QStringLiteral("/models"),
            "models");
        QList<VehicleModelEntry> models;
        // The parsed key is dropped, as a model is known by its name alone.
        for (const VehicleMakeOption& item : parseReferenceItems(xml))
            models.append(VehicleModelEntry{item.name});
        co_return models;
    } catch (const AppError& error) {
        throw StateError(QStringLiteral("Error fetching models: ") + error.message());
    }
}

QCoro::Task<QList<VehicleMakeOption>> VehicleReferenceDataClient::truckMakes()
{
    // Both classes are asked at once; either failing fails the list.
    QCoro::Task<QList<VehicleMakeOption>> heavy = fetchMakes(QStringLiteral("TruckOver7500"));
    QCoro::Task<QList<VehicleMakeOption>> vans = fetchMakes(QStringLiteral("VanUpTo7500"));
    auto asking = awaitEvery(std::move(heavy), std::move(vans));
    const auto [first, second] = co_await std::move(asking);
    // The order matters: a make found in both classes keeps the key and spelling of
    // "TruckOver7500".
    co_return mergeMakes({first, second});
}

QCoro::Task<QList<VehicleModelEntry>> VehicleReferenceDataClient::truckModels(QString makeKey)
{
    // Both requests are started before the first wait, so they run side by side.
    QCoro::Task<QList<VehicleModelEntry>> heavy = fetchModels(QStringLiteral("TruckOver7500"), makeKey);
    QCoro::Task<QList<VehicleModelEntry>> vans = fetchModels(QStringLiteral("VanUpTo7500"), makeKey);
    QList<VehicleModelEntry> first;
    QList<VehicleModelEntry> second;
    // A task hands over its exception when awaited, so each has its own try: if one class fails,
    // the models of the other remain, and if both fail the list is empty.
    try {
        first = co_await std::move(heavy);
    } catch (...) {
    }
    try {
        second = co_await std::move(vans);
    } catch (...) {
    }
    co_return mergeModels({first, second});
}

} // namespace quorvane
