/*
 * Both functions sort a captured exception by rethrowing it inside a try block and seeing which
 * catch clause receives it; no state is kept between calls.
 */
#include "core/runtime/FailureText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quorvane {

QString failureText(const std::exception_ptr& failure, QStringView fallback)
{
    // std::rethrow_exception requires a non-null pointer, so the empty case has to leave first.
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

QString failureTypeName(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        int status = 0;
        // The demangled name comes from malloc, so std::free must release it.
        const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
        const QString full = status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(error).name());
        // For "quorvane::TimeoutError" the last "::" is at 8, so the text from 10 on is returned.
        const qsizetype last = full.lastIndexOf(QLatin1String("::"));
        return last < 0 ? full : full.mid(last + 2);
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

} // namespace quorvane
