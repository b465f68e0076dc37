#pragma once

// The canonical JSON text and its SHA-256 fingerprint: keys sorted, compact, numbers in the
// shortest form that reads back (a real keeps its decimal point: 40.0; exponent form below 1e-6
// and from 1e21). Saved route plans compare stored fingerprints with recomputed ones, so this text
// must never change.

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>

namespace quorvane {

// Objects with their keys in ascending UTF-16 code-unit order, recursively.
Json canonicalizeJson(const Json& value);
// The compact canonical text, UTF-8.
QByteArray canonicalJsonText(const Json& value);
// SHA-256 of the canonical text, 64 lower-case hexadecimal digits.
QString canonicalJsonFingerprint(const Json& value);
// The shortest text of a real that reads back to it ("40.0", "1e-7", "1e+21", "0.000001").
QByteArray canonicalRealText(double value);

} // namespace quorvane
