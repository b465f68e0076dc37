/*
 * Turns a stored colour text into a 32-bit ARGB value.
 */
#include "partners/customers/CustomerLabelColors.h"

#include <QString>

namespace quorvane {

quint32 parseLabelColor(QStringView text)
{
    QString hex = text.toString();
    // The opaque alpha goes in front of any "#", which is removed next: "#0EA5E9" becomes
    // "ff#0EA5E9", then "ff0EA5E9".
    if (hex.size() == 6 || hex.size() == 7)
        hex.prepend(QStringLiteral("ff"));
    const qsizetype hash = hex.indexOf(u'#');
    if (hash >= 0)
        hex.remove(hash, 1);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    if (!ok || hex.isEmpty())
        return customerLabelPalette.back();
    return quint32(value & 0xFFFFFFFFu);
}

} // namespace quorvane
