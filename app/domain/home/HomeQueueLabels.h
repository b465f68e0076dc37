#pragma once

// The titles of the home work queues and the labels of their record types, shared by the
// dashboard's queue cards and the full queue page.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/HomeEnums.h"

#include <QString>

namespace quorvane {

inline TextPair homeQueueCategoryTitle(HomeQueueCategory category)
{
    return category == HomeQueueCategory::drafts ? TextPair{"Saved drafts", "Запазени чернови"}
                                                 : TextPair{"Missing delivery paperwork", "Липсващи транспортни документи"};
}

inline TextPair homeRecordTypeLabel(HomeRecordType type)
{
    switch (type) {
    case HomeRecordType::invoice: return {"Invoice", "Фактура"};
    case HomeRecordType::creditNote: return {"Credit note", "Кредитно известие"};
    case HomeRecordType::debitNote: return {"Debit note", "Дебитно известие"};
    default: return {"Work Order", "Заявка"};
    }
}

// The full queue's page: "/dashboard/queue/" and the category's stored value.
inline QString homeQueueLocation(HomeQueueCategory category)
{
    return QStringLiteral("/dashboard/queue/") + storedValue(category);
}

} // namespace quorvane
