/*
 * Holds each text of the documents card and its upload as an English and Bulgarian pair, and turns
 * an expiry day into text. The card passes a pair to AppStrings when it builds a label, so the
 * language is chosen at that moment and not here.
 */
#pragma once

// What the WorkerDocumentsSection files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/AttachFilesDialog.h"
#include "documents/api/DocumentProviders.h"
#include "domain/catalogue/DomainErrors.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/StoredDocumentFiles.h"
#include "people/ui/WorkerDocumentsSection.h"
#include "people/ui/WorkerStatusPieces.h"

namespace quorvane {

namespace workerDocumentsSectionTexts {
// English comes first and Bulgarian second in every pair; swapping them would compile without
// complaint.
inline constexpr TextPair upload{"Upload Document", "Качи документ"};
inline constexpr TextPair noDocumentsHint{"Upload driving license, certificates, and other documents",
    "Качете шофьорска книжка, сертификати и други документи"};
// This text and the next serve both the count chip and the badge on a single document, so a change
// shows in both places.
inline constexpr TextPair expired{"EXPIRED", "ИЗТЕКЪЛ"};
inline constexpr TextPair expiringSoon{"EXPIRING SOON", "ИЗТИЧА СКОРО"};
inline constexpr TextPair valid{"VALID", "ВАЛИДЕН"};
// Ends in a colon and a space because the reason is appended directly; uploadFailed follows the
// same rule.
inline constexpr TextPair deleteFailed{"Error deleting document: ", "Грешка при изтриване на документ: "};
inline constexpr TextPair customHint{"e.g., Insurance Certificate", "напр. Застрахователен сертификат"};
inline constexpr TextPair customRequired{"Please enter a custom document name", "Моля, въведете име на документа"};
inline constexpr TextPair uploading{"Uploading document...", "Качване на документ..."};
inline constexpr TextPair uploaded{"Document uploaded successfully", "Документът е качен успешно"};
inline constexpr TextPair uploadFailed{"Error uploading document: ", "Грешка при качване на документ: "};
inline constexpr TextPair drivingGroup{"Driving License", "Шофьорска книжка"};
inline constexpr TextPair idGroup{"ID Documents", "Лични документи"};
inline constexpr TextPair medicalGroup{"Medical Certificates", "Медицински удостоверения"};
inline constexpr TextPair permitGroup{"Work Permits", "Разрешения за работа"};
// Heads the group of custom documents, and is also the fallback for a type without a heading of
// its own.
inline constexpr TextPair otherGroup{"Other Documents", "Други документи"};
} // namespace workerDocumentsSectionTexts

namespace workerDocumentsSectionParts {

// "1 Dec 2026", "1 дек 2026 г.": the month's name in the reader's language.
inline QString dayText(QDate day, Language language)
{
    // A single d gives no leading zero, so 5 March 2026 reads "5 Mar 2026" in English. The quotes
    // make QLocale copy the Bulgarian year mark literally.
    return componentLocale(language).toString(day, language == Language::bulgarian ? QStringLiteral("d MMM yyyy 'г.'")
                                                                                  : QStringLiteral("d MMM yyyy"));
}

} // namespace workerDocumentsSectionParts

} // namespace quorvane
