#pragma once

// Label colours: the fixed palette that new labels are made from, and the reading of a stored
// colour text. Colours are 32-bit ARGB values; the screens turn them into QColor.

#include <QStringView>

#include <array>

namespace quorvane {

inline constexpr std::array<quint32, 16> customerLabelPalette{
    0xFFEF4444, 0xFFEC4899, 0xFFA855F7, 0xFF7C3AED, 0xFF6366F1, 0xFF3B82F6, 0xFF0EA5E9, 0xFF06B6D4,
    0xFF14B8A6, 0xFF22C55E, 0xFF84CC16, 0xFFEAB308, 0xFFF97316, 0xFFF59E0B, 0xFF78716C, 0xFF64748B};

// "#rrggbb" and "rrggbb" are opaque; eight digits (with or without "#") are alpha, red, green,
// blue; other lengths are read as the number they spell. A text that is not hexadecimal gives the
// palette's slate grey, so a damaged row still shows a chip.
quint32 parseLabelColor(QStringView text);

} // namespace quorvane
