/*
 * Produces a synthetic camera. A paced thread calls Step every 1/30 s; Step draws into one reused
 * bottom-up buffer and hands the picture to the frame callback. Each picture starts with a band of
 * three rows of 32 black or white blocks holding the counter, the capture tick and a check word.
 * Below that come the same two numbers in digits, then moving bars with a bouncing square, or a
 * white field while the tick is in the flash window. ReadPatternStamp and IsFlashPicture read a
 * received picture back using the same LayoutOf, so drawing and reading agree for any height.
 */
#include "media/devices/TestPatternCamera.h"

#include "base/Clock.h"
#include "media/devices/PacedThread.h"
#include "media/video/VideoHeader.h"

#include <algorithm>
#include <array>

namespace vlk {
namespace {

// The picture from the top: the stamp band (counter, tick, check word; 32 blocks each), the digits
// on black, then the moving part.
constexpr int kStampBits = 32;
constexpr int kStampRows = 3;
// Mixed into the check word so that a band that is all black or all white does not pass.
constexpr uint32_t kStampMarker = 0x5A0FC3A5;
// Luma at or above this counts as bright, both in stamp blocks and in the flash test.
constexpr int kLumaThreshold = 128;
constexpr int kFlashBrightPercent = 90;

struct TLayout {
    int blockHeight; // of one band row; at least 8 pixels so that coding keeps the blocks apart
    int bandBottom;
    int scale; // pixels per font cell
    int patternTop;
};

TLayout LayoutOf(int height)
{
    TLayout layout{};
    // For 480 rows: blocks are 24 high, the band ends at 72, the scale is 8, and the pattern
    // starts at 72 + 14*8 = 184. Below 160 rows, the block height stays at 8.
    layout.blockHeight = std::max(8, height / 20);
    layout.bandBottom = kStampRows * layout.blockHeight;
    layout.scale = std::max(1, height / 60);
    // A cell of margin above and below two lines of digits 6 cells high.
    layout.patternTop = layout.bandBottom + 14 * layout.scale;
    return layout;
}

struct TBgr {
    uint8_t b, g, r;
};

constexpr TBgr kBlack{0, 0, 0};
constexpr TBgr kWhite{255, 255, 255};
constexpr TBgr kSquare{0, 140, 255};
constexpr std::array<TBgr, 8> kBars{{
    {255, 255, 255},
    {0, 255, 255},
    {255, 255, 0},
    {0, 255, 0},
    {255, 0, 255},
    {0, 0, 255},
    {255, 0, 0},
    {0, 0, 0},
}};

// Digits 0-9 in 3 x 5 cells: five rows of three bits, the top row in the highest bits.
constexpr std::array<uint16_t, 10> kGlyphs{
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111, 0b101'101'111'001'001,
    0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001, 0b111'101'111'101'111, 0b111'101'111'001'111,
};

// Drawing with rows counted from the top into a bottom-up picture.
class TCanvas {
public:
    TCanvas(uint8_t* bottomUp, int width, int height) : data_(bottomUp), width_(width), height_(height) {}

    // Row 0 is the top, stored last. In a 4 x 3 picture, row 0 starts at byte (3-1-0)*4*3 = 24.
    uint8_t* Row(int y) { return data_ + static_cast<ptrdiff_t>(height_ - 1 - y) * width_ * 3; }

    // Fills the half-open rectangle [x0,x1) x [y0,y1), clipped to the picture; an empty or
    // inverted rectangle draws nothing.
    void Fill(int x0, int y0, int x1, int y1, TBgr colour)
    {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_);
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
            uint8_t* p = Row(y) + x0 * 3;
            for (int x = x0; x < x1; ++x, p += 3) {
                p[0] = colour.b;
                p[1] = colour.g;
                p[2] = colour.r;
            }
        }
    }

