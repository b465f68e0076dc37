#pragma once

// The dialog that describes one goods line of the work order being edited. It builds one record,
// hands it to the save callback and closes; the editor's goods list is its caller's business.

#include "work_orders/goods/GoodsLines.h"

#include <QDialog>
#include <QMap>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace quorvane {

class GoodsDialog : public QDialog {
public:
    GoodsDialog(std::optional<Goods> line, std::function<void(const Goods&)> onSave, QWidget* parent = nullptr);

    const GoodsDialogFields& fields() const { return m_fields; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildTypes();
    void connectFields();
    void showFields();
    void readTexts();
    void save();
    void retranslate();

    std::optional<Goods> m_line;
    std::function<void(const Goods&)> m_onSave;
    GoodsDialogFields m_fields;
    bool m_updating = false;
    QLabel* m_title = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_subType = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_unit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QMap<GoodsField, QLineEdit*> m_edits;
    QMap<GoodsField, QLabel*> m_errors;
    QMap<QString, QLabel*> m_labels;
    QWidget* m_dimensions = nullptr;
    QPushButton* m_dimensionsToggle = nullptr;
    QLabel* m_calculated = nullptr;
    QPushButton* m_useCalculated = nullptr;
    QPlainTextEdit* m_additional = nullptr;
    QLabel* m_additionalNote = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QList<GoodsFieldError> m_shownErrors;
};

} // namespace quorvane
