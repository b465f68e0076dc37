#pragma once

// The form of a Baumit destination: a new destination of one plant, or a dated base and toll
// price of an existing one. A day the destination already has updates that version ("Update
// existing rate"); another day adds one. Accepted after a confirmed save; a conflict makes it
// stale and another account locks it, both until it closes.

#ifndef Q_MOC_RUN
#include "tariffs/logic/BaumitTariffs.h"
#endif

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class BaumitDestinationEditor : public QDialog {
    Q_OBJECT
public:
    BaumitDestinationEditor(ProviderContainer& account, QString screenUser, BaumitTariffCatalogue catalogue, BaumitPlant plant,
        QDate startDate, std::optional<BaumitDestination> destination, QWidget* parent = nullptr);
    ~BaumitDestinationEditor() override;

    void setValidFrom(QDate day);
    // A new destination starts with this name (a place found in the work orders).
    void suggestName(const QString& name);
    QDate validFrom() const { return m_validFrom; }
    // Whether the edited destination has a version that starts on the valid-from day.
    bool versionStartsOnValidFrom() const;
    bool isLocked() const { return m_locked; }
    bool isStale() const { return m_stale; }

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickValidFrom();
    void save();
    void present();

    ProviderContainer& m_account;
    QString m_screenUser;
    BaumitTariffCatalogue m_catalogue;
    BaumitPlant m_plant;
    std::optional<BaumitDestination> m_destination;
    QDate m_validFrom;
    bool m_saving = false;
    bool m_locked = false;
    bool m_stale = false;
    QString m_error;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_title = nullptr;
    QLabel* m_plantLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_dateButton = nullptr;
    QLabel* m_existingNote = nullptr;
    QLabel* m_baseLabel = nullptr;
    QLineEdit* m_base = nullptr;
    QLabel* m_tollLabel = nullptr;
    QLineEdit* m_toll = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_blankNote = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
