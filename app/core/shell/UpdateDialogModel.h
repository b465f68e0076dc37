#pragma once

#include "core/shell/AppStrings.h"
#include "core/shell/AppUpdateTypes.h"

#include <QString>

#include <optional>

namespace quorvane {

// The texts of the update banner and the update dialog.
namespace updateTexts {
inline constexpr TextPair versionSuffix{" is now available.", " е вече налична."};
inline constexpr TextPair reviewUpdate{"Review update", "Преглед на обновяването"};
inline constexpr TextPair later{"Later", "По-късно"};
inline constexpr TextPair titleRequired{"Update required", "Необходима е актуализация"};
inline constexpr TextPair whatsNew{"What's New", "Какво ново"};
inline constexpr TextPair downloadingPrefix{"Downloading update: ", "Изтегляне на обновяването: "};
inline constexpr TextPair installerOpened{
    "Setup has opened. After saving and closing this app, finish setup and choose Launch Quorvane to reopen it.",
    "Инсталаторът е отворен. Запазете работата си, затворете приложението и завършете инсталацията. Изберете Launch "
    "Quorvane, за да го отворите отново."};
inline constexpr TextPair downloadedAndVerified{"The update is downloaded and verified.",
                                                "Обновяването е изтеглено и проверено."};
inline constexpr TextPair adviceRequired{"After setup opens, close this app to continue installing.",
                                         "След като инсталаторът се отвори, затворете приложението, за да продължите."};
inline constexpr TextPair adviceOptional{
    "Save your work, then close Quorvane after setup opens. Setup waits for the app to close. Your saved data is kept.",
    "Запазете работата си и затворете Quorvane, след като се отвори инсталаторът. Той ще изчака затварянето на "
    "приложението. Запазените ви данни се съхраняват."};
inline constexpr TextPair failureIntegrity{"The downloaded update could not be verified. Download it again.",
                                           "Изтегленото обновяване не премина проверката. Изтеглете го отново."};
inline constexpr TextPair failureInstall{
    "Setup could not be opened. Try again; your current app has not been closed.",
    "Инсталаторът не можа да бъде отворен. Опитайте отново. Текущото приложение не е затворено."};
inline constexpr TextPair failureDownload{
    "The update could not be downloaded. Check your connection and try again.",
    "Обновяването не можа да бъде изтеглено. Проверете връзката си и опитайте отново."};
inline constexpr TextPair reopenSetup{"Reopen setup", "Отваряне на инсталатора отново"};
inline constexpr TextPair installUpdate{"Install update", "Инсталиране"};
} // namespace updateTexts

// "Version 2.0.0 is now available." in the language of `strings`.
QString updateAvailableText(const AppStrings& strings, const QString& version);

// What the update dialog shows for one state, in one language: the dialog widget only lays it
// out. Elements that are not shown are empty or false.
struct UpdateDialogContent {
    QString title;
    QString firstLine;
    QString notesHeading; // with the notes, when there are any
    QString notes;
    bool showProgress = false;
    std::optional<double> progressFraction; // none: indeterminate
    QString progressText;
    QString statusLine;
    QString adviceLine;
    QString failureLine; // drawn in the error colour

    bool showCancel = false;
    bool showClose = false;
    bool closeEnabled = false;
    bool showReopen = false;
    bool showInstall = false;
    bool showDownload = false;
    bool showBusy = false;
    // Whether escape or the system back action may close the dialog.
    bool dismissible = true;

    static UpdateDialogContent build(const AppUpdateState& state, bool required, const AppStrings& strings);
};

} // namespace quorvane
