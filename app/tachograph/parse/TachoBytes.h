#pragma once

// Bounds-checked big-endian reads over the bytes of a tachograph download. Every read outside the
// bytes yields 0, so a parser walking untrusted data never reads past its end.

#include <QByteArrayView>

#include <cstdint>

namespace quorvane::tacho {

class ByteView {
public:
    explicit ByteView(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    QByteArrayView bytes() const { return m_bytes; }
    bool has(qsizetype pos, qsizetype count) const
    {
        return pos >= 0 && count >= 0 && pos <= m_bytes.size() && count <= m_bytes.size() - pos;
    }
    quint8 u8(qsizetype pos) const { return has(pos, 1) ? static_cast<quint8>(m_bytes[pos]) : 0; }
    quint16 u16(qsizetype pos) const
    {
        return has(pos, 2) ? static_cast<quint16>((u8(pos) << 8) | u8(pos + 1)) : 0;
    }
    quint32 u24(qsizetype pos) const
    {
        return has(pos, 3) ? (quint32(u8(pos)) << 16) | (quint32(u8(pos + 1)) << 8) | u8(pos + 2) : 0;
    }
    quint32 u32(qsizetype pos) const
    {
        return has(pos, 4) ? (quint32(u8(pos)) << 24) | (quint32(u8(pos + 1)) << 16) | (quint32(u8(pos + 2)) << 8)
                                 | u8(pos + 3)
                           : 0;
    }
    // The bytes [pos, pos + count) clipped to the data.
    QByteArrayView slice(qsizetype pos, qsizetype count) const
    {
        if (pos < 0 || pos >= m_bytes.size() || count <= 0)
            return {};
        return m_bytes.sliced(pos, qMin(count, m_bytes.size() - pos));
    }

private:
    QByteArrayView m_bytes;
};

} // namespace quorvane::tacho
