#include "media/audio/ImcEncoder.h"

#include "media/audio/ImcTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/tx.h>
}

namespace vlk {
namespace {

using namespace imc;

constexpr int kHeader = 0x21;
// Absolute levels in every block, Huffman-coded, no fixed allocation for the lowest bands.
constexpr int kStreamCode = 4;
constexpr int kBook = (kStreamCode >> 1) - 2;
constexpr int kLevelCount = 17; // level symbols 0..16; 17 escapes to four more bits
constexpr int kEmptyBand = 16;
// Level steps are 10^(1/4) and may go down 15 or up 16 a band; planning for one step less up
// leaves room for the rounding of each level.
constexpr float kMaxRise = 15.0f;
// Below either of these a band is sent empty: an RMS about 15 dB over the 16-bit noise floor
// (a coefficient unit is a sample unit / 32), or 50 dB under the block's loudest band.
constexpr float kNegligible = 0.05f;
constexpr float kNegligibleShare = 0.003f;

// Band scales below this are not worth coding; it also keeps every scale the decoder derives
// well above zero, which its masking estimate needs (a zero there makes it reject the block).
constexpr float kMinScale = 0.01f;

// Scales the MDCT of the windowed 16-bit samples to the decoder's coefficient units: its inverse
// transform carries 1/32768 and an orthogonal basis of norm 2^-10, against sqrt(N/2) here.
const float kTransformScale = static_cast<float>(1.0 / (32.0 * std::sqrt(128.0)));
// The energy in 16-bit sample units of a coefficient of 1 after the decoder's inverse transform.
constexpr double kSampleEnergyPerCoeff = 1024.0;

// Most significant bit first into one block. The allocation never asks for more than the block
// holds; should it ever, the block must not overrun.
class TBitWriter {
public:
    explicit TBitWriter(uint8_t* out) : out_(out) { std::memset(out_, 0, kBlockBits / 8); }
    void Put(uint32_t value, int bits)
    {
        if (pos_ + bits > kBlockBits)
            throw std::logic_error("IMC encoder: block overflow");
        for (int b = bits - 1; b >= 0; --b) {
            if ((value >> b) & 1)
                out_[pos_ >> 3] |= static_cast<uint8_t>(0x80 >> (pos_ & 7));
            ++pos_;
        }
    }

private:
    uint8_t* out_;
    int pos_ = 0;
};

// The band levels of one block as written, and the scales the decoder derives from them.
struct TLevels {
    std::array<int, kBands> code{};
    std::array<float, kBands> scale{}; // linear band scale
    std::array<float, kBands> log2Scale{};
    std::array<bool, kBands> empty{}; // no level and no bits: the band decodes as silence
    int bits = 0;
};

int LevelBits(int band, int code)
{
    const int symbol = std::min(code, kLevelCount);
    return kLevelCodeLength[kBook][kLevelBook[kBook][band]][symbol] + (code >= kLevelCount ? 4 : 0);
}

int StepCode(int step)
{
    return step >= -7 && step <= 8 ? step + 7 : (step < 0 ? step + 32 : step + 16);
}

// Picks the level steps between the coded bands (each step a factor 10^(1/4), -15 to +16 from
// the coded band before), trading the bits of their codes against how far each level strays
// from what its band needs: a shortest path over the few levels near each band's own. Bands far
// below the loudest matter little to the allocation, so their levels may stray further.
std::array<int, kBands> ChooseSteps(const float* rms, float firstScale, const std::array<bool, kBands>& empty)
{
    constexpr int kReach = 3; // levels tried on either side of the needed one
    constexpr int kStates = 2 * kReach + 1;
    constexpr float kCostPerStep2 = 8.0f; // bits a squared step of level error is worth
    constexpr float kQuietWeight = 0.1f;  // the same for bands 30 dB and more below the loudest
    int bands[kBands];
    int count = 0;
    for (int i = 0; i < kBands; ++i)
        if (!empty[i])
            bands[count++] = i;
    float target[kBands];
    float loudest = -1e9f;
    for (int n = 0; n < count; ++n) {
        target[n] = 4.0f * std::log10(std::max(rms[bands[n]], kMinScale) / firstScale);
        loudest = std::max(loudest, target[n]);
    }
    // A level rises by at most 16 steps: a band far louder than the coded one before needs that
    // one raised (cheap, it is quiet) rather than its own level cut short, which would clip it.
    float need[kBands];
    need[count - 1] = target[count - 1];
    for (int n = count - 2; n >= 0; --n)
        need[n] = std::max(target[n], need[n + 1] - kMaxRise);

    float cost[kBands][kStates];
    int from[kBands][kStates];
    int level[kBands][kStates];
    for (int s = 0; s < kStates; ++s) {
        cost[0][s] = s == kReach ? 0.0f : 1e30f;
        level[0][s] = 0;
    }
    // The states centre on the needed level, or as near as one step may go from the centre
    // before, so that the middle path is always a valid one.
    int centre = 0;
    for (int n = 1; n < count; ++n) {
        centre = std::clamp(static_cast<int>(std::lround(need[n])), centre - 15, centre + 16);
        const float weight = (target[n] > loudest - 6 ? 1.0f : kQuietWeight) * kCostPerStep2;
        for (int s = 0; s < kStates; ++s) {
            const int k = centre + s - kReach;
            level[n][s] = k;
            cost[n][s] = 1e30f;
            const float miss = k - need[n];
            for (int p = 0; p < kStates; ++p) {
                const int step = k - level[n - 1][p];
                if (cost[n - 1][p] >= 1e30f || step < -15 || step > 16)
                    continue;
                const float c = cost[n - 1][p] + LevelBits(bands[n], StepCode(step)) + weight * miss * miss;
                if (c < cost[n][s]) {
                    cost[n][s] = c;
                    from[n][s] = p;
                }
            }
        }
    }
    std::array<int, kBands> steps{};
    int best = 0;
    for (int s = 1; s < kStates; ++s)
        if (cost[count - 1][s] < cost[count - 1][best])
            best = s;
    for (int n = count - 1; n >= 1; --n) {
        const int p = from[n][best];
        steps[bands[n]] = level[n][best] - level[n - 1][p];
        best = p;
    }
    return steps;
}

// The level codes of a block and the scales the decoder derives from them, following its running
// product so that rounding never accumulates; the arithmetic mirrors the decoder's types. An
// empty band leaves the running product where it was.
TLevels ChooseLevels(const float* rms, const std::array<bool, kBands>& empty)
{
    TLevels lv;
    lv.empty = empty;
    // The first band's level starts the chain, so it must be high enough for every later band to
    // be reached at kMaxRise steps a coded band.
    double first = std::max(rms[0], kMinScale);
    int coded = 0;
    for (int i = 1; i < kBands; ++i) {
        if (empty[i])
            continue;
        ++coded;
        first = std::max(first, std::max(rms[i], kMinScale) * std::pow(10.0, -kMaxRise * coded / 4.0));
    }
    const double exact = std::log2(20000.0 / first) / 0.18945;
    lv.code[0] = std::clamp(static_cast<int>(std::lround(exact)), 0, 127);
    // The decoder takes 16 in any band, the first one's seven-bit level included, for an empty band.
    if (lv.code[0] == kEmptyBand)
        lv.code[0] = exact > kEmptyBand ? kEmptyBand + 1 : kEmptyBand - 1;
    lv.scale[0] = static_cast<float>(20000.0 / std::exp2(lv.code[0] * 0.18945));
    lv.log2Scale[0] = log2f(lv.scale[0]);
    lv.bits = 7;
    const std::array<int, kBands> steps = ChooseSteps(rms, lv.scale[0], empty);
    float scale = lv.scale[0];
    float log2Scale = lv.log2Scale[0];
    for (int i = 1; i < kBands; ++i) {
        if (empty[i]) {
            lv.code[i] = kEmptyBand;
            lv.scale[i] = 1.0f;
            lv.log2Scale[i] = 0.0f;
        } else {
            const int step = steps[i];
            lv.code[i] = StepCode(step);
            scale *= kLevelStep[15 + step];
            log2Scale += 0.83048 * step;
            lv.scale[i] = scale;
            lv.log2Scale[i] = log2Scale;
        }
        lv.bits += LevelBits(i, lv.code[i]);
    }
    return lv;
}

struct TAllocation {
    std::array<int, kCoeffs> length{}; // codeword length of every coefficient
    std::array<int, kBands> bits{};    // the band's nominal length, which the refinement continues
    std::array<float, kBands> priority{};
};

// The decoder's masking estimate and bit allocation, reproduced exactly: the decoder derives the
// codeword lengths from the levels alone, so any difference would desynchronise the block.
// Returns false where the decoder would reject the block.
bool Allocate(const TLevels& lv, int freebits, int flag, TAllocation& a)
{
    auto& length = a.length;
    auto& bits = a.bits;
    auto& priority = a.priority;
    std::array<int, kBands> width{};
    for (int i = 0; i < kBands; ++i)
        width[i] = lv.empty[i] ? 0 : kBandStart[i + 1] - kBandStart[i];

    std::array<float, kBands> power{}, spread{}, spreadSum{}, target{}, mask{};
    float accum = 0.0f;
    for (int i = 0; i < kBands; ++i) {
        power[i] = width[i] ? lv.scale[i] * lv.scale[i] : 0.0f;
        target[i] = width[i] ? 2.0 * lv.log2Scale[i] : -30000.0;
        mask[i] = width[i] * power[i] * 0.01;
        if (mask[i] <= 1.e-30f)
            mask[i] = 0.0f;
    }
    int cnt = 0;
    for (int i = 0; i < kBands; ++i) {
        for (cnt = i; cnt < kSpreadUp[i]; ++cnt)
            spread[cnt] = spread[cnt] + mask[i];
        spreadSum[cnt - 1] = spreadSum[cnt - 1] + mask[i];
    }
    for (int i = 1; i < kBands; ++i) {
        accum = (spreadSum[i - 1] + accum) * kSpreadWeightsUp[i - 1];
        spread[i] += accum;
    }
    spreadSum.fill(0.0f);
    for (int i = 0; i < kBands; ++i) {
        for (cnt = i - 1; cnt > kSpreadDown[i]; --cnt)
            spread[cnt] += mask[i];
        spreadSum[cnt + 1] += mask[i];
    }
    accum = 0.0f;
    for (int i = kBands - 2; i >= 0; --i) {
        accum = (spreadSum[i + 1] + accum) * kSpreadWeightsDown[i];
        spread[i] += accum;
    }

    const float limit = -1.e20f;
    float highest = 0.0f;
    for (int i = 0; i < kBands; ++i)
        highest = std::max(highest, lv.scale[i]);
    for (int i = 0; i < kBands - 1; ++i) {
        if (spread[i] <= 0)
            return false;
        priority[i] = target[i] - log2f(spread[i]);
    }
    priority[kBands - 1] = limit;
    highest = highest * 0.25;
    for (int i = 0; i < kBands; ++i)
        priority[i] += kAllocationBias[((width[i] ? 0 : 2) * 2 + (lv.scale[i] < highest)) * 2 + flag];

    float summa = 0.0f;
    int iacc = 0;
    for (int i = 0; i < kBands - 1; ++i) {
        iacc += width[i];
        summa += width[i] * priority[i];
    }
    if (iacc == 0)
        return false;
    width[kBands - 1] = 0;
    summa = (summa * 0.5 - freebits) / iacc;

    int summer = 0;
    int t1 = 0;
    int t2 = 1;
    for (int i = 0; i < kBands / 2; ++i) {
        const int rres = summer - freebits;
        if (rres >= -8 && rres <= 8)
            break;
        summer = 0;
        iacc = 0;
        for (int j = 0; j < kBands; ++j) {
            const float wanted = (priority[j] * 0.5) - summa + 0.5;
            const int cwlen = static_cast<int>(std::min(std::max(wanted, 0.0f), 6.0f));
            bits[j] = cwlen;
            summer += width[j] * cwlen;
            if (cwlen > 0)
                iacc += width[j];
        }
        int flg = t2;
        t2 = 1;
        if (freebits < summer)
            t2 = -1;
        if (i == 0)
            flg = t2;
        if (flg != t2)
            t1++;
        summa = static_cast<float>(summer - freebits) / ((t1 + 1) * iacc) + summa;
    }
    for (int i = 0; i < kBands; ++i)
        for (int j = kBandStart[i]; j < kBandStart[i + 1]; ++j)
            length[j] = bits[i];

    std::array<float, kBands> work{};
    if (freebits > summer) {
        for (int i = 0; i < kBands; ++i)
            work[i] = bits[i] == 6 ? -1.e20 : (bits[i] * -2 + priority[i] - 0.415);
        highest = 0.0f;
        do {
            if (highest <= -1.e20f)
                break;
            int found = 0;
            highest = -1.e20f;
            for (int i = 0; i < kBands; ++i) {
                if (work[i] > highest) {
                    highest = work[i];
                    found = i;
                }
            }
            if (highest > -1.e20f) {
                work[found] -= 2.0;
                if (++bits[found] == 6)
                    work[found] = -1.e20f;
                for (int j = kBandStart[found]; j < kBandStart[found + 1] && freebits > summer; ++j) {
                    length[j]++;
                    summer++;
                }
            }
        } while (freebits > summer);
    }
    if (freebits < summer) {
        for (int i = 0; i < kBands; ++i)
            work[i] = bits[i] ? (bits[i] * -2 + priority[i] + 1.585) : 1.e20;
        while (freebits < summer) {
            float lowest = 1.e10f;
            int low = 0;
            for (int i = 0; i < kBands; ++i) {
                if (work[i] < lowest) {
                    lowest = work[i];
                    low = i;
                }
            }
            // Every band already at zero bits: the decoder would loop for ever on such a block.
            if (bits[low] == 0)
                return false;
            work[low] = lowest + 2.0;
            if (!--bits[low])
                work[low] = 1.e20f;
            for (int j = kBandStart[low]; j < kBandStart[low + 1] && freebits < summer; ++j) {
                if (length[j] > 0) {
                    length[j]--;
                    summer--;
                }
            }
        }
    }
    return true;
}

// Reconstruction value of every codeword of a length, in units of the band scale, ascending; the
// levels of 1 to 3 bit codewords differ in bands that carry skip flags.
struct TQuantizer {
    std::array<std::array<std::array<float, 64>, 7>, 2> value{};
    std::array<std::array<std::array<float, 64>, 7>, 2> threshold{}; // midpoints of neighbours

