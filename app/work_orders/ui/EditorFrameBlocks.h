#pragma once

// The blocks the editor's frame and sections are made of: the footer's action strip (labelled
// buttons, icon buttons or one "More" menu, by the room it has), a label above a field, two
// columns that stack below 700 px, and a collapsible card for an optional part of the form.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

// One secondary action of the footer. No onPressed: shown disabled.
struct EditorAction {
    QString objectName;
    QString label;
    char16_t icon = 0;
    std::function<void()> onPressed;
    QString tooltip;
};

enum class EditorActionStripMode { labelled, icons, menu };
// Labelled while every label fits (label + 18 icon + 8 gap + 32 padding each, 8 between),
// icon buttons of 48 px while those fit, else one "More" menu.
EditorActionStripMode editorActionStripMode(int availableWidth, const QList<int>& labelWidths);

class EditorActionStrip : public QWidget {
public:
    explicit EditorActionStrip(QWidget* parent = nullptr);
    void setActions(QList<EditorAction> actions);
    // While a save runs every action is off.
    void setSaving(bool saving);
    EditorActionStripMode mode() const { return m_mode; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    EditorActionStripMode modeFor(int width) const;

    QList<EditorAction> m_actions;
    bool m_saving = false;
    EditorActionStripMode m_mode = EditorActionStripMode::labelled;
    QPointer<QWidget> m_row;
    bool m_built = false;
};

// A label (at most two lines) above an optional help line and the field; the label and help are
// named `objectName` + "-label" / "-description".
QWidget* editorFieldBlock(const QString& label, const QString& help, QWidget* field, QWidget* parent = nullptr,
    const QString& objectName = QStringLiteral("editor-field-block"));

// Left and right in equal halves with a thin divider from 700 px; stacked below.
class EditorSplitLayout : public QWidget {
public:
    EditorSplitLayout(QWidget* left, QWidget* right, int gap, QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    QWidget* m_left;
    QWidget* m_right;
    QWidget* m_divider;
    QBoxLayout* m_layout;
    int m_gap;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

// A card for an optional part of the form: its header (icon, title, "Optional", the description
// or, while closed, the summary) opens and closes the body.
class EditorOptionalCard : public QFrame {
public:
    struct Setup {
        QString title;
        QString description;
        char16_t icon = 0;
        QWidget* content = nullptr;
        QWidget* summary = nullptr;
        bool initiallyExpanded = false;
        // Told each change of the open state, so that a host rebuilding its form can keep it.
        std::function<void(bool expanded)> expandedChanged;
    };
    explicit EditorOptionalCard(Setup setup, QWidget* parent = nullptr);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Opens the card when `on` turns true while it is closed.
    void setAutoExpand(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();
    Setup m_setup;
    bool m_expanded = false;
    bool m_autoExpand = false;
    QWidget* m_header = nullptr;
    QLabel* m_icon = nullptr;
    std::optional<bool> m_styledDark;
    QLabel* m_marker = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_chevron = nullptr;
};

} // namespace quorvane
