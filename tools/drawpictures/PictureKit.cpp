/*
 * Shared drawing and saving helpers for the picture generator. Colour, font and blank-image
 * helpers feed the drawing code, SaveAs writes any format Qt supports, and SaveGif writes a GIF
 * byte by byte. SaveGif first maps the image to at most 256 opaque colours plus a transparent
 * index 0. It then emits the GIF89a header, palette, transparency extension and image data, with
 * TGifCodes packing uncompressed 9-bit codes and PutWord writing the 16-bit fields. Both savers
 * create the target's parent directories and report failure on stderr and through their result.
 */
#include "PictureKit.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>

#include <cstdio>
#include <map>
#include <vector>

namespace pictures {

QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QFont UiFont(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setFamilies({"Noto Sans CJK SC", "WenQuanYi Micro Hei"});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QImage NewImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixel data uninitialized, so the fill is needed before drawing covers only
    // part of the picture.
    img.fill(Qt::transparent);
    return img;
}

bool SaveAs(const QImage& img, const QString& outDir, const QString& relative, const char* format)
{
    const QString path = QDir(outDir).filePath(relative);
    // The result of mkpath is not checked; a directory that cannot be made shows up as a failed
    // save below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (img.save(path, format))
        return true;
    std::fprintf(stderr, "drawpictures: cannot write %s\n", qPrintable(path));
    return false;
}

namespace {

// Codes of 9 bits without compression: a clear code before the table would need a tenth bit.
class TGifCodes {
public:
    void Put(int code)
    {
        // Codes are packed least significant bit first: Put(256) then Put(5) emits 0x00 and keeps
        // one bit, then emits 0x0B with two zero bits still pending.
        bits_ |= static_cast<uint32_t>(code) << count_;
        count_ += 9;
        while (count_ >= 8) {
            bytes_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray Finish()
    {
        // The last partial byte is padded with zero bits.
        if (count_ > 0)
            bytes_.push_back(static_cast<char>(bits_ & 0xFF));
        return bytes_;
    }

private:
    QByteArray bytes_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

void PutWord(QByteArray& out, int value)
{
    // Little-endian 16-bit field: 300 is written as 0x2C, then 0x01.
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

bool SaveGif(const QImage& source, const QString& outDir, const QString& relative)
{
    // ARGB32 stores channels unpremultiplied, which the alpha test and blend below expect.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    // Index 0 is transparent; colours lose precision until they fit the palette.
    std::vector<QRgb> palette;
    std::vector<uint8_t> indexes;
    // Each pass drops one more low bit per channel until the colours fit 255 entries after index
    // 0; at shift 2 a channel of 227 becomes 224.
    for (int shift = 0; shift <= 4; ++shift) {
        std::map<QRgb, uint8_t> seen;
        palette.assign(1, qRgb(255, 255, 255));
        indexes.clear();
        bool fits = true;
        for (int y = 0; y < img.height() && fits; ++y)
            for (int x = 0; x < img.width() && fits; ++x) {
                const QRgb p = img.pixel(x, y);
                if (qAlpha(p) < 128) {
                    indexes.push_back(0);
                    continue;
                }
                // Blends the channel over white by its alpha, then clears the low shift bits; red
                // 200 at alpha 128 gives (25600 + 32385) / 255 = 227.
                auto over = [&](int c) { return ((c * qAlpha(p) + 255 * (255 - qAlpha(p))) / 255) >> shift << shift; };
                const QRgb colour = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
                auto [it, added] = seen.emplace(colour, static_cast<uint8_t>(palette.size()));
                if (added) {
                    if (palette.size() == 256) {
                        fits = false;
                        break;
                    }
                    palette.push_back(colour);
                }
                indexes.push_back(it->second);
            }
        if (fits)
            break;
    }
    // Pads the table to the full 256 entries the header announces.
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    PutWord(out, img.width());
    PutWord(out, img.height());
    out.append("\xF7\x00\x00", 3); // 256-colour global table
    for (QRgb c : palette) {
        out.push_back(static_cast<char>(qRed(c)));
        out.push_back(static_cast<char>(qGreen(c)));
        out.push_back(static_cast<char>(qBlue(c)));
    }
    out.append("\x21\xF9\x04\x01\x00\x00\x00\x00", 8); // index 0 is transparent
    out.push_back('\x2C');
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, img.width());
    PutWord(out, img.height());
    out.push_back('\x00');
    out.push_back('\x08'); // 8-bit codes
    TGifCodes codes;
    constexpr int kClear = 256, kEnd = 257, kRun = 254;
    for (size_t i = 0; i < indexes.size(); ++i) {
        // A clear code before every 254 literals keeps the decoder's table at or below entry 510,
        // so every code fits the fixed 9 bits; pixel 0 is preceded by one.
        if (i % kRun == 0)
            codes.Put(kClear);
        codes.Put(indexes[i]);
    }
    codes.Put(kEnd);
    const QByteArray data = codes.Finish();
    // The code stream goes out in sub-blocks of at most 255 bytes, each preceded by its length;
    // the zero byte after them ends the data.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        out.push_back(static_cast<char>(n));
        out.append(data.mid(at, n));
    }
    out.push_back('\x00');
    out.push_back('\x3B');

    const QString path = QDir(outDir).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(out) == out.size())
        return true;
    std::fprintf(stderr, "drawpictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace pictures