    TQuantizer()
    {
        for (int flagged = 0; flagged < 2; ++flagged) {
            const float* small = kSmallLevels[flagged << 1];
            for (int len = 1; len <= 6; ++len) {
                const int size = 1 << len;
                const int middle = size >> 1;
                auto& v = value[flagged][len];
                for (int cw = 0; cw < size; ++cw) {
                    if (len >= 4)
                        v[cw] = cw >= middle ? kLargeLevels[0][cw - 8] : -kLargeLevels[0][size - cw - 8 - 1];
                    else
                        v[cw] = cw >= middle ? small[cw - 1] : -small[size - 2 - cw];
                }
                for (int cw = 0; cw + 1 < size; ++cw)
                    threshold[flagged][len][cw] = 0.5f * (v[cw] + v[cw + 1]);
            }
        }
    }

    int Codeword(int flagged, int len, float x) const
    {
        const auto& t = threshold[flagged][len];
        return static_cast<int>(std::upper_bound(t.begin(), t.begin() + (1 << len) - 1, x) - t.begin());
    }
};

const TQuantizer& Quantizer()
{
    static const TQuantizer q;
    return q;
}

// Everything one block says after its levels: the allocation flag, which bands carry skip flags,
// the skipped coefficients and the codewords of the others.
struct TBlock {
    int flag = 0;
    std::array<bool, kBands> empty{}; // the decoder reads no codewords there, whatever their length
    std::array<bool, kBands> bandFlag{};
    std::array<bool, kBands> pairs{};
    std::array<bool, kCoeffs> skip{};
    std::array<int, kCoeffs> length{};
    std::array<int, kCoeffs> codeword{};
    float error = 0.0f;
};

int Width(int band)
{
    return kBandStart[band + 1] - kBandStart[band];
}

// The skip flags of a band cost one bit each, or, where the band has under 1.5 bits a
// coefficient, a code per pair: 0 both skipped, 11 only the second, 100 only the first, 101 none.
bool PairCoded(int band, const TAllocation& a)
{
    int sum = 0;
    for (int j = kBandStart[band]; j < kBandStart[band + 1]; ++j)
        sum += a.length[j];
    return static_cast<int>(Width(band) * 1.5) > sum && sum > 0;
}

int SkipFlagBits(int band, bool pairs, const std::array<bool, kCoeffs>& skip)
{
    if (!pairs)
        return Width(band);
    int bits = 0;
    int j = kBandStart[band];
    for (; j < kBandStart[band + 1] - 1; j += 2)
        bits += skip[j] && skip[j + 1] ? 1 : (!skip[j] && skip[j + 1] ? 2 : 3);
    if (j < kBandStart[band + 1])
        ++bits;
    return bits;
}

// The scale the decoder applies to a band: a band with skipped coefficients spreads its energy
// over the coded ones.
float CodedScale(const TLevels& lv, int band, int skipped)
{
    static const auto roots = [] {
        std::array<float, 30> r{};
        for (int i = 0; i < 30; ++i)
            r[i] = static_cast<float>(std::sqrt(i));
        return r;
    }();
    float scale = lv.scale[band];
    if (skipped > 0 && skipped != Width(band))
        scale *= roots[Width(band)] / roots[Width(band) - skipped];
    return scale;
}

// Quantises a band with the given lengths; returns its squared error (skipped coefficients and
// those without bits decode as zero).
float QuantizeBand(const float* coeffs, int band, float scale, bool flagged, TBlock& b)
{
    const TQuantizer& q = Quantizer();
    float error = 0.0f;
    for (int j = kBandStart[band]; j < kBandStart[band + 1]; ++j) {
        const int len = b.skip[j] ? 0 : b.length[j];
        float decoded = 0.0f;
        if (len > 0) {
            // The decoder may hand bits to an empty band once every coded band is full; it reads
            // no codewords there and plays the level of codeword 0 at scale 1.
            b.codeword[j] = b.empty[band] ? 0 : q.Codeword(flagged, len, coeffs[j] / scale);
            decoded = q.value[flagged][len][b.codeword[j]] * scale;
        }
        const float d = coeffs[j] - decoded;
        error += d * d;
    }
    return error;
}

// Skip flags for the band's smallest coefficients where the bits they free pay for the flags and
// the band's error, less what the bits left over are worth elsewhere (bitValue each), is lowest;
// returns the bits left over for the decoder to hand out.
int ChooseSkips(const float* coeffs, int band, const TLevels& lv, const TAllocation& a, TBlock& b, float bitValue)
{
    if (band == kBands - 1 || lv.empty[band])
        return 0;
    int sum = 0;
    for (int j = kBandStart[band]; j < kBandStart[band + 1]; ++j)
        sum += a.length[j];
    if (sum == 0)
        return 0;
    const bool pairs = PairCoded(band, a);
    b.pairs[band] = pairs;
    float bestError = QuantizeBand(coeffs, band, lv.scale[band], false, b);
    std::array<bool, kCoeffs> bestSkip = b.skip;
    int bestSpare = 0;
    bool flagged = false;
    for (float limit : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 1.0f, 1.2f}) {
        int skipped = 0;
        int freed = 0;
        float error = 0.0f;
        for (int j = kBandStart[band]; j < kBandStart[band + 1]; ++j) {
            b.skip[j] = std::fabs(coeffs[j]) < limit * lv.scale[band];
            if (b.skip[j]) {
                ++skipped;
                freed += a.length[j];
                error += coeffs[j] * coeffs[j];
            }
        }
        const int spare = freed - SkipFlagBits(band, pairs, b.skip);
        if (skipped == 0 || spare < 0)
            continue;
        error += QuantizeBand(coeffs, band, CodedScale(lv, band, skipped), true, b) - bitValue * spare;
        if (error < bestError) {
            bestError = error;
            bestSkip = b.skip;
            bestSpare = spare;
            flagged = true;
        }
    }
    for (int j = kBandStart[band]; j < kBandStart[band + 1]; ++j)
        b.skip[j] = bestSkip[j];
    b.bandFlag[band] = flagged;
    return flagged ? bestSpare : 0;
}

// The decoder's hand-out of the bits the skipped coefficients leave, to the bands first in line.
void Redistribute(int spare, TAllocation& a, TBlock& b)
{
    std::array<float, kBands> work{};
    for (int i = 0; i < kBands; ++i)
        work[i] = a.bits[i] == 6 ? -1.e20 : (a.bits[i] * -2 + a.priority[i] - 0.415);
    int corrected = 0;
    float highest = 0.0f;
    int found = 0;
    while (corrected < spare) {
        if (highest <= -1.e20f)
            break;
        highest = -1.e20f;
        for (int i = 0; i < kBands; ++i) {
            if (work[i] > highest) {
                highest = work[i];
                found = i;
            }
        }
        if (highest > -1.e20f) {
            work[found] -= 2.0;
            if (++a.bits[found] == 6)
                work[found] = -1.e20f;
            for (int j = kBandStart[found]; j < kBandStart[found + 1] && corrected < spare; ++j) {
                if (!b.skip[j] && b.length[j] < 6) {
                    b.length[j]++;
                    corrected++;
                }
            }
        }
    }
}

// Codes a block's coefficients for one allocation flag, with or without skip flags; false where
// the decoder would reject the levels.
bool CodeBlock(const float* coeffs, const TLevels& lv, int freebits, int flag, bool skips, TBlock& b)
{
    TAllocation a;
    if (!Allocate(lv, freebits, flag, a))
        return false;
    b.flag = flag;
    b.empty = lv.empty;
    b.length = a.length;
    int spare = 0;
    if (skips) {
        // A bit handed out lowers the error of the coefficient it goes to by about three
        // quarters; taken as the block's mean error per coefficient without skips.
        float plain = 0.0f;
        for (int i = 0; i < kBands; ++i)
            plain += QuantizeBand(coeffs, i, lv.scale[i], false, b);
        const float bitValue = plain / kCoeffs;
        for (int i = 0; i < kBands; ++i)
            spare += ChooseSkips(coeffs, i, lv, a, b, bitValue);
        for (int j = 0; j < kCoeffs; ++j)
            if (b.skip[j])
                b.length[j] = 0;
        Redistribute(spare, a, b);
    }
    b.error = 0.0f;
    for (int i = 0; i < kBands; ++i) {
        int skipped = 0;
        for (int j = kBandStart[i]; j < kBandStart[i + 1]; ++j)
            skipped += b.skip[j];
        b.error += QuantizeBand(coeffs, i, CodedScale(lv, i, b.bandFlag[i] ? skipped : 0), b.bandFlag[i], b);
    }
    return true;
}

// The block in the order the decoder reads it: header, stream code, allocation flag, levels,
// band flags, skip flags, codewords.
void WriteBlock(const TLevels& lv, const TBlock& best, uint8_t* out)
{
    uint8_t bits[kBlockBits / 8];
    TBitWriter w(bits);
    w.Put(kHeader, 9);
    w.Put(kStreamCode, 3);
    w.Put(best.flag, 1);
    w.Put(lv.code[0], 7);
    for (int i = 1; i < kBands; ++i) {
        const int symbol = std::min(lv.code[i], kLevelCount);
        const int book = kLevelBook[kBook][i];
        w.Put(kLevelCode[kBook][book][symbol], kLevelCodeLength[kBook][book][symbol]);
        if (symbol == kLevelCount)
            w.Put(lv.code[i] - kLevelCount, 4);
    }
    for (int i = 0; i < kBands - 1; ++i)
        if (!lv.empty[i])
            w.Put(best.bandFlag[i], 1);
    for (int i = 0; i < kBands - 1; ++i) {
        if (!best.bandFlag[i])
            continue;
        const int end = kBandStart[i + 1];
        if (!best.pairs[i]) {
            for (int j = kBandStart[i]; j < end; ++j)
                w.Put(best.skip[j], 1);
            continue;
        }
        int j = kBandStart[i];
        for (; j < end - 1; j += 2) {
            if (best.skip[j] && best.skip[j + 1])
                w.Put(0, 1);
            else if (!best.skip[j] && best.skip[j + 1])
                w.Put(3, 2);
            else
                w.Put(best.skip[j] ? 4 : 5, 3);
        }
        if (j < end)
            w.Put(best.skip[j], 1);
    }
    for (int i = 0; i < kBands; ++i) {
        if (lv.empty[i])
            continue;
        for (int j = kBandStart[i]; j < kBandStart[i + 1]; ++j)
            if (!best.skip[j] && best.length[j] > 0)
                w.Put(best.codeword[j], best.length[j]);
    }
    // The decoder reads the block as 16-bit little-endian words, most significant bit first.
    for (size_t b = 0; b < TImcEncoder::kBlockBytes; b += 2) {
        out[b] = bits[b + 1];
        out[b + 1] = bits[b];
    }
}

} // namespace

