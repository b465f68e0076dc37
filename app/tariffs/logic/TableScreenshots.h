#pragma once

// Order tables read from screenshots by the hosted model: the fixed prompts and output limits,
// and the pixel test that tells whether a table's rightmost column is one uninterrupted cell
// (then its one note covers every row, wherever the model placed it).

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane {

inline constexpr int kAustrotermScreenshotTokens = 20000;
inline constexpr int kBaumitScreenshotTokens = 16384;
extern const char kAustrotermScreenshotPrompt[];
extern const char kBaumitScreenshotPrompt[];

// False for bytes that are no image or one above 4,000,000 pixels.
bool rightColumnIsOneCell(const QByteArray& imageBytes);
// "image/png" or "image/jpeg" by the bytes' signature, empty for anything else.
QByteArray screenshotMimeType(const QByteArray& bytes);

// A read row as the model's answer gives it: "sourceRow" (an integer) and each of `fields` (a
// text or null), every one of them required, in that order.
struct ScreenshotRowSchema {
    Json properties;
    Json required;
};
ScreenshotRowSchema screenshotRowSchema(const QStringList& fields);

} // namespace quorvane
