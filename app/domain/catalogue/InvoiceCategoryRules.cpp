#include "domain/catalogue/InvoiceCategoryRules.h"

namespace quorvane {

const QList<QString>& defaultInvoiceCategories()
{
    static const QList<QString> names{QStringLiteral("Fuel"), QStringLiteral("Ad Blue"), QStringLiteral("Transport"),
        QStringLiteral("Spedition"), QStringLiteral("Road Taxes"), QStringLiteral("Service"),
        QStringLiteral("Full Service"), QStringLiteral("Other")};
    return names;
}

QList<QString> categoriesForPaymentType(const QList<QString>& names, PaymentType paymentType)
{
    if (paymentType != PaymentType::credit)
        return names;
    QList<QString> offered;
    for (const QString& name : names) {
        if (name.trimmed().toLower() != u"transport")
            offered.append(name);
    }
    return offered;
}

QString itemTypeForPaymentType(const QString& name, PaymentType paymentType)
{
    const QString trimmed = name.trimmed();
    if (paymentType == PaymentType::credit && trimmed.toLower() == u"transport")
        return QStringLiteral("Spedition");
    return trimmed;
}

} // namespace quorvane
