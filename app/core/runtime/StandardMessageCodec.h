#pragma once

// The standard message codec of the channels between the application, the host and the plugins.
//
// Binary layout, little-endian, one type byte before each value:
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64 (aligned to 8), 7 string (size + UTF-8),
//   8 uint8 list, 9 int32 list (aligned to 4), 10 int64 list (aligned to 8), 11 float64 list
//   (aligned to 8), 12 list (size + values), 13 map (size + key/value pairs), 14 float32 list
//   (aligned to 4).
// Sizes: one byte below 254; 254 then a uint16; 255 then a uint32. Alignment pads with zero bytes
// to a multiple of the element size, counted from the start of the message, after the size.
// Type 5 (a big integer as hexadecimal text) is not used by our peers and is read as an error.

#include "core/runtime/ChannelErrors.h"
#include "core/runtime/ChannelValue.h"

#include <QByteArray>
#include <QByteArrayView>

namespace quorvane {

class StandardMessageCodec {
public:
    // A null value encodes as the single byte 0; an empty message decodes as null.
    static QByteArray encodeMessage(const ChannelValue& value);
    // Throws ChannelCodecError for truncated or unknown data and for bytes after the value.
    static ChannelValue decodeMessage(QByteArrayView message);

    static void writeValue(QByteArray& buffer, const ChannelValue& value);

    // Reads values one after another from a message (the method codec's envelopes).
    class Reader {
    public:
        explicit Reader(QByteArrayView message) : m_data(message) {}
        ChannelValue readValue();
        std::uint8_t readByte();
        bool atEnd() const { return m_position >= m_data.size(); }
        qsizetype position() const { return m_position; }

    private:
        ChannelValue readValue(int depth);
        ChannelValue readValueOfType(std::uint8_t type, qsizetype typeOffset, int depth);
        std::uint32_t readSize();
        void need(qsizetype bytes, const char* what) const;
        void align(int alignment);
        template<typename T>
        T readScalar(const char* what);
        template<typename T>
        std::vector<T> readTypedList(const char* what, int alignment);

        QByteArrayView m_data;
        qsizetype m_position = 0;
    };
};

} // namespace quorvane
