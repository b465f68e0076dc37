#include "core/runtime/FailureText.h"

namespace quorvane {

QString failureText(const std::exception_ptr& failure, QStringView fallback)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return fallback.toString();
    }
}

} // namespace quorvane
