#include "core/models/CustomerRecords.h"

#include <cmath>

namespace quorvane {

qint64 CompanyMatchResult::similarityPercent() const
{
    return qint64(std::round(similarity * 100)); // std::round takes halves away from zero
}

QString CompanyMatchResult::ownTextForm() const
{
    // A similarity that is not a number cannot be rounded; it prints as what it is.
    const QString percent = std::isfinite(similarity) ? QString::number(similarityPercent())
                                                      : records::realText(similarity * 100);
    return records::TextFormBuilder(recordName)
        .add("name", customer.name)
        .addText("similarity", percent + u'%')
        .add("source", source)
        .finish();
}

} // namespace quorvane
