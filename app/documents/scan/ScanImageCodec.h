#pragma once

// The scanner's pictures between their encoded bytes and OpenCV matrices: PNGs (every page of a
// scan) through libpng, anything else through Qt's image readers, rather than OpenCV's codecs,
// which load some hundred further libraries (GDAL, DICOM, OpenEXR and more) into the application
// at its start, for formats it never reads.

#include <QByteArray>

#include <opencv2/core.hpp>

namespace quorvane {

// The picture as 8-bit BGR (three channels); empty when the bytes are no readable picture.
cv::Mat decodeScanImageColour(const QByteArray& encoded);

// The picture with its own channels, 8 bits each (a 16-bit picture is reduced): grey (one), BGR
// (three) or BGRA with its alpha (four); empty when the bytes are no readable picture.
cv::Mat decodeScanImageUnchanged(const QByteArray& encoded);

// A PNG of an 8-bit matrix of one, three (BGR) or four (BGRA) channels, written in libpng's fast
// form; empty when it cannot be written.
QByteArray encodeScanPng(const cv::Mat& image);

} // namespace quorvane
