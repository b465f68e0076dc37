#include "partners/customers/CarrierAssetsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/models/RecordJson.h"

namespace quorvane {

namespace {
const QString kDrivers = QStringLiteral("customer_drivers");
const QString kTrailers = QStringLiteral("customer_trailers");
const QString kTrucks = QStringLiteral("customer_trucks");

template<typename Row>
QList<Row> rowsOf(const Json& rows)
{
    QList<Row> list;
    if (!rows.is_array())
        return list;
    list.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        list.append(records::fromJson<Row>(row));
    return list;
}
} // namespace

template<typename Row>
QCoro::Task<QList<Row>> CarrierAssetsRepository::loadRows(QString table, QString column, QString value)
{
    auto read = m_client.from(table)
                    .select()
                    .eq(column, value)
                    .order(QStringLiteral("usage_count"), RestOrder::desc())
                    .order(QStringLiteral("last_used_at"), RestOrder::desc())
                    .execute();
    const Json rows = co_await std::move(read);
    co_return rowsOf<Row>(rows);
}

template<typename Row>
QCoro::Task<std::optional<Row>> CarrierAssetsRepository::loadDefault(QString table, QString customerId)
{
    auto flaggedRead = m_client.from(table)
                           .select()
                           .eq(QStringLiteral("customer_id"), customerId)
                           .eq(QStringLiteral("is_default"), true)
                           .maybeSingle()
                           .execute();
    const Json flagged = co_await std::move(flaggedRead);
    if (flagged.is_object())
        co_return records::fromJson<Row>(flagged);
    auto latestRead = m_client.from(table)
                          .select()
                          .eq(QStringLiteral("customer_id"), customerId)
                          .order(QStringLiteral("last_used_at"), RestOrder::desc())
                          .limit(1)
                          .execute();
    const Json latest = co_await std::move(latestRead);
    if (!latest.is_array() || latest.empty())
        co_return std::nullopt;
    co_return records::fromJson<Row>(latest[0]);
}

template<typename Row>
QCoro::Task<QList<Row>> CarrierAssetsRepository::loadCompanyRows(QString table)
{
    auto companyTask = userCompanyId();
    const std::optional<QString> company = co_await std::move(companyTask);
    if (!company)
        co_return QList<Row>();
    auto rowsTask = loadRows<Row>(table, QStringLiteral("company_id"), *company);
    co_return co_await std::move(rowsTask);
}

QCoro::Task<std::optional<QString>> CarrierAssetsRepository::userCompanyId()
{
    const std::optional<QString> user = signedInUserId(m_client);
    if (!user)
        co_return std::nullopt;
    auto read = m_client.from(QStringLiteral("profiles"))
                    .select(QStringLiteral("company_id"))
                    .eq(QStringLiteral("id"), *user)
                    .maybeSingle()
                    .execute();
    const Json row = co_await std::move(read);
    if (!row.is_object())
        co_return std::nullopt;
    const auto company = row.find("company_id");
    if (company == row.end() || !company->is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(company->get<std::string>());
}

QCoro::Task<void> CarrierAssetsRepository::deleteRow(QString table, QString id)
{
    auto remove = m_client.from(table).remove().eq(QStringLiteral("id"), id).execute();
    co_await std::move(remove);
}

QCoro::Task<void> CarrierAssetsRepository::setDefault(QString table, QString customerId, QString id)
{
    auto clear = m_client.from(table)
                     .update(Json{{"is_default", false}})
                     .eq(QStringLiteral("customer_id"), customerId)
                     .eq(QStringLiteral("is_default"), true)
                     .execute();
    co_await std::move(clear);
    auto flag = m_client.from(table)
                    .update(Json{{"is_default", true}})
                    .eq(QStringLiteral("id"), id)
                    .eq(QStringLiteral("customer_id"), customerId)
                    .execute();
    co_await std::move(flag);
}

QCoro::Task<QList<CustomerDriver>> CarrierAssetsRepository::loadDrivers(QString customerId)
{
    return loadRows<CustomerDriver>(kDrivers, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<QList<CustomerTrailer>> CarrierAssetsRepository::loadTrailers(QString customerId)
{
    return loadRows<CustomerTrailer>(kTrailers, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<QList<CustomerTruck>> CarrierAssetsRepository::loadTrucks(QString customerId)
{
    return loadRows<CustomerTruck>(kTrucks, QStringLiteral("customer_id"), customerId);
}
QCoro::Task<std::optional<CustomerDriver>> CarrierAssetsRepository::loadDefaultDriver(QString customerId)
{
    return loadDefault<CustomerDriver>(kDrivers, customerId);
}
QCoro::Task<std::optional<CustomerTrailer>> CarrierAssetsRepository::loadDefaultTrailer(QString customerId)
{
    return loadDefault<CustomerTrailer>(kTrailers, customerId);
}
QCoro::Task<std::optional<CustomerTruck>> CarrierAssetsRepository::loadDefaultTruck(QString customerId)
{
    return loadDefault<CustomerTruck>(kTrucks, customerId);
}
QCoro::Task<QList<CustomerDriver>> CarrierAssetsRepository::loadCompanyDrivers()
{
    return loadCompanyRows<CustomerDriver>(kDrivers);
}
QCoro::Task<QList<CustomerTrailer>> CarrierAssetsRepository::loadCompanyTrailers()
{
    return loadCompanyRows<CustomerTrailer>(kTrailers);
}
QCoro::Task<QList<CustomerTruck>> CarrierAssetsRepository::loadCompanyTrucks()
{
    return loadCompanyRows<CustomerTruck>(kTrucks);
}
QCoro::Task<void> CarrierAssetsRepository::deleteDriver(QString id)
{
    return deleteRow(kDrivers, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::deleteTrailer(QString id)
{
    return deleteRow(kTrailers, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::deleteTruck(QString id)
{
    return deleteRow(kTrucks, std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultDriver(QString customerId, QString id)
{
    return setDefault(kDrivers, std::move(customerId), std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultTrailer(QString customerId, QString id)
{
    return setDefault(kTrailers, std::move(customerId), std::move(id));
}
QCoro::Task<void> CarrierAssetsRepository::setDefaultTruck(QString customerId, QString id)
{
    return setDefault(kTrucks, std::move(customerId), std::move(id));
}

} // namespace quorvane
