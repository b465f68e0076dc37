#pragma once

#include "testing/FakeHttpServer.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace quorvane::testing {

// The vehicle reference-data service under "/refdata": GET /classes/{class}/makes and
// /classes/{class}/makes/{key}/models, answered as gzip XML `reference:item`s. Makes and models
// are scripted per class; a class can be made to fail (HTTP 503), to answer malformed XML, or to
// answer only after a delay past a client's time limit.
class VehicleReferenceFake {
public:
    static constexpr char kPrefix[] = "/refdata";

    explicit VehicleReferenceFake(FakeHttpServer& server) : m_server(server) {}

    // Items as (key, local description, description); an empty local description is left out.
    struct Item {
        QString key;
        QString localDescription;
        QString description;
    };
    void setMakes(const QString& vehicleClass, const QList<Item>& makes);
    void setModels(const QString& vehicleClass, const QString& makeKey, const QList<Item>& models);
    void failClass(const QString& vehicleClass, int status = 503);
    // A few makes with their models in every class, for running the application on the fakes.
    void addSampleCatalogue();
    void malformed(const QString& vehicleClass);
    void slow(const QString& vehicleClass, std::chrono::milliseconds delay);

    static QByteArray itemsXml(const QList<Item>& items);
    static QByteArray gzip(const QByteArray& data);

private:
    static HttpAnswer xmlAnswer(const QByteArray& xml);
    FakeHttpServer& m_server;
};

} // namespace quorvane::testing
