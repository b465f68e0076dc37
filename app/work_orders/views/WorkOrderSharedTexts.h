/*
 * Gives the work-order screens one shared table of bilingual texts, so that a wording is changed
 * in one place. Each entry is a compile-time constant with the English form first and the
 * Bulgarian second, and the screen's code calls pick with the current language. The inline
 * constants let many source files include this header and still share one object per text. Names
 * as general as "empty" or "price" stay in this namespace, and callers write it in front of them.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of work orders show alike, each once with its English and Bulgarian form.
namespace quorvane::workOrderSharedTexts {

// The blank at the end belongs to the text in both languages: a number is joined on directly, so
// "Activity " and 2 give "Activity 2".
inline constexpr TextPair activity{"Activity ", "Дейност "};
inline constexpr TextPair actualKm{"Actual km", "Реални км"};
// Names the three parts that make an activity complete, so it has to change along with that rule.
inline constexpr TextPair addCompleteActivity{"Please add at least one complete activity with type, time, and address",
                                              "Моля, добавете поне една пълна активност с тип, час и адрес"};
inline constexpr TextPair addGoods{"Add Goods", "Добави стоки"};
inline constexpr TextPair addWorkOrder{"Add Work Order", "Добави заявка"};
inline constexpr TextPair assignFleetTruckForEta{
    "Assign a Fleet truck to enable GPS arrival notifications.",
    "Избери камион от автопарка, за да активираш GPS известията за пристигане."};
inline constexpr TextPair attachDocuments{"Attach Documents", "Прикачи документи"};
inline constexpr TextPair attachNameHint{"Enter a reusable document name", "Въведете име за повторно използване"};
inline constexpr TextPair bulkImportWorkOrders{"Bulk Import Work Orders", "Групов импорт на заявки"};
inline constexpr TextPair changeCarrier{"Change carrier", "Смяна на превозвача"};
inline constexpr TextPair closePanel{"Close panel", "Затвори панел"};
// Ends with a line break in both forms, so that what is appended starts on a line of its own.
inline constexpr TextPair completeFollowing{"Please complete the following activities:\n",
                                            "Попълнете следните дейности:\n"};
inline constexpr TextPair copyInstructionsToDriver{"Copy instructions to driver", "Копирай инструкции за шофьора"};
inline constexpr TextPair createdDate{"Created date", "Дата на създаване"};
// Also the name of the due date in the search row's sort labels, so a new wording here changes
// those too. Unloading has a separate entry with another Bulgarian word.
inline constexpr TextPair delivery{"Delivery", "Доставка"};
inline constexpr TextPair dispatchBoard{"Dispatch Board", "Диспечерско табло"};
inline constexpr TextPair driverInstructions{"Driver instructions", "Инструкции за шофьора"};
inline constexpr TextPair earliestFirst{"Earliest first", "Най-ранни първо"};
inline constexpr TextPair editDistance{"Edit distance", "Редакция на разстоянието"};
inline constexpr TextPair editLoadingDate{"Edit loading date", "Промяна на датата на товарене"};
inline constexpr TextPair editPrice{"Edit price", "Редакция на цена"};
inline constexpr TextPair editPriceDistance{"Edit price & kilometers", "Редакция на цена и километри"};
inline constexpr TextPair editUnloadingDate{"Edit unloading date", "Промяна на датата на разтоварване"};
inline constexpr TextPair editVehicleDetails{"Edit vehicle details", "Редактиране на данните за превозното средство"};
inline constexpr TextPair emailWorkOrder{"Email Work Order", "Изпрати поръчка по имейл"};
inline constexpr TextPair empty{"No work orders found in the selected scope.", "Няма заявки в избрания обхват."};
// Ends with a colon and a blank, ready for the reason to be appended.
inline constexpr TextPair errorSaving{"Error saving work order: ", "Грешка при запазване на заявката: "};
inline constexpr TextPair gpsDetails{"GPS details", "GPS данни"};
inline constexpr TextPair importWorkOrder{"Import Work Order", "Импортирай заявка"};
inline constexpr TextPair latestFirst{"Latest first", "Най-късни първо"};
// The loading of goods, also used in the sort labels for the issue date. English has the same word
// for fetching data but Bulgarian does not, so the two entries cannot be merged: "Товарене" here,
// "Зареждане" in the next.
inline constexpr TextPair loading{"Loading", "Товарене"};
inline constexpr TextPair loadingData{"Loading data...", "Зареждане на данни..."};
inline constexpr TextPair markAsCompleted{"Mark as Completed", "Маркирай като завършен"};
inline constexpr TextPair newWorkOrder{"New work order", "Нова заявка"};
inline constexpr TextPair ordersCompared{"Orders compared", "Сравнени поръчки"};
// That the field may stay empty is part of the wording here and in the next entry; a field that
// becomes mandatory needs a new text.
inline constexpr TextPair pageDriverName{"Driver name (optional)", "Име на шофьора (незадължително)"};
inline constexpr TextPair pageDriverPhone{"Driver Phone Number (Optional)", "Телефон на шофьора (по избор)"};
// Offers both ways to meet the requirement: typing a plate or picking a fleet truck.
inline constexpr TextPair plateRequired{
    "Vehicle plate number is required. Please enter a plate number or select a truck from the fleet.",
    "Въведете регистрационен номер или изберете камион от автопарка."};
inline constexpr TextPair price{"Price", "Цена"};
inline constexpr TextPair profit{"Profit", "Печалба"};
inline constexpr TextPair routeNotPublished{"Route was not published.", "Маршрутът не беше публикуван."};
// Lower case in both languages, to stand within a line rather than to open one.
inline constexpr TextPair selectedWorkOrders{"selected work orders", "избрани заявки"};
inline constexpr TextPair selectLinkedDriver{"Select a linked driver first", "Първо изберете свързан водач"};
inline constexpr TextPair sendToDriver{"Send to Driver", "Изпрати на шофьора"};
// The shipper and the supplier are different parties with different Bulgarian words, so neither
// text can replace the other.
inline constexpr TextPair shipper{"Shipper", "Товародател"};
inline constexpr TextPair singleChooserMessage{"Import work order data from external sources",
                                               "Импортирайте данни за заявка от външни източници"};
inline constexpr TextPair supplier{"Supplier", "Доставчик"};
inline constexpr TextPair supplierOrderNumber{"Supplier Order Number", "Номер на поръчката на доставчика"};
inline constexpr TextPair supplierPrice{"Supplier price", "Цена на доставчика"};
// Leaves the user two ways on: try the update again, or check the entered price by hand before
// saving.
inline constexpr TextPair tariffNotSettled{
    "The Baumit price could not be updated. Retry or review the entered price before saving.",
    "Цената за Баумит не беше обновена. Опитайте отново или проверете въведената цена преди запазване."};
inline constexpr TextPair tollCosts{"Toll costs", "Пътни такси"};
inline constexpr TextPair unloading{"Unloading", "Разтоварване"};
inline constexpr TextPair updatedByDispatch{"Work order updated by dispatch", "Диспечерът обнови заявката"};
inline constexpr TextPair viewAllTrucks{"View all trucks", "Всички камиони"};
// Says both that the save succeeded and that the PDF failed; without the first half a user might
// enter the order again.
inline constexpr TextPair workOrderPdfMissing{"Work order saved but PDF generation failed.",
                                              "Заявката е запазена, но генерирането на PDF не бе успешно."};

} // namespace quorvane::workOrderSharedTexts
