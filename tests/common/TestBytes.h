// Small inputs and readings shared by the tests of several folders: a picture's PNG bytes and
// the drawing records of a trace.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <vector>

inline QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A red picture of the size given.
inline QByteArray RedPng(int nWidth, int nHeight) {
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    return PngOf(image);
}

// A trace's records without its page records: what was drawn, wherever the page started.
inline std::vector<QJsonObject> Drawing(const std::vector<QJsonObject>& records) {
    std::vector<QJsonObject> out;
    for (const QJsonObject& r : records) {
        if (r["op"].toString() != "page" && r["op"].toString() != "endpage")
            out.push_back(r);
    }
    return out;
}
