#pragma once

#include <QByteArray>

namespace quorvane::backend::rest {

// The Prefer header (RFC 7240) as the REST service reads it: any comma-separated mix of
// return=, resolution= and count=. Unknown preferences are ignored, as the RFC asks.
struct Preferences
{
    enum class Return { Default, Minimal, Representation };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };

    Return returning = Return::Default;
    Resolution resolution = Resolution::None;
    bool exactCount = false;

    static Preferences parse(const QByteArray &header);
};

} // namespace quorvane::backend::rest
