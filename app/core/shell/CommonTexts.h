/*
 * Gives screens a shared vocabulary of compile-time text pairs, English first and Bulgarian
 * second. The inline constants have one definition across the program and need no start-up code,
 * so their order of initialisation does not matter. Entries stand in alphabetical order of their
 * names, ignoring case. Some are whole labels or sentences, some are fragments whose edge spaces
 * join them to a value, and some hold %1 and %2 for values. Pairs that agree in one language may
 * differ in the other, so compare both before merging two.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that screens of several areas show alike, each once with its English and Bulgarian form.
namespace quorvane::commonTexts {

inline constexpr TextPair active{"Active", "Активен"};
// English has one word for both, but Bulgarian inflects: "Активен" is masculine singular and
// "Активни" plural, for a group or a filter over many items.
inline constexpr TextPair activePlural{"Active", "Активни"};
inline constexpr TextPair add{"Add", "Добави"};
inline constexpr TextPair addDocument{"Add Document", "Добави документ"};
inline constexpr TextPair address{"Address", "Адрес"};
inline constexpr TextPair addToFavorites{"Add to favorites", "Добави в любими"};
inline constexpr TextPair addTruck{"Add truck", "Добави камион"};
inline constexpr TextPair all{"All", "Всички"};
inline constexpr TextPair allTrucks{"All Trucks", "Всички камиони"};
inline constexpr TextPair amount{"Amount", "Сума"};
inline constexpr TextPair apply{"Apply", "Приложи"};
inline constexpr TextPair approve{"Approve", "Одобри"};
inline constexpr TextPair attachFiles{"Attach Files", "Прикачи файлове"};
inline constexpr TextPair attachments{"Attachments", "Прикачени файлове"};
// The Bulgarian word means readiness, so the pair suits whether a vehicle or a person is ready,
// not whether a service can be reached.
inline constexpr TextPair availability{"Availability", "Готовност"};
inline constexpr TextPair avoidCountries{"Avoid countries", "Избягвай държави"};
inline constexpr TextPair back{"Back", "Назад"};
// The name is general, but the text explains which documents finance reports count, so it fits no
// other banner.
inline constexpr TextPair banner{
    "Finance reports use invoices, debit notes, and credit notes. They do not use work-order revenue.",
    "Финансовите отчети използват фактури, дебитни и кредитни известия. Не използват приходи от работни поръчки."};
inline constexpr TextPair basicInformation{"Basic Information", "Основна информация"};
inline constexpr TextPair bulgarian{"Bulgarian", "Български"};
inline constexpr TextPair bulkImportOverview{"Bulk Import Overview", "Преглед на груповия импорт"};
// Says that an overloaded service gives no verdict on the number. Keep it apart from the message
// for an invalid number, and leave the company fields editable where it is shown, since it offers
// manual entry.
inline constexpr TextPair busy{
    "The VAT validation service is busy. Please try again later. This does not mean the VAT number is invalid or too long. You can enter the company details manually.",
    "Услугата за проверка на ДДС номера е претоварена. Опитайте отново по-късно. Това не означава, че ДДС номерът е невалиден или твърде дълъг. Можете да въведете данните на фирмата ръчно."};
inline constexpr TextPair calculate{"Calculate", "Изчисли"};
inline constexpr TextPair call{"Call", "Обади се"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair cannotUndo{"This action cannot be undone.", "Това действие не може да бъде отменено."};
inline constexpr TextPair carrier{"Carrier", "Превозвач"};
inline constexpr TextPair category{"Category", "Категория"};
inline constexpr TextPair chooseEntrance{"Choose delivery address / truck entrance",
                                         "Изберете адрес за доставка / вход за камион"};
inline constexpr TextPair chooseFiles{"Choose Files", "Избери файлове"};
// Bulgarian has two forms of address here: the short "Избери" in chooseFiles and the polite
// "Изберете" in this pair. Check which one the neighbouring texts use before reusing either.
inline constexpr TextPair chooseFromGallery{"Choose from gallery", "Изберете от галерията"};
inline constexpr TextPair clear{"Clear", "Изчисти"};
inline constexpr TextPair clearAll{"Clear All", "Изчисти всичко"};
inline constexpr TextPair clearAllFilters{"Clear All Filters", "Изчисти всички филтри"};
inline constexpr TextPair clearFilters{"Clear Filters", "Изчисти филтрите"};
inline constexpr TextPair clearSearch{"Clear Search", "Изчисти търсенето"};
inline constexpr TextPair clearSelection{"Clear Selection", "Изчисти избора"};
inline constexpr TextPair clientNameIsRequired{"Client name is required", "Името на клиента е задължително"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair collapse{"Collapse", "Свий"};
inline constexpr TextPair companyName{"Company Name", "Име на компанията"};
// The Bulgarian form is plural, so it heads a group or a filter; a single finished item would need
// another form.
inline constexpr TextPair completed{"Completed", "Завършени"};
inline constexpr TextPair confirm{"Confirm", "Потвърди"};
inline constexpr TextPair contactDetails{"Contact Details", "Данни за контакт"};
// The suffix is needed because "continue" is a C++ keyword; defaultText and deleteText carry it
// for the same reason.
inline constexpr TextPair continueText{"Continue", "Продължи"};
// The Bulgarian word is the noun, "a copy", so the pair names a duplicate; a button that copies
// would need a verb.
inline constexpr TextPair copy{"Copy", "Копие"};
inline constexpr TextPair create{"Create", "Създай"};
inline constexpr TextPair currency{"Currency", "Валута"};
inline constexpr TextPair custom{"Custom", "Персонализирано"};
// The Bulgarian text leaves out "custom" and equals that of documentName, so the two fields look
// alike in Bulgarian when shown together.
inline constexpr TextPair customDocumentName{"Custom Document Name", "Име на документа"};
inline constexpr TextPair customer{"Customer", "Клиент"};
inline constexpr TextPair customers{"Customers", "Клиенти"};
inline constexpr TextPair customerSaved{"Customer saved", "Клиентът е запазен"};
inline constexpr TextPair date{"Date", "Дата"};
// Stands alone as a label or unit. The English starts in lower case and the Bulgarian with a
// capital.
inline constexpr TextPair days{"days", "Дни"};
// Goes straight after a number, since the space is part of the text: 5 gives "5 days" and "5 дни".
// Adding another space would double it.
inline constexpr TextPair daysSuffix{" days", " дни"};
inline constexpr TextPair defaultText{"Default", "По подразбиране"};
// Bulgarian uses the noun "Изтриване" (deletion) here, as a title would, while deleteDocument uses
// the command "Изтрий".
inline constexpr TextPair deleteAttachment{"Delete attachment", "Изтриване на прикачения файл"};
inline constexpr TextPair deleteDocument{"Delete Document", "Изтрий документ"};
// An open question: the trailing space takes the name of the item, and the caller adds the
// question mark. With "scan.pdf" and "?" it reads "Are you sure you want to delete scan.pdf?".
inline constexpr TextPair deleteQuestion{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
inline constexpr TextPair deleteText{"Delete", "Изтрий"};
inline constexpr TextPair description{"Description", "Описание"};
inline constexpr TextPair destination{"Destination", "Дестинация"};
inline constexpr TextPair details{"Details", "Детайли"};
inline constexpr TextPair direction{"Direction", "Посока"};
inline constexpr TextPair distance{"Distance", "Разстояние"};
inline constexpr TextPair documentDeleted{"Document deleted", "Документът е изтрит"};
// Same English as documentType, but Bulgarian says "Вид" here and "Тип" there, so swapping them
// changes the Bulgarian screen.
inline constexpr TextPair documentKind{"Document Type", "Вид документ"};
inline constexpr TextPair documentName{"Document name", "Име на документа"};
inline constexpr TextPair documents{"Documents", "Документи"};
// For counts other than 1: 3 gives "3 documents" and "3 документа". "документа" is the form
// Bulgarian uses after a number, not the plural "документи" of the label above. For 1, oneDocument
// is the whole text.
inline constexpr TextPair documentsSuffix{" documents", " документа"};
inline constexpr TextPair documentType{"Document Type", "Тип документ"};
inline constexpr TextPair done{"Done", "Готово"};
inline constexpr TextPair download{"Download", "Изтегли"};
inline constexpr TextPair driver{"Driver", "Шофьор"};
inline constexpr TextPair drivers{"Drivers", "Шофьори"};
inline constexpr TextPair drivingTime{"Driving time", "Време за шофиране"};
inline constexpr TextPair duration{"Duration", "Продължителност"};
inline constexpr TextPair edit{"Edit", "Редактирай"};
inline constexpr TextPair editDocument{"Edit Document", "Редактирай документ"};
inline constexpr TextPair editWorkOrder{"Edit Work Order", "Редактирай заявка"};
inline constexpr TextPair email{"Email", "Имейл"};
inline constexpr TextPair emailAddress{"Email Address", "Имейл адрес"};
inline constexpr TextPair emailInvalid{"Please enter a valid email", "Моля, въведете валиден имейл"};
inline constexpr TextPair end{"End", "Край"};
inline constexpr TextPair endDate{"End Date", "Крайна дата"};
inline constexpr TextPair english{"English", "Английски"};
inline constexpr TextPair enterEmailAddress{"Enter email address", "Въведете имейл адрес"};
inline constexpr TextPair enterPhoneNumber{"Enter phone number", "Въведете телефонен номер"};
inline constexpr TextPair error{"Error", "Грешка"};
// Ends in a colon and a space so that the reason can follow directly; the other texts here with
// that ending join in the same way.
inline constexpr TextPair errorGeneratingPdf{"Error generating PDF: ", "Грешка при генериране на PDF: "};
// A complete message without a colon. A reason appended to it would run into the last word, unlike
// with errorPrefix.
inline constexpr TextPair errorLoadingData{"Error loading data", "Грешка при зареждане на данни"};
inline constexpr TextPair errorLoadingTrailers{"Error loading trailers", "Грешка при зареждане на ремаркета"};
inline constexpr TextPair errorLoadingTrips{"Error loading trips", "Грешка при зареждане на курсовете"};
inline constexpr TextPair errorLoadingTrucks{"Error loading trucks", "Грешка при зареждане на камиони"};
inline constexpr TextPair errorOpeningDocument{"Error opening document: ", "Грешка при отваряне на документ: "};
inline constexpr TextPair errorPrefix{"Error: ", "Грешка: "};
// Has no trailing space, unlike errorPrefix, so it fits a heading above a list; text on the same
// line needs its own space.
inline constexpr TextPair errors{"Errors:", "Грешки:"};
inline constexpr TextPair errorValidatingVatNumber{"Error validating VAT number: ",
                                                   "Грешка при проверка на ДДС номер: "};
inline constexpr TextPair expand{"Expand", "Разгъни"};
inline constexpr TextPair expense{"Expense", "Разход"};
inline constexpr TextPair expenses{"Expenses", "Разходи"};
inline constexpr TextPair expirationDate{"Expiration Date", "Дата на изтичане"};
// Takes a formatted date directly after it, while expirationDate is a label that stands by itself.
inline constexpr TextPair expires{"Expires: ", "Изтича: "};
// The label itself says the date may be left out, so a form that demands the date should use
// expirationDate instead.
inline constexpr TextPair expiry{"Expiry Date (Optional)", "Дата на изтичане (незадължително)"};
inline constexpr TextPair exportExcel{"Export Excel", "Експорт в Excel"};
inline constexpr TextPair exportFailed{"Failed to export Excel: ", "Неуспешен експорт в Excel: "};
inline constexpr TextPair exportPdf{"Export PDF", "Експорт PDF"};
// %1 is the current document and %2 the total, in the style of QString::arg: 2 and 5 give
// "Extracting data 2/5". Both languages must keep both markers. extractingData is the same text
// for when there is no count.
inline constexpr TextPair extracting{"Extracting data %1/%2", "Извличане на данни %1/%2"};
inline constexpr TextPair extractingData{"Extracting data", "Извличане на данни"};
inline constexpr TextPair failed{"Something went wrong. Please try again.", "Възникна проблем. Моля, опитайте отново."};
// Precedes a number of items, as the plural "Неуспешни" shows: 3 gives "Failed: 3". It pairs with
// successful; for a general error message, use failed.
inline constexpr TextPair failedPrefix{"Failed: ", "Неуспешни: "};
inline constexpr TextPair failedToDownloadPdf{"Failed to download PDF file", "Неуспешно изтегляне на PDF файла"};
inline constexpr TextPair failedToLoadCustomers{"Failed to load customers", "Неуспешно зареждане на клиенти"};
inline constexpr TextPair filter{"Filter", "Филтър"};
inline constexpr TextPair filters{"Filters", "Филтри"};
inline constexpr TextPair finance{"Finance", "Финанси"};
inline constexpr TextPair fleet{"Fleet", "Автопарк"};
inline constexpr TextPair fleetImporting{"Importing...", "Импортиране..."};
inline constexpr TextPair forwarder{"Forwarder", "Спедитор"};
inline constexpr TextPair from{"From", "От"};
inline constexpr TextPair fuel{"Fuel", "Гориво"};
inline constexpr TextPair fuelExpenditureByTruck{"Fuel expenditure by truck", "Разход за гориво по камиони"};
inline constexpr TextPair fuelSpend{"Fuel spend", "Разход за гориво"};
// States that the figures are net and come from finance documents, so a total that includes VAT or
// is taken from another source must not stand under it.
inline constexpr TextPair fuelSubtitle{"Net fuel purchases from finance documents in the selected period.",
                                       "Нетни покупки на гориво от финансовите документи за избрания период."};
inline constexpr TextPair generatePdf{"Generate PDF", "Генерирай PDF"};
inline constexpr TextPair generating{"Generating PDF...", "Генериране на PDF..."};
// One address is enough to satisfy this message; it is meant for an empty list, not for an address
// that is badly written.
inline constexpr TextPair geofenceRecipientRequired{"Add at least one recipient email",
                                                    "Добавете поне един имейл получател"};
// Its Bulgarian text equals that of back, so the two differ in English alone.
inline constexpr TextPair goBack{"Go Back", "Назад"};
// Follows an amount directly, with the space included: "120 EUR" becomes "120 EUR (gross)".
inline constexpr TextPair grossSuffix{" (gross)", " (брутно)"};
// Forms a toggle with showPassword: the text names what a press will do, so this one belongs to
// the state in which the password is visible.
inline constexpr TextPair hidePassword{"Hide password", "Скрий паролата"};
inline constexpr TextPair history{"History", "История"};
// The same in both languages, yet kept as a pair so that callers can pick a language as with the
// others.
inline constexpr TextPair iban{"IBAN", "IBAN"};
// Reports a partial success, so it may be shown only once the order has been stored. Shown
// earlier, it would tell the user that unsaved work is saved.
inline constexpr TextPair importedCarrierHistoryFailed{
    "The work order was saved, but the carrier's truck, trailer, and driver history could not be updated.",
    "Заявката е запазена, но историята на камиона, ремаркето и шофьора на превозвача не може да бъде обновена."};
inline constexpr TextPair inactive{"Inactive", "Неактивен"};
// The Bulgarian form is neuter, as for a bare verdict. Beside a masculine noun such as "номер" the
// ending would have to change, as it does in the text of busy.
inline constexpr TextPair invalid{"Invalid", "Невалидно"};
// emailInvalid and pleaseEnterAValidEmail ask for the same thing in other words and without the
// full stop, so one form should keep to one of them.
inline constexpr TextPair invalidEmail{"Enter a valid email address.", "Въведете валиден имейл адрес."};
inline constexpr TextPair invalidNumber{"Please enter a valid number", "Моля въведете валидно число"};
// In spite of its name, it says that two entries differ. It fits a failed confirmation, not a
// wrong or weak password.
inline constexpr TextPair invalidPassword{"Passwords do not match.", "Паролите не съвпадат."};
// One text covers both a bad link and an expired one, because the way out is the same: request a
// new link.
inline constexpr TextPair invalidSession{
    "This password reset link is invalid or has expired. Request a new link to continue.",
    "Тази връзка за възстановяване е невалидна или е изтекла. Поискайте нова връзка, за да продължите."};
inline constexpr TextPair invoice{"Invoice", "Фактура"};
inline constexpr TextPair invoiced{"Invoiced", "Фактурирано"};
inline constexpr TextPair invoiceMustContainAtLeast{"Invoice must contain at least one item",
                                                    "Фактурата трябва да съдържа поне един артикул"};
inline constexpr TextPair invoiceNumberIsRequired{"Invoice number is required", "Номерът на фактурата е задължителен"};
inline constexpr TextPair invoiceStatusDistribution{"Invoice Status Distribution",
                                                    "Разпределение по статус на фактури"};
inline constexpr TextPair invoicing{"Invoicing", "Фактуриране"};
inline constexpr TextPair items{"Items", "Артикули"};
inline constexpr TextPair layers{"Layers", "Слоеве"};
inline constexpr TextPair less{"Less", "По-малко"};
inline constexpr TextPair linkedTruck{"Linked truck", "Свързан камион"};
inline constexpr TextPair litres{"Litres", "Литри"};
// The Bulgarian word fits the loading of data. For cargo, the order import texts use another stem,
// as in "разтоварване" (unloading).
inline constexpr TextPair loading{"Loading", "Зареждане"};
inline constexpr TextPair loadMore{"Load more", "Зареди още"};
inline constexpr TextPair maintenance{"Maintenance", "Поддръжка"};
inline constexpr TextPair make{"Make", "Марка"};
inline constexpr TextPair manage{"Manage", "Управление"};
inline constexpr TextPair map{"Map", "Карта"};
inline constexpr TextPair model{"Model", "Модел"};
// The two strings look alike but differ: the first has Latin letters, the second Cyrillic, so they
// never compare equal. The same holds for ok.
inline constexpr TextPair mol{"MOL", "МОЛ"};
inline constexpr TextPair more{"More", "Още"};
inline constexpr TextPair name{"Name", "Име"};
// Bulgarian spells net out as "without VAT", so the figure must exclude it: of 120 with 20 VAT,
// this labels 100.
inline constexpr TextPair netAmount{"Net Amount", "Сума без ДДС"};
inline constexpr TextPair netProfit{"Net Profit", "Нетна печалба"};
inline constexpr TextPair newestFirst{"Newest first", "Най-новите първо"};
// The name tells of the English capitals, but the Bulgarian differs as well: "Най-нови" here and
// "Най-новите" above. oldestFirst matches this pair in both respects, so the two suit one sort
// menu.
inline constexpr TextPair newestFirstTitleCase{"Newest First", "Най-нови първо"};
inline constexpr TextPair noDocumentsYet{"No documents yet", "Все още няма документи"};
inline constexpr TextPair noExpiryDateSet{"No expiry date set", "Не е зададена дата на изтичане"};
// Speaks of purchases in litres only, so it stays true for a period that has fuel costs without a
// litre quantity.
inline constexpr TextPair noFuel{"No litre-based fuel purchases were found for the selected period.",
                                 "Няма покупки на гориво в литри за избрания период."};
inline constexpr TextPair noLiveVehicles{"No live GPS vehicles are available right now.",
                                         "В момента няма налични активни GPS превозни средства."};
inline constexpr TextPair noMatchingResults{"No matching results", "Няма съвпадащи резултати"};
inline constexpr TextPair none{"None", "Няма"};
inline constexpr TextPair noResultsFound{"No results found", "Няма намерени резултати"};
inline constexpr TextPair noRouteStops{"No route stops", "Няма спирки по маршрута"};
// Masculine singular in Bulgarian, which fits one driver or truck; unassigned is plural and fits a
// group.
inline constexpr TextPair notAssigned{"Not assigned", "Не е назначен"};
// Marked as optional, so an empty field must be accepted. The Bulgarian says "по избор", where
// expiry says "незадължително".
inline constexpr TextPair note{"Note (optional)", "Бележка (по избор)"};
inline constexpr TextPair noTemplatesAvailable{"No templates available", "Няма налични шаблони"};
inline constexpr TextPair notes{"Notes", "Бележки"};
inline constexpr TextPair notifications{"Notifications", "Известия"};
inline constexpr TextPair noTrucksFound{"No trucks found", "Няма намерени камиони"};
inline constexpr TextPair noTrucksMatch{"No trucks match this search.",
                                        "Няма камиони, които да съвпадат с това търсене."};
inline constexpr TextPair notSet{"Not set", "Не е зададено"};
// Has a space on both sides and goes between two numbers: 3 and 12 give "3 of 12".
inline constexpr TextPair of{" of ", " от "};
inline constexpr TextPair ok{"OK", "ОК"};
inline constexpr TextPair oldestFirst{"Oldest First", "Най-стари първо"};
inline constexpr TextPair oneDocument{"1 document", "1 документ"};
inline constexpr TextPair open{"Open", "Отвори"};
inline constexpr TextPair opening{"Opening PDF...", "Отваряне на PDF..."};
inline constexpr TextPair openPdf{"Open PDF", "Отвори PDF"};
inline constexpr TextPair openStreetView{"Open Street View", "Отвори изгледа от улицата"};
inline constexpr TextPair operationFailed{"Operation failed", "Операцията е неуспешна"};
inline constexpr TextPair orderImportAdditionalComments{"Additional Comments (Terms and Conditions)",
                                                        "Допълнителни коментари (общи условия)"};
// Opens with the currency of the amount before it and ends ready for the next one. Together the
// fragments build a line such as ": transport 900 EUR + toll 120 EUR + extra stops 50", whose last
// amount still needs its own currency. The Bulgarian speaks of extra unloadings rather than stops.
inline constexpr TextPair orderImportExtra{" EUR + extra stops ", " EUR + допълнителни разтоварвания "};
inline constexpr TextPair orderImportFinal{"Final unloading: ", "Последно разтоварване: "};
inline constexpr TextPair orderImportToll{" EUR + toll ", " EUR + тол "};
inline constexpr TextPair orderImportTransport{": transport ", ": транспорт "};
inline constexpr TextPair other{"Other", "Друго"};
// For a number that has been confirmed while name or address is missing. The fields stay open for
// the user to fill in, and the number must not be marked as wrong.
inline constexpr TextPair partial{
    "VAT number is valid. Some company details are unavailable from VIES. Please enter or review the company name and address manually.",
    "ДДС номерът е валиден. Част от фирмените данни не са налични във VIES. Моля, въведете или проверете ръчно името и адреса на фирмата."};
inline constexpr TextPair passThroughAPlace{"Pass through a place", "Преминаване през място"};
inline constexpr TextPair password{"Password", "Парола"};
inline constexpr TextPair paused{"Paused", "На пауза"};
inline constexpr TextPair paymentTerms{"Payment Terms", "Условия за плащане"};
inline constexpr TextPair phone{"Phone", "Телефон"};
// Both limits are inclusive: 7 and 15 digits pass, 6 and 16 do not. They are written into both
// texts, so a change to the rule has to be made here too.
inline constexpr TextPair phoneDigits{"Phone number must be 7-15 digits", "Телефонният номер трябва да е 7-15 цифри"};
inline constexpr TextPair phoneNumber{"Phone Number", "Телефонен номер"};
inline constexpr TextPair plannedKm{"Planned km", "Планирани км"};
inline constexpr TextPair plannedRoute{"Planned route", "Планиран маршрут"};
inline constexpr TextPair plate{"Plate", "Рег. номер"};
// Shares its Bulgarian text with plate; the choice between them matters for the English width
// alone.
inline constexpr TextPair plateNumber{"Plate Number", "Рег. номер"};
inline constexpr TextPair pleaseEnterAName{"Please enter a name", "Моля въведете име"};
inline constexpr TextPair pleaseEnterAValidEmail{"Please enter a valid email address",
                                                 "Моля въведете валиден имейл адрес"};
inline constexpr TextPair pleaseEnterEmail{"Please enter email", "Моля, въведете имейл"};
// The name is general, but the text is about opening a PDF; for other errors, errorPrefix is the
// neutral choice.
inline constexpr TextPair prefix{"Error opening PDF: ", "Грешка при отваряне на PDF: "};
// Counts like extracting, with the current document first: 1 and 4 give "Preparing document 1/4".
inline constexpr TextPair preparing{"Preparing document %1/%2", "Подготовка на документ %1/%2"};
// %1 stands inside the sentence, so the name is filled in rather than appended: "scan.pdf" gives
// "Preparing scan.pdf for OCR."
inline constexpr TextPair preparingDetail{"Preparing %1 for OCR.", "Подготовка на %1 за OCR."};
inline constexpr TextPair preview{"Preview", "Преглед"};
// "document(s)" lets one English text serve any count, while the Bulgarian uses the form that
// follows numbers above one.
inline constexpr TextPair processing{"Processing %1 document(s)...", "Обработват се %1 документа..."};
inline constexpr TextPair proforma{"Proforma", "Проформа"};
inline constexpr TextPair quantity{"Quantity", "Количество"};
inline constexpr TextPair readingFiles{"Reading files", "Четене на файловете"};
inline constexpr TextPair recipientEmail{"Recipient Email", "Имейл на получател"};
inline constexpr TextPair refresh{"Refresh", "Обнови"};
inline constexpr TextPair reject{"Reject", "Отхвърли"};
inline constexpr TextPair remove{"Remove", "Премахни"};
inline constexpr TextPair removeFromFavorites{"Remove from favorites", "Премахни от любими"};
inline constexpr TextPair reportLanguage{"Report language", "Език на отчета"};
inline constexpr TextPair reports{"Reports", "Отчети"};
inline constexpr TextPair required{"Required", "Задължително"};
inline constexpr TextPair reset{"Reset", "Нулирай"};
// Concerns the toll part of a route result, so the route itself can stay on screen beside it.
inline constexpr TextPair resultTollUnavailable{
    "Toll estimate unavailable. Retry the selected route.",
    "Оценката на тол таксите не е достъпна. Опитайте отново за избрания маршрут."};
inline constexpr TextPair retry{"Retry", "Опитай отново"};
inline constexpr TextPair revenue{"Revenue", "Приход"};
// The plural partner of revenue: English has the same word, but Bulgarian changes from "Приход" to
// "Приходи", for a heading over several sums.
inline constexpr TextPair revenues{"Revenue", "Приходи"};
inline constexpr TextPair route{"Route", "Маршрут"};
inline constexpr TextPair routeRestrictions{"Route Restrictions", "Ограничения по маршрута"};
inline constexpr TextPair routingMode{"Routing mode", "Режим на маршрута"};
inline constexpr TextPair save{"Save", "Запази"};
inline constexpr TextPair saveAnyway{"Save anyway", "Запази въпреки това"};
inline constexpr TextPair saveChanges{"Save Changes", "Запази промените"};
inline constexpr TextPair search{"Search", "Търсене"};
inline constexpr TextPair searchTrucks{"Search trucks...", "Търсене на камиони..."};
inline constexpr TextPair sectionPlateHint{"e.g., AB1234CD", "напр. AB1234CD"};
inline constexpr TextPair selectAll{"Select All", "Избиране на всички"};
// Differs from selectAll in more than capitals: the Bulgarian here is the command "Избери", there
// the noun "Избиране".
inline constexpr TextPair selectAllSentenceCase{"Select all", "Избери всички"};
inline constexpr TextPair selectCountriesToAvoid{"Select countries to avoid", "Изберете държави за избягване"};
// The capitals are part of the text in both languages, so the caller needs no conversion to upper
// case.
inline constexpr TextPair selectDate{"SELECT DATE", "ИЗБЕРЕТЕ ДАТА"};
inline constexpr TextPair selectDateRange{"Select Date Range", "Изберете период"};
inline constexpr TextPair selectDriver{"Select driver", "Изберете шофьор"};
// Follows a count with its own space: 4 gives "4 selected" and "4 избрани".
inline constexpr TextPair selected{" selected", " избрани"};
inline constexpr TextPair selectError{"Error selecting files: ", "Грешка при избиране на файлове: "};
inline constexpr TextPair selectTrailer{"Select trailer", "Изберете ремарке"};
inline constexpr TextPair selectTruck{"Select truck", "Изберете камион"};
inline constexpr TextPair selectTrucks{"Select Trucks", "Избор на камиони"};
inline constexpr TextPair selectWorker{"Select Worker", "Изберете служител"};
inline constexpr TextPair sendingWithPdf{"Downloading PDF and sending email...",
                                         "Изтегляне на PDF и изпращане на имейл..."};
inline constexpr TextPair showPassword{"Show password", "Покажи паролата"};
inline constexpr TextPair signOut{"Sign Out", "Изход"};
inline constexpr TextPair skip{"Skip", "Пропусни"};
inline constexpr TextPair sort{"Sort", "Сортирай"};
inline constexpr TextPair sortBy{"Sort By", "Сортиране по"};
inline constexpr TextPair start{"Start", "Начало"};
inline constexpr TextPair startDate{"Start Date", "Начална дата"};
inline constexpr TextPair status{"Status", "Статус"};
// A noun in Bulgarian, a stop on a route. It cannot label a button that halts something;
// stopAutoLoad uses the verb "Спри" for that.
inline constexpr TextPair stop{"Stop", "Спирка"};
inline constexpr TextPair stopAutoLoad{"Stop auto-loading", "Спри автоматичното зареждане"};
inline constexpr TextPair streetView{"Street View", "Изглед от улицата"};
inline constexpr TextPair successful{"Successful: ", "Успешни: "};
// A complete question that names no item, so nothing is appended to it, unlike deleteQuestion.
inline constexpr TextPair swipeDelete{"Are you sure you want to delete this?",
                                      "Сигурни ли сте, че искате да изтриете това?"};
// Speaks of some sources, so it fits a sync in which others did succeed, as does the title that
// follows.
inline constexpr TextPair syncFallback{"Some tachograph sources could not be refreshed.",
                                       "Някои източници на тахографски данни не можаха да бъдат обновени."};
inline constexpr TextPair tachographSyncPartiallyCompleted{"Tachograph sync partially completed",
                                                           "Синхронизирането на тахографа завърши частично"};
inline constexpr TextPair takePhoto{"Take photo", "Снимай"};
inline constexpr TextPair tariffFor{"Tariff for ", "Тарифа за "};
inline constexpr TextPair templateContent{"Template content", "Съдържание на шаблона"};
inline constexpr TextPair templateName{"Template name", "Име на шаблона"};
inline constexpr TextPair to{"To", "До"};
inline constexpr TextPair today{"Today", "Днес"};
inline constexpr TextPair toPay{"To pay", "За плащане"};
inline constexpr TextPair toReceive{"To receive", "За получаване"};
inline constexpr TextPair total{"Total", "Общо"};
inline constexpr TextPair totalDistance{"Total Distance", "Общо разстояние"};
inline constexpr TextPair totalLitres{"Total litres", "Общо литри"};
// The three forms of the word differ in where the number goes: total stands alone, this one comes
// before it ("Total: 12") and totalSuffix after it ("12 total").
inline constexpr TextPair totalPrefix{"Total: ", "Общо: "};
inline constexpr TextPair totalRevenue{"Total Revenue", "Общи приходи"};
inline constexpr TextPair totalsFailed{"Could not load totals.", "Обобщенията не можаха да бъдат заредени."};
inline constexpr TextPair totalSuffix{" total", " общо"};
inline constexpr TextPair totalTolls{"Total Tolls", "Общо тол такси"};
inline constexpr TextPair totalVat{"Total VAT", "Общо ДДС"};
inline constexpr TextPair trailer{"Trailer", "Ремарке"};
inline constexpr TextPair trailerPlateNumberOptional{"Trailer plate number (optional)",
                                                     "Регистрационен номер на ремаркето (по избор)"};
// Ends in a space for the trailer's plate or name: "AB1234CD" gives "Trailer AB1234CD".
inline constexpr TextPair trailerPrefix{"Trailer ", "Ремарке "};
inline constexpr TextPair trailerType{"Trailer Type", "Тип ремарке"};
inline constexpr TextPair transport{"Transport", "Транспорт"};
inline constexpr TextPair truck{"Truck", "Камион"};
inline constexpr TextPair trucks{"Trucks", "Камиони"};
inline constexpr TextPair tryAgain{"Try Again", "Опитай отново"};
// "заявка" means a search query here, though the same word names a work order in workOrder. On a
// screen of work orders the Bulgarian can be read both ways.
inline constexpr TextPair tryAnother{"Try a different search term", "Опитайте с различна заявка"};
inline constexpr TextPair type{"Type", "Тип"};
inline constexpr TextPair unassigned{"Unassigned", "Неназначени"};
// The name is general, but the text concerns the Share Location feature and calls the problem
// temporary, so it does not suit a lasting refusal.
inline constexpr TextPair unavailable{
    "Share Location is temporarily unavailable. Please try again in a moment.",
    "Споделянето на местоположение временно не е достъпно. Опитайте отново след малко."};
inline constexpr TextPair undo{"Undo", "Отмени"};
inline constexpr TextPair uninvoiced{"Uninvoiced", "Нефактурирано"};
inline constexpr TextPair unknown{"Unknown", "Неизвестно"};
inline constexpr TextPair unknownAddress{"Unknown Address", "Неизвестен адрес"};
// For masculine nouns such as "шофьор" or "камион"; unknown is the neuter form for a value without
// a noun. The English is the same in both.
inline constexpr TextPair unknownMasculine{"Unknown", "Неизвестен"};
inline constexpr TextPair upcomingPayments{"Upcoming Payments", "Предстоящи плащания"};
// Its Bulgarian text is also that of refresh, so a screen that offers both actions shows two equal
// labels in Bulgarian.
inline constexpr TextPair update{"Update", "Обнови"};
inline constexpr TextPair updateAvailable{"Update Available", "Налична актуализация"};
inline constexpr TextPair updatedSuccessfully{"Updated successfully", "Обновено успешно"};
inline constexpr TextPair updateStatus{"Update Status", "Обнови статус"};
inline constexpr TextPair user{"User", "Потребител"};
inline constexpr TextPair variance{"Variance", "Отклонение"};
inline constexpr TextPair vat{"VAT", "ДДС"};
// Shows the shape of a number, the country prefix followed by digits, and is a hint rather than a
// value to submit.
inline constexpr TextPair vatHint{"e.g. BG123456789", "напр. BG123456789"};
inline constexpr TextPair vatNumber{"VAT Number", "ДДС номер"};
inline constexpr TextPair vehicle{"Vehicle", "Превозно средство"};
inline constexpr TextPair vehicles{"Vehicles", "Превозни средства"};
// Follows a count and brings its own space: 7 gives "7 vehicles". The Bulgarian noun is neuter and
// keeps its plural after a number, unlike "документа" in documentsSuffix.
inline constexpr TextPair vehiclesCount{" vehicles", " превозни средства"};
// Takes the version text directly after it; ReleaseInfo keeps that without a leading "v", so
// "2.4.0" gives "Version 2.4.0".
inline constexpr TextPair version{"Version ", "Версия "};
inline constexpr TextPair viewAll{"View All", "Виж всички"};
inline constexpr TextPair viewDetails{"View Details", "Виж детайли"};
inline constexpr TextPair viewSourceDocuments{"View source documents", "Преглед на изходните документи"};
inline constexpr TextPair warnings{"Warnings", "Предупреждения"};
inline constexpr TextPair weightedNetPrice{"Weighted net price", "Среднопретеглена нетна цена"};
inline constexpr TextPair worker{"Worker", "Служител"};
inline constexpr TextPair workersFailed{"Error loading workers: ", "Грешка при зареждане на служителите: "};
inline constexpr TextPair workOrder{"Work Order", "Заявка"};
inline constexpr TextPair workOrderNumber{"Work Order Number", "Номер на заявката"};
inline constexpr TextPair workOrderPdf{"Work Order PDF", "PDF на заявка"};
inline constexpr TextPair workOrderPrefix{"Work order ", "Заявка "};
inline constexpr TextPair workOrders{"Work Orders", "Заявки"};
// Differs from workOrderPrefix in the English capital alone; the Bulgarian is the same. Use this
// one in titles and the other inside sentences.
inline constexpr TextPair workOrderTitleCasePrefix{"Work Order ", "Заявка "};
inline constexpr TextPair year{"Year", "Година"};
// Ends in a space for the zoom level, while zoomIn and zoomOut are complete labels for the two
// actions.
inline constexpr TextPair zoom{"Zoom: ", "Мащаб: "};
inline constexpr TextPair zoomIn{"Zoom in", "Приближаване"};
inline constexpr TextPair zoomOut{"Zoom out", "Отдалечаване"};

} // namespace quorvane::commonTexts
