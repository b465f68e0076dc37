/*
 * Loads the people hub's two ranked lists, the workers and the customers with the most work
 * orders. A load takes the signed-in user, reads the company id from that user's profile row,
 * calls a server procedure with that id and the row limit, and turns the JSON reply into typed
 * rows. Both lists share one caller and one row reader, and differ only in the procedure's name
 * and the two keys they read.
 */
#include "people/api/PeopleHubLoaders.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

template<typename Row>
QList<Row> rowsFromReply(const Json& reply, const char* nameKey, const char* countKey)
{
    QList<Row> rows;
    // A reply that is no array counts as an empty list, while a bad element inside an array
    // refuses the whole reply.
    if (!reply.is_array())
        return rows;
    for (const Json& element : reply) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Unexpected row in the people hub's list"));
        // The handler throws, so a wrong kind reported by the reader ends the read and no partial
        // list is returned.
        const JsonReader fields(element, [](const JsonReader::WrongKind&) {
            throw FormatError(QStringLiteral("Unexpected count in the people hub's list"));
        });
        Row row;
        row.name = fields.textOr(nameKey, QStringLiteral("Unknown"), JsonReader::TextOf::anyValue);
        if (const auto count = fields.integer(countKey, JsonReader::IntegerOf::wholePartOfAnyNumber))
            row.count = *count;
        // Rows without a positive count are left out and the others keep the reply's order: counts
        // 4, 0 and 2 give two rows.
        if (row.count > 0)
            rows.append(std::move(row));
    }
    return rows;
}

QCoro::Task<Json> callTopProcedure(BackendClient& client, QString procedure)
{
    // The company id is fetched anew on each call. When there is no user or no company, the
    // StateError leaves from here and the procedure is not called.
    const QString company = co_await fetchProfileCompanyId(client);
    Json arguments = Json::object();
    arguments["p_company_id"] = company.toStdString();
    arguments["p_limit"] = kPeopleHubTopLimit;
    co_return co_await client.rpc(procedure, std::move(arguments)).execute();
}

} // namespace

QList<TopWorkerCount> topWorkersFromReply(const Json& reply)
{
    return rowsFromReply<TopWorkerCount>(reply, "worker_name", "assigned_count");
}

QList<TopCustomerCount> topCustomersFromReply(const Json& reply)
{
    return rowsFromReply<TopCustomerCount>(reply, "customer_name", "work_order_count");
}

QCoro::Task<QString> fetchProfileCompanyId(BackendClient& client)
{
    // Checked before the query, since the profile row is looked up by the user's id.
    const auto user = client.auth().currentUser();
    if (!user)
        throw StateError(QStringLiteral("User not authenticated"));
    const Json row = co_await client.from(QStringLiteral("profiles")).select(QStringLiteral("company_id"))
                         .eq(QStringLiteral("id"), user->id).single().execute();
    // A row that is no object gets end(), and the test below asks is_object() first, so the
    // iterator is dereferenced only when it points at a member. A missing, null, non-text or empty
    // company id all end in the same error.
    const auto company = row.is_object() ? row.find("company_id") : row.end();
    if (!row.is_object() || company == row.end() || !company->is_string() || company->get<std::string>().empty())
        throw StateError(QStringLiteral("User is not assigned to a company"));
    co_return QString::fromStdString(company->get<std::string>());
}

QCoro::Task<QList<TopWorkerCount>> loadTopWorkersByWorkOrders(BackendClient& client)
{
    co_return topWorkersFromReply(co_await callTopProcedure(client, QStringLiteral("dashboard_people_top_workers_by_work_orders")));
}

QCoro::Task<QList<TopCustomerCount>> loadTopCustomersByWorkOrders(BackendClient& client)
{
    co_return topCustomersFromReply(co_await callTopProcedure(client, QStringLiteral("dashboard_people_top_customers_by_work_orders")));
}

} // namespace quorvane
