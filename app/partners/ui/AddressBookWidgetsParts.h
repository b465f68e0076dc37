/*
 * Holds the bilingual texts of the address book widgets and two label builders. Code picks a text
 * by passing its pair to AppStrings, which returns the wording for the current language. The muted
 * label is the plain one with a different text colour, so both are set up the same way. Everything
 * is inline, so several source files can include the header without duplicate definitions.
 */
#pragma once

// What the AddressBookWidgets files share: their texts and small helpers.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/addresses/AddressBookRules.h"
#include "partners/api/AddressProviders.h"
#include "partners/ui/AddressBookWidgets.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/GpsLoadingVisitBadge.h"

#include <QLabel>
#include <QProgressBar>

namespace quorvane {

namespace addressBookWidgetsTexts {
// In each pair English comes first and Bulgarian second; both are plain strings, so the compiler
// would not notice a swap.
inline constexpr TextPair searchHint{"Search addresses (company name, address)", "Търсене на адреси (име на фирма, адрес)"};
inline constexpr TextPair compactSearchHint{"Search addresses...", "Търсене на адреси..."};
inline constexpr TextPair selectAddress{"Select an address", "Изберете адрес"};
inline constexpr TextPair chooseAddress{"Choose an address from the list to view details",
                                        "Изберете адрес от списъка, за да видите детайли"};
inline constexpr TextPair addNew{"Add New Address", "Добави нов адрес"};
inline constexpr TextPair locationDetails{"Location Details", "Детайли за локацията"};
inline constexpr TextPair coordinates{"Coordinates", "Координати"};
inline constexpr TextPair placeId{"Place ID", "ID на местоположение"};
inline constexpr TextPair preferences{"Preferences", "Предпочитания"};
inline constexpr TextPair lastComment{"Last Used Comment", "Последен използван коментар"};
inline constexpr TextPair noComment{"No comment", "Няма коментар"};
inline constexpr TextPair usageCount{"Usage Count", "Брой използвания"};
// The trailing space belongs to the text in both languages.
inline constexpr TextPair preferredPrefix{"Preferred: ", "Предпочитано: "};
inline constexpr TextPair customersTitle{"Customers Who Used This Address", "Клиенти, използвали този адрес"};
inline constexpr TextPair customersEmpty{"No customers have used this address yet",
                                         "Все още няма клиенти, използвали този адрес"};
inline constexpr TextPair unknownCustomer{"Unknown Customer", "Непознат клиент"};
inline constexpr TextPair deleteTitle{"Delete Address", "Изтрий адрес"};
// Both wordings stop short of the object and the question mark, so this is not a complete sentence
// on its own.
inline constexpr TextPair deleteQuestion{"Are you sure you want to delete", "Сигурни ли сте, че искате да изтриете"};
} // namespace addressBookWidgetsTexts

namespace addressBookWidgetsParts {

// A null name leaves the object name unset. Names are read as Latin-1, so keep them to plain ASCII
// literals.
inline QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

inline QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, nullptr, parent);
    // Changing a copy of the label's own palette keeps its other colour roles. The colour is read
    // from the parent's theme once, when the label is built.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

} // namespace addressBookWidgetsParts

} // namespace quorvane
