/*
 * Gives the wide and the narrow geofence page the same wording and the same way to rebuild their
 * rows. The texts are compile-time constants, and several are fragments to be joined with a number
 * or another detail. clearLayout empties a layout at once, while the widgets it held are destroyed
 * later, in the event loop.
 */
#pragma once

// What the geofence screens share: their texts, icons and the emptying of a rebuilt layout.

#include "core/runtime/TextPair.h"
#include "core/ui/MaterialIcons.h"

#include <QLayout>
#include <QWidget>

namespace quorvane::geofenceTexts {

inline constexpr TextPair search{"Search geofences", "Търсене на геозони"};
// Ends in an open bracket, so whoever shows it adds the content and the closing bracket.
inline constexpr TextPair deleteSelected{"Delete selected (", "Изтрий избраните ("};
inline constexpr TextPair loadError{"Error loading geofences", "Грешка при зареждане на геозони"};
inline constexpr TextPair noGeofences{"No geofences yet", "Все още няма геозони"};
inline constexpr TextPair bulkTitle{"Delete geofences", "Изтриване на геозони"};
inline constexpr TextPair bulkEnd{" geofence(s)? This action cannot be undone.", " геозона(и)? Това действие не може да бъде отменено."};
inline constexpr TextPair deleteTitle{"Delete Geofence", "Изтрий геозона"};
inline constexpr TextPair deleteEnd{"? This action cannot be undone.", "? Това действие не може да бъде отменено."};
inline constexpr TextPair editTitle{"Edit Geofence", "Редактирай геозона"};
inline constexpr TextPair alertSettings{"Alert Settings", "Настройки за известия"};
inline constexpr TextPair gmailReady{"Gmail is connected for geofence emails", "Gmail е свързан за имейл известия от геозони"};
inline constexpr TextPair managePanel{"Manage Geofences", "Управление на геозони"};
inline constexpr TextPair selectTrucks{"Select Trucks", "Избери камиони"};
// Word order differs by language: the English words start with a space and follow the number, the
// Bulgarian ones end in a colon and precede it.
inline constexpr TextPair trucksSelectedEn{" trucks selected", ""};
inline constexpr TextPair trucksSelectedBg{"", "Избрани камиони: "};
inline constexpr TextPair allTrucks{"Select all trucks", "Избери всички камиони"};
inline constexpr TextPair saved{"Geofence saved successfully.", "Геозоната е запазена успешно."};
inline constexpr TextPair saveError{"Error saving geofence: ", "Грешка при запазване на геозона: "};
inline constexpr TextPair discardTitle{"Discard geofence draft?", "Отхвърляне на черновата?"};
inline constexpr TextPair discardText{"Your unsaved geofence changes will be lost.", "Незапазените промени по геозоната ще бъдат загубени."};
inline constexpr TextPair discard{"Discard draft", "Отхвърли черновата"};
inline constexpr TextPair keepEditing{"Keep editing", "Продължи редакцията"};

} // namespace quorvane::geofenceTexts

namespace quorvane::geofenceUi {

inline constexpr char16_t kFenceIcon = materialIcon::place;

// takeAt(0) passes the ownership of an item to this loop and returns null once the layout is
// empty, which ends it.
inline void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // deleteLater keeps the widget alive until control is back in the event loop, so a
        // widget's own signal may lead here. Hiding it takes it off the screen meanwhile.
        if (QWidget* widget = item->widget())
            widget->deleteLater(), widget->hide();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // This frees the layout item, not the widget it held. A nested layout is its own item, so
        // it is emptied before this line deletes it.
        delete item;
    }
}

} // namespace quorvane::geofenceUi
