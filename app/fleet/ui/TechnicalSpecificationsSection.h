#pragma once

#include <QFrame>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;

namespace quorvane {

class ExpansionTile;
class VehicleTypeChooser;
class NoticeBox;

// The routing-relevant technical data of a vehicle form in one expandable card, collapsed at
// first: the type chooser of trucks or trailers, the truck type's description, the dimension and
// weight fields (shown for a hand-entered profile only), the emission class (trucks) and the axle
// count. It holds the fields; the form reads and fills them, and applies a chosen profile's preset.
class TechnicalSpecificationsSection : public QFrame {
    Q_OBJECT
public:
    explicit TechnicalSpecificationsSection(QWidget* parent = nullptr);

    // The selected profile of a truck or a trailer; "custom" shows the number fields.
    void setProfile(const QString& profile, bool trailer);
    const QString& profile() const { return m_profile; }
    bool isTrailer() const { return m_trailer; }
    // Height, length, width, height above front axle (cm), then maximum axle load, empty, total
    // permitted and technically permitted weight (kg).
    const QList<QLineEdit*>& numberFields() const { return m_numbers; }
    QComboBox* emissionField() const { return m_emission; }
    QComboBox* axlesField() const { return m_axles; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The header's line while collapsed ("Using: " and the profile's name), empty while expanded.
    QString subtitle() const;

signals:
    // A chooser card was tapped (also the selected one).
    void profileChosen(const QString& profile);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_profile;
    bool m_trailer = false;
    ExpansionTile* m_tile = nullptr;
    QLabel* m_typeLabel = nullptr;
    // The truck or trailer type chooser, by the kind.
    VehicleTypeChooser* m_chooser = nullptr;
    QFrame* m_description = nullptr;
    QLabel* m_descriptionPicture = nullptr;
    QLabel* m_descriptionTitle = nullptr;
    QLabel* m_descriptionText = nullptr;
    QWidget* m_presetNote = nullptr;
    QLabel* m_presetNoteText = nullptr;
    QFrame* m_dimensions = nullptr;
    QFrame* m_weights = nullptr;
    QList<QLineEdit*> m_numbers;
    QList<QLabel*> m_numberLabels;
    QLabel* m_dimensionsTitle = nullptr;
    QLabel* m_weightsTitle = nullptr;
    QLabel* m_otherTitle = nullptr;
    QLabel* m_emissionLabel = nullptr;
    QLabel* m_axlesLabel = nullptr;
    QComboBox* m_emission = nullptr;
    QComboBox* m_axles = nullptr;
};

} // namespace quorvane
