#pragma once

// A document operation of a screen (the work-order e-mails run one between their steps): the
// screen it started on and the document session's generation at its start. Once the screen is
// gone or the account's session ended (sign-out, company switch), nothing read or stored for the
// operation may go on.

#include <QString>

#include <cstdint>
#include <functional>

namespace quorvane {

class DocumentSession;

class DocumentSessionCheck {
public:
    // `session` is the application's and outlives the operation.
    DocumentSessionCheck(const DocumentSession& session, std::function<bool()> mounted);

    // Throws DocumentStorageSessionChanged unless the screen is still there and the session's
    // generation is the one captured at the start.
    void ensureDocumentSessionCurrent() const;

private:
    const DocumentSession& m_session;
    std::function<bool()> m_mounted;
    std::uint64_t m_generation;
};

} // namespace quorvane
