#pragma once

// The form that connects one provider account: the provider tiles, the fields the provider needs
// (Eurowag: its Customer API key and no remember switch), the error box and "Connect". In
// remembered-login mode it fills each provider's fields once from its most recent remembered
// login (typing first keeps what was typed) and reuses stored accounts of the same username.
// Connecting creates or reuses the account, provisions a Eurowag account on the backend (deleted
// again when the sign-in fails), signs in through the live controller and hands the account to the
// host. Passwords and keys stay in their hidden fields and are cleared when the form goes.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// The selectable provider tiles; a tile's key is "gps-provider-" and the provider's name.
class GpsProviderTiles : public QWidget {
    Q_OBJECT
public:
    GpsProviderTiles(QList<GpsProvider> providers, GpsProvider selected, std::function<void(GpsProvider)> onSelected,
        QWidget* parent = nullptr);
    void setSelected(GpsProvider provider);
    // Without a handler the tiles do not react.
    void setOnSelected(std::function<void(GpsProvider)> onSelected) { m_onSelected = std::move(onSelected); }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    QList<GpsProvider> m_providers;
    GpsProvider m_selected;
    std::function<void(GpsProvider)> m_onSelected;
    QHash<int, QPushButton*> m_tiles;
    bool m_restyling = false;
    // Stacked below 400 px.
    bool m_compact = false;
};

class GpsSignInForm : public QWidget {
    Q_OBJECT
public:
    struct Options {
        GpsProvider initialProvider = GpsProvider::rangeGps;
        QList<GpsProvider> providers{GpsProvider::rangeGps, GpsProvider::advanceGps, GpsProvider::eurowag};
        bool prefillSaved = false;
        // Shows "Cancel", which asks the host to close the form (cancelled).
        bool cancellable = false;
        QWidget* header = nullptr;
    };

    // The account's GPS registry and live controller are read at each step: the form stops
    // silently when they change. Eurowag logins are made (and deleted again) on the backend.
    GpsSignInForm(ProviderContainer& account, Options options, QWidget* parent = nullptr);
    ~GpsSignInForm() override;

    bool busy() const { return m_busy; }
    // The Connect action (also the submit key of the last field).
    void connectSelected();
    // Runs once when the form appears, in remembered-login mode.
    QCoro::Task<void> prefillRememberedLogins();

Q_SIGNALS:
    // The account is signed in.
    void connected(const GpsAccount& account);
    void cancelled();
    void busyChanged(bool busy);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct ProviderFields {
        QWidget* box = nullptr;
        QLineEdit* username = nullptr;
        QLineEdit* password = nullptr;
        QToolButton* showPassword = nullptr;
        QLineEdit* apiKey = nullptr;
        QToolButton* showApiKey = nullptr;
        QLineEdit* name = nullptr;
        QCheckBox* remember = nullptr;
        QLabel* usernameError = nullptr;
        QLabel* passwordError = nullptr;
        QLabel* apiKeyError = nullptr;
        QList<QLabel*> captions;
        bool edited = false;
        bool filled = false;
        std::optional<GpsAccount> prefilled;
    };
    void select(GpsProvider provider);
    void buildFields(GpsProvider provider, QVBoxLayout* into);
    bool validate(ProviderFields& fields);
    void setBusy(bool busy);
    void retranslate();
    QCoro::Task<void> connectBody(GpsProvider provider);
    void showRememberLoginFailure(GpsProvider provider);

    ProviderContainer* m_account;
    Options m_options;
    GpsProvider m_selected;
    bool m_busy = false;
    bool m_errorShown = false;
    bool m_prefillStarted = false;
    bool m_restyling = false;
    QHash<int, ProviderFields> m_fields;
    // The text each field error shows, read again when the language changes.
    QHash<QLabel*, const TextPair*> m_fieldErrorTexts;
    GpsProviderTiles* m_tiles = nullptr;
    QLabel* m_providerCaption = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace quorvane
