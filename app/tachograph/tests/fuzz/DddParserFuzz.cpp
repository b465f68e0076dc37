// libFuzzer entry of the download parser: every input must give a file or a typed error, within
// the bounds of the input. Built by scripts/fuzz-tachograph.sh with clang's fuzzer and sanitizers.

#include "tachograph/parse/DddParser.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // 2024-06-15 09:00 UTC: the window of plausible record dates is 2014 to 2025.
    static const quorvane::Instant now = quorvane::Instant::fromUtcMicros(1718442000LL * 1000000);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const quorvane::tacho::ParseOutcome outcome = quorvane::tacho::parseDddFile(bytes, QStringLiteral("fuzz.ddd"), now);
    if (outcome.file.has_value() == outcome.error.has_value())
        std::abort();
    if (outcome.error && (outcome.error->offset < 0 || outcome.error->offset > qMax<qsizetype>(bytes.size(), quorvane::tacho::kMaxDownloadBytes)))
        std::abort();
    return 0;
}
