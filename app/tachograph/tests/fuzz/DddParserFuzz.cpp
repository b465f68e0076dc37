// libFuzzer entry of the download parser: every input must give a file or a typed error, within
// the bounds of the input, and an input whose structure does not add up is never reported as a
// whole file. Built by scripts/fuzz-tachograph.sh with clang's fuzzer and sanitizers.
//
// The structure is checked here on its own, from the layouts (not through the parser's code): the
// card's files must follow one another to the file's end, and its activity file's records must
// walk back from the newest to the oldest pointer, each of the length the next one names, dated
// in the window and before the next, with a BCD presence counter; a vehicle unit's download must
// begin with a transfer. A file that fails any of these and is read without a damage mark aborts.

#include "tachograph/parse/DddParser.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using quorvane::tacho::ParseOutcome;

struct Bytes {
    QByteArrayView data;
    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at + n <= data.size(); }
    unsigned u8(qsizetype at) const { return static_cast<unsigned char>(data[at]); }
    unsigned u16(qsizetype at) const { return (u8(at) << 8) | u8(at + 1); }
    std::uint32_t u32(qsizetype at) const { return (std::uint32_t(u16(at)) << 16) | u16(at + 2); }
};

bool bcd(unsigned value)
{
    return (value & 0xF) <= 9 && ((value >> 4) & 0xF) <= 9 && ((value >> 8) & 0xF) <= 9 && ((value >> 12) & 0xF) <= 9;
}

// The activity file's data: how many records walk back whole, or nothing when the walk fails.
std::optional<int> activityRecords(const Bytes& file, qsizetype at, qsizetype length, std::int64_t lower, std::int64_t upper)
{
    if (length < 4)
        return std::nullopt;
    const qsizetype size = length - 4;
    const qsizetype oldest = file.u16(at);
    const qsizetype newest = file.u16(at + 2);
    if (size == 0)
        return 0;
    if (oldest >= size || newest >= size)
        return std::nullopt;
    const auto byte = [&](qsizetype offset) { return file.u8(at + 4 + offset % size); };
    const auto u16 = [&](qsizetype offset) { return (byte(offset) << 8) | byte(offset + 1); };
    const auto u32 = [&](qsizetype offset) { return (std::uint32_t(u16(offset)) << 16) | u16(offset + 2); };
    if (oldest == 0 && newest == 0 && u16(2) == 0 && u32(4) == 0)
        return 0;
    qsizetype left = (newest - oldest + size) % size;
    qsizetype r = newest;
    std::optional<unsigned> named;
    std::optional<std::int64_t> laterDay;
    int records = 0;
    while (true) {
        const unsigned own = u16(r + 2);
        const std::uint32_t date = u32(r + 4);
        const std::int64_t day = std::int64_t(date) / 86400;
        if (own < 14 || own > 12 + 2 * 1440 || own % 2 != 0 || left + qsizetype(own) > size || (named && own != *named)
            || date < lower || date > upper || (laterDay && day >= *laterDay) || !bcd(u16(r + 8)))
            return std::nullopt;
        ++records;
        if (left == 0)
            return records;
        const unsigned previous = u16(r);
        if (previous < 14 || qsizetype(previous) > left)
            return std::nullopt;
        left -= previous;
        r = (r - previous + size) % size;
        named = previous;
        laterDay = day;
    }
}

// Whether the input adds up as a card download, and the days its activity file holds.
std::optional<int> wholeCardDays(const Bytes& file, std::int64_t lower, std::int64_t upper)
{
    qsizetype at = 0;
    std::optional<int> days;
    bool identification = false;
    bool vehicles = false;
    unsigned lastTag = 0;
    int lastAppendix = -1;
    while (at < file.data.size()) {
        if (!file.has(at, 5))
            return std::nullopt;
        const unsigned tag = file.u16(at);
        const unsigned appendix = file.u8(at + 2);
        const qsizetype length = file.u16(at + 3);
        const unsigned family = tag >> 8;
        if (appendix > 3 || (family != 0x00 && family != 0x05 && family != 0xC1) || !file.has(at + 5, length))
            return std::nullopt;
        const bool signature = appendix == 1 || appendix == 3;
        if (signature && tag == lastTag && int(appendix) == lastAppendix + 1) {
            identification = identification || tag == 0x0520;
            vehicles = vehicles || tag == 0x0505;
        }
        if (tag == 0x0504 && !signature && !days) {
            days = activityRecords(file, at + 5, length, lower, upper);
            if (!days)
                return std::nullopt;
        }
        lastTag = tag;
        lastAppendix = int(appendix);
        at += 5 + length;
    }
    if (!days || !identification || !vehicles)
        return std::nullopt;
    return days;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // 2024-06-15 09:00 UTC: the window of plausible record dates is 2014 to 2025.
    static const quorvane::Instant now = quorvane::Instant::fromUtcMicros(1718442000LL * 1000000);
    static const std::int64_t lower = 1388534400;  // 2014-01-01
    static const std::int64_t upper = 1735689600;  // 2025-01-01
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParseOutcome outcome = quorvane::tacho::parseDddFile(bytes, QStringLiteral("fuzz.ddd"), now);
    if (outcome.file.has_value() == outcome.error.has_value())
        std::abort();
    if (outcome.error && (outcome.error->offset < 0 || outcome.error->offset > qMax<qsizetype>(bytes.size(), quorvane::tacho::kMaxDownloadBytes)))
        std::abort();
    if (!outcome.file || outcome.file->damagedPart)
        return 0;
    // Read as a whole file: it must add up.
    const Bytes file{bytes};
    if (size >= 2 && file.u8(0) == 0x76) {
        const unsigned kind = file.u8(1) & 0x0F;
        const unsigned generation = file.u8(1) & 0xF0;
        if (kind < 1 || kind > 5 || (generation != 0x00 && generation != 0x20 && generation != 0x30))
            std::abort();
        return 0;
    }
    const std::optional<int> days = wholeCardDays(file, lower, upper);
    if (!days || *days != outcome.file->dailyRecords.size())
        std::abort();
    return 0;
}