struct TImcEncoder::State {
    AVTXContext* tx = nullptr;
    av_tx_fn transform = nullptr;
    std::array<float, 2 * kCoeffs> window{};
    std::array<float, kCoeffs> previous{}; // the last block's samples: first half of the next window
    std::array<int16_t, kBlockSamples> pending{};
    size_t pendingCount = 0;
    double codingError = 0;

    State()
    {
        float scale = kTransformScale;
        if (av_tx_init(&tx, &transform, AV_TX_FLOAT_MDCT, 0, kCoeffs, &scale, 0) < 0)
            throw std::runtime_error("IMC encoder: no MDCT");
        for (int t = 0; t < 2 * kCoeffs; ++t)
            window[t] = static_cast<float>(std::sin((t + 0.5) * M_PI / (2.0 * kCoeffs)));
    }
    ~State() { av_tx_uninit(&tx); }

    void EncodeBlock(const int16_t* samples, uint8_t* out);
};

void TImcEncoder::State::EncodeBlock(const int16_t* samples, uint8_t* out)
{
    alignas(32) float input[2 * kCoeffs];
    alignas(32) float coeffs[kCoeffs];
    for (int t = 0; t < kCoeffs; ++t) {
        input[t] = previous[t] * window[t];
        previous[t] = samples[t];
        input[kCoeffs + t] = previous[t] * window[kCoeffs + t];
    }
    transform(tx, coeffs, input, sizeof(float));

    float rms[kBands];
    for (int i = 0; i < kBands; ++i) {
        float sum = 0.0f;
        for (int j = kBandStart[i]; j < kBandStart[i + 1]; ++j)
            sum += coeffs[j] * coeffs[j];
        rms[i] = std::sqrt(sum / (kBandStart[i + 1] - kBandStart[i]));
    }
    // Bands far below the loudest, or below what 16 bits resolve, are sent empty: the decoder's
    // allocation aims at the same signal-to-mask ratio in every band however quiet, and would
    // spend bits on them that the audible bands need.
    const float loudest = *std::max_element(rms, rms + kBands);
    std::array<bool, kBands> empty{};
    for (int i = 1; i < kBands - 1; ++i)
        empty[i] = rms[i] < std::max(kNegligible, loudest * kNegligibleShare);

    TBlock best;
    TLevels lv;
    bool found = false;
    // Empty bands get their masking threshold only from the coded ones nearby; where that
    // vanishes in the decoder's float arithmetic it refuses the block. And once every coded band
    // is full the decoder hands the bits left to empty bands, which then play noise. Either way
    // the bands concerned are coded after all, in the end every band, which keeps every band
    // above kMinScale and is always accepted.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt == 3)
            empty.fill(false);
        const TLevels tried = ChooseLevels(rms, empty);
        int bandFlagBits = 0;
        for (int i = 0; i < kBands - 1; ++i)
            bandFlagBits += !empty[i];
        const int freebits = kBlockBits - 9 - 3 - 1 - tried.bits - bandFlagBits;
        TBlock round;
        bool valid = false;
        for (int flag = 0; flag < 2; ++flag) {
            for (bool skips : {false, true}) {
                TBlock b;
                if (!CodeBlock(coeffs, tried, freebits, flag, skips, b))
                    continue;
                if (!valid || b.error < round.error)
                    round = b;
                valid = true;
            }
        }
        if (!valid) {
            empty.fill(false);
            continue;
        }
        if (!found || round.error < best.error) {
            best = round;
            lv = tried;
            found = true;
        }
        bool noisy = false;
        for (int i = 0; i < kBands; ++i) {
            for (int j = kBandStart[i]; j < kBandStart[i + 1] && empty[i]; ++j) {
                if (round.length[j] > 0) {
                    empty[i] = false;
                    noisy = true;
                }
            }
        }
        if (!noisy)
            break;
    }
    if (!found)
        throw std::logic_error("IMC encoder: chose levels the decoder refuses");
    codingError += best.error * kSampleEnergyPerCoeff;

    WriteBlock(lv, best, out);
}

