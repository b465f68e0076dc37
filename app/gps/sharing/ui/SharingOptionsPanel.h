#pragma once

// The one piece of screen through which what a tracking link shares is chosen, when a link is
// created and when its settings are changed. Its customer-view face chooses among the three
// presets; its audience face holds the documents of the work order and the arrival and document
// alerts. It holds no state: its owner gives every value and hears every change, and builds the
// panel again with the new values. The audience name field belongs to the owner.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "gps/sharing/SharedTrackingLinkSettings.h"
#endif

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvane {

struct SharingOptionsInputs {
    SharedTrackingPreset preset = SharedTrackingPreset::location;
    QList<SharedTrackingDocumentChoice> documentChoices;
    QList<QString> selectedDocumentIds;
    bool documentsLoading = false;
    std::optional<QString> documentsError;
    bool shareDocuments = false;
    bool hasWorkOrder = false;
    bool workOrderPresetsEnabled = false;
    bool arrivalAlertsAvailable = false;
    bool emailAlertsAvailable = false;
    bool teamArrivalAlerts = false;
    bool customerArrivalAlerts = false;
    bool customerArrivalEmail = false;
    bool notifyOnDocumentUpload = false;
};

inline constexpr TextPair kSharingAudienceName{"Audience name", "Име на аудиторията"};
inline constexpr TextPair kSharingAudienceHint{"For example, Customer · Acme", "Например, Клиент · Acme"};
inline constexpr TextPair kSharingLocation{"Location", "Местоположение"};
inline constexpr TextPair kSharingLocationEta{"Location + ETA", "Местоположение + ETA"};
inline constexpr TextPair kSharingDeliveryDetails{"Delivery details", "Подробности за доставката"};
inline constexpr TextPair kSharingDocumentsLoadError{"Documents could not be loaded. Retry, or turn document sharing off to save without files.",
    "Документите не можаха да се заредят. Опитайте отново или изключете споделянето им, за да запазите без файлове."};
inline constexpr TextPair kSharingAnyone{"Anyone with this link can view these items. The audience name helps you manage the link; it is not a sign-in restriction.",
    "Всеки с тази връзка вижда избраните данни. Името на аудиторията помага за управление на връзката, но не ограничава достъпа с вход."};
inline constexpr TextPair kSharingSaveError{"Audience changes could not be saved. Your previous choices still apply.",
    "Промените не могат да се запазят. Предишните настройки остават в сила."};

// The sharing dialogs' content column: `width` wide in a scroll area without a frame, added to
// `outer`. Returns the column's widget.
QWidget* sharingScrollColumn(QWidget* dialog, QVBoxLayout* outer, const QString& name, int width);
// A wrapped line of plain text, in `color` when given; `scale` enlarges a bold one.
QLabel* sharingTextLine(const QString& text, const QString& name, QWidget* parent, std::optional<QColor> color = std::nullopt);
QLabel* sharingHeading(const QString& text, const QString& name, QWidget* parent, qreal scale = 1.0);

// The preset's title ("Location", "Location + ETA", "Delivery details").
TextPair sharingPresetTitle(SharedTrackingPreset preset);

class SharingOptionsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Face { customerView, audience };

    SharingOptionsPanel(Face face, const SharingOptionsInputs& inputs, QWidget* parent = nullptr);

signals:
    void presetChosen(quorvane::SharedTrackingPreset preset);
    void shareDocumentsToggled(bool on);
    void selectionChanged(QList<QString> ids);
    void retryDocuments();
    void teamArrivalAlertsToggled(bool on);
    void customerArrivalAlertsToggled(bool on);
    void customerArrivalEmailToggled(bool on);
    void notifyOnDocumentUploadToggled(bool on);

private:
    void buildCustomerView(const SharingOptionsInputs& inputs);
    void buildAudience(const SharingOptionsInputs& inputs);
    void toggle(QVBoxLayout* column, const char* name, const QString& text, bool value, bool enabled, void (SharingOptionsPanel::*changed)(bool));
};

} // namespace quorvane
