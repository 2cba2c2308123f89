// A picture as a card draws it: a bitmap decoded once at its full resolution, or an SVG kept as
// vectors. One object serves a whole job, so a PDF holds a bitmap once however often it shows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPicture>
#include <QSizeF>
#include <QString>
#include <memory>
#include <mutex>

// A bitmap of more pixels than this is not decoded.
constexpr qint64 kMaxPicturePixels = 25'000'000;

class CPicture {
public:
    enum class EError {
        None,
        // No PNG, JPEG or SVG, or one that does not decode.
        NotAPicture,
        // A PNG or JPEG that ends before its end.
        Truncated,
        // More than kMaxPicturePixels.
        TooManyPixels,
        // An SVG that names another file, a script or an entity.
        OutsideReference,
    };

    // "png", "jpg" or "svg" by the bytes' own signature; empty for none of them.
    static QString TypeOf(const QByteArray& bytes);
    // Decodes bytes that must be of type strType (empty: any); pOut is set only on None.
    static EError Decode(const QByteArray& bytes, const QString& strType,
                         std::shared_ptr<const CPicture>* pOut);

    bool IsVector() const { return m_bVector; }
    const QImage& GetImage() const { return m_image; }
    // The SVG's drawing, in its own units over GetNaturalSize().
    const QPicture& GetDrawing() const { return m_drawing; }
    // Pixels of a bitmap, the view box of an SVG: the shape a box keeps its ratio to.
    QSizeF GetNaturalSize() const { return m_sizeNatural; }
    // SHA-256 of the file's bytes, in hex.
    const QString& GetHash() const { return m_strHash; }
    // Whether a PDF keeps it without loss (a PNG), not as a JPEG.
    bool IsLossless() const { return m_bLossless; }
    // The bitmap smoothly scaled to size, kept for the next call of the same size: a window
    // repaints a large photograph many times at one size.
    QImage ScaledTo(const QSize& size) const;

private:
    mutable std::mutex m_mutexScaled;
    mutable QImage m_imageScaled;
    bool m_bVector = false;
    bool m_bLossless = false;
    QImage m_image;
    QPicture m_drawing;
    QSizeF m_sizeNatural;
    QString m_strHash;
};
