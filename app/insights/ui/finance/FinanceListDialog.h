#pragma once

#include "core/shell/AppStrings.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

class QVBoxLayout;

namespace quorvane {

// A list dialog of the tab (a separate window): its title, a search field when it has a hint, a
// scrolling list that `fill` builds for the trimmed, lower-cased search text (again on every
// change), then Close. Built again in a new theme or language, the search text kept.
class FinanceListDialog : public QDialog {
public:
    using Texts = std::function<std::pair<QString, QString>(const AppStrings&)>;
    using Fill = std::function<QWidget*(QDialog* dialog, const QString& needle, QWidget* parent)>;

    FinanceListDialog(QWidget* parent, const QString& objectName, Texts texts, Fill fill);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();

    Texts m_texts;
    Fill m_fill;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_content;
    QString m_search;
    bool m_pending = false;
};

} // namespace quorvane
