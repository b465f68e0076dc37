#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#endif
#include "domain/catalogue/AddressRecords.h"
#include "core/runtime/AsyncGuard.h"

#include <QDialog>
#include <QTime>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QAction;
class QComboBox;
class QListWidget;
class QTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvane {

class ProviderContainer;

// Creates an address-book entry, or edits the one it is given: company name, address, optional
// preferred loading time and default comment. Save checks the fields, asks before storing what
// looks like a saved place, stores through the address book's controller and closes unless that
// failed (the page shows the failure).
class AddressEditorDialog : public QDialog {
    Q_OBJECT
public:
    AddressEditorDialog(ProviderContainer& account, std::optional<Address> editing, QWidget* parent = nullptr);

    bool isEditingExistingItem() const { return m_editing.has_value(); }
    // The time control's state.
    std::optional<ActivityTimeType> timeType() const { return m_timeType; }
    void setPreferredTime(std::optional<ActivityTimeType> type, std::optional<QTime> time, std::optional<QTime> slotEnd);
    // The kind chosen in the chooser: "no time" at once; a slot asks its start ("Select start
    // time") and end ("Select end time"); a fixed time or deadline asks one time. Nothing changes
    // until every asked time is chosen; a cancelled picker changes nothing.
    QCoro::Task<void> pickLoadingTime(ActivityTimeType type);
    // The address field's place: the position and place id found for the text.
    void setPlace(std::optional<double> lat, std::optional<double> lng, std::optional<QString> placeId);

    QCoro::Task<void> save();

    // The place search of the address field: at most 6 suggestions for a text of 2 or more
    // characters (an answer overtaken by a newer search is dropped), and the choice of one, whose
    // position is looked up.
    QCoro::Task<void> searchPlaces(QString text);
    QCoro::Task<void> selectSuggestion(int row);
    // Searches that ended (answered, failed or dropped).
    int searchesFinished() const { return m_searchesFinished; }

    // Asked before a possible duplicate is stored; the default shows the warning dialog.
    using DuplicateQuestion = std::function<QCoro::Task<bool>(QWidget* context, Address duplicate, bool editing)>;
    void setDuplicateQuestion(DuplicateQuestion question) { m_askDuplicate = std::move(question); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool validate();
    void hideSuggestions();
    void placeSuggestions();
    QCoro::Task<bool> confirmNotDuplicate();
    void refreshTimeControls();
    // The time type from the chooser, then that type's times from the pickers.
    QCoro::Task<void> chooseLoadingTime();

    ProviderContainer& m_account;
    // Valid while the account lives: the dialog may stay open over a sign-out.
    AsyncGuard::Ticket m_accountAlive;
    std::optional<Address> m_editing;
    QLineEdit* m_company;
    QLabel* m_companyError;
    QLineEdit* m_address;
    QLabel* m_addressError;
    QLabel* m_verified;
    QToolButton* m_timeClear;
    QLabel* m_timeLabel;
    QLineEdit* m_comment;
    QPushButton* m_save;
    std::optional<double> m_lat;
    std::optional<double> m_lng;
    std::optional<QString> m_placeId;
    std::optional<ActivityTimeType> m_timeType;
    std::optional<QTime> m_loadingTime;
    std::optional<QTime> m_slotEndTime;
    DuplicateQuestion m_askDuplicate;
    QTimer* m_searchTimer;
    QListWidget* m_suggestions;
    QList<std::pair<QString, QString>> m_suggestionItems; // description, place id
    int m_searchGeneration = 0;
    int m_searchesFinished = 0;
    QAction* m_verifiedMark = nullptr;
    bool m_saving = false;
};

// "Possible duplicate address": yes to store anyway.
QCoro::Task<bool> showDuplicateAddressWarning(QWidget* context, Address duplicate, bool editing);

// Opens the editor as a modal dialog and returns when it closed.
QCoro::Task<void> openAddressEditor(QWidget* context, ProviderContainer& account, std::optional<Address> address);

} // namespace quorvane
