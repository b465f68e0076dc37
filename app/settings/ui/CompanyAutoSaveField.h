#pragma once

// A company text (the MOL, the company e-mail) that saves itself once the typing has paused for
// two seconds. Its end shows a progress bar while saving, a pending mark while the text differs
// from the stored value, and otherwise, when there is text, a button that clears it.
//
// The company view rebuilds on every profile change, so it keeps this widget across rebuilds and
// only hands it the newest stored value: what the user typed meanwhile stays, and a save that
// ends after a rebuild still finds its field.

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace quorvane {

struct CompanyAutoSaveTexts {
    TextPair hint;
    TextPair saved;
    // Followed by the failure's text.
    TextPair failed;
};

class CompanyAutoSaveField : public QWidget {
public:
    static constexpr std::chrono::milliseconds kPause{2000};

    // `save` stores the text as typed and fails when it could not.
    using Save = std::function<QCoro::Task<void>(QString)>;

    // `icon` is drawn at the field's start.
    CompanyAutoSaveField(const QString& objectName, char16_t icon, CompanyAutoSaveTexts texts, Clock& clock, Save save,
        QWidget* parent = nullptr);

    // The value of the newest profile and whether the user may change it. The typed text is kept;
    // a field that is not being edited takes the stored value.
    void setStored(const QString& stored, bool editable);

    QLineEdit* field() const { return m_field; }
    bool isSaving() const { return m_saving; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void edited();
    QCoro::Task<void> save();
    void refreshEnd();
    void retranslate();

    CompanyAutoSaveTexts m_texts;
    Clock& m_clock;
    Save m_save;
    QLineEdit* m_field;
    QAction* m_icon;
    char16_t m_glyph;
    QProgressBar* m_busy;
    QLabel* m_pending;
    QToolButton* m_clear;
    QString m_stored;
    bool m_editable = false;
    bool m_dirty = false;
    bool m_saving = false;
    TimerHandle m_pause;
};

} // namespace quorvane
