#pragma once

// The dialog in which a recurring schedule is added or edited, over RecurringScheduleForm, and
// the picker of its source invoice. A tap outside does not close them; Close and Cancel reject.

#include "domain/catalogue/FinanceRecords.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
class ProviderContainer;
class ProviderSubscription;
class RecurringScheduleForm;
struct TextPair;

class RecurringScheduleFormDialog : public QDialog {
public:
    RecurringScheduleFormDialog(ProviderContainer& account, std::optional<RecurringInvoiceSchedule> schedule,
        QWidget* parent = nullptr);
    ~RecurringScheduleFormDialog() override;

    RecurringScheduleForm& form() { return *m_form; }

    QCoro::Task<void> chooseSourceInvoice();
    QCoro::Task<void> pickDate(bool endDate);
    QCoro::Task<void> preview();
    QCoro::Task<void> save();

protected:
    void reject() override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QCoro::Task<void> loadGmailSender();
    // A text that does not follow the form: set now and again on each change of language.
    void translated(std::function<void(const AppStrings&)> apply);
    QLabel* staticLabel(const TextPair& text, const QString& name, QWidget* parent);
    // The parts of the form, from the top.
    void buildHeader(const TextPair& title, QVBoxLayout* outer);
    void buildSourceFields(QWidget* content, QVBoxLayout* layout);
    void buildScheduleFields(QWidget* content, QVBoxLayout* layout);
    void buildLanguageAndSending(QWidget* content, QVBoxLayout* layout);
    QWidget* buildEmailArea(QWidget* content);
    void buildButtons(QVBoxLayout* outer);

    ProviderContainer& m_account;
    std::unique_ptr<RecurringScheduleForm> m_form;
    bool m_updating = false;
    std::optional<QString> m_gmailSender;
    std::vector<std::function<void(const AppStrings&)>> m_retranslate;
    QToolButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QPushButton* m_source = nullptr;
    QLabel* m_total = nullptr;
    QBoxLayout* m_selectors = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_type = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_end = nullptr;
    QToolButton* m_clearEnd = nullptr;
    QLabel* m_next = nullptr;
    QLabel* m_numbering = nullptr;
    QComboBox* m_language = nullptr;
    QCheckBox* m_autoEmail = nullptr;
    QLabel* m_sender = nullptr;
    QWidget* m_emailArea = nullptr;
    QLineEdit* m_recipient = nullptr;
    QLabel* m_recipientError = nullptr;
    QLineEdit* m_subject = nullptr;
    QLabel* m_subjectError = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QLabel* m_bodyError = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_save = nullptr;
};

// "Choose invoice": a search by number (300 ms after the last key), newest first, at most 30.
class SourceInvoicePicker : public QDialog {
public:
    SourceInvoicePicker(ProviderContainer& account, QWidget* parent = nullptr);
    ~SourceInvoicePicker() override;

    const std::optional<QString>& chosenId() const { return m_chosen; }
    // The typed text becomes the search now (what the timer does).
    void searchNow();

private:
    void rebuild();

    ProviderContainer& m_account;
    QString m_query;
    std::optional<QString> m_chosen;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLineEdit* m_search = nullptr;
    QTimer* m_timer = nullptr;
    QStackedWidget* m_states = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace quorvane
