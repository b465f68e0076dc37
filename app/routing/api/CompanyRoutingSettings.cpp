/*
 * Reads the company's routing settings row strictly: the forms for the company id and the provider
 * throw a FormatError on a value they can't take, so a bad row doesn't turn into a settings value.
 * The record's JSON code is instantiated at the end, once both forms have been defined.
 */
#include "routing/api/CompanyRoutingSettings.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

void CompanyRoutingSettings::jsonNotAnObject(const Json&)
{
    throw FormatError(u"Company routing settings row is not an object."_s);
}

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<CompanyRoutingSettings::CompanyIdForm, Dependent> {
    static Json write(const QString& id) { return id.toStdString(); }
    static void read(const Json& value, QString& out)
    {
        // absent() throws, so the assignment below runs for strings only; a null or a number fails
        // with the same message.
        if (!value.is_string())
            absent(out);
        out = value.get<QString>();
    }
    static void absent(QString&) { throw FormatError(u"Company routing settings row has no company id."_s); }
};

template <typename Dependent>
struct JsonForm<CompanyRoutingSettings::ProviderForm, Dependent> {
    static Json write(RoutingProvider provider) { return storedValue(provider).toStdString(); }
    static void read(const Json& value, RoutingProvider& out)
    {
        const std::optional<RoutingProvider> known
            = value.is_string() ? enumFromStored<RoutingProvider>(value.get<QString>()) : std::nullopt;
        // A value that isn't a string fails like an unknown name; the message then carries its
        // JSON text, such as 7 for the number 7.
        if (!known)
            throw FormatError(u"Unsupported company routing provider: "_s
                + (value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump())));
        out = *known;
    }
};

} // namespace quorvane::records

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CompanyRoutingSettings)