    void Number(int x, int y, int scale, uint32_t value)
    {
        std::array<uint8_t, 10> digits{};
        int count = 0;
        // Digits are collected least significant first; the do-while still gives 0 one digit. Ten
        // slots are enough for any uint32_t.
        do {
            digits[count++] = static_cast<uint8_t>(value % 10);
            value /= 10;
        } while (value != 0);
        // Glyphs are 3 cells wide plus a 1-cell gap, so each digit advances 4 cells.
        for (int i = count - 1; i >= 0; --i, x += 4 * scale) {
            const uint16_t glyph = kGlyphs[digits[i]];
            for (int cell = 0; cell < 15; ++cell) {
                // Cell 0, the top-left, reads bit 14 and cell 14 reads bit 0; cell/3 is the row
                // and cell%3 the column.
                if ((glyph >> (14 - cell)) & 1) {
                    const int cx = x + (cell % 3) * scale;
                    const int cy = y + (cell / 3) * scale;
                    Fill(cx, cy, cx + scale, cy + scale, kWhite);
                }
            }
        }
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    uint8_t* data_;
    int width_;
    int height_;
};

uint32_t CheckWord(uint32_t counter, uint32_t tick)
{
    // A single misread block in any of the three rows makes the comparison fail.
    return counter ^ tick ^ kStampMarker;
}

int BlockLeft(int width, int bit)
{
    // Integer division spreads the edges so the 32 blocks cover the whole width. With width 100,
    // block 0 spans 0..3 and block 31 spans 96..100.
    return bit * width / kStampBits;
}

// Back and forth over 0..range.
int Bounce(uint64_t travelled, int range)
{
    if (range <= 0)
        return 0;
    const auto p = static_cast<int>(travelled % (2 * static_cast<uint64_t>(range)));
    // With range 10 and travelled 13, p is 13 and the position is 20 - 13 = 7; one full cycle is
    // 2*range.
    return p <= range ? p : 2 * range - p;
}

void DrawMovingPart(TCanvas& canvas, int top, uint32_t counter)
{
    const int width = canvas.Width();
    const int barWidth = width / static_cast<int>(kBars.size());
    // The bars move at least 2 pixels per frame, faster on wider pictures, and wrap after one pass
    // over all the bars.
    const uint64_t scroll = static_cast<uint64_t>(counter) * std::max(2, width / 80);
    const auto offset = static_cast<int>(scroll % static_cast<uint64_t>(barWidth * kBars.size()));
    // Every pattern row has the same bars, so one row is drawn and copied down.
    uint8_t* first = canvas.Row(top);
    for (int x = 0; x < width; ++x) {
        const TBgr colour = kBars[((x + offset) / barWidth) % kBars.size()];
        first[x * 3] = colour.b;
        first[x * 3 + 1] = colour.g;
        first[x * 3 + 2] = colour.r;
    }
    for (int y = top + 1; y < canvas.Height(); ++y)
        std::copy_n(first, width * 3, canvas.Row(y));

    const int patternHeight = canvas.Height() - top;
    // The square's side is a third of the pattern height; it bounces over the space left, at
    // different speeds across and down.
    const int side = patternHeight / 3;
    const int x = Bounce(static_cast<uint64_t>(counter) * std::max(3, width / 50), width - side);
    const int y = top + Bounce(static_cast<uint64_t>(counter) * std::max(2, patternHeight / 30), patternHeight - side);
    canvas.Fill(x, y, x + side, y + side, kSquare);
}

int Luma(const uint8_t* pixel)
{
    // The weights sum to 256, so the shift gives 0..255; the bytes are blue, green, red.
    return (29 * pixel[0] + 150 * pixel[1] + 77 * pixel[2]) >> 8;
}

// Rows counted from the top of a bottom-up picture.
const uint8_t* PixelAt(const uint8_t* bottomUp, int width, int height, int x, int y)
{
    return bottomUp + (static_cast<ptrdiff_t>(height - 1 - y) * width + x) * 3;
}

// Most of the block's centre half, in both directions, is bright.
bool ReadBlock(const uint8_t* bottomUp, int width, int height, int x0, int x1, int y0, int y1)
{
    // Only the centre half is sampled, where neighbouring blocks do not run together. A block with
    // no samples reads as dark, since 0 > 0 fails.
    const int insetX = (x1 - x0) / 4;
    const int insetY = (y1 - y0) / 4;
    int bright = 0;
    int total = 0;
    for (int y = y0 + insetY; y < y1 - insetY; ++y) {
        for (int x = x0 + insetX; x < x1 - insetX; ++x, ++total)
            bright += Luma(PixelAt(bottomUp, width, height, x, y)) >= kLumaThreshold;
    }
    return bright * 2 > total;
}

class TTestPatternStream : public CameraStream {
public:
    TTestPatternStream(int width, int height)
        : width_(width), height_(height), picture_(static_cast<size_t>(width) * height * 3)
    {
    }
    ~TTestPatternStream() override { thread_.Stop(); }

