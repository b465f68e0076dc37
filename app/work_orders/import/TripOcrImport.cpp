#include "work_orders/import/TripOcrImport.h"

#include <QUuid>

namespace quorvane {

std::optional<Goods> goodsFromExtractedCargo(const std::optional<QString>& cargo)
{
    const QString text = cargo.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    Goods goods;
    goods.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    goods.additionalInfo = text;
    return goods;
}

QStringList openTripImportIssueCodes(const QList<TripImportIssue>& issues, const QList<std::optional<ActivityType>>& stopKinds)
{
    const auto has = [&](ActivityType kind) { return stopKinds.contains(std::optional<ActivityType>(kind)); };
    QStringList open;
    for (const TripImportIssue& issue : issues) {
        if (!issue.blocksSave)
            continue;
        if (issue.code == u"missing-loading" && has(ActivityType::loading))
            continue;
        if (issue.code == u"missing-unloading" && has(ActivityType::unloading))
            continue;
        open.append(issue.code);
    }
    return open;
}

} // namespace quorvane
