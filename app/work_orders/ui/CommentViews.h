#pragma once

// The work order's additional comments in the editor, and the dialogs of the company's comment
// templates: the manager (search, load, create, edit, favourite, default, delete), the template
// editor and saving the comment as a template. The comment lives in the editor's form; templates
// are written through CommentTemplateController, whose failures keep the dialogs open with a message.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/comments/CommentTemplateForm.h"
#endif

#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class RichTextField;
class SafeHtmlView;

class WorkOrderCommentsSection : public QWidget {
public:
    explicit WorkOrderCommentsSection(ProviderContainer& account, QWidget* parent = nullptr);
    ~WorkOrderCommentsSection() override;

    // Puts a template's content into the comment, asking first before it replaces another text.
    QCoro::Task<void> applyTemplateContent(QString content);
    QCoro::Task<void> editComments();
    void openTemplates();
    void saveAsTemplate();
    void clear();
    // A new work order with no comment takes the default template's content; once per section.
    QCoro::Task<void> applyDefaultComment();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    std::optional<QString> comment() const;

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    SafeHtmlView* m_preview = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_templates = nullptr;
    QPushButton* m_clear = nullptr;
    bool m_defaultHookRan = false;
    int m_previewWidth = -1; // the width the preview's text was last cut for
};

// The comment in the rich-text editor; result() after "Save comments".
class WorkOrderCommentsDialog : public QDialog {
public:
    WorkOrderCommentsDialog(ProviderContainer& account, const std::optional<QString>& initial, QWidget* parent);
    const std::optional<QString>& result() const { return m_result; }
    const QString& currentText() const { return m_text; }

private:
    std::optional<QString> m_result;
    QString m_text;
    RichTextField* m_field = nullptr;
};

class CommentTemplatesDialog : public QDialog {
public:
    CommentTemplatesDialog(ProviderContainer& account, std::function<void(const QString& content)> onSelected,
        QWidget* parent);
    ~CommentTemplatesDialog() override;

    void setQuery(const QString& text);

private:
    void refresh();
    void use(const CommentTemplate& t);
    void edit(const std::optional<CommentTemplate>& t);
    void toggle(const CommentTemplate& t, bool isDefault);
    void remove(const CommentTemplate& t);
    void showFailure(const TextPair& text);

    ProviderContainer& m_account;
    std::function<void(const QString&)> m_onSelected;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QString m_query;
    QLineEdit* m_search = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

// One template in the manager: its Use button, favourite star and menu ask the dialog.
class CommentTemplateTile : public QFrame {
    Q_OBJECT
public:
    explicit CommentTemplateTile(const CommentTemplate& t, QWidget* parent = nullptr);

signals:
    void useRequested();
    void editRequested();
    void toggleFavoriteRequested();
    void toggleDefaultRequested();
    void removeRequested();
};

// The editor of one template (none: a new one), or the save of a given comment as a new template
// (`fixedContent`: the content is shown, not edited, and stored unchanged).
class CommentTemplateEditorDialog : public QDialog {
public:
    CommentTemplateEditorDialog(ProviderContainer& account, std::optional<CommentTemplate> editing,
        std::optional<QString> fixedContent, QWidget* parent);

    QCoro::Task<void> save();
    const CommentTemplateSaveForm& form() const { return m_form; }

private:
    void showErrors();

    ProviderContainer& m_account;
    std::optional<CommentTemplate> m_editing;
    std::optional<QString> m_fixedContent;
    CommentTemplateSaveForm m_form;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_default = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_contentError = nullptr;
    QLabel* m_failure = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
