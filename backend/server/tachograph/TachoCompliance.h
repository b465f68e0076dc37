#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::backend {

class CallerTransaction;

struct ComplianceCheckCount
{
    int subjects = 0;
    int findingsWritten = 0; // new or changed open findings
};

// The findings step of an import or a sync: the driving-rule engine over each subject's effective
// days (the 17 weeks up to its latest day, for the 48-hour average) and every finding upserted
// as a potential one. Reviewed findings stay as they are. Runs in a service_role transaction of
// the subjects' company.
ComplianceCheckCount checkTachoCompliance(CallerTransaction &tx, const QString &companyId,
                                          const QStringList &subjectIds, qint64 nowUtcSeconds);

} // namespace quorvane::backend
