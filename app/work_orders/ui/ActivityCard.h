#pragma once

// The card of one stop in the editor's stop list: header, company name, address, appointment,
// note and, where the owner gives them, the goods of the stop. It keeps no business state: every
// edit is a signal, which the owner turns into an operation of the route draft.

#ifndef Q_MOC_RUN
#include "work_orders/ui/StopAddressField.h"
#endif

#include <QFrame>

#include <optional>
#include <tuple>

class QLineEdit;
class QPushButton;

namespace quorvane {

class CompanyNameSuggestField;
class StopCardHeader;
class StopNoteRow;
class StopTimeline;

class ActivityCard : public QWidget {
    Q_OBJECT
public:
    struct State {
        ActivityFormRow row;
        int index = 0;
        int count = 1;
        bool hasSavedWorkOrder = false;
        std::optional<QString> customerId;
        // The texts of the two inputs, shown while an input does not have the focus.
        QString addressText;
        QString companyNameText;
    };

    ActivityCard(ProviderContainer& account, QWidget* dragHandle, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }
    int index() const { return m_state.index; }

    QLineEdit* addressInput() const;
    QLineEdit* companyNameInput() const;
    // The goods of the stop, placed by the owner under the note; null removes it.
    void setGoodsPanel(QWidget* panel);
    QWidget* goodsPanel() const { return m_goods; }

Q_SIGNALS:
    void typeChanged(ActivityType type);
    // The user ticked or cleared the stop's completion box.
    void completedChanged(bool completed);
    void appointmentEditRequested();
    void locationPicked(const PickedStopLocation& place);
    void addressTextChanged(const QString& text);
    void commentChanged(const std::optional<QString>& comment);
    void companyNameChanged(const std::optional<QString>& name);
    void addressBookEntryPicked(const Address& entry);
    void customerAddressPicked(const CustomerSavedAddress& address);
    void removeRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void openNoteDialog();
    void applyWidth();
    // The typical loading time of a placed loading stop, made again when its place changes.
    void showLoadingHint(const ActivityFormRow& row);

    ProviderContainer& m_account;
    State m_state;
    bool m_hasState = false;
    StopTimeline* m_timeline = nullptr;
    QFrame* m_card = nullptr;
    StopCardHeader* m_header = nullptr;
    CompanyNameSuggestField* m_company = nullptr;
    QWidget* m_companyBlock = nullptr;
    StopAddressField* m_address = nullptr;
    QWidget* m_appointmentBlock = nullptr;
    QPushButton* m_appointment = nullptr;
    QWidget* m_loadingHintSlot = nullptr;
    QWidget* m_loadingHint = nullptr;
    std::optional<std::tuple<QString, double, double>> m_loadingHintPlace;
    StopNoteRow* m_note = nullptr;
    QWidget* m_goods = nullptr;
};

} // namespace quorvane
