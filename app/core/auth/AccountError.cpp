/*
 * Rethrows the held exception, which must not be null, to turn its what() into text.
 */
#include "core/auth/AccountError.h"

namespace quorvane {

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace quorvane
