#pragma once

// The tachograph page: its title, the import of a download and the company's saved imports, kept
// current. A saved import opens its own page.

#include "tachograph/ui/DddImportButton.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class TachoImportsLive;

class TachoScreen : public QWidget {
    Q_OBJECT
public:
    explicit TachoScreen(DddImportButton::Dependencies deps, QWidget* parent = nullptr);
    ~TachoScreen() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    DddImportButton::Dependencies m_deps;
    QLabel* m_title = nullptr;
    DddImportButton* m_import = nullptr;
    QLabel* m_issue = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsHost = nullptr;
    TachoImportsLive* m_live = nullptr;
    std::unique_ptr<QObject> m_relay;
};

} // namespace quorvane
