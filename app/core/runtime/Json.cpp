#include "core/runtime/Json.h"

namespace quorvane {

Json parseJson(const QByteArray& text)
{
    return Json::parse(text.constData(), text.constData() + text.size());
}

QByteArray dumpJson(const Json& json)
{
    const std::string text = json.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace quorvane
