#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace quorvane {

class ProviderContainer;
class SuggestionOverlay;
class TextController;

// The MOL field of an invoice's client block: a text bound to the editor's controller that offers
// the MOLs used before for the client's customer, most recent first.
class MolPickerField : public QWidget {
    Q_OBJECT
public:
    MolPickerField(ProviderContainer& account, TextController* controller, std::optional<QString> customerId,
        QWidget* parent = nullptr);
    ~MolPickerField() override;

    void setCustomerId(std::optional<QString> customerId);
    void setController(TextController* controller);
    QLineEdit* input() const { return m_input; }
    const QStringList& suggestions() const { return m_suggestions; }
    bool isLoading() const { return m_loading; }
    // The suggestions for the current text: all while it is empty, else those containing it.
    QStringList offered() const;
    bool isSuggestionListShown() const;
    void choose(const QString& mol);

    // Reloads the suggestions for the current customer; an answer for an earlier customer or
    // after the field is gone is dropped.
    QCoro::Task<void> loadMols();

signals:
    void changed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setLoading(bool loading);
    void showSuggestions();
    void hideSuggestions();

    ProviderContainer& m_account;
    QPointer<TextController> m_controller;
    std::optional<QString> m_customerId;
    QLabel* m_caption;
    QLineEdit* m_input;
    QProgressBar* m_busy;
    SuggestionOverlay* m_overlay = nullptr;
    QStringList m_suggestions;
    bool m_loading = false;
    int m_generation = 0;
};

} // namespace quorvane