    bool Start(TCameraCallbacks callbacks, std::string& error) override
    {
        // Stopping first means callbacks_ is never replaced while the old thread might still read
        // it.
        thread_.Stop();
        callbacks_ = std::move(callbacks);
        thread_.Start(std::chrono::nanoseconds(1'000'000'000 / 30), [this] { return Step(); });
        return true;
    }

    void Stop() override { thread_.Stop(); }

private:
    bool Step()
    {
        TCameraFrame frame;
        // The tick is taken once, so the stamp, the digits and frame.captureTick all carry the
        // same value.
        frame.captureTick = GetTickCount();
        // A restart keeps counting; counter_ is not reset by Start.
        DrawTestPattern(picture_.data(), width_, height_, counter_++, frame.captureTick);
        frame.bottom = picture_.data();
        // The step is positive because the buffer is bottom-up: the next row up follows in memory.
        frame.step = static_cast<ptrdiff_t>(width_) * 3;
        frame.width = width_;
        frame.height = height_;
        if (callbacks_.frame)
            callbacks_.frame(frame);
        // The thread runs until Stop, since this always continues.
        return true;
    }

    int width_;
    int height_;
    std::vector<uint8_t> picture_;
    uint32_t counter_ = 0;
    TCameraCallbacks callbacks_;
    TPacedThread thread_;
};

} // namespace

std::vector<TCameraInfo> TTestPatternCamera::Devices() const
{
    return {{"测试图像 (vlkchat)", kTestPatternPath}};
}

std::unique_ptr<CameraStream> TTestPatternCamera::Open(int index, int width, int height, std::string& error)
{
    // Devices lists exactly one entry, so index 0 is the only valid index.
    if (index != 0) {
        error = "no camera at index " + std::to_string(index) + ": the test pattern is the only one";
        return nullptr;
    }
    // ReadPatternStamp and IsFlashPicture use the same size check, so a refused size is never read
    // back.
    if (!ModeOfSize(width, height)) {
        error = "the test pattern takes no pictures of " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    return std::make_unique<TTestPatternStream>(width, height);
}

void DrawTestPattern(uint8_t* bottomUpBgr, int width, int height, uint32_t counter, uint32_t captureTick)
{
    const TLayout layout = LayoutOf(height);
    TCanvas canvas(bottomUpBgr, width, height);
    // Each word is written most significant bit first, from left to right.
    const std::array<uint32_t, kStampRows> words{counter, captureTick, CheckWord(counter, captureTick)};
    for (int row = 0; row < kStampRows; ++row) {
        for (int bit = 0; bit < kStampBits; ++bit) {
            const bool set = (words[row] >> (kStampBits - 1 - bit)) & 1;
            canvas.Fill(BlockLeft(width, bit), row * layout.blockHeight, BlockLeft(width, bit + 1),
                        (row + 1) * layout.blockHeight, set ? kWhite : kBlack);
        }
    }
    // The reused buffer still holds the last frame's digits, so the area is blacked out before the
    // white digits go on.
    canvas.Fill(0, layout.bandBottom, width, layout.patternTop, kBlack);
    const int digitsTop = layout.bandBottom + layout.scale;
    canvas.Number(layout.scale, digitsTop, layout.scale, counter);
    canvas.Number(layout.scale, digitsTop + 6 * layout.scale, layout.scale, captureTick);
    // During a flash, the stamp band and digits are still drawn; only the area below the digits
    // turns white.
    if (captureTick % kFlashPeriodMs < kFlashMs)
        canvas.Fill(0, layout.patternTop, width, height, kWhite);
    else
        DrawMovingPart(canvas, layout.patternTop, counter);
}

std::optional<TPatternStamp> ReadPatternStamp(const uint8_t* bottomUpBgr, int width, int height)
{
    if (!ModeOfSize(width, height))
        return std::nullopt;
    const TLayout layout = LayoutOf(height);
    std::array<uint32_t, kStampRows> words{};
    for (int row = 0; row < kStampRows; ++row) {
        for (int bit = 0; bit < kStampBits; ++bit) {
            const bool set = ReadBlock(bottomUpBgr, width, height, BlockLeft(width, bit), BlockLeft(width, bit + 1),
                                       row * layout.blockHeight, (row + 1) * layout.blockHeight);
            // Shifting bits in from the right rebuilds each word in the order DrawTestPattern
            // wrote it.
            words[row] = (words[row] << 1) | (set ? 1u : 0u);
        }
    }
    // A picture that is not the pattern, or whose band was damaged, is rejected here.
    if (words[2] != CheckWord(words[0], words[1]))
        return std::nullopt;
    return TPatternStamp{words[0], words[1], IsFlashPicture(bottomUpBgr, width, height)};
}

bool IsFlashPicture(const uint8_t* bottomUpBgr, int width, int height)
{
    if (!ModeOfSize(width, height))
        return false;
    const TLayout layout = LayoutOf(height);
    // Away from the edges, which coding blurs into the digits' black.
    const int margin = std::max(2, (height - layout.patternTop) / 8);
    const int stride = std::max(1, width / 80);
    int bright = 0;
    int total = 0;
    for (int y = layout.patternTop + margin; y < height - margin; y += stride) {
        for (int x = margin; x < width - margin; x += stride, ++total)
            bright += Luma(PixelAt(bottomUpBgr, width, height, x, y)) >= kLumaThreshold;
    }
    // With no samples the picture is never a flash; otherwise at least 90 percent of the samples
    // must be bright.
    return total > 0 && bright * 100 >= total * kFlashBrightPercent;
}

} // namespace vlk