TImcEncoder::TImcEncoder() : state_(std::make_unique<State>()) {}
TImcEncoder::~TImcEncoder() = default;
TImcEncoder::TImcEncoder(TImcEncoder&&) noexcept = default;
TImcEncoder& TImcEncoder::operator=(TImcEncoder&&) noexcept = default;

void TImcEncoder::Encode(std::span<const int16_t> pcm, std::vector<uint8_t>& blocks)
{
    State& s = *state_;
    while (!pcm.empty()) {
        const size_t take = std::min(pcm.size(), kBlockSamples - s.pendingCount);
        std::copy_n(pcm.begin(), take, s.pending.begin() + s.pendingCount);
        s.pendingCount += take;
        pcm = pcm.subspan(take);
        if (s.pendingCount == kBlockSamples) {
            blocks.resize(blocks.size() + kBlockBytes);
            s.EncodeBlock(s.pending.data(), blocks.data() + blocks.size() - kBlockBytes);
            s.pendingCount = 0;
        }
    }
}

std::vector<uint8_t> TImcEncoder::Encode(std::span<const int16_t> pcm)
{
    std::vector<uint8_t> blocks;
    Encode(pcm, blocks);
    return blocks;
}

std::vector<uint8_t> TImcEncoder::Flush()
{
    std::vector<uint8_t> blocks;
    const std::array<int16_t, kBlockSamples> silence{};
    if (state_->pendingCount > 0)
        Encode(std::span(silence).first(kBlockSamples - state_->pendingCount), blocks);
    Encode(silence, blocks);
    state_->previous.fill(0.0f);
    return blocks;
}

size_t TImcEncoder::Pending() const
{
    return state_->pendingCount;
}

double TImcEncoder::CodingError() const
{
    return state_->codingError;
}

} // namespace vlk
