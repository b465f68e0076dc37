/*
 * Passes Qt views as plain pointers and lengths to the common recovery-link rules, which do the
 * checking and hashing.
 */
#include "core/shell/RecoveryLink.h"

#include "common/RecoveryRules.h"

namespace quorvane {

bool isValidRecoveryLink(QByteArrayView link)
{
    return common::isValidRecoveryLink(std::string_view(link.data(), std::size_t(link.size())));
}

bool isValidRecoveryLinkData(QByteArrayView data)
{
    return common::isValidRecoveryLinkData(data.data(), std::size_t(data.size()));
}

quint64 fnv1a64Utf16(QStringView text)
{
    return common::fnv1a64Utf16(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

QString installationIdentity(const QString& executablePath)
{
    // The common function takes text that is already lower-cased, and this local keeps the
    // characters alive while the view points at them.
    const QString lowered = executablePath.toLower();
    return QString::fromStdString(common::installationIdentityOfLowered(
        std::u16string_view(reinterpret_cast<const char16_t*>(lowered.utf16()), std::size_t(lowered.size()))));
}

} // namespace quorvane
