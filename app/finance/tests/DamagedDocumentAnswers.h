#pragma once

// Answers of a document read written by hand around valid rows, each damaged as a reader of
// whole answers must refuse it or read it as the row reader does, and what a read came to as
// text (how many it read, or the failure's type and message), to compare the two readers by.

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

namespace quorvane::testing {

struct DamagedDocumentAnswer {
    const char* name;
    QByteArray body;
};

// Around `valid`, a row of the read, and `withLines`, one whose `lines` member holds its lines.
inline std::vector<DamagedDocumentAnswer> damagedDocumentAnswers(const Json& valid, const Json& withLines, const char* lines)
{
    Json unknownStatus = valid;
    unknownStatus["status"] = "bogus";
    Json lineNoObject = withLines;
    lineNoObject[lines] = Json::array({7});
    const std::string huge = valid.dump().insert(1, "\"beyond\":123456789012345678901234567890,");
    return {
        {"a row that fails", QByteArray::fromStdString(Json::array({valid, unknownStatus}).dump())},
        {"a line that is no object", QByteArray::fromStdString(Json::array({lineNoObject}).dump())},
        {"a row that is no object", QByteArray::fromStdString(Json::array({valid, 3}).dump())},
        {"numbers beyond 64 bits", QByteArray::fromStdString("[" + huge + "]")},
        {"no array", QByteArray::fromStdString(valid.dump())},
        {"an empty body", QByteArray()},
    };
}

// "<n> read", or the type and message of what `read` threw.
template<typename Read>
QString readOutcome(const Read& read)
{
    try {
        return QString::number(read().size()) + QStringLiteral(" read");
    } catch (const std::exception& error) {
        return QString::fromUtf8(typeid(error).name()) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    }
}

} // namespace quorvane::testing
