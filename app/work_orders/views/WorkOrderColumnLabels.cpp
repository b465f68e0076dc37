/*
 * Maps a table column id to its heading by a linear scan over a constant table of English and
 * Bulgarian pairs; the filter and sort chips build their texts from the same lookup.
 */
#include "work_orders/views/WorkOrderColumnLabels.h"

#include <QLatin1StringView>

namespace quorvane {

QString workOrderColumnLabel(const QString& columnId, Language language)
{
    struct Row {
        const char* id;
        TextPair label;
    };
    // The "customer" column is headed "Carrier" on purpose.
    static constexpr Row rows[] = {{"tripNumber", {"WO #", "Заявка №"}}, {"status", {"Status", "Статус"}},
        {"customer", {"Carrier", "Превозвач"}}, {"supplier", {"Supplier", "Доставчик"}}, {"truck", {"Truck", "Камион"}},
        {"trailer", {"Trailer", "Ремарке"}}, {"route", {"Route", "Маршрут"}}, {"loadingDate", {"Loading", "Товарене"}},
        {"deliveryDate", {"Delivery", "Доставка"}}, {"progress", {"Progress", "Прогрес"}},
        {"distance", {"Distance", "Разстояние"}}, {"price", {"Price", "Цена"}},
        {"carrierPrice", {"Carrier price", "Цена на превозвача"}}};
    // The comparison is exact and case-sensitive: "price" finds its heading, while "Price" or
    // "duration" matches no row and falls through to the id itself.
    for (const Row& row : rows)
        if (columnId == QLatin1StringView(row.id))
            return row.label.pick(language);
    return columnId;
}

} // namespace quorvane
