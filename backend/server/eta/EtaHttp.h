#pragma once

#include "gps/EurowagRelay.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace quorvane::backend::eta {

// A GET to a GPS or routing provider with the given headers, its answer held to 16 MiB.
RelayHttpResult httpGet(const QUrl &url, const QList<std::pair<QByteArray, QByteArray>> &headers,
                        std::chrono::milliseconds timeout);

} // namespace quorvane::backend::eta
