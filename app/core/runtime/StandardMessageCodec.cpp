/*
 * Turns a ChannelValue into a compact byte message and back. Encoding visits the stored
 * alternative, appends a type byte and then the payload, and calls itself for the items of lists
 * and maps, all into one growing buffer. Decoding runs a Reader over the message: it reads a type
 * byte, branches on it and moves one shared position forward. Both directions must agree on the
 * type numbers, the size format and the padding, which is counted from the start of the message,
 * so a change to one side needs the same change in the other. Failures leave as ChannelCodecError.
 */
#include "core/runtime/StandardMessageCodec.h"

#include <QStringDecoder>

#include <bit>
#include <cstring>
#include <string>

namespace quorvane {

namespace {

// Scalars and typed lists are copied between memory and message without swapping bytes, in both
// directions.
static_assert(std::endian::native == std::endian::little, "the codec writes memory as little-endian");

// These numbers are the message format itself, so renumbering one breaks every peer that uses the
// old value. 5 has no entry, and the decoder refuses it like any other unknown type.
enum Type : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// Deep enough for any message of ours, shallow enough that a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 512;

template<typename T>
void writeScalar(QByteArray& buffer, T value)
{
    buffer.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Sizes below 254 take one byte; 254 and 255 are markers for a 16-bit or 32-bit size that follows.
// So 253 becomes FD, 254 becomes FE FE 00, 300 becomes FE 2C 01 and 70000 becomes FF 70 11 01 00.
void writeSize(QByteArray& buffer, std::size_t size)
{
    if (size < 254) {
        buffer.append(char(size));
    } else if (size <= 0xffff) {
        buffer.append(char(254));
        writeScalar(buffer, std::uint16_t(size));
    } else if (size <= 0xffffffffu) {
        buffer.append(char(255));
        writeScalar(buffer, std::uint32_t(size));
    } else {
        throw ChannelCodecError("a value of " + std::to_string(size) + " elements is too large for the codec");
    }
}

// Pads with zeros up to the next multiple of `alignment`, measured from the start of the buffer;
// an aligned buffer gets nothing.
void writeAlignment(QByteArray& buffer, int alignment)
{
    if (const auto misalignment = buffer.size() % alignment; misalignment != 0)
        buffer.append(qsizetype(alignment - misalignment), '\0');
}

// The padding comes after the size and is written for an empty list too, as the reader skips it in
// both cases. Two int32 values at offset 0 give a type byte, a size byte, two zeros and eight
// bytes of data from offset 4.
template<typename T>
void writeTypedList(QByteArray& buffer, Type type, const std::vector<T>& values)
{
    buffer.append(char(type));
    writeSize(buffer, values.size());
    writeAlignment(buffer, int(sizeof(T)));
    buffer.append(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(T)));
}

// Joins the call operators of several lambdas into one object, so that std::visit picks the lambda
// by the type of the stored alternative.
template<typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template<typename... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

QByteArray StandardMessageCodec::encodeMessage(const ChannelValue& value)
{
    QByteArray buffer;
    writeValue(buffer, value);
    return buffer;
}

ChannelValue StandardMessageCodec::decodeMessage(QByteArrayView message)
{
    // An empty message gives the same value as a single Null byte, although encodeMessage writes
    // that byte and never an empty message.
    if (message.isEmpty())
        return {};
    Reader reader(message);
    ChannelValue value = reader.readValue();
    if (!reader.atEnd())
        throw ChannelCodecError(std::to_string(message.size() - reader.position())
                                + " unexpected bytes after the value at offset " + std::to_string(reader.position()));
    return value;
}

void StandardMessageCodec::writeValue(QByteArray& buffer, const ChannelValue& value)
{
    std::visit(Overloaded{
                   [&](std::monostate) { buffer.append(char(Null)); },
                   [&](bool v) { buffer.append(char(v ? True : False)); },
                   [&](std::int32_t v) {
                       buffer.append(char(Int32));
                       writeScalar(buffer, v);
                   },
                   [&](std::int64_t v) {
                       buffer.append(char(Int64));
                       writeScalar(buffer, v);
                   },
                   [&](double v) {
                       buffer.append(char(Float64));
                       // Int64 has no such padding. A double at offset 0 has its type byte there,
                       // seven zeros, and its data from offset 8.
                       writeAlignment(buffer, 8);
                       writeScalar(buffer, v);
                   },
                   [&](const QString& v) {
                       // The size counts UTF-8 bytes, not QString's UTF-16 units, so the
                       // conversion has to come first.
                       const QByteArray utf8 = v.toUtf8();
                       buffer.append(char(String));
                       writeSize(buffer, std::size_t(utf8.size()));
                       buffer.append(utf8);
                   },
                   [&](const QByteArray& v) {
                       buffer.append(char(Uint8List));
                       writeSize(buffer, std::size_t(v.size()));
                       buffer.append(v);
                   },
                   [&](const std::vector<std::int32_t>& v) { writeTypedList(buffer, Int32List, v); },
                   [&](const std::vector<std::int64_t>& v) { writeTypedList(buffer, Int64List, v); },
                   [&](const std::vector<float>& v) { writeTypedList(buffer, Float32List, v); },
                   [&](const std::vector<double>& v) { writeTypedList(buffer, Float64List, v); },
                   [&](const ChannelValue::List& v) {
                       buffer.append(char(List));
                       writeSize(buffer, v.size());
                       // Items go into the same buffer because their padding depends on their
                       // place in the whole message: a double as first item of a list at offset 0
                       // has its type byte at 2 and five zeros before its data at 8.
                       for (const auto& item : v)
                           writeValue(buffer, item);
                   },
                   [&](const ChannelValue::Map& v) {
                       buffer.append(char(Map));
                       writeSize(buffer, v.size());
                       for (const auto& [key, item] : v) {
                           writeValue(buffer, key);
                           writeValue(buffer, item);
                       }
                   },
               },
               value.storage());
}

// ---- Reader ---------------------------------------------------------------------------------

void StandardMessageCodec::Reader::need(qsizetype bytes, const char* what) const
{
    // Compares with the bytes left instead of adding to the position, so a huge size cannot
    // overflow the sum.
    if (bytes < 0 || m_data.size() - m_position < bytes)
        throw ChannelCodecError("message ends at offset " + std::to_string(m_data.size()) + " inside " + what
                                + " that starts at offset " + std::to_string(m_position));
}

std::uint8_t StandardMessageCodec::Reader::readByte()
{
    need(1, "a type byte");
    return std::uint8_t(m_data[m_position++]);
}

template<typename T>
T StandardMessageCodec::Reader::readScalar(const char* what)
{
    need(qsizetype(sizeof(T)), what);
    T value;
    std::memcpy(&value, m_data.data() + m_position, sizeof(T));
    m_position += qsizetype(sizeof(T));
    return value;
}

std::uint32_t StandardMessageCodec::Reader::readSize()
{
    const std::uint8_t first = readScalar<std::uint8_t>("a size");
    if (first < 254)
        return first;
    if (first == 254)
        return readScalar<std::uint16_t>("a size");
    return readScalar<std::uint32_t>("a size");
}

void StandardMessageCodec::Reader::align(int alignment)
{
    if (const auto misalignment = m_position % alignment; misalignment != 0) {
        need(alignment - misalignment, "alignment padding");
        m_position += alignment - misalignment;
    }
}

template<typename T>
std::vector<T> StandardMessageCodec::Reader::readTypedList(const char* what, int alignment)
{
    const std::uint32_t count = readSize();
    align(alignment);
    // Checked before the vector is allocated: a short message that claims 0x40000000 int32 values
    // throws here instead of asking for 4 GiB.
    need(qsizetype(std::uint64_t(count) * sizeof(T)), what);
    std::vector<T> values(count);
    if (count > 0)
        std::memcpy(values.data(), m_data.data() + m_position, count * sizeof(T));
    m_position += qsizetype(count * sizeof(T));
    return values;
}

ChannelValue StandardMessageCodec::Reader::readValue()
{
    return readValue(0);
}

ChannelValue StandardMessageCodec::Reader::readValue(int depth)
{
    // The outermost value has depth 0, so depth 512 is still read and 513 throws.
    if (depth > kMaxDepth)
        throw ChannelCodecError("values nested deeper than " + std::to_string(kMaxDepth) + " at offset "
                                + std::to_string(m_position));
    // Kept for error messages, since the position has moved on by the time a bad type or string is
    // noticed.
    const qsizetype typeOffset = m_position;
    return readValueOfType(readByte(), typeOffset, depth);
}

ChannelValue StandardMessageCodec::Reader::readValueOfType(std::uint8_t type, qsizetype typeOffset, int depth)
{
    switch (type) {
    case Null:
        return {};
    case True:
        return true;
    case False:
        return false;
    case Int32:
        return readScalar<std::int32_t>("an int32");
    case Int64:
        return readScalar<std::int64_t>("an int64");
    case Float64:
        align(8);
        return readScalar<double>("a float64");
    case String: {
        const std::uint32_t length = readSize();
        need(qsizetype(length), "a string");
        // Stateless makes a sequence cut off at the end of the string an error instead of
        // something kept for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(m_data.sliced(m_position, qsizetype(length)));
        // The decoding happens when the result is converted to QString, so the error can only be
        // asked for after that.
        if (decoder.hasError())
            throw ChannelCodecError("a string that is not valid UTF-8 at offset " + std::to_string(typeOffset));
        m_position += qsizetype(length);
        return text;
    }
    case Uint8List: {
        const std::uint32_t length = readSize();
        need(qsizetype(length), "a uint8 list");
        QByteArray bytes(m_data.data() + m_position, qsizetype(length));
        m_position += qsizetype(length);
        return bytes;
    }
    case Int32List:
        return readTypedList<std::int32_t>("an int32 list", 4);
    case Int64List:
        return readTypedList<std::int64_t>("an int64 list", 8);
    case Float32List:
        return readTypedList<float>("a float32 list", 4);
    case Float64List:
        return readTypedList<double>("a float64 list", 8);
    case List: {
        const std::uint32_t count = readSize();
        // Every element takes at least one byte: a size beyond the message is caught before allocating.
        need(qsizetype(count), "a list");
        ChannelValue::List items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            items.push_back(readValue(depth + 1));
        return items;
    }
    case Map: {
        const std::uint32_t count = readSize();
        // An entry takes at least two bytes, one for its key and one for its value, so 3 entries
        // need 6 bytes.
        need(qsizetype(std::uint64_t(count) * 2), "a map");
        ChannelValue::Map entries;
        entries.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Key and value are read in separate statements because the order in which function
            // arguments are evaluated is not fixed. Entries are appended as they come, so their
            // order stays and a repeated key is kept twice.
            ChannelValue key = readValue(depth + 1);
            ChannelValue value = readValue(depth + 1);
            entries.emplace_back(std::move(key), std::move(value));
        }
        return entries;
    }
    default:
        throw ChannelCodecError("unknown type byte " + std::to_string(type) + " at offset " + std::to_string(typeOffset));
    }
}

} // namespace quorvane
