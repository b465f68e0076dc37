#include "tariffs/data/BaumitOrderImport.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "partners/api/StopAddressValidator.h"
#include "work_orders/api/TripsRepository.h"

#include <QDebug>
#include <QSet>

namespace quorvane {

namespace {

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        return error.code().isEmpty() ? error.message() : error.code();
    } catch (const AppError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

} // namespace

QCoro::Task<QList<ImportedBaumitOrder>> BaumitOrderImport::refreshDuplicates(QList<ImportedBaumitOrder> orders)
{
    QStringList days;
    for (const ImportedBaumitOrder& order : std::as_const(orders))
        if (const std::optional<QDate> day = order.sourceRows.first().loadingDateValue())
            if (const QString text = day->toString(QStringLiteral("yyyy-MM-dd")); !days.contains(text))
                days.append(text);
    QList<BaumitImportCandidate> candidates;
    if (!days.isEmpty()) {
        Json dates = Json::array();
        for (const QString& day : std::as_const(days))
            dates.push_back(day.toStdString());
        Json arguments = Json::object();
        arguments["p_loading_dates"] = std::move(dates);
        const QString procedure = QStringLiteral("get_baumit_import_candidates");
        auto reading = m_client.rpc(procedure, std::move(arguments)).execute();
        const Json answer = co_await std::move(reading);
        if (!answer.is_array())
            throw StateError(QStringLiteral("invalid-baumit-candidates"));
        for (const Json& row : answer) {
            if (!row.is_object())
                throw StateError(QStringLiteral("invalid-baumit-candidate"));
            BaumitImportCandidate candidate;
            candidate.id = optionalText(row, "id").value_or(QString());
            candidate.tripNumber = optionalText(row, "trip_number").value_or(QString());
            candidate.requestId = optionalText(row, "request_id").value_or(QString());
            candidate.loadingDate = optionalText(row, "loading_date").value_or(QString());
            candidate.plant = optionalText(row, "plant");
            candidate.loadingAddress = optionalText(row, "loading_address").value_or(QString());
            candidate.transportGroup = optionalText(row, "transport_group");
            if (const auto descriptions = row.find("descriptions"); descriptions != row.end() && descriptions->is_array())
                for (const Json& text : *descriptions)
                    if (text.is_string()) {
                        const QString stored = QString::fromStdString(text.get<std::string>());
                        const QString plain = m_encryption.decryptValueNow(stored);
                        candidate.descriptions.append(plain.isEmpty() ? stored : plain);
                    }
            candidates.append(candidate);
        }
    }
    assignBaumitDuplicates(orders, candidates);
    co_return orders;
}

QCoro::Task<QList<ImportedBaumitOrder>> BaumitOrderImport::saveSelected(QList<ImportedBaumitOrder> orders,
    BaumitImportConfig config, std::function<void(const QList<ImportedBaumitOrder>&)> progress)
{
    orders = co_await refreshDuplicates(std::move(orders));
    QHash<QString, AddressResolution> cities;
    for (qsizetype i = 0; i < orders.size(); ++i) {
        ImportedBaumitOrder& order = orders[i];
        if (!order.isPendingSave())
            continue;
        if (!order.submitted && (!order.isReady() || (!order.duplicates.isEmpty() && !order.allowDuplicate))) {
            order.saveOutcome = BaumitSaveOutcome{std::nullopt, std::nullopt, QStringLiteral("review-required")};
            if (progress)
                progress(orders);
            continue;
        }
        std::exception_ptr failure;
        try {
            if (!m_payloads.contains(order.key)) {
                for (const BaumitSourceRow& row : std::as_const(order.sourceRows)) {
                    const QString label = baumitCityLabel(row.city);
                    if (cities.contains(label))
                        continue;
                    auto validating = m_addresses.validateStopAddress(label);
                    AddressResolution resolution = co_await std::move(validating);
                    cities.insert(label, resolution);
                }
                BaumitPayloadInputs inputs;
                inputs.tariffCompanyId = m_tariffCompanyId;
                inputs.configCompanyId = config.companyId;
                inputs.baumitCustomerId = config.customerId;
                inputs.baumitCustomerName = config.customerName;
                inputs.elinPelinSite = config.elinPelinAddress;
                inputs.yambolSite = config.yambolAddress;
                inputs.resolvedCities = cities;
                m_payloads.insert(order.key, buildBaumitWorkOrderPayload(order, inputs));
            }
            const PreparedBaumitPayload& prepared = m_payloads.value(order.key);
            order.submitted = true;
            const BaumitSourceRow& first = order.sourceRows.first();
            Json arguments{{"p_request_id", order.key.toStdString()},
                {"p_loading_date", first.loadingDateValue()->toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                {"p_plant", enumName(*first.plantValue()).toStdString()},
                {"p_transport_group", order.transportGroup().toStdString()}, {"p_allow_duplicate", order.allowDuplicate}};
            const QString procedure = QStringLiteral("create_baumit_import_work_order");
            auto creating = m_trips.createTripThroughProcedure(procedure, std::move(arguments), prepared.values);
            const Trip trip = co_await std::move(creating);
            order.saveOutcome = BaumitSaveOutcome{trip.id, trip.tripNumber, std::nullopt, prepared.unresolvedCities};
            if (trip.isForwarder && m_carrierHistory) {
                try {
                    auto remembering = m_carrierHistory(trip, order);
                    co_await std::move(remembering);
                } catch (const std::exception& error) {
                    qDebug().noquote() << "Baumit carrier history sync failed: " + QString::fromUtf8(error.what());
                    order.saveOutcome->historyFailed = true;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = failureText(failure);
            qDebug().noquote() << "Baumit save failed: " + text;
            order.saveOutcome = BaumitSaveOutcome{std::nullopt, std::nullopt, text};
        }
        if (progress)
            progress(orders);
    }
    co_return orders;
}

} // namespace quorvane
