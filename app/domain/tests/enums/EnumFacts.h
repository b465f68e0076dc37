#pragma once

// What the generic enumeration checks need of one enumeration, read through its templates once.
// The checks themselves are plain functions over these facts: expanded for each of the many
// enumerations, GoogleTest's assertions made EnumGenericTest.cpp the slowest file of the build to
// compile. Reading the facts still instantiates every enumeration's templates, so the facts of the
// transport enumerations are read in EnumTransportFacts.cpp.

#include "AllEnums.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace quorvane::enum_tests {

struct MemberFacts {
    int index = 0;
    QString name;
    QString stored;
    QString textForm;
    QString englishLabel;
    QString bulgarianLabel;
    std::optional<int> fromStored; // index of the member that the stored value reads back as
    std::optional<int> fromName;
};

struct EnumFacts {
    QString typeName;
    std::vector<MemberFacts> members;
    // The member index that `text` reads as, and the index read with the last member as fallback.
    std::optional<int> (*fromStored)(QStringView text) = nullptr;
    int (*fromStoredOrLast)(QStringView text) = nullptr;
};

template <typename E>
std::optional<int> indexFromStored(QStringView text)
{
    const std::optional<E> value = enumFromStored<E>(text);
    return value ? std::optional<int>(int(enumIndex(*value))) : std::nullopt;
}

template <typename E>
int indexFromStoredOrLast(QStringView text)
{
    return int(enumIndex(enumFromStoredOr<E>(text, enumValues<E>().back())));
}

template <typename E>
EnumFacts factsOf()
{
    const std::string_view t = EnumSpec<E>::typeName;
    EnumFacts facts{QString::fromUtf8(t.data(), qsizetype(t.size())), {}, &indexFromStored<E>,
                    &indexFromStoredOrLast<E>};
    for (const E value : enumValues<E>()) {
        const std::optional<E> stored = enumFromStored<E>(storedValue(value));
        const std::optional<E> named = enumFromName<E>(enumName(value));
        facts.members.push_back(MemberFacts{
            int(enumIndex(value)), enumName(value), storedValue(value), enumTextForm(value),
            enumLabel(value, Language::english), enumLabel(value, Language::bulgarian),
            stored ? std::optional<int>(int(enumIndex(*stored))) : std::nullopt,
            named ? std::optional<int>(int(enumIndex(*named))) : std::nullopt});
    }
    return facts;
}

// The facts of each enumeration of the list, in list order.
template <typename List>
std::vector<EnumFacts> factsOfEach()
{
    std::vector<EnumFacts> out;
    List::forEach([&]<typename E>() { out.push_back(factsOf<E>()); });
    return out;
}

// The facts of TransportEnums (EnumTransportFacts.cpp).
std::vector<EnumFacts> transportEnumFacts();

} // namespace quorvane::enum_tests
