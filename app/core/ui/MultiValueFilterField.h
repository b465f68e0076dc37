#pragma once

// A filter that takes several text values: a list row that shows what is chosen and opens the
// multi-value picker, a full-window page with a search over check boxes.

#include <QFrame>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

// The options whose lower-cased text contains the trimmed, lower-cased search (all for an empty
// search), in the given order.
QStringList multiValueMatches(const QStringList& options, const QString& search);

// The one check list of several values: a search field over one check box per matching option
// (multiValueMatches of the options, in their order), the ticks kept for the options the search
// hides. Its parts are named `namePrefix` + "Search" and + "List".
class MultiValueChecklist : public QWidget {
    Q_OBJECT
public:
    MultiValueChecklist(const QString& namePrefix, QStringList options, QSet<QString> chosen, QWidget* parent = nullptr);

    void setOptions(QStringList options);
    void setChosen(QSet<QString> chosen);
    const QSet<QString>& chosen() const { return m_chosen; }
    // The options the search leaves, in order.
    const QStringList& shown() const { return m_shown; }
    void setSearchHint(const QString& hint);
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    // Places `widget` between the search field and the list.
    void addBelowSearch(QWidget* widget);

signals:
    void chosenChanged();
    void shownChanged();

private:
    void fill();

    QStringList m_options;
    QSet<QString> m_chosen;
    QStringList m_shown;
    bool m_filling = false;
    QVBoxLayout* m_layout = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_list = nullptr;
};

// The picker page titled `title`: a search field over one check box per matching option, the
// ticks starting from `chosen`. Apply gives the ticked values; closing it otherwise gives none.
QCoro::Task<std::optional<QSet<QString>>> showMultiValuePicker(QWidget* context, QString title, QStringList options,
                                                               QSet<QString> chosen);

// Leading icon, the label, the chosen values (or "Any value") below it, and a clear button while
// something is chosen (a chevron otherwise). A click opens the picker; its Apply and the clear
// button report the new set through `onChanged`, nothing else does.
class MultiValueFilterField : public QFrame {
    Q_OBJECT
public:
    MultiValueFilterField(const QString& objectName, char16_t icon, QString label, QStringList options,
                        QSet<QString> chosen, std::function<void(QSet<QString>)> onChanged, QWidget* parent = nullptr);

    void setLabel(QString label);
    void setOptions(QStringList options) { m_options = std::move(options); }
    void setChosen(QSet<QString> chosen);
    const QSet<QString>& chosen() const { return m_chosen; }
    // The line under the label before it is cut to the row's width.
    const QString& valuesText() const { return m_line; }
    // Opens the picker and reports an applied set; for the row's click and for tests.
    QCoro::Task<void> pick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void elide();

    QString m_label;
    QStringList m_options;
    QSet<QString> m_chosen;
    QString m_line;
    std::function<void(QSet<QString>)> m_onChanged;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_clear = nullptr;
    QLabel* m_chevron = nullptr;
};

} // namespace quorvane
