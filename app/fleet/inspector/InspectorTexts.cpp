/*
 * Finds the inspector's wording for an English text in the interface language. Both inspectorText
 * functions read one table that maps the English text to the Bulgarian one, and the shorter
 * function calls the longer with the English text as its own fallback. The table goes before the
 * wording a caller passes along, so a text has the same translation wherever the inspector shows
 * it. The English text is thus both the key and what is shown in English.
 */
#include "fleet/inspector/InspectorTexts.h"

#include <QHash>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// Built at the first call and kept until the program ends, so references and iterators into it
// stay valid between calls. Nothing changes it afterwards, and C++ guarantees that the static is
// initialised once even if two threads come first together.
const QHash<QString, QString>& bulgarianTexts()
{
    // A key must equal the caller's text character by character, including "·", "°" and the
    // one-character "…" in "Saving…". If the English wording is changed at the caller alone, the
    // lookup misses and the Bulgarian is lost or comes from the caller's pair. A key has room for
    // one meaning: "Open" is worded here as a report's status, so a button of that name would need
    // another key. If a key is listed twice, the later pair replaces the earlier.
    static const QHash<QString, QString> table{
        {u"Tyres & wheels"_s, u"Гуми и колела"_s},
        {u"Brakes & air"_s, u"Спирачки и въздух"_s},
        {u"Engine & cooling"_s, u"Двигател и охлаждане"_s},
        {u"Driveline"_s, u"Задвижване"_s},
        {u"Suspension & steering"_s, u"Окачване и управление"_s},
        {u"Electrical & lights"_s, u"Електрическа система и светлини"_s},
        {u"Body & coupling"_s, u"Каросерия и прикачване"_s},
        {u"Fuel & exhaust"_s, u"Гориво и изпускателна система"_s},
        {u"Common services"_s, u"Основни обслужвания"_s},
        {u"Company catalog"_s, u"Фирмен каталог"_s},
        {u"360° vehicle inspector"_s, u"360° преглед на превозното средство"_s},
        {u"Zoom out"_s, u"Намаляване"_s},
        {u"Zoom in"_s, u"Увеличаване"_s},
        {u"Reset view"_s, u"Начален изглед"_s},
        {u"Cutaway"_s, u"Разрез"_s},
        {u"Pan"_s, u"Преместване"_s},
        {u"3D vehicle. Drag to rotate, pinch or scroll to zoom. Use the parts list to select components."_s, u"3D превозно средство. Плъзнете за завъртане, приближете с два пръста или колелото. Изберете компонент от списъка."_s},
        {u"Front"_s, u"Отпред"_s},
        {u"Left"_s, u"Отляво"_s},
        {u"Rear"_s, u"Отзад"_s},
        {u"Right"_s, u"Отдясно"_s},
        {u"Top"_s, u"Отгоре"_s},
        {u"Underside"_s, u"Отдолу"_s},
        {u"Drag to orbit · Scroll / pinch to zoom · Pan to move. Generic vehicle; locations and axle layout may differ."_s, u"Плъзнете за завъртане · Колело / два пръста за мащаб · Преместване. Общ модел; разположението и осите може да се различават."_s},
        {u"Could not update the report. Try again."_s, u"Сигналът не е обновен. Опитайте отново."_s},
        {u"Company catalog / reports could not be loaded."_s, u"Фирменият каталог / сигналите не са заредени."_s},
        {u"Retry"_s, u"Повторен опит"_s},
        {u"Record service"_s, u"Запис на обслужване"_s},
        {u"Driver defect reports"_s, u"Сигнали за неизправности"_s},
        {u"Refresh"_s, u"Обновяване"_s},
        {u"Latest 50 reports. These are reported issues, not a live vehicle diagnosis."_s, u"Последни 50 сигнала. Това са подадени сигнали, а не диагностика в реално време."_s},
        {u"No defect reports for this vehicle."_s, u"Няма сигнали за това превозно средство."_s},
        {u"Update status"_s, u"Промяна на статуса"_s},
        {u"In progress"_s, u"В процес"_s},
        {u"Resolved"_s, u"Отстранен"_s},
        {u"Open"_s, u"Нов"_s},
        {u"Major"_s, u"Сериозен"_s},
        {u"Unsafe to drive"_s, u"Опасно за движение"_s},
        {u"Minor"_s, u"Незначителен"_s},
        {u"Add part or service"_s, u"Добавяне на част или обслужване"_s},
        {u"Saved in your company catalog and available to the fleet team and drivers."_s, u"Запазва се във фирмения каталог и е достъпно за екипа и шофьорите."_s},
        {u"Name"_s, u"Име"_s},
        {u"Enter a name"_s, u"Въведете име"_s},
        {u"Service / inspection"_s, u"Обслужване / проверка"_s},
        {u"Vehicle type"_s, u"Тип превозно средство"_s},
        {u"Truck & trailer"_s, u"Камион и ремарке"_s},
        {u"Truck"_s, u"Камион"_s},
        {u"Trailer"_s, u"Ремарке"_s},
        {u"Optional model assembly"_s, u"Възел на модела (незадължително)"_s},
        {u"Not shown on model"_s, u"Не е показано на модела"_s},
        {u"Could not save. Check your connection and try again."_s, u"Записът е неуспешен. Проверете връзката и опитайте отново."_s},
        {u"Cancel"_s, u"Отказ"_s},
        {u"Saving…"_s, u"Записване…"_s},
        {u"Add to catalog"_s, u"Добавяне в каталога"_s},
        {u"Parts & services"_s, u"Части и обслужвания"_s},
        {u"Find a part or service"_s, u"Търсене на част или обслужване"_s},
        {u"System"_s, u"Система"_s},
        {u"All systems"_s, u"Всички системи"_s},
        {u"No matching items. Add a custom entry."_s, u"Няма съвпадения. Добавете нов запис."_s},
        {u"Custom · linked assembly"_s, u"Добавено · свързан възел"_s},
        {u"Add part / service"_s, u"Добавяне на част / обслужване"_s},
        {u"Select a component"_s, u"Изберете компонент"_s},
        {u"Choose from the catalog or tap the vehicle."_s, u"Изберете от каталога или натиснете върху модела."_s},
        {u"This item has no model geometry. You can still use it in a report or service record."_s, u"Този запис няма геометрия на модела. Може да се използва в сигнал или обслужване."_s},
        {u"Highlighted in amber. Selection does not record a service or indicate vehicle condition."_s, u"Маркирано в кехлибарено. Изборът не записва обслужване и не показва техническо състояние."_s},
        {u"Clear selection"_s, u"Изчистване на избора"_s},
        {u"Full screen"_s, u"Цял екран"_s},
        {u"Vehicle inspector"_s, u"Преглед на превозното средство"_s},
        {u"Front axle · left"_s, u"Предна ос · ляво"_s},
        {u"Front axle · right"_s, u"Предна ос · дясно"_s},
        {u"Middle axle · left"_s, u"Средна ос · ляво"_s},
        {u"Middle axle · right"_s, u"Средна ос · дясно"_s},
        {u"Rear axle · left"_s, u"Задна ос · ляво"_s},
        {u"Rear axle · right"_s, u"Задна ос · дясно"_s},
    };
    return table;
}

} // namespace

QString inspectorText(Language language, const QString& english, const QString& bulgarian)
{
    // constFind gives an iterator without adding the missing key, which a lookup by operator[] on
    // a changeable hash would do. The end it is compared with comes from the same table, as
    // bulgarianTexts returns the one static object each time.
    const auto found = bulgarianTexts().constFind(english);
    // A hit ignores the `bulgarian` argument: "Driveline" passed with another translation still
    // comes out as "Задвижване". In a language other than Bulgarian the key itself is returned, so
    // the English is the same on a hit and on a miss.
    if (found != bulgarianTexts().constEnd())
        return language == Language::bulgarian ? *found : english;
    // Reached by texts that are not keys, such as a part's name that comes with its own
    // translation. A pair with an empty Bulgarian text shows up empty in Bulgarian; there is no
    // step back to English.
    return language == Language::bulgarian ? bulgarian : english;
}

QString inspectorText(Language language, const QString& english)
{
    // With English in both places, a text missing from the table is shown in English in every
    // language instead of as an empty label.
    return inspectorText(language, english, english);
}

} // namespace quorvane
