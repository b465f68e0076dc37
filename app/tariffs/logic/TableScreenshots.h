#pragma once

// Order tables read from screenshots by the hosted model: the fixed prompts and output limits,
// and the pixel test that tells whether a table's rightmost column is one uninterrupted cell
// (then its one note covers every row, wherever the model placed it).

#include <QByteArray>

namespace quorvane {

inline constexpr int kAustrotermScreenshotTokens = 20000;
inline constexpr int kBaumitScreenshotTokens = 16384;
extern const char kAustrotermScreenshotPrompt[];
extern const char kBaumitScreenshotPrompt[];

// False for bytes that are no image or one above 4,000,000 pixels.
bool rightColumnIsOneCell(const QByteArray& imageBytes);
// "image/png" or "image/jpeg" by the bytes' signature, empty for anything else.
QByteArray screenshotMimeType(const QByteArray& bytes);

} // namespace quorvane
