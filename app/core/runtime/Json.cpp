#include "core/runtime/Json.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// Builds the document as Json::parse does (same values, same key order, a repeated key's last
// value kept at its first place, same errors), but an object's members are gathered first and
// the object made once at its full size. Json::parse adds each member to the object as it comes;
// an ordered object is a vector of pairs with constant keys, which cannot be moved, so every time
// it grows it deep-copies the members it holds, nested lists of stops included.
class OrderedDocumentBuilder {
public:
    using string_t = Json::string_t;

    OrderedDocumentBuilder(Json& root, bool throwOnError) : m_root(root), m_throwOnError(throwOnError) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json(Json::binary_t(std::move(value)))); }

    bool start_object(std::size_t)
    {
        m_open.push_back(Open{true, m_members.size()});
        return true;
    }
    bool key(string_t& name)
    {
        m_members.emplace_back(std::move(name), Json());
        return true;
    }
    bool end_object()
    {
        const std::size_t start = close();
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        // The ordered object's own insert looks for the key among all it holds; the members go
        // straight into its vector, with repeated keys found beforehand.
        auto& entries = static_cast<Json::object_t::Container&>(members);
        const std::size_t count = m_members.size() - start;
        entries.reserve(count);
        if (!hasRepeatedKey(start)) {
            for (std::size_t i = start; i < m_members.size(); ++i)
                entries.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        } else {
            for (std::size_t i = start; i < m_members.size(); ++i)
                members[m_members[i].first] = std::move(m_members[i].second);
        }
        m_members.resize(start);
        return put(std::move(object));
    }

    bool start_array(std::size_t)
    {
        m_open.push_back(Open{false, m_items.size()});
        return true;
    }
    bool end_array()
    {
        const std::size_t start = close();
        Json array(Json::value_t::array);
        auto& items = array.get_ref<Json::array_t&>();
        items.reserve(m_items.size() - start);
        for (std::size_t i = start; i < m_items.size(); ++i)
            items.push_back(std::move(m_items[i]));
        m_items.resize(start);
        return put(std::move(array));
    }

    template<class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        if (m_throwOnError)
            throw error;
        return false;
    }

private:
    struct Open {
        bool object;
        std::size_t start;
    };

    // The start of the innermost open container's members or items, now closed.
    std::size_t close()
    {
        const std::size_t start = m_open.back().start;
        m_open.pop_back();
        return start;
    }

    bool put(Json&& value)
    {
        if (m_open.empty())
            m_root = std::move(value);
        else if (m_open.back().object)
            m_members.back().second = std::move(value);
        else
            m_items.push_back(std::move(value));
        return true;
    }

    bool hasRepeatedKey(std::size_t start)
    {
        const std::size_t count = m_members.size() - start;
        if (count <= 16) {
            for (std::size_t i = start + 1; i < m_members.size(); ++i) {
                for (std::size_t j = start; j < i; ++j) {
                    if (m_members[i].first == m_members[j].first)
                        return true;
                }
            }
            return false;
        }
        m_seen.clear();
        for (std::size_t i = start; i < m_members.size(); ++i) {
            if (!m_seen.insert(m_members[i].first).second)
                return true;
        }
        return false;
    }

    Json& m_root;
    bool m_throwOnError;
    std::vector<Open> m_open;
    // The members and items of every open object and list, innermost last.
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_items;
    std::unordered_set<std::string_view> m_seen;
};

Json buildDocument(const char* begin, const char* end, bool throwOnError)
{
    Json root;
    OrderedDocumentBuilder builder(root, throwOnError);
    if (!Json::sax_parse(begin, end, &builder))
        return Json(Json::value_t::discarded);
    return root;
}

} // namespace

Json parseJson(const QByteArray& text)
{
    return buildDocument(text.constData(), text.constData() + text.size(), true);
}

Json parseJsonOrDiscarded(QByteArrayView text)
{
    return buildDocument(text.data(), text.data() + text.size(), false);
}

QByteArray dumpJson(const Json& json)
{
    const std::string text = json.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonValueText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace quorvane
