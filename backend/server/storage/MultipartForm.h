#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane::backend::storage {

// A multipart/form-data body (RFC 7578), as browsers and form clients upload files.
namespace MultipartForm {

struct Part
{
    QByteArray name;        // the form field name
    QByteArray fileName;    // empty for plain fields
    QByteArray contentType; // empty when the part names none
    QByteArray body;
};

// The boundary of a "multipart/form-data; boundary=..." content type; empty when it is not one.
QByteArray boundaryOf(const QByteArray &contentType);

// The parts; none when the body is not well-formed for that boundary.
std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary);

} // namespace MultipartForm

} // namespace quorvane::backend::storage
