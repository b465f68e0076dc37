#pragma once

// The process's local time in `zone` (an IANA name, through TZ) while the object lives, whatever
// the machine's own zone is; then TZ as it was before, unset again where it was unset, so that the
// tests after it run in the zone they started in.

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace quorvane::testing {

class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace quorvane::testing
