#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quorvane {

// A value that crosses a method channel: the kinds of the standard message codec. Lists and maps
// hold values; a map keeps its entries in order and may have keys of any kind. Values are plain data
// and are copied (encoded and decoded) whenever they cross a channel.
class ChannelValue {
public:
    using List = std::vector<ChannelValue>;
    using Map = std::vector<std::pair<ChannelValue, ChannelValue>>;
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, QByteArray,
                                 std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<float>,
                                 std::vector<double>, List, Map>;

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    // Only a real bool: a pointer must not turn into one.
    template<typename B>
        requires std::same_as<B, bool>
    ChannelValue(B value) : m_storage(value)
    {
    }
    ChannelValue(std::int32_t value) : m_storage(value) {}
    ChannelValue(std::int64_t value) : m_storage(value) {}
    ChannelValue(long long value) : m_storage(std::int64_t(value)) {}
    ChannelValue(double value) : m_storage(value) {}
    ChannelValue(QString value) : m_storage(std::move(value)) {}
    // UTF-8 text (without this a literal would turn into a bool).
    ChannelValue(const char* utf8) : m_storage(QString::fromUtf8(utf8)) {}
    // A byte list (uint8 list).
    ChannelValue(QByteArray bytes) : m_storage(std::move(bytes)) {}
    ChannelValue(std::vector<std::int32_t> values) : m_storage(std::move(values)) {}
    ChannelValue(std::vector<std::int64_t> values) : m_storage(std::move(values)) {}
    ChannelValue(std::vector<float> values) : m_storage(std::move(values)) {}
    ChannelValue(std::vector<double> values) : m_storage(std::move(values)) {}
    ChannelValue(List values) : m_storage(std::move(values)) {}
    ChannelValue(Map entries) : m_storage(std::move(entries)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    template<typename T>
    bool is() const
    {
        return std::holds_alternative<T>(m_storage);
    }
    // The value as T; throws std::bad_variant_access when it is of another kind.
    template<typename T>
    const T& get() const
    {
        return std::get<T>(m_storage);
    }
    template<typename T>
    const T* getIf() const
    {
        return std::get_if<T>(&m_storage);
    }
    // An int32 or int64 as a 64-bit integer.
    std::optional<std::int64_t> toInt() const
    {
        if (const auto* value = getIf<std::int32_t>())
            return *value;
        if (const auto* value = getIf<std::int64_t>())
            return *value;
        return std::nullopt;
    }

    // The value under a key of a map (first match), or nullptr.
    const ChannelValue* find(const ChannelValue& key) const
    {
        if (const auto* map = getIf<Map>()) {
            for (const auto& [entryKey, value] : *map) {
                if (entryKey == key)
                    return &value;
            }
        }
        return nullptr;
    }
    const ChannelValue* find(QStringView key) const
    {
        if (const auto* map = getIf<Map>()) {
            for (const auto& [entryKey, value] : *map) {
                if (const auto* text = entryKey.getIf<QString>(); text && *text == key)
                    return &value;
            }
        }
        return nullptr;
    }

    const Storage& storage() const { return m_storage; }

    // Same kind and same content (an int32 never equals an int64).
    friend bool operator==(const ChannelValue& a, const ChannelValue& b) { return a.m_storage == b.m_storage; }

private:
    Storage m_storage;
};

} // namespace quorvane
