/*
 * Keeps the page's English and Bulgarian texts as compile-time constants and declares the helpers
 * that use or accompany them. One record type serves two tables: kSections, searched by key
 * through sectionText, and kSteps, which has its own shorter titles. The customer section stands
 * outside kSections because its wording has two variants. As the constants are inline, each is one
 * object for the whole program, and the references sectionText returns stay valid.
 */
#pragma once
// What the editor page's files share: its texts, the glyphs the shared icon table does not name,
// the titles of its sections and steps, and two small bindings of the form's values.
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;

namespace quorvane {

class ProviderContainer;
// Only declared here: code that destroys or shrinks a vector of these subscriptions needs the full
// type from ProviderContainer.h.
class ProviderSubscription;

inline constexpr TextPair kPageLoadingWorkOrder{"Loading work order…", "Зареждане на заявката…"};
inline constexpr TextPair kPagePreparingForm{"Preparing the form before editing is enabled.",
    "Подготовка на формуляра преди разрешаване на редактирането."};
// The Bulgarian text equals that of kPageCreateWorkOrder; only the English tells the two apart.
inline constexpr TextPair kPageCreateTrip{"Create Trip", "Създай заявка"};
inline constexpr TextPair kPageCreateWorkOrder{"Create Work Order", "Създай заявка"};
inline constexpr TextPair kPageSavingChanges{"Saving changes...", "Запазване на промените..."};
inline constexpr TextPair kPageGenerateInvoice{"Generate Invoice", "Генерирай фактура"};
// Ends in a space in both languages, so text appended directly stays apart from the word.
inline constexpr TextPair kPageStep{"Step ", "Стъпка "};
inline constexpr TextPair kPageTrailerListError{"Error loading trailers: ", "Грешка при зареждане на ремаркетата: "};
inline constexpr TextPair kPageBrowseTrailers{"Browse trailers", "Преглед на ремаркетата"};
inline constexpr TextPair kPageDriverPhoneHint{"Enter driver phone number", "Въведете телефон на шофьора"};
inline constexpr TextPair kPageNotificationsCard{"Arrival notifications", "Известия при пристигане"};
inline constexpr TextPair kPageNotificationsCardSubtitle{"Create one-time order geofences for loading, midpoint, and unloading arrivals.",
    "Създай еднократни geofence-и за пристигане на товарене, междинни точки и разтоварване."};

// The tables fill this by position, so a new or moved field means changing their entries too.
struct SectionText {
    // Compared as Latin-1 text and case-sensitively, so "Route" does not find "route".
    const char* key;
    TextPair title;
    // Left empty in kSteps.
    TextPair subtitle;
    char16_t icon;
};

// The first entry is also the answer for an unknown key, so reordering changes that fallback. For
// "goods" the search passes "basics" and "vehicle" and stops at the third entry.
inline constexpr SectionText kSections[] = {
    {"basics", {"General Info", "Обща информация"}, {"Work order number and basic details", "Номер на заявка и основни детайли"},
        materialIcon::infoOutline},
    {"vehicle", {"Vehicle Information", "Информация за превозното средство"},
        {"Select truck, trailer, and driver", "Изберете камион, ремарке и шофьор"}, materialIcon::localShipping},
    {"goods", {"Goods & Cargo", "Стоки и товар"},
        {"Add cargo details and assign to activities", "Добавете детайли за товара и ги разпределете към дейностите"},
        materialIcon::inventory},
    {"route", {"Route & Activities", "Маршрут и дейности"},
        {"Define loading, unloading, and waypoints", "Определете товарене, разтоварване и междинни точки"}, materialIcon::route},
    {"pricing", {"Pricing & Payment", "Ценообразуване и плащане"},
        {"Configure pricing and payment terms", "Конфигурирайте цените и условията за плащане"}, materialIcon::payments},
    {"arrival-notifications", {"Arrival Notifications", "Известия при пристигане"},
        {"Configure GPS arrival geofence notifications", "Конфигурирайте GPS известията при пристигане в геозона"},
        materialIcon::notificationsActive},
};

// Shares its key with kCustomerForwarded; sectionText picks between them by the forwarder flag,
// not by the key.
inline constexpr SectionText kCustomerOwn{"customer", {"General Info", "Обща информация"},
    {"Select the supplier company", "Изберете фирмата доставчик"}, materialIcon::infoOutline};
inline constexpr SectionText kCustomerForwarded{"customer", {"Carrier Selection", "Избор на превозвач"},
    {"Select the supplier and carrier companies", "Изберете компаниите доставчик и превозвач"}, materialIcon::business};

// sectionText does not search this table: "basics" is titled "Basics" here but "General Info"
// there. Goods and arrival notifications have no entry, and the customer's title does not depend
// on the forwarder mode.
inline constexpr SectionText kSteps[] = {
    {"basics", {"Basics", "Основни данни"}, {}, materialIcon::description},
    {"customer", {"Customer", "Клиент"}, {}, materialIcon::business},
    {"vehicle", {"Vehicle", "Превозно средство"}, {}, materialIcon::localShipping},
    {"route", {"Route & Activities", "Маршрут и дейности"}, {}, materialIcon::route},
    {"pricing", {"Pricing", "Ценообразуване"}, {}, materialIcon::payments},
};

// The card title of a section of the wide form; the customer's depends on the forwarder mode.
const SectionText& sectionText(const QString& key, bool forwarder);

// A line edit that shows and edits one optional text of the form; plain text only.
QLineEdit* boundText(ProviderContainer& account, const EditorValueProvider<std::optional<QString>>& provider,
    const QString& objectName, const QString& placeholder, QWidget* parent,
    std::vector<std::unique_ptr<ProviderSubscription>>& keep);

// Messages of the page while it is there; later ones are dropped.
std::function<void(const QString& text, bool error)> messagesOf(QWidget* page);

} // namespace quorvane
