/*
 * Declares the day view's texts as English and Bulgarian pairs and, below them, the functions that
 * turn activity types into icons and labels and build small styled widgets. The texts are inline
 * constexpr, so the source files that include them share one definition. Texts with %1 or %2 are
 * patterns, and both languages carry the same placeholders.
 */
#pragma once

// What the day view's files share: their texts, the icon glyphs, and the small builders of icons
// and texts.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TachographRecords.h"
#endif
#include "core/runtime/TextPair.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// Forward declarations are enough because the functions below handle these types only through
// pointers.
class QLabel;
class QWidget;

namespace quorvane {

namespace tachoDayTexts {
inline constexpr TextPair noActivityData{"No activity data for this day", "Няма данни за активност за този ден"};
inline constexpr TextPair noActivityRecords{"No activity records for this day", "Няма записи за активност за този ден"};
inline constexpr TextPair activity{"ACTIVITY", "АКТИВНОСТ"};
inline constexpr TextPair available{"Available", "На разположение"};
inline constexpr TextPair limit{"Limit", "Лимит"};
// The 10 hours are written into the text in both languages, so a changed limit has to be edited in
// each string.
inline constexpr TextPair limitTip{"Exceeds the 10h absolute daily driving limit", "Над абсолютния лимит от 10 ч. дневно шофиране"};
inline constexpr TextPair dailySummary{"Daily Summary", "Дневно обобщение"};
inline constexpr TextPair periodSummary{"Period / Weekly Summary", "Обобщение за период"};
inline constexpr TextPair availableDates{"AVAILABLE DATES", "НАЛИЧНИ ДАТИ"};
inline constexpr TextPair previousDay{"Previous day", "Предишен ден"};
inline constexpr TextPair nextDay{"Next day", "Следващ ден"};
inline constexpr TextPair vehicleUnitHeading{"VEHICLE UNIT", "ПРЕВОЗНО СРЕДСТВО"};
inline constexpr TextPair driverHeading{"DRIVER INFORMATION", "ИНФОРМАЦИЯ ЗА ШОФЬОРА"};
inline constexpr TextPair vehicleUnit{"Vehicle unit", "Vehicle unit"};
inline constexpr TextPair noDailyRecords{"No daily records found", "Няма намерени дневни записи"};
inline constexpr TextPair noDailyRecordsText{"This import was loaded, but it does not contain daily tachograph records for the selected range.",
    "Този импорт е зареден, но не съдържа дневни записи от тахографа за избрания диапазон."};
inline constexpr TextPair backToImports{"Back to imports", "Назад към импортите"};
inline constexpr TextPair manualEntry{"Manual entry", "Ръчно въвеждане"};
inline constexpr TextPair manualEntryTip{"Entered by hand while the card was not inserted",
    "Въведено ръчно, докато картата не е била поставена"};
inline constexpr TextPair noCard{"No card", "Без карта"};
inline constexpr TextPair noCardTip{"Recorded by the vehicle unit with no card in the slot",
    "Записано от бордовото устройство без карта в слота"};
inline constexpr TextPair dayVehicles{"Vehicles: %1", "Превозни средства: %1"};
// The damaged parts named below fit the %1 slot, so they begin in lower case and have no full
// stop. With "the vehicles used" the English text opens "This download is damaged in the vehicles
// used."; %2 takes the days kept.
inline constexpr TextPair damagedNotice{"This download is damaged in %1. Only the days read whole were kept: %2.",
    "Файлът е повреден в %1. Запазени са само изцяло прочетените дни: %2."};
inline constexpr TextPair damagedNoDays{"none", "няма"};
inline constexpr TextPair damagedBlockChain{"the file's structure", "структурата на файла"};
inline constexpr TextPair damagedIdentification{"the card identification", "идентификацията на картата"};
inline constexpr TextPair damagedDriverActivity{"the driver activity data", "данните за дейността на водача"};
inline constexpr TextPair damagedVehiclesUsed{"the vehicles used", "използваните превозни средства"};
inline constexpr TextPair damagedVuTransfer{"the vehicle unit's data", "данните от бордовото устройство"};
} // namespace tachoDayTexts

namespace tachoDayParts {

char16_t activityGlyph(TachoActivityType type);
TextPair activityLabel(TachoActivityType type);
QLabel* iconLabel(char16_t icon, const QColor& color, int pixels, QWidget* parent);
// A square tile holding an icon on a tint of its colour.
QLabel* iconTile(char16_t icon, const QColor& color, const QColor& fill, int side, int pixels, int radius, QWidget* parent);
// Without a colour no style sheet is set and the label keeps its inherited colour; a scale of
// exactly 1.0 skips the resizing. The weight is applied in every case, so the default sets normal
// weight whatever the label's font had.
QLabel* styledText(const QString& text, const QString& objectName, QWidget* parent, int weight = QFont::Normal,
                   std::optional<QColor> color = std::nullopt, double scale = 1.0);
// Only the size comes from `base`. The family is the system's fixed font and the weight is the
// argument, so a bold base does not make the result bold.
QFont monospaceFont(const QFont& base, int weight = QFont::Normal);

} // namespace tachoDayParts

} // namespace quorvane
