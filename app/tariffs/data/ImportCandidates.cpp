/*
 * Asks a backend procedure for the work orders of some loading days, checking only the outer shape
 * of the answer, and turns one element of such an answer into its readable description texts.
 */
#include "tariffs/data/ImportCandidates.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

QCoro::Task<Json> readImportCandidates(BackendClient& client, QString procedure, QStringList days, QString customer)
{
    Json dates = Json::array();
    for (const QString& day : std::as_const(days))
        dates.push_back(day.toStdString());
    Json arguments = Json::object();
    arguments["p_loading_dates"] = std::move(dates);
    auto reading = client.rpc(procedure, std::move(arguments)).execute();
    Json answer = co_await std::move(reading);
    if (!answer.is_array())
        throw StateError(QStringLiteral("invalid-%1-candidates").arg(customer));
    // One element of the wrong type refuses the whole answer, so keys can be looked up in a
    // returned candidate without testing its type again. An empty array passes and is returned as
    // it is.
    for (const Json& candidate : answer)
        if (!candidate.is_object())
            throw StateError(QStringLiteral("invalid-%1-candidate").arg(customer));
    co_return answer;
}

QStringList importCandidateDescriptions(const Json& candidate, FieldEncryption& encryption)
{
    QStringList texts;
    // A missing key, a value that is no array and elements that are no strings are passed over
    // without an error.
    if (const auto descriptions = candidate.find("descriptions"); descriptions != candidate.end() && descriptions->is_array())
        for (const Json& text : *descriptions)
            if (text.is_string()) {
                const QString stored = QString::fromStdString(text.get<std::string>());
                const QString plain = encryption.decryptValueNow(stored);
                // An empty decryption result keeps the stored text, so the entry is not lost from
                // the list.
                texts.append(plain.isEmpty() ? stored : plain);
            }
    return texts;
}

} // namespace quorvane
