#pragma once

// The driver-app screens' test fixture: a company on the local backend with the driver-app rows of
// one work order seeded, its owner's document session and realtime token, the fake tile server
// behind the maps, and a window to place each screen in. Its members are defined in
// DriverAppScreensFixture.cpp, compiled once for the files that use it instead of in each of them.

#include "core/backend/RealtimeTokenKeeper.h"
#include "core/shell/PageContext.h"
#include "documents/api/DocumentSession.h"
#include "people/tests/DriverAppSeed.h"
#include "people/tests/PeopleBackendTest.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;

namespace quorvane::testing {

class DriverAppScreensTest : public PeopleBackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    PageContext context();

    template<typename T>
    T* place(T* widget)
    {
        window->layout()->addWidget(widget);
        window->show();
        return widget;
    }

    QString message() const;

    static QStringList texts(QWidget* root, const char* name);
    static QList<QFrame*> frames(QWidget* root, const char* name);
    static QList<QPushButton*> buttons(QWidget* root, const char* name);

    // The dialog or window in light/dark and English/Bulgarian; `ready` tells when it shows again.
    void pictures(const QString& name, QWidget* target, const std::function<bool()>& ready);

    // A dialog that sets its texts once when it opens, in light/dark and English/Bulgarian: each
    // picture opens it anew below `scope` (which takes the theme and language), lets `prepare` bring
    // it into the state to show, and closes it again.
    void dialogPictures(const QString& name, QWidget* scope, const char* dialogName, const std::function<void()>& open,
        const std::function<void(QDialog*)>& prepare = {});

    DocumentSession session;
    RealtimeTokenKeeper keeper;
    testing::FakeHttpServer tileServer;
    testing::TileFake tilesFake{tileServer};
    testing::DriverAppSeed rows;
    std::unique_ptr<QWidget> window;
    QStringList pushed;
};

} // namespace quorvane::testing
