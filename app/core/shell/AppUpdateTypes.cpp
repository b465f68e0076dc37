/*
 * Maps each listed failure to a fixed literal, so what() allocates nothing and can stay noexcept;
 * a value outside the cases gets the plain class name.
 */
#include "core/shell/AppUpdateTypes.h"

namespace quorvane {

const char* AppUpdateException::what() const noexcept
{
    switch (m_failure) {
    case AppUpdateFailure::cancelled: return "AppUpdateException(cancelled)";
    case AppUpdateFailure::download: return "AppUpdateException(download)";
    case AppUpdateFailure::install: return "AppUpdateException(install)";
    case AppUpdateFailure::integrity: return "AppUpdateException(integrity)";
    case AppUpdateFailure::unsupported: return "AppUpdateException(unsupported)";
    }
    return "AppUpdateException";
}

} // namespace quorvane
