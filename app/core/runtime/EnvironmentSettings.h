#pragma once

// The settings of outside services are read from the process environment by the area that uses
// the service: a host (a local fake under test), a key, a trust root. A name that is not set
// keeps the area's built-in default.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace quorvane {

std::optional<QUrl> environmentUrl(const char* name);
// Empty when not set.
QString environmentText(const char* name);
// The bytes of the PEM file that `name` points at. A file that cannot be read gives empty bytes,
// which trust nothing, and a warning naming it.
std::optional<QByteArray> environmentPem(const char* name);
// A whole number of milliseconds of at least `minimum`; anything else is left unset.
std::optional<std::chrono::milliseconds> environmentMilliseconds(const char* name, int minimum);
// Whether the in-process stand-in reads documents (QUORVANE_DOCUMENT_EXTRACTION=fake).
bool documentExtractionStandInAsked();

} // namespace quorvane
