#pragma once

// The personal section: the user's avatar, full name and phone number (saved together, with the
// unsaved-changes state told to the settings screen), the e-mail connection and the signature and
// stamp pictures.

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

class PersonalSectionView : public QWidget {
public:
    PersonalSectionView(ProviderContainer& account, std::function<void(bool)> onUnsavedChangesChanged,
        QWidget* parent = nullptr);

    bool hasUnsavedChanges() const { return m_unsaved; }
    QCoro::Task<void> save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePictures();
    void onState();
    void onEdited();

    ProviderContainer& m_account;
    std::function<void(bool)> m_onUnsaved;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLabel* m_nameError;
    QLabel* m_phoneError;
    QLabel* m_status;
    QWidget* m_form;
    QPushButton* m_save;
    QPushButton* m_retry;
    QFrame* m_picturesCard;
    QGridLayout* m_pictureGrid;
    QWidget* m_signatureColumn;
    QWidget* m_stampColumn;
    bool m_sideBySide = true;
    QString m_initialName;
    QString m_initialPhone;
    std::optional<qint64> m_lastFilled;
    bool m_unsaved = false;
    bool m_saving = false;
};

} // namespace quorvane
