#pragma once

// Readable failure messages for Qt values in GoogleTest: texts print as their UTF-8 text instead of
// the bytes of each character. Found by argument-dependent lookup wherever this header is seen.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
